// The metadata of WebP files: the "ICCP", "EXIF" and "XMP " chunks of the extended format,
// read with libwebp's demuxer and written with its muxer.
#pragma once

#include <PictureMetadata.h>

class BPositionIO;
class WriterMetadata;

// The metadata of a whole WebP file. A profile that is not of RGB space is left out.
PictureMetadata webp_metadata(const uint8* data, size_t size);

// Writes the encoded picture (a simple WebP file) to destination with the chunks of what the
// writer embeds.
status_t webp_write_with_metadata(const uint8* picture, size_t size, const WriterMetadata& metadata,
                                  BPositionIO* destination);
