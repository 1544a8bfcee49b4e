// The viewer's arithmetic: readouts at the image's edges, the rubber band kept out of the
// control bar, the window's place on the screen, and the part of the image a drag cuts out.
#include "ViewerGeometry.h"

#include <gtest/gtest.h>

TEST(ViewerGeometry, PointerReadoutReachesOnePastTheLastPixelAtTheFarEdge)
{
	// A 640 × 480 image in a window of its own size: frame (0, 0, 639, 502).
	BRect image(0, 0, 639, 479);
	BRect frame(0, 0, 639, 502);
	struct Case {
		BPoint p;
		BPoint pixel;
	} cases[] = {
	    {BPoint(0, 0), BPoint(0, 0)},
	    {BPoint(639, 479), BPoint(639, 479)},
	    {BPoint(640, 480), BPoint(640, 480)}, // the far edge: capped at iw, ih
	    {BPoint(5000, 5000), BPoint(640, 480)},
	};
	for (const Case& c : cases)
		EXPECT_EQ(PointerPixel(c.p, image, frame), c.pixel) << c.p.x << "," << c.p.y;
	// Shown at half size the readout counts image pixels.
	EXPECT_EQ(PointerPixel(BPoint(100, 50), image, BRect(0, 0, 319, 262)), BPoint(200, 100));
}

TEST(ViewerGeometry, TheRubberBandStopsAboveTheControlBar)
{
	BRect frame(0, 0, 299, 223); // image area 0 … 199, control bar from 200
	EXPECT_EQ(SelectionSpan(BPoint(50, 60), BPoint(10, 20), frame), BRect(10, 20, 50, 60));
	EXPECT_EQ(SelectionSpan(BPoint(50, 60), BPoint(80, 200), frame), BRect(50, 60, 80, 200));
	EXPECT_EQ(SelectionSpan(BPoint(50, 60), BPoint(80, 201), frame), BRect(50, 60, 80, 199));
	EXPECT_EQ(SelectionSpan(BPoint(50, 60), BPoint(80, 900), frame), BRect(50, 60, 80, 199));
	EXPECT_EQ(ImageAreaOf(frame), BRect(0, 0, 299, 199));
}

TEST(ViewerGeometry, WindowsAreCentredButKeptOffTheTopLeftEdges)
{
	BRect screen(0, 0, 1023, 767);
	EXPECT_EQ(CenteredPlace(screen, 639, 479), BPoint(511.5f - 319, 383.5f - 239));
	EXPECT_EQ(CenteredPlace(screen, 1199, 479), BPoint(5, 383.5f - 239));
	EXPECT_EQ(CenteredPlace(screen, 639, 900), BPoint(511.5f - 319, 23));
}

TEST(ViewerGeometry, TheDragCropStartsOnePixelInsideTheSelection)
{
	struct Case {
		const char* name;
		BRect image;
		BRect frame;
		BRect selection;
		CropArea crop;
	} cases[] = {
	    {"1:1", BRect(0, 0, 99, 79), BRect(0, 0, 99, 102), BRect(10, 20, 39, 29), {11, 21, 30, 10}},
	    // Shown at half size: twice the pixels, from twice the corner.
	    {"reduced",
	     BRect(0, 0, 199, 159),
	     BRect(0, 0, 99, 102),
	     BRect(10, 20, 39, 29),
	     {22, 42, 60, 20}},
	    // Shown at twice its size: half the pixels.
	    {"enlarged",
	     BRect(0, 0, 49, 39),
	     BRect(0, 0, 99, 102),
	     BRect(10, 20, 39, 29),
	     {5, 10, 15, 5}},
	};
	for (const Case& c : cases) {
		CropArea crop = DragCropArea(c.image, c.selection, c.frame);
		EXPECT_EQ(crop.x0, c.crop.x0) << c.name;
		EXPECT_EQ(crop.y0, c.crop.y0) << c.name;
		EXPECT_EQ(crop.width, c.crop.width) << c.name;
		EXPECT_EQ(crop.height, c.crop.height) << c.name;
	}
}
