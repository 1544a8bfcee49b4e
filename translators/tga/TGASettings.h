// The TGA translator's settings, in the file "Quernix/translators/TGA" of the user settings
// folder. The key is also the name of an extension message field (int32 or bool) that overrides
// the setting for one translation:
//   tga/rle  1 writes run-length encoded pictures; default 0
#pragma once

#include <TranslatorSettings.h>

#define TGA_SETTING_RLE "tga/rle"

enum { kTGARLE };

TranslatorSettings& tga_settings();
