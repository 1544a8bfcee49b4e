// Undoing the row filters of PNG pixel data (None, Sub, Up, Average, Paeth) in place.
#pragma once

#include <SupportDefs.h>

#include <cstddef>

// Unfilters row (rowBytes bytes after its filter type byte) against the row above it, already
// unfiltered (zeros for the first row); bytesPerPixel is 1 for pictures of less than 8 bits a
// pixel. False for an unknown filter type.
bool png_unfilter_row(uint8 filter, uint8* row, const uint8* above, size_t rowBytes,
                      uint32 bytesPerPixel);
