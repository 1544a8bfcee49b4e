// The largest picture a translator agrees to read. Readers check a picture's size against it
// before they allocate anything for it, so that a hostile header cannot make them allocate
// without bound.
//
// The limit is QUERNIX_MAX_PIXELS (a number of pixels) when that environment variable holds a
// positive number, otherwise B_DEFAULT_PIXEL_LIMIT (256 megapixels). It is read at every call, so
// a change takes effect at the next translation.
#pragma once

#include <SupportDefs.h>

#define B_DEFAULT_PIXEL_LIMIT (256LL * 1024 * 1024)

namespace BPrivate {

int64 pixel_limit();

// B_OK when width and height are positive and width × height is within the limit,
// B_ILLEGAL_DATA otherwise.
status_t check_pixel_limit(int64 width, int64 height);

} // namespace BPrivate
