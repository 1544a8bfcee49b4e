/*
 * Pins down which pixels the roundcrop filter keeps and which colour it paints over the rest,
 * using pictures of a single colour so that a painted pixel stands out.
 */
#include "FilterTestSupport.h"

namespace {

const uint32 kInside = Pixel(200, 150, 100);

// The settings file is removed before a test, in case another one left it, and after it, so that
// the colour written here reaches no later test.
class Roundcrop : public testing::Test {
protected:
	void SetUp() override { RemoveFilterSettings("Roundcrop"); }
	void TearDown() override { RemoveFilterSettings("Roundcrop"); }
};

TEST_F(Roundcrop, FiveByFive)
{
	LoadedFilter filter("roundcrop");
	auto in = MakeBitmap(5, 5, {kInside});
	auto out = filter.Run(in.get());
	ASSERT_NE(out, nullptr);
	// a = b = 2: t < 1 is kept; t >= 1 is painted black, the boundary too ((0, 2) has t = 1).
	const char* kept[5] = {".....", ".###.", ".###.", ".###.", "....."};
	for (int32 y = 0; y < 5; y++) {
		for (int32 x = 0; x < 5; x++) {
			EXPECT_EQ(ColorAt(out.get(), x, y), kept[y][x] == '#' ? kInside & 0xffffff : 0u)
			    << x << ", " << y;
		}
	}
	EXPECT_EQ(ColorAt(out.get(), 1, 2), kInside & 0xffffff);
	EXPECT_EQ(ColorAt(out.get(), 0, 2), 0u);
}

TEST_F(Roundcrop, HundredByHundred)
{
	LoadedFilter filter("roundcrop");
	auto in = MakeBitmap(100, 100, {kInside});
	auto out = filter.Run(in.get());
	ASSERT_NE(out, nullptr);
	for (int32 y = 0; y < 100; y++)
		EXPECT_EQ(ColorAt(out.get(), 99, y), 0u) << "row " << y;
	// The kept columns centre on 49: columns 0 and 98 are both 49 away and painted, while 1 and 97
	// are 48 away and kept. Column 99 lies beyond the circle.
	for (int32 x = 0; x < 100; x++) {
		bool kept = x >= 1 && x <= 97;
		EXPECT_EQ(ColorAt(out.get(), x, 49), kept ? kInside & 0xffffff : 0u) << "column " << x;
	}
}

TEST_F(Roundcrop, BackgroundFromTheSettingsFileReadOnEveryCall)
{
	LoadedFilter filter("roundcrop");
	auto in = MakeBitmap(5, 5, {kInside});
	EXPECT_EQ(ColorAt(filter.Run(in.get()).get(), 0, 0), 0u) << "no settings file: black";

	rgb_color color = {10, 20, 30, 255};
	WriteFilterSettings("Roundcrop", {}, &color);
	// The filter loaded before the file existed runs again, so the new colour shows only if the
	// call itself reads the file.
	auto out = filter.Run(in.get());
	// Pixel takes blue first, so red 10, green 20, blue 30 turn round. The fourth byte is 0
	// because ColorAt masks it off.
	EXPECT_EQ(ColorAt(out.get(), 0, 0), Pixel(30, 20, 10, 0));
	EXPECT_EQ(ColorAt(out.get(), 2, 2), kInside & 0xffffff);
}

TEST_F(Roundcrop, ThinPicturesKeepTheirCentreLine)
{
	LoadedFilter filter("roundcrop");
	auto one = filter.Run(MakeBitmap(1, 1, {kInside}).get());
	EXPECT_EQ(ColorAt(one.get(), 0, 0), kInside & 0xffffff);
	// One column, five rows: b = 2, the column is the centre line.
	auto column = filter.Run(MakeBitmap(1, 5, {kInside}).get());
	for (int32 y = 0; y < 5; y++) {
		// Rows 0 and 4 are 2 away from the centre row 2, as far as b, and so fall on the painted
		// boundary.
		bool kept = y >= 1 && y <= 3;
		EXPECT_EQ(ColorAt(column.get(), 0, y), kept ? kInside & 0xffffff : 0u) << y;
	}
	// An even side puts the centre on the lower of its two middle indices, here 0, so only the top
	// left pixel stays.
	auto two = filter.Run(MakeBitmap(2, 2, {kInside}).get());
	EXPECT_EQ(Colors(two.get()), (std::vector<uint32>{kInside & 0xffffff, 0, 0, 0}));
}

} // namespace
