// The metadata of JPEG XL files as the writer embeds it: the colour encoding (an ICC profile or
// sRGB), the orientation, and the Exif and XMP boxes.
#pragma once

#include "JXLLibrary.h"

#include <PictureMetadata.h>

class WriterMetadata;

// Fills the basic information's colour and orientation fields from what the writer embeds:
// a picture with a profile keeps its own RGB values, coded in its profile's space.
void jxl_describe(JxlBasicInfo* info, const WriterMetadata& metadata);

// Gives the encoder the picture's colour encoding (after its basic information) and the Exif
// and XMP boxes. B_ERROR when the encoder refuses them.
status_t jxl_add_metadata(JxlEncoder* encoder, const WriterMetadata& metadata);
