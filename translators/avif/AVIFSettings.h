// The AVIF translator's settings, in the file "Quernix/translators/AVIF" of the user settings
// folder. Each key is also the name of an extension message field (int32) that overrides the
// setting for one translation:
//   avif/quality  0 … 100; 100 is lossless (RGB kept as it is, full resolution); default 60
//   avif/speed    encoder speed, 0 (slowest, smallest) … 10 (fastest); default 6
//   metadata/keep 1 writes the picture's EXIF, XMP and colour profile; default 1
#pragma once

#include <PictureMetadata.h>
#include <TranslatorSettings.h>

#define AVIF_SETTING_QUALITY "avif/quality"
#define AVIF_SETTING_SPEED "avif/speed"

enum { kAVIFQuality, kAVIFSpeed, kAVIFKeepMetadata };

TranslatorSettings& avif_settings();
