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

} // namespace
