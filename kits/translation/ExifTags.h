// Reading and changing the few EXIF tags that follow the picture itself: its orientation and
// its width and height. EXIF here is the TIFF structure of a "metadata/exif" block (see
// PictureMetadata.h). Malformed data is never trusted: it reads as upright and is left as it is.
#pragma once

#include <PictureMetadata.h>

// The orientation, 1 … 8, of the EXIF data; 1 (upright) when it holds none or is malformed.
int32 exif_orientation(const uint8* data, size_t length);

// Whether an orientation swaps width and height.
inline bool orientation_swaps_axes(int32 orientation)
{
	return orientation >= 5 && orientation <= 8;
}

// Sets the orientation tag of exif, where it has one, to orientation.
void exif_set_orientation(MetadataBlock& exif, int32 orientation);

// Sets the picture's width and height where exif gives them: the first directory's
// ImageWidth and ImageLength and the EXIF directory's PixelXDimension and PixelYDimension.
void exif_set_dimensions(MetadataBlock& exif, uint32 width, uint32 height);

// Unlinks the thumbnail directory (the second directory) that cameras add: it shows the picture
// as the camera stored it, not as it is written after turning and filtering.
void exif_drop_thumbnail(MetadataBlock& exif);

// For a reader that turned a stored width × height picture upright by orientation: the EXIF
// then says orientation 1 and gives the turned width and height.
void exif_make_upright(MetadataBlock& exif, int32 orientation, uint32 width, uint32 height);

// The block of a JPEG APP1 segment ("Exif\0\0" and a TIFF structure) without its prefix; empty
// when the segment holds no EXIF.
MetadataBlock exif_from_app1(const uint8* data, size_t length);

// The TIFF structure of an Exif item or box (HEIF, AVIF, JPEG XL), which may come after JPEG's
// "Exif\0\0" or after the offset to the TIFF header that the item itself starts with; empty
// when none is found within its first bytes.
MetadataBlock exif_from_item(const uint8* data, size_t length);
