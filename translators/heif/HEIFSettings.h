// The HEIF translator's settings, in the file "Quernix/translators/HEIF" of the user settings
// folder. The key is also the name of an extension message field (int32) that overrides the
// setting for one translation:
//   heif/quality  0 … 100; 100 is lossless (RGB kept as it is, full chroma resolution);
//                 default 75
#pragma once

#include <TranslatorSettings.h>

#define HEIF_SETTING_QUALITY "heif/quality"

enum { kHEIFQuality };

TranslatorSettings& heif_settings();
