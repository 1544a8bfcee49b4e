// Loading pictures through the translator roster.
#pragma once

#include <SupportDefs.h>

class BBitmap;
class BBitmapStream;
class BPositionIO;
class BTranslatorRoster;

class BTranslationUtils {
public:
	// A new bitmap, owned by the caller, from any file or stream that a translator of roster
	// (NULL: the default roster) can read, or that holds the native format itself; NULL when
	// none can.
	static BBitmap* GetBitmap(const char* path, BTranslatorRoster* roster = NULL);
	static BBitmap* GetBitmapFile(const char* path, BTranslatorRoster* roster = NULL);
	static BBitmap* GetBitmap(BPositionIO* stream, BTranslatorRoster* roster = NULL);

private:
	BTranslationUtils() = delete;
	static status_t CopyNativeBitmap(BPositionIO* stream, BBitmapStream* bitmapStream);
};
