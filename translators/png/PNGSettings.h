// The PNG translator's settings, in the file "Quernix/translators/PNG" of the user settings
// folder. Each key is also the name of an extension message field (int32 or bool) that
// overrides the setting for one translation:
//   png/compression  zlib level, 0 (none, fastest) … 9 (smallest); default 6
//   png/interlace    1 writes Adam7-interlaced pictures; default 0
//   png/filter       the row filter: 0 adaptive (libpng picks one per row; default), 1 none,
//                    2 sub, 3 up, 4 average, 5 paeth
//   metadata/keep    1 writes the picture's EXIF, XMP and colour profile; default 1
//   png/orientation  1 turns pictures upright by their EXIF orientation when reading; default 1
#pragma once

#include <PictureMetadata.h>
#include <TranslatorSettings.h>

#define PNG_SETTING_COMPRESSION "png/compression"
#define PNG_SETTING_INTERLACE "png/interlace"
#define PNG_SETTING_FILTER "png/filter"
#define PNG_SETTING_ORIENTATION "png/orientation"

enum { kPNGCompression, kPNGInterlace, kPNGFilter, kPNGKeepMetadata, kPNGOrientation };

// Values of png/filter.
enum {
	kPNGFilterAdaptive,
	kPNGFilterNone,
	kPNGFilterSub,
	kPNGFilterUp,
	kPNGFilterAverage,
	kPNGFilterPaeth
};

TranslatorSettings& png_settings();
