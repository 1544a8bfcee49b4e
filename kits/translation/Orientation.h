// Turning a decoded picture upright by its EXIF orientation (1 … 8, see ExifTags.h).
#pragma once

#include <GraphicsDefs.h>

class BitsWriter;

// Copies a width × height picture of 4-byte pixels from source (sourceRowBytes apart) into
// destination (destinationRowBytes apart) turned upright by orientation. The destination is
// height × width when the orientation swaps the axes.
void apply_orientation(int32 orientation, const uint8* source, int32 width, int32 height,
                       size_t sourceRowBytes, uint8* destination, size_t destinationRowBytes);

// For readers that decode the whole picture, as stored, into memory: writes it to writer turned
// upright by orientation (calling Begin with the turned size) in space, B_RGB32 or B_RGBA32.
status_t write_upright(BitsWriter* writer, int32 orientation, const uint8* picture, int32 width,
                       int32 height, size_t rowBytes, color_space space);
