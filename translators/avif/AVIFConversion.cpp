#include "AVIFConversion.h"

#include <PictureThreads.h>

#include <algorithm>
#include <atomic>

namespace {

// Converts rows first … first + rows - 1 through a view of the image's planes.
avifResult ConvertBand(avifImage* image, const avifRGBImage& rgb, uint32 first, uint32 rows)
{
	avifImage* view = libavif().avifImageCreateEmpty();
	if (view == NULL)
		return AVIF_RESULT_OUT_OF_MEMORY;
	avifCropRect rect = {0, first, image->width, rows};
	avifResult result = libavif().avifImageSetViewRect(view, image, &rect);
	if (result == AVIF_RESULT_OK) {
		avifRGBImage band = rgb;
		band.height = rows;
		band.pixels = rgb.pixels + (size_t)first * rgb.rowBytes;
		result = libavif().avifImageRGBToYUV(view, &band);
	}
	// The conversion claims the view's planes as its own; they are the image's.
	view->imageOwnsYUVPlanes = AVIF_FALSE;
	view->imageOwnsAlphaPlane = AVIF_FALSE;
	libavif().avifImageDestroy(view);
	return result;
}

} // namespace

avifResult avif_rgb_to_yuv(avifImage* image, const avifRGBImage& rgb)
{
	if (rgb.pixels == NULL || rgb.width != image->width || rgb.height != image->height)
		return AVIF_RESULT_REFORMAT_FAILED;
	// Every band's view must find the planes there, or it would make planes of its own.
	bool alpha = libavif().avifRGBFormatHasAlpha(rgb.format) && !rgb.ignoreAlpha;
	avifResult result =
	    libavif().avifImageAllocatePlanes(image, alpha ? AVIF_PLANES_ALL : AVIF_PLANES_YUV);
	if (result != AVIF_RESULT_OK)
		return result;
	int32 bands = (int32)((image->height + kAVIFBandRows - 1) / kAVIFBandRows);
	std::atomic<avifResult> failure{AVIF_RESULT_OK};
	BPrivate::run_in_parallel(bands, [&](int32 band) {
		uint32 first = (uint32)band * kAVIFBandRows;
		uint32 rows = std::min(kAVIFBandRows, image->height - first);
		avifResult bandResult = ConvertBand(image, rgb, first, rows);
		if (bandResult != AVIF_RESULT_OK)
			failure = bandResult;
	});
	return failure;
}
