// The RGB → YUV conversion in row bands gives the planes that libavif's conversion of the whole
// picture gives, at heights around the band size, so that no band drops, repeats or shifts a
// row, for the writer's lossy (BT.601) and lossless (identity) matrices, with and without alpha.

#include "AVIFConversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

struct ImageDestroy {
	void operator()(avifImage* image) const { avifImageDestroy(image); }
};
typedef std::unique_ptr<avifImage, ImageDestroy> Image;

struct Case {
	uint32 width;
	uint32 height;
	bool alpha;
	bool lossless;
};

// Every pixel differs from its neighbours above and below, so a row out of place shows.
std::vector<uint8> Pixels(uint32 width, uint32 height)
{
	std::vector<uint8> pixels((size_t)width * height * 4);
	uint32 state = 12345;
	for (uint8& byte : pixels) {
		state = state * 1103515245 + 12345;
		byte = (uint8)(state >> 16);
	}
	return pixels;
}

Image Target(const Case& c)
{
	Image image(avifImageCreate(c.width, c.height, 8, AVIF_PIXEL_FORMAT_YUV444));
	image->yuvRange = AVIF_RANGE_FULL;
	if (c.lossless)
		image->matrixCoefficients = AVIF_MATRIX_COEFFICIENTS_IDENTITY;
	return image;
}

avifRGBImage RGB(const avifImage* image, const Case& c, std::vector<uint8>& pixels)
{
	avifRGBImage rgb;
	avifRGBImageSetDefaults(&rgb, image);
	rgb.format = AVIF_RGB_FORMAT_BGRA;
	rgb.depth = 8;
	rgb.ignoreAlpha = c.alpha ? AVIF_FALSE : AVIF_TRUE;
	rgb.pixels = pixels.data();
	rgb.rowBytes = c.width * 4;
	return rgb;
}

void ExpectSamePlane(const uint8* expected, uint32 expectedStride, const uint8* actual,
                     uint32 actualStride, const Case& c, const char* plane)
{
	ASSERT_NE(actual, nullptr) << plane;
	for (uint32 y = 0; y < c.height; y++) {
		ASSERT_EQ(0, memcmp(expected + (size_t)y * expectedStride,
		                    actual + (size_t)y * actualStride, c.width))
		    << plane << " row " << y << " of " << c.width << " × " << c.height
		    << (c.alpha ? ", alpha" : "") << (c.lossless ? ", lossless" : "");
	}
}

TEST(AVIFConversionTest, BandsGiveThePlanesOfOneConversion)
{
	const uint32 band = kAVIFBandRows;
	const Case cases[] = {
	    {64, 1, false, false},         {7, band - 1, false, false},
	    {33, band, true, false},       {33, band + 1, false, true},
	    {1, 2 * band - 1, true, true}, {64, 2 * band, false, false},
	    {5, 2 * band + 1, true, false}, {130, 3 * band + 7, false, true},
	};
	for (const Case& c : cases) {
		std::vector<uint8> pixels = Pixels(c.width, c.height);
		Image whole = Target(c), banded = Target(c);
		avifRGBImage wholeRGB = RGB(whole.get(), c, pixels);
		avifRGBImage bandedRGB = RGB(banded.get(), c, pixels);
		ASSERT_EQ(AVIF_RESULT_OK, avifImageRGBToYUV(whole.get(), &wholeRGB));
		ASSERT_EQ(AVIF_RESULT_OK, avif_rgb_to_yuv(banded.get(), bandedRGB));
		const char* names[] = {"Y", "U", "V"};
		for (int plane = 0; plane < 3; plane++) {
			ExpectSamePlane(whole->yuvPlanes[plane], whole->yuvRowBytes[plane],
			                banded->yuvPlanes[plane], banded->yuvRowBytes[plane], c,
			                names[plane]);
		}
		if (c.alpha) {
			ExpectSamePlane(whole->alphaPlane, whole->alphaRowBytes, banded->alphaPlane,
			                banded->alphaRowBytes, c, "alpha");
		} else {
			EXPECT_EQ(banded->alphaPlane, nullptr);
		}
	}
}

} // namespace
