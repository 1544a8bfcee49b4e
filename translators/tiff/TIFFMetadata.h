// The metadata of TIFF files that lives in tags of the picture's directory: the ICC profile
// (InterColorProfile), XMP (XMLPacket) and IPTC (the IPTC-NAA tag).
#pragma once

#include <PictureMetadata.h>

#include <tiffio.h>

class WriterMetadata;

// The metadata of the current directory. A profile that is not of RGB space is left out.
PictureMetadata tiff_metadata(TIFF* tiff);

// Sets the tags of what the writer embeds in the directory being written.
void tiff_set_metadata(TIFF* tiff, const WriterMetadata& metadata);
