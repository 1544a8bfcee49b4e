// The system palette and the colour space conversions built on it.
#include <SystemPalette.h>
#include <render/ColorConversion.h>

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

using namespace BPrivate;

namespace {

// Drops the low three bits of each channel and packs what remains into a 15-bit table index, with
// red in bits 10 to 14, green in 5 to 9 and blue in 0 to 4. White gives 31 << 10 | 31 << 5 | 31 =
// 32767, the last entry that the loop over index_map checks.
uint8 MapIndex(uint8 r, uint8 g, uint8 b)
{
	return system_colors()->index_map[(r >> 3) << 10 | (g >> 3) << 5 | b >> 3];
}

TEST(Palette, PureAndInterfaceColoursAreExact)
{
	const color_map* map = system_colors();
	EXPECT_EQ(map->color_list[B_TRANSPARENT_MAGIC_CMAP8].alpha, 0);
	const rgb_color colours[] = {{0, 0, 0, 255},       {255, 255, 255, 255}, {255, 0, 0, 255},
	                             {0, 255, 0, 255},     {0, 0, 255, 255},     {255, 255, 0, 255},
	                             {216, 216, 216, 255}, {152, 152, 152, 255}, {120, 120, 120, 255}};
	for (const rgb_color& c : colours) {
		SCOPED_TRACE(testing::Message() << (int)c.red << "," << (int)c.green << "," << (int)c.blue);
		EXPECT_EQ(map->color_list[index_for_color(c)], c);
		// The fast table works on 5 bits a channel: within half a step.
		rgb_color mapped = map->color_list[MapIndex(c.red, c.green, c.blue)];
		EXPECT_NEAR(mapped.red, c.red, 4);
		EXPECT_NEAR(mapped.green, c.green, 4);
		EXPECT_NEAR(mapped.blue, c.blue, 4);
		// A channel of 0 or 255 has to survive the cut to 5 bits, so black, white and the
		// saturated colours must be exact through the table too. The three greys only have to come
		// close.
		bool pure = (c.red == 0 || c.red == 255) && (c.green == 0 || c.green == 255) &&
		            (c.blue == 0 || c.blue == 255);
		if (pure) {
			EXPECT_EQ(mapped, c);
		}
	}
	// Every palette colour finds itself; none maps to the transparent index.
	for (int32 i = 0; i < 255; i++) {
		// The colours are compared rather than the indices, so a colour that stands in the palette
		// twice may resolve to either entry.
		uint8 index = index_for_color(map->color_list[i]);
		EXPECT_EQ(map->color_list[index], map->color_list[i]) << i;
	}
	// 32768 is 2 to the 15th, so this covers each index MapIndex can produce.
	for (int32 v = 0; v < 32768; v++)
		ASSERT_NE(map->index_map[v], B_TRANSPARENT_MAGIC_CMAP8);
	// inversion_map leads from one palette index to another, so its result needs a second lookup
	// to become a colour.
	EXPECT_EQ(map->color_list[map->inversion_map[index_for_color(0, 0, 0)]],
	          make_color(255, 255, 255));
}

// One colour space and the largest difference a channel may show after encoding and decoding. The
// name becomes part of the test's name, so it has to be unique and made of letters and digits.
struct RoundTrip {
	const char* name;
	color_space space;
	int32 tolerance;
};

class ConversionTest : public testing::TestWithParam<RoundTrip> {};

TEST_P(ConversionTest, RoundTripsThroughRgba32)
{
	const RoundTrip& c = GetParam();
	// The bytes run blue, green, red, alpha, as the grey weights below show: the third pixel is
	// red 200, green 100, blue 30.
	const uint8 pixels[][4] = {
	    {0, 0, 0, 255}, {255, 255, 255, 255}, {30, 100, 200, 255}, {255, 0, 0, 255}};
	const int32 count = 4;
	// Four bytes a pixel is the widest encoding in the list of spaces; the narrower ones leave the
	// end of the buffer unused.
	std::vector<uint8> encoded(count * 4);
	std::vector<uint8> decoded(count * 4);
	ASSERT_TRUE(row_from_rgba32(&pixels[0][0], count, encoded.data(), c.space));
	ASSERT_TRUE(row_to_rgba32(encoded.data(), c.space, 0, count, decoded.data()));
	for (int32 i = 0; i < count; i++) {
		for (int32 k = 0; k < 3; k++) {
			uint8 expected = pixels[i][k];
			// Grey keeps only the weighted brightness, which comes back in all three channels. For
			// the third pixel that is (59800 + 58700 + 3420 + 500) / 1000 = 122.
			if (c.space == B_GRAY8)
				expected =
				    (uint8)((pixels[i][2] * 299 + pixels[i][1] * 587 + pixels[i][0] * 114 + 500) /
				            1000);
			EXPECT_NEAR(decoded[i * 4 + k], expected, c.tolerance) << i << "/" << k;
		}
		EXPECT_EQ(decoded[i * 4 + 3], 255);
	}
}

// Formats with 8 bits a channel must be lossless. Keeping the top 5 bits of a channel can lose up
// to 7. Gray8 is held to 0 because its expected value is already the grey one, and Cmap8 gets the
// most room because it has to pick from a fixed palette.
INSTANTIATE_TEST_SUITE_P(
    Spaces, ConversionTest,
    testing::Values(RoundTrip{"RGB32", B_RGB32, 0}, RoundTrip{"RGBA32", B_RGBA32, 0},
                    RoundTrip{"RGB32Big", B_RGB32_BIG, 0}, RoundTrip{"RGBA32Big", B_RGBA32_BIG, 0},
                    RoundTrip{"RGB24", B_RGB24, 0}, RoundTrip{"RGB24Big", B_RGB24_BIG, 0},
                    RoundTrip{"RGB16", B_RGB16, 7}, RoundTrip{"RGB16Big", B_RGB16_BIG, 7},
                    RoundTrip{"RGB15", B_RGB15, 7}, RoundTrip{"RGBA15", B_RGBA15, 7},
                    RoundTrip{"Gray8", B_GRAY8, 0}, RoundTrip{"Cmap8", B_CMAP8, 30}),
    [](const testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

TEST(Conversion, TransparencyAndBits)
{
	// Alpha 0 becomes the transparent index, the magic colour, a cleared alpha bit.
	const uint8 clear[4] = {10, 20, 30, 0};
	uint8 out[4];
	uint8 back[4];
	ASSERT_TRUE(row_from_rgba32(clear, 1, out, B_CMAP8));
	EXPECT_EQ(out[0], B_TRANSPARENT_MAGIC_CMAP8);
	ASSERT_TRUE(row_from_rgba32(clear, 1, out, B_RGB32));
	uint32 magic;
	memcpy(&magic, out, 4);
	EXPECT_EQ(magic, B_TRANSPARENT_MAGIC_RGBA32);
	// The space stores no alpha of its own: decoding has to recognise the magic colour left in out
	// by the call above and turn it back into alpha 0.
	ASSERT_TRUE(row_to_rgba32(out, B_RGB32, 0, 1, back));
	EXPECT_EQ(back[3], 0);
	ASSERT_TRUE(row_from_rgba32(clear, 1, out, B_RGBA15));
	ASSERT_TRUE(row_to_rgba32(out, B_RGBA15, 0, 1, back));
	EXPECT_EQ(back[3], 0);

	// B_GRAY1: a set bit is black, the top bit first; reading may start inside a byte.
	const uint8 bits[2] = {0x81, 0x40};
	uint8 grey[10 * 4];
	ASSERT_TRUE(row_to_rgba32(bits, B_GRAY1, 0, 10, grey));
	// 0x81 is 10000001 and 0x40 is 01000000, so pixels 0, 7 and 9 are black.
	const int expectedBlack[10] = {1, 0, 0, 0, 0, 0, 0, 1, 0, 1};
	for (int32 i = 0; i < 10; i++)
		EXPECT_EQ(grey[i * 4], expectedBlack[i] ? 0 : 255) << i;
	// Pixel 7 is the lowest bit of the first byte, which is set.
	ASSERT_TRUE(row_to_rgba32(bits, B_GRAY1, 7, 1, grey));
	EXPECT_EQ(grey[0], 0);

	// An unsupported space is reported by the return value. B_GRAY1 can be read, as above, but not
	// written.
	EXPECT_FALSE(row_to_rgba32(bits, B_CMYK32, 0, 1, grey));
	EXPECT_FALSE(row_from_rgba32(clear, 1, out, B_GRAY1));
}

} // namespace
