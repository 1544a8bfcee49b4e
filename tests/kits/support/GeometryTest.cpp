// Points and inclusive rectangles.
#include <Rect.h>

#include <gtest/gtest.h>

namespace {

// Each axis is clamped on its own: (-3, 5) changes only in x, while (12, 30) moves to the corner
// (10, 20). Points on an edge stay.
TEST(Point, ConstrainToClampsIntoTheRectangle)
{
	struct Case {
		BPoint point;
		BPoint expected;
	} cases[] = {
	    {{5, 5}, {5, 5}},   {{-3, 5}, {0, 5}},  {{12, 30}, {10, 20}},
	    {{10, 0}, {10, 0}}, {{-1, -1}, {0, 0}},
	};
	for (const Case& c : cases) {
		BPoint p = c.point;
		p.ConstrainTo(BRect(0, 0, 10, 20));
		EXPECT_EQ(p, c.expected) << c.point.x << "," << c.point.y;
	}
}

TEST(Geometry, PrintToStream)
{
	testing::internal::CaptureStdout();
	// Whole point coordinates print without decimals, rectangle edges with one.
	BPoint(3, -4).PrintToStream();
	BRect(1, 2, 3.5, 4).PrintToStream();
	fflush(stdout);
	EXPECT_EQ(testing::internal::GetCapturedStdout(),
	          "BPoint(x:3, y:-4)\nBRect(l:1.0, t:2.0, r:3.5, b:4.0)\n");
}

TEST(Rect, IsInclusive)
{
	BRect r(0, 0, 9, 9);
	// The width is right minus left, so columns 0 to 9 give 9, not 10.
	EXPECT_EQ(r.IntegerWidth(), 9);
	EXPECT_TRUE(r.Contains(BPoint(9, 9)));
	EXPECT_FALSE(r.Contains(BPoint(9.5, 9)));
	// Touching edges share a pixel row, so they intersect.
	EXPECT_TRUE(r.Intersects(BRect(9, 9, 20, 20)));
	// Edges at 9 and 10 share no coordinate, so these rectangles stay apart.
	EXPECT_FALSE(r.Intersects(BRect(10, 0, 20, 9)));
	EXPECT_EQ(r & BRect(5, -5, 20, 5), BRect(5, 0, 9, 5));
	EXPECT_EQ(r | BRect(5, -5, 20, 5), BRect(0, -5, 20, 9));
	// A default rectangle is invalid and intersects nothing.
	EXPECT_FALSE(BRect().IsValid());
	EXPECT_FALSE(BRect().Intersects(r));
	EXPECT_EQ(r.OffsetToCopy(10, 20), BRect(10, 20, 19, 29));
	EXPECT_EQ(r.InsetByCopy(2, 3), BRect(2, 3, 7, 6));
}

} // namespace
