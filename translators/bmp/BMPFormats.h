// The formats of the BMP translator, in the order its format lists give them.
#pragma once

#include <TranslatorFormats.h>

inline constexpr translation_format kBMPFormats[] = {
    {B_BMP_FORMAT, B_TRANSLATOR_BITMAP, 0.6f, 0.8f, "image/bmp", "BMP image"},
    {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f, "image/x-be-bitmap", "Be Bitmap Format"},
};

// File header (14 bytes) and the info header sizes we know.
enum {
	kBMPFileHeaderSize = 14,
	kBMPCoreHeaderSize = 12,
	kBMPInfoHeaderSize = 40,
	kBMPV4HeaderSize = 108,
	kBMPV5HeaderSize = 124,
};

enum {
	kBMPCompressionRGB = 0,
	kBMPCompressionRLE8 = 1,
	kBMPCompressionRLE4 = 2,
	kBMPCompressionBitfields = 3,
	kBMPCompressionAlphaBitfields = 6,
};
