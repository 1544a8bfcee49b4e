// The metadata of HEIF files: the Exif and XMP items and the ICC colour property, as libheif
// reads and writes them.
#pragma once

#include "HEIFLibrary.h"

#include <PictureMetadata.h>

class WriterMetadata;

// The metadata of the primary picture. libheif delivers pictures turned as the file says, so the
// EXIF handed over says orientation 1. A profile that is not of RGB space is left out.
PictureMetadata heif_metadata(const heif_image_handle* handle);

// Gives the picture to encode the profile the writer embeds.
status_t heif_set_profile(heif_image* image, const WriterMetadata& metadata);

// Adds the Exif and XMP items the writer embeds to the encoded picture.
status_t heif_add_metadata(heif_context* context, const heif_image_handle* handle,
                           const WriterMetadata& metadata);
