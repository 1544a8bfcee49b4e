// worn, edgelift and laplacian: the kernels on hand-computed pictures, the border rule and
// pictures too small for a window of their own.
#include "FilterTestSupport.h"

#include <algorithm>

namespace {

const char* const kKernelFilters[] = {"worn", "edgelift", "laplacian"};

TEST(Convolution, UniformPicture)
{
	for (const char* name : kKernelFilters) {
		LoadedFilter filter(name);
		for (auto [w, h] : {std::pair{6, 5}, {1, 1}, {2, 9}, {9, 2}}) {
			auto in = MakeBitmap(w, h, {Pixel(90, 140, 200)});
			auto out = filter.Run(in.get());
			ASSERT_NE(out, nullptr);
			// Kernel sum 1 keeps the picture, kernel sum 0 makes it black.
			uint32 expected = std::string(name) == "laplacian" ? 0 : Pixel(90, 140, 200, 0);
			EXPECT_EQ(Colors(out.get()), std::vector<uint32>(w * h, expected))
			    << name << " " << w << " x " << h;
		}
	}
}

// Blue channel of a 3 x 3 picture (hand-computed sums below); green and red hold other values.
const std::vector<uint8> kBlue = {10, 0, 30, 0, 40, 5, 0, 0, 0};
const std::vector<uint8> kGreen = {200, 200, 200, 200, 0, 200, 200, 200, 200};

TEST(Convolution, ThreeByThreeTakesTheCentreValueEverywhere)
{
	std::vector<uint32> pixels;
	for (int i = 0; i < 9; i++)
		pixels.push_back(Pixel(kBlue[i], kGreen[i], 77));
	struct Case {
		const char* name;
		uint8 blue, green, red;
	} cases[] = {
	    // worn: 10 + 30 - 2*5 + 5*40 = 230; green: -2*4*200 + 4*200 = -800 -> 0; red: 77
	    {"worn", 230, 0, 77},
	    // edgelift: 9*40 - 45 = 315 -> 255; green: -1600 -> 0; red: 77
	    {"edgelift", 255, 0, 77},
	    // laplacian: 4*40 - 5 = 155; green: -800 -> 0; red: 0
	    {"laplacian", 155, 0, 0},
	};
	for (const Case& c : cases) {
		LoadedFilter filter(c.name);
		auto in = MakeBitmap(3, 3, pixels);
		auto out = filter.Run(in.get());
		ASSERT_NE(out, nullptr);
		EXPECT_EQ(Colors(out.get()), std::vector<uint32>(9, Pixel(c.blue, c.green, c.red, 0)))
		    << c.name;
	}
}

TEST(Convolution, IsolatedPixel)
{
	struct Case {
		const char* name;
		uint8 value;
		uint8 centre, side, corner;
	} cases[] = {
	    {"laplacian", 100, 255, 0, 0}, // 400 clamped; -100 clamped
	    {"edgelift", 255, 255, 0, 0},  // 9 * 255 clamped; -255 clamped
	    {"worn", 20, 100, 0, 20},      // 5 * 20; -2 * 20 clamped; 1 * 20
	};
	for (const Case& c : cases) {
		LoadedFilter filter(c.name);
		std::vector<uint32> pixels(7 * 7, Grey(0));
		pixels[3 * 7 + 3] = Grey(c.value);
		auto in = MakeBitmap(7, 7, pixels);
		auto out = filter.Run(in.get());
		ASSERT_NE(out, nullptr);
		EXPECT_EQ(ColorAt(out.get(), 3, 3), Grey(c.centre, 0)) << c.name;
		EXPECT_EQ(ColorAt(out.get(), 3, 2), Grey(c.side, 0)) << c.name;
		EXPECT_EQ(ColorAt(out.get(), 4, 3), Grey(c.side, 0)) << c.name;
		EXPECT_EQ(ColorAt(out.get(), 2, 2), Grey(c.corner, 0)) << c.name;
		EXPECT_EQ(ColorAt(out.get(), 4, 4), Grey(c.corner, 0)) << c.name;
		EXPECT_EQ(ColorAt(out.get(), 0, 0), 0u) << c.name;
	}
}

TEST(Convolution, BorderRepeatsItsInnerNeighbour)
{
	for (const char* name : kKernelFilters) {
		LoadedFilter filter(name);
		const int32 w = 37, h = 23;
		auto in = NoiseBitmap(w, h, 21);
		auto out = filter.Run(in.get());
		ASSERT_NE(out, nullptr);
		for (int32 x = 0; x < w; x++) {
			EXPECT_EQ(ColorAt(out.get(), x, 0), ColorAt(out.get(), x, 1)) << name << " x " << x;
			EXPECT_EQ(ColorAt(out.get(), x, h - 1), ColorAt(out.get(), x, h - 2)) << name;
		}
		for (int32 y = 0; y < h; y++) {
			EXPECT_EQ(ColorAt(out.get(), 0, y), ColorAt(out.get(), 1, y)) << name << " y " << y;
			EXPECT_EQ(ColorAt(out.get(), w - 1, y), ColorAt(out.get(), w - 2, y)) << name;
		}
		EXPECT_EQ(ColorAt(out.get(), 0, 0), ColorAt(out.get(), 1, 1)) << name;
	}
}

// The fast row loops against the rule, pixel by pixel, on noise of many widths (the vector
// blocks, the overlapping last block, rows shorter than a block, long rows) and of heights around
// the bands of rows that run at once: every pixel, the border rows and columns and the kept
// fourth bytes included.
TEST(Convolution, EveryPixelMatchesTheRuleOnNoise)
{
	const struct {
		const char* name;
		int k[3][3];
	} kernels[] = {
	    {"worn", {{1, -2, 1}, {-2, 5, -2}, {1, -2, 1}}},
	    {"edgelift", {{-1, -1, -1}, {-1, 9, -1}, {-1, -1, -1}}},
	    {"laplacian", {{0, -1, 0}, {-1, 4, -1}, {0, -1, 0}}},
	};
	const std::pair<int32, int32> sizes[] = {
	    {3, 4},   {9, 3},    {10, 3},  {11, 4},  {17, 5},  {71, 5},
	    {300, 4}, {1031, 3}, {40, 15}, {40, 16}, {40, 17}, {19, 33},
	};
	for (const auto& kernel : kernels) {
		LoadedFilter filter(kernel.name);
		for (auto [w, h] : sizes) {
			SCOPED_TRACE(testing::Message() << kernel.name << " " << w << " x " << h);
			auto in = NoiseBitmap(w, h, (uint32)(w * 31 + h));
			auto out = filter.Run(in.get());
			ASSERT_NE(out, nullptr);
			for (int32 y = 0; y < h; y++) {
				int32 cy = std::clamp(y, 1, h - 2);
				for (int32 x = 0; x < w; x++) {
					int32 cx = std::clamp(x, 1, w - 2);
					uint32 expected = PixelAt(in.get(), x, y) & 0xff000000u;
					for (int c = 0; c < 3; c++) {
						int v = 0;
						for (int j = -1; j <= 1; j++) {
							for (int i = -1; i <= 1; i++) {
								uint32 p = PixelAt(in.get(), cx + i, cy + j);
								v += kernel.k[j + 1][i + 1] * (int)((p >> (8 * c)) & 0xff);
							}
						}
						expected |= (uint32)std::clamp(v, 0, 255) << (8 * c);
					}
					ASSERT_EQ(PixelAt(out.get(), x, y), expected) << x << ", " << y;
				}
			}
		}
	}
}

} // namespace
