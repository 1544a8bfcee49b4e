// Format groups, the type codes of the installed translators, the native bitmap format and the
// names of the extension fields that translators understand.
#pragma once

#include <GraphicsDefs.h>
#include <Rect.h>
#include <TranslationDefs.h>

// Groups: the kind of data a format holds.
enum TranslatorGroups {
	B_TRANSLATOR_BITMAP = 'bits',
	B_TRANSLATOR_PICTURE = 'pict',
	B_TRANSLATOR_SOUND = 'nois',
	B_TRANSLATOR_TEXT = 'TEXT',
	B_TRANSLATOR_MIDI = 'midi',
	B_TRANSLATOR_MEDIA = 'mhi!',
	B_TRANSLATOR_NONE = 'none',
	B_TRANSLATOR_ANY_TYPE = 0,
};

// Type codes of the picture formats.
enum {
	B_PNG_FORMAT = 'PNG ',
	B_JPEG_FORMAT = 'JPEG',
	B_BMP_FORMAT = 'BMP ',
	B_TGA_FORMAT = 'TGA ',
	B_PPM_FORMAT = 'PPM ', // PPM, PGM and PBM, plain and raw
	B_TIFF_FORMAT = 'TIFF',
	B_GIF_FORMAT = 'GIF ',
	B_WEBP_FORMAT = 'WEBP',
	B_AVIF_FORMAT = 'AVIF',
	B_JPEG2000_FORMAT = 'JP2 ',
	B_HEIF_FORMAT = 'HEIF', // HEIF with HEVC pictures (HEIC)
	B_JXL_FORMAT = 'JXL ',
};

// The native bitmap format ('bits'): this header, every field stored big-endian, followed by
// `dataSize` bytes of pixel rows, `rowBytes` apart, in the memory layout of `colors`.
struct TranslatorBitmap {
	uint32 magic; // B_TRANSLATOR_BITMAP
	BRect bounds; // (0, 0, width - 1, height - 1)
	uint32 rowBytes;
	color_space colors;
	uint32 dataSize; // rowBytes * height
};

// The header's size on a stream: magic, four floats, rowBytes, colors, dataSize.
#define B_TRANSLATOR_BITMAP_HEADER_SIZE 32

// Extension message field names of the classic interface. Our picture translators ignore them;
// the fields they do read are the setting overrides named in each translator's settings header.
#define B_TRANSLATOR_EXT_HEADER_ONLY "/headerOnly"       // bool: write the header only
#define B_TRANSLATOR_EXT_DATA_ONLY "/dataOnly"           // bool: write the data only
#define B_TRANSLATOR_EXT_COMMENT "/comment"              // string
#define B_TRANSLATOR_EXT_TIME "/time"                    // int32, seconds since 1970
#define B_TRANSLATOR_EXT_FRAME "/frame"                  // int32, frame of a moving picture
#define B_TRANSLATOR_EXT_BITMAP_RECT "bits/Rect"         // BRect
#define B_TRANSLATOR_EXT_BITMAP_COLOR_SPACE "bits/space" // int32, color_space
#define B_TRANSLATOR_EXT_BITMAP_PALETTE "bits/palette"   // raw data
