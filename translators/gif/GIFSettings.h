// The GIF translator's settings, in the file "Quernix/translators/GIF" of the user settings
// folder. The key is also the name of an extension message field (int32 or bool) that overrides
// the setting for one translation:
//   gif/dither  1 dithers pictures of more than 256 colours onto their palette; default 1
#pragma once

#include <TranslatorSettings.h>

#define GIF_SETTING_DITHER "gif/dither"

enum { kGIFDither };

TranslatorSettings& gif_settings();
