// Frames of the 32-bit colour spaces into the full-range (JPEG) Y'CbCr planes that Motion JPEG
// is encoded from, by libjpeg-turbo's vector code: far faster than the general converter for
// this direction.
#pragma once

#include "MediaPrivate.h"

namespace BPrivate {

class FullRangeConverter {
public:
	// Whether frames of from can be converted into to.
	static bool Handles(AVPixelFormat from, AVPixelFormat to);

	FullRangeConverter();
	~FullRangeConverter();
	FullRangeConverter(const FullRangeConverter&) = delete;
	FullRangeConverter& operator=(const FullRangeConverter&) = delete;

	// Converts rows of pixels of from into frame's planes (its size and format set, its
	// buffers allocated).
	status_t Convert(const void* data, int bytesPerRow, AVPixelFormat from, AVFrame* frame);

private:
	void* fHandle;
};

} // namespace BPrivate
