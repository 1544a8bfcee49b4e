// The RGB → YUV conversion of a picture to encode, in row bands on the shared picture threads:
// libavif's own conversion of each band, so the planes are the same as one call over the whole
// picture would give.
#pragma once

#include "AVIFLibrary.h"

#include <SupportDefs.h>

// Rows per band; even, so that no band would split a pair of rows that subsampled chroma shares.
const uint32 kAVIFBandRows = 32;

// Fills image's YUV planes (and its alpha plane when rgb has alpha that is not ignored) from
// rgb, which has the image's size. The result of avifImageRGBToYUV.
avifResult avif_rgb_to_yuv(avifImage* image, const avifRGBImage& rgb);
