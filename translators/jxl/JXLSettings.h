// The JPEG XL translator's settings, in the file "Quernix/translators/JPEGXL" of the user
// settings folder. Each key is also the name of an extension message field (int32 or bool) that
// overrides the setting for one translation:
//   jxl/quality  0 … 100, on the scale of cjxl's --quality (90 is visually lossless); 100 is
//                lossless, every value exact; default 90
//   jxl/effort   encoder effort, 1 (fastest) … 9 (smallest); default 7
//   metadata/keep 1 writes the picture's EXIF, XMP and colour profile; default 1
#pragma once

#include <PictureMetadata.h>
#include <TranslatorSettings.h>

#define JXL_SETTING_QUALITY "jxl/quality"
#define JXL_SETTING_EFFORT "jxl/effort"

enum { kJXLQuality, kJXLEffort, kJXLKeepMetadata };

TranslatorSettings& jxl_settings();
