/*
 * Keeps its own copy of the MIME type, cut to 239 bytes, with null stored as an empty string.
 */
#include "TranslatorMenuItem.h"

#include <cstring>

TranslatorMenuItem::TranslatorMenuItem(const char* label, BMessage* message,
                                       translator_id translator, uint32 format, const char* mime)
    : BMenuItem(label, message), fTranslator(translator), fFormat(format)
{
	strncpy(fMime, mime != nullptr ? mime : "", sizeof(fMime) - 1);
	fMime[sizeof(fMime) - 1] = '\0';
}
