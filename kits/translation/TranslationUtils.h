// Loading pictures through the translator roster.
#pragma once

#include <SupportDefs.h>

class BBitmap;
class BBitmapStream;
class BMessage;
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
	// The same, and the picture's metadata added to ioExtension (see PictureMetadata.h), which
	// may also carry reader settings for this call.
	static BBitmap* GetBitmapFile(const char* path, BTranslatorRoster* roster,
	                              BMessage* ioExtension);
	static BBitmap* GetBitmap(BPositionIO* stream, BTranslatorRoster* roster,
	                          BMessage* ioExtension);
	// The file's picture for the screen, which is taken to be sRGB: a picture with a colour
	// profile comes converted to sRGB. For showing only; writing it loses the profile's colours.
	static BBitmap* GetDisplayBitmap(const char* path, BTranslatorRoster* roster = NULL);

private:
	BTranslationUtils() = delete;
	static status_t CopyNativeBitmap(BPositionIO* stream, BBitmapStream* bitmapStream);
};
