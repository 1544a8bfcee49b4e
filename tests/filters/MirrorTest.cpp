/*
 * Checks the mirror filter against small pictures worked out by hand, and on a larger noise
 * picture by applying it twice.
 */
#include "FilterTestSupport.h"

namespace {

// No two bytes of these pixels are equal, so a swapped channel or a fourth byte left behind shows
// up.
const uint32 A = Pixel(1, 2, 3, 40);
const uint32 B = Pixel(4, 5, 6, 50);
const uint32 C = Pixel(7, 8, 9, 60);
const uint32 D = Pixel(10, 11, 12, 70);

TEST(Mirror, ReversesEachRowAndKeepsTheRowOrder)
{
	LoadedFilter mirror("mirror");
	struct Case {
		int32 width, height;
		std::vector<uint32> in, expected;
	} cases[] = {
	    {1, 1, {A}, {A}},
	    {2, 1, {A, B}, {B, A}},
	    {3, 2, {A, B, C, D, A, B}, {C, B, A, B, A, D}}, // odd width: middle column stays
	    {4, 1, {A, B, C, D}, {D, C, B, A}},
	};
	for (const Case& c : cases) {
		auto in = MakeBitmap(c.width, c.height, c.in, B_RGBA32);
		auto out = mirror.Run(in.get());
		ASSERT_NE(out, nullptr);
		// Whole pixels move: the fourth byte travels with its colours.
		EXPECT_EQ(Pixels(out.get()), c.expected) << c.width << " x " << c.height;
	}
}

TEST(Mirror, TwiceGivesTheInputBack)
{
	LoadedFilter mirror("mirror");
	auto in = NoiseBitmap(333, 17, 5);
	auto once = mirror.Run(in.get());
	auto twice = mirror.Run(once.get());
	// Without this check a filter that only copied its input would pass the next one.
	EXPECT_NE(Colors(once.get()), Colors(in.get()));
	EXPECT_EQ(Colors(twice.get()), Colors(in.get()));
}

} // namespace
