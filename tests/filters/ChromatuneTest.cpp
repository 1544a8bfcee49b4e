#include "FilterTestSupport.h"

namespace {

class Chromatune : public testing::Test {
protected:
	void SetUp() override { RemoveFilterSettings("Chromatune"); }
	void TearDown() override { RemoveFilterSettings("Chromatune"); }

	// Red, green and blue bytes of the one pixel after the filter.
	std::vector<int> Levels(uint8 blue, uint8 green, uint8 red)
	{
		auto out = fFilter.Run(MakeBitmap(2, 2, {Pixel(blue, green, red)}).get());
		if (out == nullptr)
			return {};
		uint32 p = PixelAt(out.get(), 1, 1);
		return {(int)(p >> 16 & 0xff), (int)(p >> 8 & 0xff), (int)(p & 0xff)};
	}

	LoadedFilter fFilter{"chromatune"};
};

TEST_F(Chromatune, ShiftsEachChannelWithSaturation)
{
	EXPECT_EQ(Levels(10, 128, 250), (std::vector<int>{250, 128, 10})) << "no file: neutral";
	struct Case {
		std::vector<std::pair<std::string, std::string>> texts;
		std::vector<int> expected; // red, green, blue for blue 10, green 128, red 250
	} cases[] = {
	    {{{"RedFactor", "256.000000"}, {"GreenFactor", "256.000000"}, {"BlueFactor", "256.0"}},
	     {250, 128, 10}},
	    {{{"RedFactor", "0.000000"}}, {0, 128, 10}},
	    {{{"RedFactor", "511.000000"}}, {255, 128, 10}},
	    {{{"BlueFactor", "300.000000"}}, {250, 128, 54}},
	    {{{"GreenFactor", "200.5"}, {"BlueFactor", "250"}}, {250, 72, 4}},
	    {{{"RedFactor", "300.000000"}}, {255, 128, 10}},
	    // Only the first 10 bytes count: "0000000030" of "00000000300".
	    {{{"RedFactor", "00000000300"}}, {24, 128, 10}},
	    // Not a decimal number: 0.
	    {{{"RedFactor", "lots"}}, {0, 128, 10}},
	    {{{"RedFactor", "0x1FF"}}, {0, 128, 10}},
	};
	for (const Case& c : cases) {
		WriteFilterSettings("Chromatune", c.texts);
		EXPECT_EQ(Levels(10, 128, 250), c.expected) << c.texts[0].first << " " << c.texts[0].second;
	}
}

// A wide picture goes through the vector loop, not only its tail; a high one through several
// bands of rows at once.
TEST_F(Chromatune, WidePictureFollowsTheRuleInEveryPixel)
{
	WriteFilterSettings("Chromatune", {{"BlueFactor", "300"}, {"RedFactor", "10"}});
	auto in = NoiseBitmap(45, 33, 17, B_RGBA32);
	auto out = fFilter.Run(in.get());
	ASSERT_NE(out, nullptr);
	for (int32 y = 0; y < 33; y++) {
		for (int32 x = 0; x < 45; x++) {
			uint32 p = PixelAt(in.get(), x, y);
			uint32 q = PixelAt(out.get(), x, y);
			EXPECT_EQ(q & 0xff, std::min(255u, (p & 0xff) + 44)) << x;
			EXPECT_EQ(q >> 8 & 0xff, p >> 8 & 0xff) << x;
			EXPECT_EQ(q >> 16 & 0xff, (p >> 16 & 0xff) > 246 ? (p >> 16 & 0xff) - 246 : 0u) << x;
			EXPECT_EQ(q >> 24, p >> 24) << x;
		}
	}
}

} // namespace
