// The JPEG 2000 translator's settings, in the file "Quernix/translators/JPEG2000" of the user
// settings folder. Each key is also the name of an extension message field (int32 or bool) that
// overrides the setting for one translation:
//   jp2/lossless    1 writes with the reversible 5/3 wavelet, every value exact; default 1
//   jp2/quality     1 … 100, for lossy pictures: 100 compresses about 1.7 : 1, every 12 less
//                   halves the size again; default 70
//   jp2/codestream  1 writes a bare codestream (.j2k) instead of a JP2 file; default 0
//   metadata/keep   1 writes the picture's XMP and colour profile (JP2 files only); default 1
#pragma once

#include <PictureMetadata.h>
#include <TranslatorSettings.h>

#define JP2_SETTING_LOSSLESS "jp2/lossless"
#define JP2_SETTING_QUALITY "jp2/quality"
#define JP2_SETTING_CODESTREAM "jp2/codestream"

enum { kJP2Lossless, kJP2Quality, kJP2Codestream, kJP2KeepMetadata };

TranslatorSettings& jp2_settings();
