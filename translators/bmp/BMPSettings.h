// The BMP translator's settings, in the file "Quernix/translators/BMP" of the user settings
// folder. The key is also the name of an extension message field (int32) that overrides the
// setting for one translation:
//   bmp/bits  bits per pixel written: 24, 32 (with alpha), or 0 for 32 when the bitmap has alpha
//             and 24 otherwise; default 0
#pragma once

#include <TranslatorSettings.h>

#define BMP_SETTING_BITS "bmp/bits"

enum { kBMPBits };

TranslatorSettings& bmp_settings();
