// What a view hands the renderer: origin, scrolling, pen, clipping and saved states, in a window
// and in a bitmap that accepts views.
#include "TestWindow.h"

#include <Bitmap.h>
#include <Region.h>

namespace {

const rgb_color kRed = {255, 0, 0, 255};
const rgb_color kBlue = {0, 0, 255, 255};
const rgb_color kWhite = {255, 255, 255, 255};

// Reads one pixel of a 32-bit bitmap whose bytes lie in the order blue, green, red. Alpha is set
// to 255 whatever the fourth byte holds, so the result can equal the opaque constants above. The
// point must lie inside the bitmap.
rgb_color BitmapPixel(const BBitmap& bitmap, int32 x, int32 y)
{
	const uint8* p = (const uint8*)bitmap.Bits() + y * bitmap.BytesPerRow() + x * 4;
	return make_color(p[2], p[1], p[0], 255);
}

// A white view at window (20, 20) that runs one drawing step in Draw, over a white window.
struct Canvas {
	EventLog log;
	LogWindow* window;
	LogView* view;

	// Returns once the window has been shown and waited for, so a test can read pixels straight
	// away. onDraw has to be set before Show, or the first draw would run without it. The lambda
	// keeps this, so the Canvas must stay where it was built.
	explicit Canvas(std::function<void(BView*)> draw)
	{
		window = new LogWindow(&log, BRect(100, 100, 199, 199));
		view = new LogView(&log, BRect(20, 20, 69, 69), "canvas");
		view->SetViewColor(kWhite);
		view->onDraw = [this, draw](BRect) {
			view->SetHighColor(kRed);
			draw(view);
		};
		window->AddChild(view);
		window->Show();
		WaitIdle(window);
	}
	rgb_color At(float x, float y) { return HeadlessScreen::PixelAt(window, BPoint(x, y)); }
};

} // namespace

TEST(DrawingState, OriginScrollingAndClippingMoveWhatIsDrawn)
{
	struct Case {
		const char* name;
		std::function<void(BView*)> draw;
		BPoint red;   // window coordinates that must be red
		BPoint white; // and one that must stay white
	} cases[] = {
	    {"plain", [](BView* v) { v->FillRect(BRect(0, 0, 4, 4)); }, BPoint(24, 24), BPoint(25, 25)},
	    {"origin",
	     [](BView* v) {
		     v->SetOrigin(10, 10);
		     v->FillRect(BRect(0, 0, 4, 4));
		     v->SetOrigin(0, 0);
	     },
	     BPoint(34, 34), BPoint(24, 24)},
	    {"scrolled",
	     [](BView* v) {
		     // Scrolling by 10 puts view row 10 at the top of the frame, so the rectangle shows at
		     // window rows 20 to 24. Unscrolled it would start at row 30, which the white check
		     // covers.
		     v->ScrollTo(BPoint(0, 10));
		     v->FillRect(BRect(0, 10, 4, 14)); // the top left of what shows
	     },
	     BPoint(20, 20), BPoint(20, 30)},
	    {"clipped",
	     [](BView* v) {
		     BRegion region(BRect(0, 0, 9, 9));
		     v->ConstrainClippingRegion(&region);
		     v->FillRect(v->Bounds());
		     v->ConstrainClippingRegion(nullptr);
	     },
	     BPoint(29, 29), BPoint(30, 30)},
	    {"saved state",
	     [](BView* v) {
		     // PopState brings red back, so the one pixel filled afterwards is red and not blue.
		     v->PushState();
		     v->SetHighColor(kBlue);
		     v->PopState();
		     v->FillRect(BRect(0, 0, 0, 0));
	     },
	     BPoint(20, 20), BPoint(21, 21)},
	    {"outside the view", [](BView* v) { v->FillRect(BRect(-20, -20, 100, 100)); },
	     BPoint(69, 69), BPoint(70, 70)},
	};
	for (const Case& c : cases) {
		Canvas canvas(c.draw);
		// Destroyed before canvas, so the window is told to quit while the log its hooks write to
		// still exists.
		WindowGuard guard(canvas.window);
		EXPECT_EQ(canvas.At(c.red.x, c.red.y), kRed) << c.name;
		EXPECT_EQ(canvas.At(c.white.x, c.white.y), kWhite) << c.name;
	}
}

TEST(DrawingState, ThePenFollowsLinesAndText)
{
	BPoint afterLine;
	BPoint afterText;
	float width = 0;
	// The step writes to the three locals above, so they have to be declared before the canvas.
	// Its constructor waits for the drawing, which is why they can be read right after it.
	Canvas canvas([&](BView* v) {
		v->MovePenTo(2, 3);
		v->StrokeLine(BPoint(12, 3)); // from the pen
		afterLine = v->PenLocation();
		v->SetFontSize(12);
		width = v->StringWidth("Quernix");
		v->DrawString("Quernix", BPoint(5, 30));
		afterText = v->PenLocation();
	});
	WindowGuard guard(canvas.window);
	EXPECT_EQ(afterLine, BPoint(12, 3));
	EXPECT_GT(width, 20);
	EXPECT_FLOAT_EQ(afterText.x, 5 + width);
	EXPECT_EQ(afterText.y, 30);
	EXPECT_EQ(canvas.At(22, 23), kRed) << "the line's start";
	EXPECT_EQ(canvas.At(32, 23), kRed) << "and its inclusive end";
	EXPECT_EQ(canvas.At(33, 23), kWhite);
}

TEST(DrawingState, ViewsDrawIntoABitmapThatAcceptsThem)
{
	BBitmap bitmap(BRect(0, 0, 19, 9), B_RGB32, true);
	ASSERT_EQ(bitmap.InitCheck(), B_OK);
	// Sets each byte to 0xff, so pixels the view leaves alone read as white.
	memset(bitmap.Bits(), 0xff, bitmap.BitsLength());
	BView* view = new BView(BRect(0, 0, 19, 9), "_bmv", B_FOLLOW_NONE, B_WILL_DRAW);
	bitmap.Lock();
	bitmap.AddChild(view);
	EXPECT_EQ(view->Window(), nullptr);
	view->SetHighColor(kBlue);
	view->FillRect(BRect(5, 2, 9, 4));
	// The checks below read the bitmap's memory directly, so the drawing has to be finished first.
	view->Sync();
	bitmap.Unlock();
	EXPECT_EQ(BitmapPixel(bitmap, 5, 2), kBlue);
	EXPECT_EQ(BitmapPixel(bitmap, 9, 4), kBlue);
	EXPECT_EQ(BitmapPixel(bitmap, 10, 4), kWhite);
	EXPECT_EQ(BitmapPixel(bitmap, 4, 2), kWhite);
	EXPECT_EQ(bitmap.FindView("_bmv"), view);
}
