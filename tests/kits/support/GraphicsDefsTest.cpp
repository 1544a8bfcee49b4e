// Colour constants, patterns and colour-space layouts.
#include <GraphicsDefs.h>

#include <gtest/gtest.h>

namespace {

TEST(GraphicsDefs, Constants)
{
	// Alpha 0 sets this grey apart from the same shade drawn opaque, which make_color would give
	// with alpha 255.
	EXPECT_EQ(B_TRANSPARENT_COLOR, make_color(119, 116, 119, 0));
	EXPECT_EQ(B_TRANSPARENT_MAGIC_CMAP8, 0xff);
	for (int row = 0; row < 8; row++) {
		EXPECT_EQ(B_SOLID_HIGH.data[row], 0xff);
		EXPECT_EQ(B_SOLID_LOW.data[row], 0x00);
		// Even rows are 0xaa, bits 10101010, and odd rows 0x55, bits 01010101, so set bits
		// alternate both along a row and from row to row.
		EXPECT_EQ(B_MIXED_COLORS.data[row], row % 2 == 0 ? 0xaa : 0x55);
	}
	EXPECT_NE(B_SOLID_HIGH, B_SOLID_LOW);
	EXPECT_EQ(B_MIXED_COLORS, (pattern{{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}}));
	// In memory the magic RGBA32 value reads blue, green, red, alpha.
	const uint8* bytes = (const uint8*)&B_TRANSPARENT_MAGIC_RGBA32;
	EXPECT_EQ(bytes[0], 119);
	EXPECT_EQ(bytes[1], 116);
	EXPECT_EQ(bytes[2], 119);
	EXPECT_EQ(bytes[3], 0);
}

TEST(GraphicsDefs, LayoutOfEveryColorSpace)
{
	// Rows are padded to a multiple of four bytes. At 24 bits, 3 pixels take 9 bytes and become
	// 12; at 1 bit, 33 pixels take 5 bytes and become 8; at 16 bits, 33 pixels take 66 and become
	// 68. B_NO_COLOR_SPACE and an unknown value give 0 throughout.
	struct Case {
		color_space space;
		int32 bits;
		int32 rowOf3; // bytes per row, 3 pixels wide
		int32 rowOf33;
	} cases[] = {
	    {B_GRAY1, 1, 4, 8},          {B_GRAY8, 8, 4, 36},
	    {B_CMAP8, 8, 4, 36},         {B_RGB15, 16, 8, 68},
	    {B_RGB15_BIG, 16, 8, 68},    {B_RGBA15, 16, 8, 68},
	    {B_RGBA15_BIG, 16, 8, 68},   {B_RGB16, 16, 8, 68},
	    {B_RGB16_BIG, 16, 8, 68},    {B_RGB24, 24, 12, 100},
	    {B_RGB24_BIG, 24, 12, 100},  {B_CMY24, 24, 12, 100},
	    {B_RGB32, 32, 12, 132},      {B_RGB32_BIG, 32, 12, 132},
	    {B_RGBA32, 32, 12, 132},     {B_RGBA32_BIG, 32, 12, 132},
	    {B_CMYK32, 32, 12, 132},     {B_CMYA32, 32, 12, 132},
	    {B_NO_COLOR_SPACE, 0, 0, 0}, {(color_space)0x7777, 0, 0, 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.space);
		EXPECT_EQ(get_bits_per_pixel(c.space), c.bits);
		EXPECT_EQ(get_bytes_per_row(c.space, 3), c.rowOf3);
		EXPECT_EQ(get_bytes_per_row(c.space, 33), c.rowOf33);
		EXPECT_EQ(get_bytes_per_row(c.space, 0), 0);
	}
	// A negative width counts as an empty row, not as a negative length.
	EXPECT_EQ(get_bytes_per_row(B_RGB32, -1), 0);
}

} // namespace
