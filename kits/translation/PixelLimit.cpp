/*
 * Decides whether a picture's size may be read and tells the calling thread's watch, kept in a
 * thread-local pointer, of the decision.
 */
#include "PixelLimit.h"

#include <cerrno>
#include <cstdlib>

namespace BPrivate {

namespace {

thread_local PixelWatch* sWatch = NULL;

} // namespace

PixelWatch* set_pixel_watch(PixelWatch* watch)
{
	PixelWatch* previous = sWatch;
	sWatch = watch;
	return previous;
}

int64 pixel_limit()
{
	const char* text = getenv("QUERNIX_MAX_PIXELS");
	if (text != NULL && *text != '\0') {
		char* end = NULL;
		// Cleared because strtoll sets errno only on failure. A number out of its range, or text
		// such as "100k", falls back to the default.
		errno = 0;
		long long value = strtoll(text, &end, 10);
		if (errno == 0 && end != text && *end == '\0' && value > 0)
			return value;
	}
	return B_DEFAULT_PIXEL_LIMIT;
}

status_t check_pixel_limit(int64 width, int64 height)
{
	// Sizes of zero or less are turned down without telling the watch.
	if (width <= 0 || height <= 0)
		return B_ILLEGAL_DATA;
	// Both come from 32-bit fields at most, so the product cannot overflow.
	if (width > INT32_MAX || height > INT32_MAX || width * height > pixel_limit()) {
		if (sWatch != NULL)
			sWatch->Refused(width, height);
		return B_ILLEGAL_DATA;
	}
	if (sWatch != NULL)
		sWatch->Admit(width, height);
	return B_OK;
}

} // namespace BPrivate
