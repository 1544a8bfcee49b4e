// The HEIF translator's settings, in the file "Quernix/translators/HEIF" of the user settings
// folder. Each key is also the name of an extension message field (int32 or bool) that overrides
// the setting for one translation:
//   heif/quality  0 … 100; 100 is lossless (RGB kept as it is, full chroma resolution);
//                 default 75
//   metadata/keep 1 writes the picture's EXIF, XMP and colour profile; default 1
#pragma once

#include <PictureMetadata.h>
#include <TranslatorSettings.h>

#define HEIF_SETTING_QUALITY "heif/quality"

enum { kHEIFQuality, kHEIFKeepMetadata };

TranslatorSettings& heif_settings();
