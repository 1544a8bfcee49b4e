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
// B_ILLEGAL_DATA otherwise. The calling thread's pixel watch hears of either answer.
status_t check_pixel_limit(int64 width, int64 height);

// What a thread that reads pictures learns of the sizes its readers check: a program that reads
// many pictures at once can hold a reader back until there is memory for its picture, and can
// tell a picture refused for its size from a damaged one.
class PixelWatch {
public:
	virtual ~PixelWatch() = default;
	// A reader is about to allocate for width × height pixels within the limit; may wait.
	virtual void Admit(int64 width, int64 height) = 0;
	// A reader refused width × height pixels as beyond the limit.
	virtual void Refused(int64 width, int64 height) = 0;
};

// Installs watch for the calling thread's translations (NULL: none); returns the previous one.
PixelWatch* set_pixel_watch(PixelWatch* watch);

} // namespace BPrivate
