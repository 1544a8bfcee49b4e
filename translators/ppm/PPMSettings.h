// The PPM translator's settings, in the file "Quernix/translators/PPM" of the user settings
// folder. Each key is also the name of an extension message field (int32 or bool) that
// overrides the setting for one translation:
//   ppm/format  what is written: 0 = PGM for grey bitmaps and PPM for the others, 1 = PPM,
//               2 = PGM (grey), 3 = PBM (black and white, threshold at half brightness);
//               default 0
//   ppm/ascii   1 writes the plain (text) forms P1, P2, P3 instead of P4, P5, P6; default 0
#pragma once

#include <TranslatorSettings.h>

#define PPM_SETTING_FORMAT "ppm/format"
#define PPM_SETTING_ASCII "ppm/ascii"

enum { kPPMFormat, kPPMAscii };
enum { kPPMAuto, kPPMPixmap, kPPMGraymap, kPPMBitmap };

TranslatorSettings& ppm_settings();
