// The WebP translator's settings, in the file "Quernix/translators/WebP" of the user settings
// folder. Each key is also the name of an extension message field (int32 or bool) that
// overrides the setting for one translation:
//   webp/quality   0 … 100, for lossy pictures; default 80
//   webp/lossless  1 writes lossless pictures (colours exact, also under clear alpha); default 0
//   metadata/keep  1 writes the picture's EXIF, XMP and colour profile; default 1
//   webp/orientation  1 turns pictures upright by their EXIF orientation when reading; default 1
#pragma once

#include <PictureMetadata.h>
#include <TranslatorSettings.h>

#define WEBP_SETTING_QUALITY "webp/quality"
#define WEBP_SETTING_LOSSLESS "webp/lossless"
#define WEBP_SETTING_ORIENTATION "webp/orientation"

enum { kWebPQuality, kWebPLossless, kWebPKeepMetadata, kWebPOrientation };

TranslatorSettings& webp_settings();
