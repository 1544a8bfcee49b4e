// Drawing modes and patterns on known pixels.
#include "Canvas.h"

#include <SystemPalette.h>

#include <gtest/gtest.h>

#include <string>

using BPrivate::DrawState;

namespace {

const uint32 kDest = argb(100, 100, 100);

struct ModeCase {
	const char* name;
	drawing_mode mode;
	uint32 onHighBit; // the pixel after drawing where the pattern bit is set
	uint32 onLowBit;  // and where it is clear
};

class ModeTest : public testing::TestWithParam<ModeCase> {};

// High (200, 50, 0), low (10, 20, 30) drawn with B_MIXED_COLORS over grey 100: on row 0 the
// pattern byte is 0xaa, so x = 0 has its bit set and x = 1 has not.
TEST_P(ModeTest, ChangesPixelsAsItShould)
{
	const ModeCase& c = GetParam();
	Canvas canvas(8, 2, B_RGB32, kDest);
	DrawState state;
	state.high = make_color(200, 50, 0, 128);
	state.low = make_color(10, 20, 30, 255);
	state.mode = c.mode;
	canvas.Painter().FillRect(state, BRect(0, 0, 7, 1), B_MIXED_COLORS);
	// The alpha byte is checked only where the mode defines it.
	uint32 mask = c.mode == B_OP_COPY || c.mode == B_OP_ALPHA ? 0xffffffff : 0x00ffffff;
	EXPECT_EQ(canvas.At(0, 0) & mask, c.onHighBit & mask);
	EXPECT_EQ(canvas.At(1, 0) & mask, c.onLowBit & mask);
	// Row 1 (0x55) is the other way round.
	EXPECT_EQ(canvas.At(1, 1) & mask, c.onHighBit & mask);
	EXPECT_EQ(canvas.At(0, 1) & mask, c.onLowBit & mask);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ModeTest,
    testing::Values(ModeCase{"Copy", B_OP_COPY, argb(200, 50, 0, 128), argb(10, 20, 30)},
                    ModeCase{"Over", B_OP_OVER, argb(200, 50, 0), kDest},
                    ModeCase{"Erase", B_OP_ERASE, argb(10, 20, 30), kDest},
                    ModeCase{"Invert", B_OP_INVERT, argb(155, 155, 155), kDest},
                    // Source-over with the colour's alpha: 128 for high, 255 for low.
                    ModeCase{"Alpha", B_OP_ALPHA, argb(150, 75, 50, 255), argb(10, 20, 30)},
                    ModeCase{"Add", B_OP_ADD, argb(255, 150, 100), argb(110, 120, 130)},
                    ModeCase{"Subtract", B_OP_SUBTRACT, argb(0, 50, 100), argb(90, 80, 70)},
                    ModeCase{"Blend", B_OP_BLEND, argb(150, 75, 50), argb(55, 60, 65)},
                    // By brightness: high is darker than grey 100, low darker still.
                    ModeCase{"Min", B_OP_MIN, argb(200, 50, 0), argb(10, 20, 30)},
                    ModeCase{"Max", B_OP_MAX, kDest, kDest}),
    [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST(Modes, AlphaModeBlendsByHighColourAlpha)
{
	Canvas canvas(4, 4, B_RGB32, argb(255, 255, 255));
	DrawState state;
	state.mode = B_OP_ALPHA;
	state.high = make_color(0, 0, 0, 64);
	canvas.Painter().FillRect(state, BRect(0, 0, 3, 3));
	// 255 × (255 − 64) / 255 = 191.
	EXPECT_EQ(canvas.At(2, 2) & 0xffffff, argb(191, 191, 191) & 0xffffff);
	state.high.alpha = 0;
	canvas.Painter().FillRect(state, BRect(0, 0, 3, 3));
	EXPECT_EQ(canvas.At(2, 2) & 0xffffff, argb(191, 191, 191) & 0xffffff);
}

TEST(Patterns, RepeatFromTheTargetOrigin)
{
	// The viewer's marching outline: pattern A, and B which is A moved by three rows.
	const pattern a = {{0xc7, 0x8f, 0x1f, 0x3e, 0x7c, 0xf8, 0xf1, 0xe3}};
	const pattern b = {{0x3e, 0x7c, 0xf8, 0xf1, 0xe3, 0xc7, 0x8f, 0x1f}};
	const uint32 kBlue = argb(0, 0, 255);
	const uint32 kWhite = argb(255, 255, 255);
	for (const pattern* pat : {&a, &b}) {
		for (BPoint origin : {BPoint(0, 0), BPoint(3, 5)}) {
			Canvas canvas(20, 20, B_RGB32, kWhite);
			DrawState state;
			state.high = make_color(0, 0, 255);
			state.mode = B_OP_OVER;
			state.origin = origin;
			canvas.Painter().StrokeRect(state, BRect(1, 1, 14, 14), *pat);
			for (int32 y = 0; y < 20; y++) {
				for (int32 x = 0; x < 20; x++) {
					int32 vx = x - (int32)origin.x, vy = y - (int32)origin.y;
					bool border = (vx == 1 || vx == 14 || vy == 1 || vy == 14) && vx >= 1 &&
					              vx <= 14 && vy >= 1 && vy <= 14;
					bool bit = (pat->data[y & 7] & (0x80 >> (x & 7))) != 0;
					ASSERT_EQ(canvas.At(x, y), border && bit ? kBlue : kWhite) << x << "," << y;
				}
			}
		}
	}
	// Drawn with A and then with B at the same place, different pixels are blue: the stripes move.
	Canvas withA(16, 1), withB(16, 1);
	DrawState state;
	withA.Painter().FillRect(state, BRect(0, 0, 15, 0), a);
	withB.Painter().FillRect(state, BRect(0, 0, 15, 0), b);
	bool differs = false;
	for (int32 x = 0; x < 16; x++)
		differs |= withA.At(x, 0) != withB.At(x, 0);
	EXPECT_TRUE(differs);
}

TEST(Patterns, SolidLowAndMixedInCopyMode)
{
	Canvas canvas(8, 8, B_RGB32, 0);
	DrawState state;
	state.high = make_color(255, 0, 0);
	state.low = make_color(0, 0, 255);
	canvas.Painter().FillRect(state, BRect(0, 0, 7, 3), B_SOLID_LOW);
	canvas.Painter().FillRect(state, BRect(0, 4, 7, 7), B_MIXED_COLORS);
	EXPECT_EQ(canvas.Count(argb(0, 0, 255)), 32 + 16);
	EXPECT_EQ(canvas.Count(argb(255, 0, 0)), 16);
}

// The palette target: colours map to their palette indices, inverting uses the inversion map,
// the transparent colour becomes the transparent index.
TEST(Modes, PaletteTarget)
{
	const color_map* map = system_colors();
	Canvas canvas(8, 8, B_CMAP8, index_for_color(255, 255, 255));
	DrawState state;
	state.high = make_color(255, 0, 0);
	canvas.Painter().FillRect(state, BRect(0, 0, 3, 3));
	EXPECT_EQ(map->color_list[canvas.At(1, 1)], make_color(255, 0, 0));
	state.high = B_TRANSPARENT_COLOR;
	canvas.Painter().FillRect(state, BRect(4, 4, 7, 7));
	EXPECT_EQ(canvas.At(5, 5), B_TRANSPARENT_MAGIC_CMAP8);
	state.mode = B_OP_INVERT;
	canvas.Painter().FillRect(state, BRect(0, 0, 7, 0));
	EXPECT_EQ(map->color_list[canvas.At(1, 0)], make_color(0, 255, 255));
	EXPECT_EQ(map->color_list[canvas.At(6, 0)], make_color(0, 0, 0));
}

} // namespace
