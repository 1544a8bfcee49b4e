// The JPEG translator's settings, in the file "Quernix/translators/JPEG" of the user settings
// folder. Each key is also the name of an extension message field (int32 or bool) that
// overrides the setting for one translation:
//   jpeg/quality      1 … 100; default 90
//   jpeg/progressive  1 writes progressive JPEG; default 0
//   jpeg/subsampling  chroma subsampling when writing: 0 = 4:4:4, 1 = 4:2:2, 2 = 4:2:0; default 2
//   jpeg/orientation  1 turns pictures upright by their EXIF orientation when reading; default 1
//   metadata/keep     1 writes the picture's EXIF, XMP, IPTC and colour profile; default 1
#pragma once

#include <PictureMetadata.h>
#include <TranslatorSettings.h>

#define JPEG_SETTING_QUALITY "jpeg/quality"
#define JPEG_SETTING_PROGRESSIVE "jpeg/progressive"
#define JPEG_SETTING_SUBSAMPLING "jpeg/subsampling"
#define JPEG_SETTING_ORIENTATION "jpeg/orientation"

enum { kJPEGQuality, kJPEGProgressive, kJPEGSubsampling, kJPEGOrientation, kJPEGKeepMetadata };
enum { kSubsampling444, kSubsampling422, kSubsampling420 };

TranslatorSettings& jpeg_settings();
