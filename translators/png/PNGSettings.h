// The PNG translator's settings, in the file "Quernix/translators/PNG" of the user settings
// folder. Each key is also the name of an extension message field (int32 or bool) that
// overrides the setting for one translation:
//   png/compression  zlib level, 0 (none, fastest) … 9 (smallest); default 6
//   png/interlace    1 writes Adam7-interlaced pictures; default 0
#pragma once

#include <TranslatorSettings.h>

#define PNG_SETTING_COMPRESSION "png/compression"
#define PNG_SETTING_INTERLACE "png/interlace"

enum { kPNGCompression, kPNGInterlace };

TranslatorSettings& png_settings();
