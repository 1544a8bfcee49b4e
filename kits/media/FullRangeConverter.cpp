/*
 * Converts packed 32-bit pixels to planar full-range Y'CbCr through a TurboJPEG compressor handle
 * that lives as long as the object. Two switches map FFmpeg's formats to TurboJPEG's, and both
 * Handles and Convert rely on them to refuse other pairs.
 */
#include "FullRangeConverter.h"

#include <Errors.h>

#include <turbojpeg.h>

namespace BPrivate {

// Gives -1 for an unmapped format, because 0 is a valid TJPF value; SubsamplingOf does the same
// for TJSAMP.
static int PixelFormatOf(AVPixelFormat format)
{
	switch (format) {
	case AV_PIX_FMT_BGR0:
		return TJPF_BGRX;
	case AV_PIX_FMT_BGRA:
		return TJPF_BGRA;
	case AV_PIX_FMT_0RGB:
		return TJPF_XRGB;
	case AV_PIX_FMT_ARGB:
		return TJPF_ARGB;
	default:
		return -1;
	}
}

static int SubsamplingOf(AVPixelFormat format)
{
	switch (format) {
	case AV_PIX_FMT_YUVJ420P:
		return TJSAMP_420;
	case AV_PIX_FMT_YUVJ422P:
		return TJSAMP_422;
	case AV_PIX_FMT_YUVJ444P:
		return TJSAMP_444;
	default:
		return -1;
	}
}

bool FullRangeConverter::Handles(AVPixelFormat from, AVPixelFormat to)
{
	return PixelFormatOf(from) >= 0 && SubsamplingOf(to) >= 0;
}

// A failed tjInitCompress leaves fHandle null, which Convert reports as B_NO_MEMORY.
FullRangeConverter::FullRangeConverter() : fHandle(tjInitCompress()) {}

FullRangeConverter::~FullRangeConverter()
{
	if (fHandle != nullptr)
		tjDestroy(fHandle);
}

status_t FullRangeConverter::Convert(const void* data, int bytesPerRow, AVPixelFormat from,
                                     AVFrame* frame)
{
	if (fHandle == nullptr)
		return B_NO_MEMORY;
	AVPixelFormat to = (AVPixelFormat)frame->format;
	if (!Handles(from, to))
		return B_NOT_SUPPORTED;
	// The strides may include padding, so they come from the frame and not from its width.
	int strides[3] = {frame->linesize[0], frame->linesize[1], frame->linesize[2]};
	if (tjEncodeYUVPlanes(fHandle, static_cast<const unsigned char*>(data), frame->width,
	                      bytesPerRow, frame->height, PixelFormatOf(from), frame->data, strides,
	                      SubsamplingOf(to), 0) != 0)
		return B_ERROR;
	return B_OK;
}

} // namespace BPrivate
