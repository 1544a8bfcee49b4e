// Scaled bitmap drawing, colour spaces, transparency and palette mapping.
#include "Canvas.h"

#include <Bitmap.h>
#include <SystemPalette.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using BPrivate::DrawState;

namespace {

const uint32 kWhite = argb(255, 255, 255);

// A B_RGBA32 bitmap from 0xAARRGGBB values, row by row.
std::unique_ptr<BBitmap> MakeBitmap(int32 width, int32 height, std::initializer_list<uint32> pixels,
                                    color_space space = B_RGBA32)
{
	// BRect includes its right and bottom edges, hence the − 1. The list must hold width × height
	// values, and the space must have four bytes a pixel, as the copy below writes four each time.
	auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), space);
	auto it = pixels.begin();
	for (int32 y = 0; y < height; y++) {
		// Goes by the bitmap's own row length, which may be more than width × 4.
		uint8* row = (uint8*)bitmap->Bits() + y * bitmap->BytesPerRow();
		for (int32 x = 0; x < width; x++, ++it) {
			uint32 v = *it;
			// Lowest byte first, the order of B_RGBA32 in memory: 0xffff0000, red, becomes 0, 0,
			// 255, 255.
			uint8 bgra[4] = {(uint8)v, (uint8)(v >> 8), (uint8)(v >> 16), (uint8)(v >> 24)};
			memcpy(row + x * 4, bgra, 4);
		}
	}
	return bitmap;
}

const uint32 kRed = argb(255, 0, 0), kGreen = argb(0, 255, 0), kBlue = argb(0, 0, 255);
const uint32 kBlack = argb(0, 0, 0);

TEST(DrawBitmap, ScalesWithNearestPixels)
{
	auto bitmap = MakeBitmap(2, 2, {kRed, kGreen, kBlue, kBlack});
	Canvas canvas(8, 8);
	// Doubled into (2, 2, 5, 5): each source pixel becomes a 2 × 2 block.
	canvas.Painter().DrawBitmap(DrawState(), bitmap.get(), bitmap->Bounds(), BRect(2, 2, 5, 5));
	const uint32 expected[4][4] = {{kRed, kRed, kGreen, kGreen},
	                               {kRed, kRed, kGreen, kGreen},
	                               {kBlue, kBlue, kBlack, kBlack},
	                               {kBlue, kBlue, kBlack, kBlack}};
	for (int32 y = 0; y < 4; y++) {
		for (int32 x = 0; x < 4; x++)
			EXPECT_EQ(canvas.At(x + 2, y + 2), expected[y][x]) << x << "," << y;
	}
	// 4 × 4 pixels and no more: nothing was drawn around the destination.
	EXPECT_EQ(canvas.Ink(), 16);

	// Halved: the pixels at the centres of each 2 × 2 block's lower right, 1 and 3.
	auto large = std::make_unique<BBitmap>(BRect(0, 0, 3, 3), B_RGB32);
	for (int32 y = 0; y < 4; y++) {
		for (int32 x = 0; x < 4; x++) {
			uint8* p = (uint8*)large->Bits() + y * large->BytesPerRow() + x * 4;
			// Each pixel holds its own position, red = 10 × x and green = 10 × y, so the result
			// tells which source pixel was picked.
			p[0] = 0, p[1] = (uint8)(y * 10), p[2] = (uint8)(x * 10), p[3] = 255;
		}
	}
	// The same white the canvas was made with; Ink() compares with that one and not with the
	// latest fill.
	canvas.Fill(kWhite);
	canvas.Painter().DrawBitmap(DrawState(), large.get(), large->Bounds(), BRect(0, 0, 1, 1));
	// Target pixel 0 has its centre at 0.5, which scaled by two is 1.0, source pixel 1. Pixel 1
	// gives 1.5 × 2 = 3.
	EXPECT_EQ(canvas.At(0, 0), argb(10, 10, 0));
	EXPECT_EQ(canvas.At(1, 1), argb(30, 30, 0));
	EXPECT_EQ(canvas.Ink(), 4);
}

TEST(DrawBitmap, SourceRectangleIsInTheBitmapsCoordinates)
{
	auto bitmap = std::make_unique<BBitmap>(BRect(10, 20, 11, 21), B_RGBA32);
	uint32* bits = (uint32*)bitmap->Bits();
	// Row by row these are (10, 20), (11, 20), (10, 21) and (11, 21), so green belongs to (11,
	// 20). An offset forgotten in the source rectangle would pick another colour or none.
	bits[0] = 0xff0000ff, bits[1] = 0xff00ff00, bits[2] = 0xffff0000, bits[3] = 0xffffffff;
	Canvas canvas(6, 6, B_RGB32, 0);
	// Only the pixel (11, 20), green, stretched over 3 × 2.
	canvas.Painter().DrawBitmap(DrawState(), bitmap.get(), BRect(11, 20, 11, 20),
	                            BRect(1, 1, 3, 2));
	EXPECT_EQ(canvas.Count(kGreen), 6);
	EXPECT_EQ(canvas.Ink(), 6);
}

// The pixel is given as bytes in memory order, the expected value as 0xAARRGGBB read back from a
// 32-bit target.
struct SpaceCase {
	const char* name;
	color_space space;
	std::vector<uint8> pixel; // one pixel of the space
	uint32 expected;
};

class SourceSpaceTest : public testing::TestWithParam<SpaceCase> {};

TEST_P(SourceSpaceTest, ConvertsIntoTheTarget)
{
	const SpaceCase& c = GetParam();
	BBitmap bitmap(BRect(0, 0, 0, 0), c.space);
	ASSERT_EQ(bitmap.InitCheck(), B_OK);
	memcpy(bitmap.Bits(), c.pixel.data(), c.pixel.size());
	Canvas canvas(3, 3, B_RGB32, 0);
	canvas.Painter().DrawBitmap(DrawState(), &bitmap, bitmap.Bounds(), BRect(0, 0, 2, 2));
	EXPECT_EQ(canvas.At(1, 1), c.expected);
	// All 3 × 3 pixels, compared with their alpha byte. The expected alpha is 255 even where the
	// source has none or, as in the RGB32 case, holds 0 there.
	EXPECT_EQ(canvas.Count(c.expected), 9);
}

// The 16-bit spaces have their low byte first: {0x00, 0xf8} is 0xf800, whose top five bits are 31
// and must widen to the full 255. The function at the end names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Spaces, SourceSpaceTest,
    testing::Values(SpaceCase{"RGB32", B_RGB32, {0, 0, 255, 0}, kRed},
                    SpaceCase{"RGBA32", B_RGBA32, {255, 0, 0, 255}, kBlue},
                    SpaceCase{"RGB24", B_RGB24, {0, 255, 0}, kGreen},
                    SpaceCase{"RGB24Big", B_RGB24_BIG, {255, 0, 0}, kRed},
                    SpaceCase{"RGB16", B_RGB16, {0x00, 0xf8}, kRed},        // r = 31
                    SpaceCase{"RGB16Green", B_RGB16, {0xe0, 0x07}, kGreen}, // g = 63
                    SpaceCase{"RGB15", B_RGB15, {0x1f, 0x00}, kBlue},       // b = 31
                    SpaceCase{"RGB32Big", B_RGB32_BIG, {255, 255, 0, 0}, kRed},
                    SpaceCase{"Gray8", B_GRAY8, {128}, argb(128, 128, 128)},
                    SpaceCase{"Cmap8", B_CMAP8, {180}, kRed}), // the palette's pure red
    [](const testing::TestParamInfo<SpaceCase>& info) { return std::string(info.param.name); });

TEST(DrawBitmap, OverSkipsTransparentPixels)
{
	Canvas canvas(3, 1, B_RGB32, kWhite);
	DrawState state;
	state.mode = B_OP_OVER;
	// Alpha 0, 255 and 128. The first pixel carries red under its zero alpha, so drawing it by
	// mistake would show on the white.
	auto rgba = MakeBitmap(3, 1, {0x00ff0000, 0xff00ff00, 0x80000000});
	canvas.Painter().DrawBitmap(state, rgba.get(), rgba->Bounds(), BRect(0, 0, 2, 0));
	EXPECT_EQ(canvas.At(0, 0), kWhite);
	EXPECT_EQ(canvas.At(1, 0), kGreen);
	// Half transparent black comes out as full black: in this mode alpha only decides whether a
	// pixel is drawn, with no blending.
	EXPECT_EQ(canvas.At(2, 0) & 0xffffff, 0u); // alpha above 0 is drawn

	// B_RGB32 with the magic colour, and B_CMAP8 with the transparent index.
	BBitmap rgb(BRect(0, 0, 1, 0), B_RGB32);
	uint32 pixels[2] = {B_TRANSPARENT_MAGIC_RGBA32, 0xffff0000};
	memcpy(rgb.Bits(), pixels, 8);
	canvas.Fill(kWhite);
	canvas.Painter().DrawBitmap(state, &rgb, rgb.Bounds(), BRect(0, 0, 1, 0));
	EXPECT_EQ(canvas.At(0, 0), kWhite);
	EXPECT_EQ(canvas.At(1, 0), kRed);

	BBitmap cmap(BRect(0, 0, 1, 0), B_CMAP8);
	uint8 indices[2] = {B_TRANSPARENT_MAGIC_CMAP8, 0};
	memcpy(cmap.Bits(), indices, 2);
	canvas.Fill(kWhite);
	canvas.Painter().DrawBitmap(state, &cmap, cmap.Bounds(), BRect(0, 0, 1, 0));
	EXPECT_EQ(canvas.At(0, 0), kWhite);
	EXPECT_EQ(canvas.At(1, 0), kBlack);
}

TEST(DrawBitmap, AlphaModeBlendsPixelOrConstantAlpha)
{
	auto half = MakeBitmap(1, 1, {0x80ff0000});
	Canvas canvas(1, 1, B_RGB32, kWhite);
	DrawState state;
	state.mode = B_OP_ALPHA;
	canvas.Painter().DrawBitmap(state, half.get(), half->Bounds(), half->Bounds());
	// Red at 128 / 255 over white.
	EXPECT_EQ(canvas.At(0, 0) & 0xffffff, argb(255, 127, 127) & 0xffffff);

	auto opaque = MakeBitmap(1, 1, {0xff0000ff});
	canvas.Fill(kWhite);
	// The alpha now comes from the high colour, 64, and the pixel's own 255 no longer counts.
	state.alphaSource = B_CONSTANT_ALPHA;
	state.high = make_color(0, 0, 0, 64);
	canvas.Painter().DrawBitmap(state, opaque.get(), opaque->Bounds(), opaque->Bounds());
	// Red and green keep 255 × (255 − 64) / 255 = 191 of the white. Blue is full in both the
	// source and the target, so it stays 255.
	EXPECT_EQ(canvas.At(0, 0) & 0xffffff, argb(191, 191, 255) & 0xffffff);
}

// The icon maker's way: fill a palette bitmap with the transparent colour, draw the picture
// scaled into part of it with B_OP_OVER; pure colours keep their exact palette colours.
TEST(DrawBitmap, IntoAPaletteTarget)
{
	const color_map* map = system_colors();
	auto picture = MakeBitmap(4, 1, {kRed, kGreen, kBlue, argb(255, 255, 255)}, B_RGB32);
	for (drawing_mode mode : {B_OP_OVER, B_OP_COPY}) {
		Canvas canvas(8, 4, B_CMAP8, 0);
		DrawState state;
		state.high = B_TRANSPARENT_COLOR;
		canvas.Painter().FillRect(state, BRect(0, 0, 7, 3));
		// Set only after the fill, so that the background is laid down in the default mode in both
		// rounds.
		state.mode = mode;
		canvas.Painter().DrawBitmap(state, picture.get(), picture->Bounds(), BRect(0, 1, 7, 2));
		// The picture covers rows 1 and 2 of four, which leaves 2 × 8 pixels with the transparent
		// index.
		EXPECT_EQ(canvas.Count(B_TRANSPARENT_MAGIC_CMAP8), 16);
		// Four pixels over eight columns make two columns each: red 0-1, green 2-3, blue 4-5,
		// white 6-7. The four checks take one column from each pair.
		EXPECT_EQ(map->color_list[canvas.At(0, 1)], make_color(255, 0, 0));
		EXPECT_EQ(map->color_list[canvas.At(3, 2)], make_color(0, 255, 0));
		EXPECT_EQ(map->color_list[canvas.At(5, 1)], make_color(0, 0, 255));
		EXPECT_EQ(map->color_list[canvas.At(7, 2)], make_color(255, 255, 255));
	}
	// Copy mode copies transparent pixels as the transparent index.
	auto holes = MakeBitmap(2, 1, {0x00000000, kRed});
	// Filled with 0, so the transparent index found below must have been written by the drawing.
	Canvas canvas(2, 1, B_CMAP8, 0);
	canvas.Painter().DrawBitmap(DrawState(), holes.get(), holes->Bounds(), BRect(0, 0, 1, 0));
	EXPECT_EQ(canvas.At(0, 0), B_TRANSPARENT_MAGIC_CMAP8);
	EXPECT_EQ(map->color_list[canvas.At(1, 0)], make_color(255, 0, 0));
}

TEST(DrawBitmap, ClipsHugeAndOutlyingDestinations)
{
	auto bitmap = MakeBitmap(2, 2, {kRed, kGreen, kBlue, kBlack});
	for (color_space space : {B_RGB32, B_CMAP8}) {
		// Black maps to index 0 in a palette target, so a fill of 1 keeps drawn black apart from
		// untouched pixels.
		Canvas canvas(10, 10, space, 1);
		DrawState state;
		// 200 million pixels wide, of which ten columns and ten rows fall on the canvas.
		canvas.Painter().DrawBitmap(state, bitmap.get(), bitmap->Bounds(),
		                            BRect(-1e8, -1e8, 1e8, 1e8));
		canvas.Painter().DrawBitmap(state, bitmap.get(), bitmap->Bounds(), BRect(-5, 3, 3, 40));
		// Here the source rectangle is the one that is too large, reaching far past the 2 × 2
		// bitmap on every side.
		canvas.Painter().DrawBitmap(state, bitmap.get(), BRect(-10, -10, 50, 50),
		                            BRect(0, 0, 9, 9));
		// Misses the canvas altogether and must change nothing.
		canvas.Painter().DrawBitmap(state, bitmap.get(), bitmap->Bounds(), BRect(20, 20, 30, 30));
		EXPECT_TRUE(canvas.MarginIntact());
		EXPECT_EQ(canvas.Ink(), 100);
	}
	// A destination quarter in the clip region.
	Canvas canvas(10, 10);
	BRegion clip(BRect(0, 0, 4, 4));
	DrawState state;
	// The state holds only a pointer, so the region has to outlive the drawing.
	state.clip = &clip;
	canvas.Painter().DrawBitmap(state, bitmap.get(), bitmap->Bounds(), BRect(0, 0, 9, 9));
	// Scaled to 10 × 10, each source pixel is a 5 × 5 block, and the clip region is exactly the
	// red one.
	EXPECT_EQ(canvas.Count(kRed), 25);
	EXPECT_EQ(canvas.Ink(), 25);
}

} // namespace
