// The metadata of AVIF files: the Exif and XMP items and the ICC colour property, as libavif
// reads and writes them.
#pragma once

#include "AVIFLibrary.h"

#include <PictureMetadata.h>

class WriterMetadata;

// The metadata of a decoded picture. A profile that is not of RGB space is left out.
PictureMetadata avif_metadata(const avifImage* image);

// Gives the picture to encode what the writer embeds.
void avif_set_metadata(avifImage* image, const WriterMetadata& metadata);
