// The TIFF translator's settings, in the file "Quernix/translators/TIFF" of the user settings
// folder. Each key is also the name of an extension message field (int32) that overrides the
// setting for one translation:
//   tiff/compression  0 = none, 1 = LZW, 2 = Deflate (zlib); default 1
//   metadata/keep     1 writes the picture's EXIF, XMP, IPTC and colour profile; default 1
#pragma once

#include <PictureMetadata.h>
#include <TranslatorSettings.h>

#define TIFF_SETTING_COMPRESSION "tiff/compression"

enum { kTIFFCompression, kTIFFKeepMetadata };
enum { kTIFFNone, kTIFFLZW, kTIFFDeflate };

TranslatorSettings& tiff_settings();
