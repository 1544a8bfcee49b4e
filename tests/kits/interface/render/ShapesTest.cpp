// Scan conversion: exact pixel counts on integer coordinates, pen sizes, rounding, clipping.
#include "Canvas.h"

#include <Polygon.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using BPrivate::DrawState;
using BPrivate::Painter;

namespace {

const uint32 kWhite = argb(255, 255, 255);
const uint32 kBlack = argb(0, 0, 0);

// Sets only the colour and the pen size and leaves the rest of DrawState at its defaults, so a
// test can change one field, such as origin, clip or mode, and see its effect alone.
DrawState Black(float penSize = 1)
{
	DrawState state;
	state.high = make_color(0, 0, 0);
	state.penSize = penSize;
	return state;
}

// One drawing call with the result it must leave on an empty canvas. Both the pixel count and the
// bounds are exact, so a shape that is shifted, or has a gap or an extra pixel, fails.
struct ShapeCase {
	const char* name;
	float penSize;
	std::function<void(Painter&, const DrawState&)> draw;
	int32 pixels;
	BRect frame; // the inked area's bounds
};

class ShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, SetsExactPixels)
{
	const ShapeCase& c = GetParam();
	Canvas canvas(24, 24);
	c.draw(canvas.Painter(), Black(c.penSize));
	EXPECT_EQ(canvas.Ink(), c.pixels);
	// Ink and black pixels must agree in number, so these shapes may leave no intermediate shades
	// at their edges.
	EXPECT_EQ(canvas.Count(kBlack), c.pixels);
	EXPECT_EQ(canvas.InkFrame(), c.frame);
	EXPECT_TRUE(canvas.MarginIntact());
}

// Corners are inclusive, so the sides are 10 pixels long: 10 * 10 = 100 filled and 4 * 10 - 4 = 36
// outlined. Without the closing edge the outline has three sides sharing two corners, 30 - 2 = 28.
const BPoint kSquare[] = {{2, 2}, {11, 2}, {11, 11}, {2, 11}};

// Coordinates name whole pixels and both ends are drawn: StrokeRect from 0 to 9 gives 4 * 10 - 4 =
// 36 pixels, and FillRect from (2, 3) to (5, 7) gives 4 * 5 = 20. A thin line has one pixel for
// each step along its longer axis, hence 16 for ShallowLine and 13 for SteepLine. In Pen3Rect the
// left edge at 5 covers columns 4 to 6 and the right edge at 14 covers 13 to 15, which leaves a
// hole from 7 to 12, six pixels wide.
INSTANTIATE_TEST_SUITE_P(
    Primitives, ShapeTest,
    testing::Values(
        ShapeCase{"StrokeRect", 1,
                  [](Painter& p, const DrawState& s) { p.StrokeRect(s, BRect(0, 0, 9, 9)); }, 36,
                  BRect(0, 0, 9, 9)},
        ShapeCase{"FillRect", 1,
                  [](Painter& p, const DrawState& s) { p.FillRect(s, BRect(2, 3, 5, 7)); }, 20,
                  BRect(2, 3, 5, 7)},
        ShapeCase{"OnePixelRect", 1,
                  [](Painter& p, const DrawState& s) { p.StrokeRect(s, BRect(4, 4, 4, 4)); }, 1,
                  BRect(4, 4, 4, 4)},
        ShapeCase{
            "HorizontalLine", 1,
            [](Painter& p, const DrawState& s) { p.StrokeLine(s, BPoint(0, 0), BPoint(9, 0)); }, 10,
            BRect(0, 0, 9, 0)},
        ShapeCase{
            "BackwardsLine", 1,
            [](Painter& p, const DrawState& s) { p.StrokeLine(s, BPoint(9, 5), BPoint(0, 5)); }, 10,
            BRect(0, 5, 9, 5)},
        ShapeCase{
            "DiagonalLine", 1,
            [](Painter& p, const DrawState& s) { p.StrokeLine(s, BPoint(0, 0), BPoint(9, 9)); }, 10,
            BRect(0, 0, 9, 9)},
        ShapeCase{
            "ShallowLine", 1,
            [](Painter& p, const DrawState& s) { p.StrokeLine(s, BPoint(0, 0), BPoint(15, 4)); },
            16, BRect(0, 0, 15, 4)},
        ShapeCase{
            "SteepLine", 1,
            [](Painter& p, const DrawState& s) { p.StrokeLine(s, BPoint(3, 0), BPoint(5, 12)); },
            13, BRect(3, 0, 5, 12)},
        ShapeCase{
            "PointLine", 1,
            [](Painter& p, const DrawState& s) { p.StrokeLine(s, BPoint(7, 7), BPoint(7, 7)); }, 1,
            BRect(7, 7, 7, 7)},
        // Wide pens grow floor((w - 1) / 2) pixels up or left, the rest down or right.
        ShapeCase{
            "Pen3Line", 3,
            [](Painter& p, const DrawState& s) { p.StrokeLine(s, BPoint(2, 5), BPoint(11, 5)); },
            30, BRect(2, 4, 11, 6)},
        ShapeCase{
            "Pen2Line", 2,
            [](Painter& p, const DrawState& s) { p.StrokeLine(s, BPoint(2, 5), BPoint(11, 5)); },
            20, BRect(2, 5, 11, 6)},
        ShapeCase{
            "Pen2VerticalLine", 2,
            [](Painter& p, const DrawState& s) { p.StrokeLine(s, BPoint(5, 1), BPoint(5, 10)); },
            20, BRect(5, 1, 6, 10)},
        ShapeCase{"Pen3Rect", 3,
                  [](Painter& p, const DrawState& s) { p.StrokeRect(s, BRect(5, 5, 14, 14)); },
                  12 * 12 - 6 * 6, BRect(4, 4, 15, 15)},
        ShapeCase{"FillSquarePolygon", 1,
                  [](Painter& p, const DrawState& s) { p.FillPolygon(s, kSquare, 4); }, 100,
                  BRect(2, 2, 11, 11)},
        ShapeCase{"StrokeSquarePolygon", 1,
                  [](Painter& p, const DrawState& s) { p.StrokePolygon(s, kSquare, 4, true); }, 36,
                  BRect(2, 2, 11, 11)},
        ShapeCase{"OpenPolygon", 1,
                  [](Painter& p, const DrawState& s) { p.StrokePolygon(s, kSquare, 4, false); }, 28,
                  BRect(2, 2, 11, 11)},
        // Rows 0..9 hold 10, 9, ... 1 pixels.
        ShapeCase{
            "FillTriangle", 1,
            [](Painter& p,
               const DrawState& s) { p.FillTriangle(s, BPoint(0, 0), BPoint(9, 0), BPoint(0, 9)); },
            55, BRect(0, 0, 9, 9)},
        // Three edges of 10 pixels sharing three corners.
        ShapeCase{"StrokeTriangle", 1,
                  [](Painter& p,
                     const DrawState&
                         s) { p.StrokeTriangle(s, BPoint(0, 0), BPoint(9, 0), BPoint(0, 9)); },
                  27, BRect(0, 0, 9, 9)},
        ShapeCase{
            "RoundRectWithoutRadius", 1,
            [](Painter& p, const DrawState& s) { p.FillRoundRect(s, BRect(1, 1, 10, 5), 0, 0); },
            50, BRect(1, 1, 10, 5)},
        ShapeCase{
            "StrokeRoundRectWithoutRadius", 1,
            [](Painter& p, const DrawState& s) { p.StrokeRoundRect(s, BRect(0, 0, 9, 9), 0, 0); },
            36, BRect(0, 0, 9, 9)},
        // Fractional coordinates round to the nearest integer: (0, 1, 3, 2).
        ShapeCase{"RoundedCoordinates", 1,
                  [](Painter& p, const DrawState& s) { p.FillRect(s, BRect(0.4, 0.6, 2.5, 2.4)); },
                  8, BRect(0, 1, 3, 2)},
        ShapeCase{"InvertedRectDrawsNothing", 1,
                  [](Painter& p, const DrawState& s) { p.FillRect(s, BRect(5, 5, 4, 4)); }, 0,
                  BRect()}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST(Shapes, OriginMovesEverything)
{
	Canvas canvas(16, 16);
	DrawState state = Black();
	state.origin = BPoint(5, 6);
	canvas.Painter().FillRect(state, BRect(0, 0, 1, 2));
	// These coordinates cancel the origin, so the line shrinks to the single pixel (0, 0).
	canvas.Painter().StrokeLine(state, BPoint(-5, -6), BPoint(-5, -6));
	EXPECT_EQ(canvas.InkFrame(), BRect(0, 0, 6, 8));
	// The rectangle covers 2 * 3 pixels from (5, 6) to (6, 8), and the one-pixel line adds the
	// seventh.
	EXPECT_EQ(canvas.Ink(), 7);
	EXPECT_EQ(canvas.At(5, 6), kBlack);
	EXPECT_EQ(canvas.At(0, 0), kBlack);
}

TEST(Shapes, EllipsesStayInsideTheirRectangleAndAreSymmetric)
{
	for (bool fill : {true, false}) {
		SCOPED_TRACE(fill ? "fill" : "stroke");
		Canvas canvas(24, 24);
		BRect box(2, 3, 17, 12);
		if (fill)
			canvas.Painter().FillEllipse(Black(), box);
		else
			canvas.Painter().StrokeEllipse(Black(), box);
		// The ellipse has to touch all four sides of its box, not just stay inside it.
		EXPECT_EQ(canvas.InkFrame(), box);
		for (int32 y = 3; y <= 12; y++) {
			for (int32 x = 2; x <= 17; x++) {
				// Mirrored columns add up to 2 + 17 = 19 and mirrored rows to 3 + 12 = 15. The box
				// has even sides, so its centre lies between pixels, at (9.5, 7.5), and no row or
				// column is its own mirror image.
				ASSERT_EQ(canvas.At(x, y), canvas.At(19 - x, y)) << x << "," << y;
				ASSERT_EQ(canvas.At(x, y), canvas.At(x, 15 - y)) << x << "," << y;
			}
		}
		// The corners of the rectangle lie outside the ellipse; the middles of its edges inside.
		EXPECT_EQ(canvas.At(2, 3), kWhite);
		EXPECT_EQ(canvas.At(17, 12), kWhite);
		EXPECT_EQ(canvas.At(2, 7), kBlack);
		EXPECT_EQ(canvas.At(9, 3), kBlack);
		// The middle tells the two passes apart: it is inked by the fill and left empty by the
		// stroke.
		EXPECT_EQ(canvas.At(9, 7), fill ? kBlack : kWhite);
		// The box is 16 by 10 pixels, which gives the radii. The area is about 125.7, so counts
		// from 116 to 135 pass. An outline has no such area to compare with.
		if (fill) {
			// Close to the area of an ellipse with radii 8 and 5.
			EXPECT_NEAR(canvas.Ink(), 3.14159 * 8 * 5, 10);
		}
	}
}

TEST(Shapes, StrokedEllipseIsAClosedRing)
{
	Canvas canvas(24, 24);
	canvas.Painter().StrokeEllipse(Black(), BRect(0, 0, 20, 20));
	// Every row and column the ellipse crosses holds ink on both sides of the centre.
	for (int32 i = 0; i <= 20; i++) {
		bool left = false, right = false, top = false, bottom = false;
		// The box is 21 pixels wide with its centre at 10. Each scan runs from one side up to and
		// including the centre, so a pixel in the middle row or column counts for both halves.
		for (int32 j = 0; j <= 10; j++) {
			left |= canvas.At(j, i) == kBlack;
			right |= canvas.At(20 - j, i) == kBlack;
			top |= canvas.At(i, j) == kBlack;
			bottom |= canvas.At(i, 20 - j) == kBlack;
		}
		EXPECT_TRUE(left && right && top && bottom) << i;
	}
	// An empty centre shows that this is an outline; a filled disc would pass the loop above as
	// well.
	EXPECT_EQ(canvas.At(10, 10), kWhite);
}

TEST(Shapes, RoundRectCornersAreCut)
{
	Canvas canvas(24, 24);
	// With radii of 4, the corner pixels are cut away but the straight parts between them still
	// reach every side, so the frame stays the whole rectangle.
	canvas.Painter().FillRoundRect(Black(), BRect(0, 0, 19, 9), 4, 4);
	EXPECT_EQ(canvas.At(0, 0), kWhite);
	EXPECT_EQ(canvas.At(19, 9), kWhite);
	EXPECT_EQ(canvas.At(10, 0), kBlack);
	EXPECT_EQ(canvas.At(0, 5), kBlack);
	EXPECT_EQ(canvas.InkFrame(), BRect(0, 0, 19, 9));
	// Cleared so that ink left by the fill cannot stand in for missing parts of the stroke.
	canvas.Fill(kWhite);
	canvas.Painter().StrokeRoundRect(Black(), BRect(0, 0, 19, 9), 4, 4);
	EXPECT_EQ(canvas.At(0, 0), kWhite);
	EXPECT_EQ(canvas.At(10, 0), kBlack);
	EXPECT_EQ(canvas.At(10, 5), kWhite);
	EXPECT_EQ(canvas.InkFrame(), BRect(0, 0, 19, 9));
}

TEST(Shapes, ArcsKeepToTheirAngles)
{
	// 0 to 90 degrees, counter-clockwise from 3 o'clock: the upper right quarter.
	Canvas canvas(24, 24);
	canvas.Painter().FillArc(Black(), BRect(0, 0, 20, 20), 0, 90);
	// The centre is (10, 10) and y grows downwards, so the upper right quarter has x from 10 to 20
	// and y from 0 to 10. The other two points lie in the upper left and lower right quarters.
	EXPECT_EQ(canvas.At(15, 5), kBlack);
	EXPECT_EQ(canvas.At(5, 5), kWhite);
	EXPECT_EQ(canvas.At(15, 15), kWhite);
	EXPECT_EQ(canvas.InkFrame(), BRect(10, 0, 20, 10));
	canvas.Fill(kWhite);
	// A negative span runs clockwise: 0 to -90 is the lower right quarter.
	canvas.Painter().StrokeArc(Black(), BRect(0, 0, 20, 20), 0, -90);
	EXPECT_EQ(canvas.At(20, 12), kBlack);
	EXPECT_EQ(canvas.At(0, 10), kWhite);
	// The arc's ends, (20, 10) at 3 o'clock and (10, 20) at 6 o'clock, are enough to span this
	// frame.
	EXPECT_EQ(canvas.InkFrame(), BRect(10, 10, 20, 20));
}

TEST(Shapes, WideDiagonalLineCoversItsWidth)
{
	Canvas canvas(24, 24);
	// The expected size is 15 * 1.4142 * 4, about 85 pixels. The tolerance of 12 leaves room for
	// the shape of the ends and for rounding along the slanted sides.
	canvas.Painter().StrokeLine(Black(4), BPoint(3, 3), BPoint(18, 18));
	// About length × width pixels; the centre line and its sides are covered.
	EXPECT_NEAR(canvas.Ink(), 15 * 1.4142 * 4, 12);
	EXPECT_EQ(canvas.At(10, 10), kBlack);
	// This pixel and the next lie about 0.7 from the centre line, well within the 2 pixels a pen
	// of 4 reaches to either side.
	EXPECT_EQ(canvas.At(11, 10), kBlack);
	EXPECT_EQ(canvas.At(10, 11), kBlack);
	EXPECT_EQ(canvas.At(18, 3), kWhite);
}

// Each shape wholly outside, partly outside, and absurdly large: nothing is written beyond the
// target (the canvas margin stays intact, and the sanitizer build checks the memory).
TEST(Shapes, ClipToTheTarget)
{
	// 1e9 still fits a 32-bit integer, but the product of two such coordinates does not, so these
	// shapes also strain the arithmetic done before clipping.
	const float far = 1e9;
	// The lambdas hold far by reference, so they may only be called while this function runs.
	std::vector<std::function<void(Painter&, const DrawState&)>> draws = {
	    [&](Painter& p, const DrawState& s) { p.FillRect(s, BRect(-far, -far, far, far)); },
	    [&](Painter& p, const DrawState& s) { p.StrokeRect(s, BRect(-3, -3, 30, 30)); },
	    [&](Painter& p, const DrawState& s) { p.StrokeLine(s, BPoint(-far, 3), BPoint(far, 9)); },
	    [&](Painter& p, const DrawState& s) { p.StrokeLine(s, BPoint(-50, -40), BPoint(60, 70)); },
	    [&](Painter& p, const DrawState& s) { p.FillEllipse(s, BRect(-far, -far, far, far)); },
	    [&](Painter& p, const DrawState& s) { p.StrokeEllipse(s, BRect(-5, -5, 40, 40)); },
	    [&](Painter& p, const DrawState& s) { p.FillRoundRect(s, BRect(-9, -9, 30, 30), 5, 5); },
	    [&](Painter& p, const DrawState& s) { p.FillArc(s, BRect(-30, -30, 30, 30), 45, 200); },
	    [&](Painter& p, const DrawState& s) {
		    // All three corners lie outside the canvas, so clipping cannot rely on a corner being
		    // visible.
		    p.FillTriangle(s, BPoint(-far, -far), BPoint(far, 0), BPoint(0, far));
	    },
	    [&](Painter& p, const DrawState& s) {
		    // Only the last point, (5, 5), lies on the 12 by 10 canvas; the edges meeting there
		    // have to be cut on their way out.
		    BPoint points[] = {{-100, 5}, {200, -50}, {8, 300}, {5, 5}};
		    p.StrokePolygon(s, points, 4, true);
	    },
	    [&](Painter& p, const DrawState& s) { p.FillRect(s, BRect(100, 100, 200, 200)); },
	    [&](Painter& p, const DrawState& s) { p.FillRect(s, BRect(-200, -200, -100, -100)); },
	};
	// The wide pen adds pixels around the nominal outline, so a shape may touch a border that its
	// coordinates alone do not reach.
	for (float pen : {1.0f, 5.0f}) {
		for (size_t i = 0; i < draws.size(); i++) {
			SCOPED_TRACE(testing::Message() << "shape " << i << " pen " << pen);
			for (color_space space : {B_RGB32, B_CMAP8}) {
				// A fresh canvas for each call ties a damaged margin to the one shape, pen and
				// colour space that caused it. The two spaces differ in bytes per pixel, and with
				// that in how offsets into the rows are computed.
				Canvas canvas(12, 10, space, 0);
				draws[i](canvas.Painter(), Black(pen));
				EXPECT_TRUE(canvas.MarginIntact());
			}
		}
	}
}

TEST(Shapes, PartlyOutsideKeepsTheInsidePart)
{
	Canvas canvas(10, 10);
	// Only columns and rows 0 to 4 are visible, 5 * 5 = 25 pixels.
	canvas.Painter().FillRect(Black(), BRect(-5, -5, 4, 4));
	EXPECT_EQ(canvas.Ink(), 25);
	canvas.Fill(kWhite);
	// The line is cut at both ends and must still fill the full width of 10 pixels without a gap.
	canvas.Painter().StrokeLine(Black(), BPoint(-100, 2), BPoint(100, 2));
	EXPECT_EQ(canvas.Ink(), 10);
	EXPECT_TRUE(canvas.MarginIntact());
}

TEST(Shapes, ClipRegionLimitsDrawing)
{
	Canvas canvas(20, 20);
	BRegion clip(BRect(0, 0, 4, 4));
	clip.Include(BRect(10, 10, 14, 19));
	clip.Include(BRect(3, 3, 11, 11)); // overlaps both
	DrawState state = Black();
	// The state keeps a pointer to the region, so the region has to live as long as the state is
	// used for drawing.
	state.clip = &clip;
	canvas.Painter().FillRect(state, BRect(-10, -10, 50, 50));
	// The expected area is counted from the region itself. It comes to 25 + 50 + 81 for the three
	// rectangles, less 4 for each of the two overlaps, 148 in all.
	int32 area = 0;
	for (int32 y = 0; y < 20; y++) {
		for (int32 x = 0; x < 20; x++) {
			bool inside = clip.Contains(x, y);
			area += inside;
			ASSERT_EQ(canvas.At(x, y), inside ? kBlack : kWhite) << x << "," << y;
		}
	}
	EXPECT_EQ(canvas.Ink(), area);

	// Inverting through the region touches each pixel once: twice restores everything.
	state.mode = B_OP_INVERT;
	canvas.Painter().FillRect(state, BRect(0, 0, 19, 19));
	canvas.Painter().FillRect(state, BRect(0, 0, 19, 19));
	EXPECT_EQ(canvas.Ink(), area);

	// A clip that points to an empty region allows no drawing at all, unlike a state with no clip
	// set, which draws on the whole canvas.
	BRegion empty;
	state.clip = &empty;
	// The state still carries the invert mode from above, so it has to be set back before checking
	// plain drawing.
	state.mode = B_OP_COPY;
	canvas.Fill(kWhite);
	canvas.Painter().FillRect(state, BRect(0, 0, 19, 19));
	EXPECT_EQ(canvas.Ink(), 0);
}

TEST(Shapes, ShapesMadeOfPartsDrawEachPixelOnce)
{
	// Inverting twice restores the canvas only when no pixel is drawn twice by one call.
	Canvas canvas(24, 24);
	DrawState state = Black(3);
	state.mode = B_OP_INVERT;
	// The edges of this star cross one another, so within one call several edges, and the wide
	// joints between them, compete for the same pixels.
	BPoint star[] = {{2, 2}, {20, 5}, {4, 20}, {12, 1}, {18, 19}};
	for (int pass = 0; pass < 2; pass++) {
		canvas.Painter().StrokePolygon(state, star, 5, true);
		canvas.Painter().FillPolygon(state, star, 5);
		canvas.Painter().StrokeRect(state, BRect(3, 3, 15, 15));
		canvas.Painter().StrokeEllipse(state, BRect(1, 1, 22, 14));
		canvas.Painter().StrokeRoundRect(state, BRect(1, 1, 22, 14), 5, 3);
	}
	EXPECT_EQ(canvas.Ink(), 0);
}

TEST(Shapes, PolygonFrameAndMapping)
{
	const BPoint corners[] = {{0, 0}, {10, 0}, {10, 4}};
	BPolygon polygon(corners, 3);
	EXPECT_EQ(polygon.CountPoints(), 3);
	EXPECT_EQ(polygon.Frame(), BRect(0, 0, 10, 4));
	// From (0, 0, 10, 4) to (5, 5, 25, 6): x doubles, y quarters, both move by 5.
	polygon.MapTo(polygon.Frame(), BRect(5, 5, 25, 6));
	EXPECT_EQ(polygon.Frame(), BRect(5, 5, 25, 6));
	// Corner (10, 0) maps to 5 + 10 * 2 = 25 and 5 + 0 / 4 = 5.
	EXPECT_EQ(polygon.Points()[1], BPoint(25, 5));
	EXPECT_EQ(polygon.Points()[2], BPoint(25, 6));
	BPolygon empty;
	EXPECT_FALSE(empty.Frame().IsValid());
	// A null array is ignored even though the count says 3, so the polygon stays empty.
	empty.AddPoints(nullptr, 3);
	EXPECT_EQ(empty.CountPoints(), 0);
}

TEST(Shapes, CopyRectHandlesOverlap)
{
	Canvas canvas(10, 4);
	// Every pixel in row 1 gets its own red value, ten times its column, so a copied pixel shows
	// which column it came from.
	for (int32 x = 0; x < 10; x++)
		canvas.Set(x, 1, argb(x * 10, 0, 0));
	DrawState state;
	// Scrolling right by 3 within the same row: the source is read before it is overwritten.
	canvas.Painter().CopyRect(state, BRect(0, 1, 6, 1), BRect(3, 1, 9, 1));
	for (int32 x = 3; x < 10; x++)
		EXPECT_EQ(canvas.At(x, 1), argb((x - 3) * 10, 0, 0)) << x;
	// And left, and down past the bottom edge (cut there).
	canvas.Painter().CopyRect(state, BRect(3, 1, 9, 1), BRect(0, 1, 6, 1));
	for (int32 x = 0; x < 7; x++)
		EXPECT_EQ(canvas.At(x, 1), argb(x * 10, 0, 0)) << x;
	// Rows move down by 2: row 1 lands on row 3, the last one, while rows 2 and 3 would land on 4
	// and 5 and are dropped. Column 4 of row 1 holds 40 again after the copy to the left.
	canvas.Painter().CopyRect(state, BRect(0, 0, 9, 3), BRect(0, 2, 9, 5));
	EXPECT_EQ(canvas.At(4, 3), argb(40, 0, 0));
	// Source and target both reach past the canvas on every side, with a shift of 3 right and 2
	// up; only the margin is checked here.
	canvas.Painter().CopyRect(state, BRect(-50, -50, 50, 50), BRect(-47, -52, 53, 48));
	EXPECT_TRUE(canvas.MarginIntact());
}

} // namespace
