// An item of the save panel's format menu: a translator and the format it writes.
#pragma once

#include <MenuItem.h>
#include <TranslationDefs.h>

const int32 kTranslatorMimeLength = 240;

class TranslatorMenuItem : public BMenuItem {
public:
	TranslatorMenuItem(const char* label, BMessage* message, translator_id translator,
	                   uint32 format, const char* mime);

	translator_id Translator() const { return fTranslator; }
	uint32 Format() const { return fFormat; }
	const char* Mime() const { return fMime; }

private:
	translator_id fTranslator;
	uint32 fFormat;
	char fMime[kTranslatorMimeLength];
};
