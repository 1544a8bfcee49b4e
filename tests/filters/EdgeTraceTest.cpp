/*
 * Runs the edgetrace filter on small pictures with results worked out by hand. Interior pixels
 * must hold half the brightness step between their neighbours as an opaque grey, and the outermost
 * rows and columns must be zero in all four bytes. Each test loads the filter once and reuses it
 * for all its pictures.
 */
#include "FilterTestSupport.h"

namespace {

TEST(EdgeTrace, UniformPictureHasBlackOpaqueInteriorAndZeroBorder)
{
	LoadedFilter filter("edgetrace");
	for (color_space space : {B_RGB32, B_RGBA32}) {
		// Fourth byte 17 is neither 0 nor 255, so a copied input alpha would show.
		auto in = MakeBitmap(6, 5, {Pixel(90, 140, 200, 17)}, space);
		auto out = filter.Run(in.get());
		ASSERT_NE(out, nullptr);
		for (int32 y = 0; y < 5; y++) {
			for (int32 x = 0; x < 6; x++) {
				bool border = x == 0 || y == 0 || x == 5 || y == 4;
				EXPECT_EQ(PixelAt(out.get(), x, y), border ? 0u : Pixel(0, 0, 0, 255))
				    << x << ", " << y << " space " << space;
			}
		}
	}
}

TEST(EdgeTrace, NoInteriorGivesAllZero)
{
	LoadedFilter filter("edgetrace");
	// One side is below 3, so every pixel is border.
	for (auto [w, h] : {std::pair{1, 1}, {2, 6}, {6, 2}, {1, 9}}) {
		auto in = NoiseBitmap(w, h, 3);
		auto out = filter.Run(in.get());
		ASSERT_NE(out, nullptr);
		EXPECT_EQ(Pixels(out.get()), std::vector<uint32>(w * h, 0u)) << w << " x " << h;
	}
}

TEST(EdgeTrace, VerticalBoundary)
{
	LoadedFilter filter("edgetrace");
	// Black in columns 0..2, white in 3..5; heights around the bands of rows that run at once.
	for (int32 height : {4, 16, 17, 33}) {
		std::vector<uint32> pixels;
		for (int i = 0; i < 6 * height; i++)
			pixels.push_back(i % 6 < 3 ? Grey(0) : Grey(255));
		auto in = MakeBitmap(6, height, pixels);
		auto out = filter.Run(in.get());
		ASSERT_NE(out, nullptr);
		for (int32 y = 1; y <= height - 2; y++) {
			// Column 2 lies between columns 1 and 3: 255 - 0, halved to 127. Column 1 sees black
			// on both sides, so 0.
			const uint8 expected[6] = {0, 0, 127, 127, 0, 0};
			for (int32 x = 1; x <= 4; x++)
				EXPECT_EQ(PixelAt(out.get(), x, y), Grey(expected[x], 255)) << x << ", " << y;
		}
		EXPECT_EQ(PixelAt(out.get(), 3, height - 1), 0u) << "the border stays zero";
	}
}

TEST(EdgeTrace, GreenCountsTwiceAsMuchAsRed)
{
	LoadedFilter filter("edgetrace");
	// The weights fit (blue + 2 * green + red) / 4: green gives 510 / 4 = 127, halved to 63.
	struct Case {
		uint32 left;
		uint8 expected;
	} cases[] = {
	    {Pixel(0, 0, 255), 31}, // L = 63, e = 63 >> 1
	    {Pixel(0, 255, 0), 63}, // L = 127
	    {Pixel(255, 0, 0), 31}, // L = 63
	    {Pixel(255, 255, 255), 127},
	};
	for (const Case& c : cases) {
		std::vector<uint32> pixels(9, Grey(0));
		pixels[3] = c.left; // (0, 1): the left neighbour of the only interior pixel
		auto in = MakeBitmap(3, 3, pixels);
		auto out = filter.Run(in.get());
		ASSERT_NE(out, nullptr);
		EXPECT_EQ(PixelAt(out.get(), 1, 1), Grey(c.expected, 255));
	}
}

} // namespace
