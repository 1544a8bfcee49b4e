// Updates and drawing: what Invalidate makes the window thread draw, in which order and where,
// and what reaches the screen.
#include "TestWindow.h"

#include <Bitmap.h>
#include <OS.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

const rgb_color kRed = {255, 0, 0, 255};
const rgb_color kGreen = {0, 255, 0, 255};
const rgb_color kBlue = {0, 0, 255, 255};
const rgb_color kWhite = {255, 255, 255, 255};

struct Drawn {
	EventLog log;
	LogWindow* window;
	LogView* parent;
	LogView* left;
	LogView* right;

	// The children join the parent before the parent joins the window, so the whole tree is
	// attached in one step. The window is not shown yet, which lets a test set colours and
	// callbacks before the first draw. Frames include both edges: 100 to 299 is 200 pixels.
	Drawn()
	{
		window = new LogWindow(&log, BRect(100, 100, 299, 199));
		parent = new LogView(&log, BRect(0, 0, 199, 99), "parent");
		left = new LogView(&log, BRect(10, 10, 59, 59), "left");
		right = new LogView(&log, BRect(100, 10, 149, 59), "right");
		parent->AddChild(left);
		parent->AddChild(right);
		window->AddChild(parent);
	}
};

} // namespace

TEST(Update, InvalidateDrawsTheViewsItTouchesParentsFirst)
{
	Drawn d;
	WindowGuard guard(d.window);
	d.window->Show();
	WaitIdle(d.window);
	EXPECT_EQ(d.log.Of("parent", "Draw").size(), 1u) << "the first Show draws everything";
	EXPECT_EQ(d.log.Of("right", "Draw").size(), 1u);

	d.log.Clear();
	d.window->Lock();
	// Half over the parent, half over the left view, whose frame starts at (10, 10).
	d.parent->Invalidate(BRect(0, 0, 24, 24));
	d.window->Unlock();
	WaitIdle(d.window);

	std::vector<Event> events = d.log.Events();
	std::vector<Event> draws;
	for (const Event& e : events) {
		if (e.hook == "Draw")
			draws.push_back(e);
	}
	ASSERT_EQ(draws.size(), 2u);
	EXPECT_EQ(draws[0].view, "parent");
	EXPECT_EQ(draws[1].view, "left");
	EXPECT_EQ(draws[0].rect, BRect(0, 0, 24, 24));
	// The invalid area meets the left view at window (10, 10) to (24, 24). Less the view's corner
	// (10, 10), that is (0, 0) to (14, 14). The right view starts at x 100, out of reach.
	EXPECT_EQ(draws[1].rect, BRect(0, 0, 14, 14)) << "the update, in the view's coordinates";
	EXPECT_TRUE(d.log.Of("right", "Draw").empty());
}

TEST(Update, InvalidationsCoalesceIntoOneDraw)
{
	Drawn d;
	WindowGuard guard(d.window);
	d.window->Show();
	WaitIdle(d.window);
	d.log.Clear();

	d.window->Lock();
	// Under one lock, the three requests gather before the window can draw. Draw gets the box
	// around them: (0, 0) to (4, 4) and (20, 30) to (24, 34) give (0, 0) to (24, 34), and the
	// third lies inside the first.
	d.right->Invalidate(BRect(0, 0, 4, 4));
	d.right->Invalidate(BRect(20, 30, 24, 34));
	d.right->Invalidate(BRect(2, 2, 3, 3));
	d.window->Unlock();
	WaitIdle(d.window);

	std::vector<Event> draws = d.log.Of("right", "Draw");
	ASSERT_EQ(draws.size(), 1u);
	EXPECT_EQ(draws[0].rect, BRect(0, 0, 24, 34));
}

TEST(Update, DrawnPixelsReachTheScreen)
{
	Drawn d;
	WindowGuard guard(d.window);
	d.parent->SetViewColor(kBlue);
	d.left->SetViewColor(kWhite);
	// The rectangle is in the left view's coordinates. The view's frame starts at (10, 10), so the
	// red covers window (20, 20) to (29, 29).
	d.left->onDraw = [&](BRect) {
		d.left->SetHighColor(kRed);
		d.left->FillRect(BRect(10, 10, 19, 19));
	};
	d.window->Show();
	WaitIdle(d.window);

	struct Case {
		BPoint where; // window coordinates
		rgb_color color;
	} cases[] = {
	    {BPoint(0, 0), kBlue},    // the parent's view colour
	    {BPoint(25, 25), kRed},   // (10, 10) of the left view
	    {BPoint(29, 29), kRed},   // the rectangle's inclusive corner
	    {BPoint(30, 30), kWhite}, // just outside it: the left view's colour
	    {BPoint(11, 11), kWhite}, {BPoint(120, 30), kWhite}, // the right view's default colour
	};
	for (const Case& c : cases) {
		EXPECT_EQ(HeadlessScreen::PixelAt(d.window, c.where), c.color)
		    << c.where.x << ", " << c.where.y;
	}
}

TEST(Update, TransparentViewColourLeavesThePixelsAlone)
{
	Drawn d;
	WindowGuard guard(d.window);
	d.right->SetViewColor(B_TRANSPARENT_COLOR);
	// Hidden during the first draw, so the parent paints green where this view will appear. If the
	// view filled its own background when shown later, that green would be lost.
	d.right->Hide();
	d.parent->SetViewColor(kGreen);
	d.window->Show();
	WaitIdle(d.window);
	ASSERT_EQ(HeadlessScreen::PixelAt(d.window, BPoint(120, 30)), kGreen);

	d.window->Lock();
	d.right->Show();
	d.window->Unlock();
	WaitIdle(d.window);
	// The Draw event shows that the view was updated, so the green below is not just a missed
	// redraw.
	EXPECT_FALSE(d.log.Of("right", "Draw").empty());
	EXPECT_EQ(HeadlessScreen::PixelAt(d.window, BPoint(120, 30)), kGreen);
}

TEST(Update, DrawingOutsideDrawStaysOutOfChildrenAndShowsOnFlush)
{
	Drawn d;
	WindowGuard guard(d.window);
	d.left->SetViewColor(kWhite);
	d.window->Show();
	WaitIdle(d.window);

	// Another thread, holding the lock, draws over the parent's whole area.
	d.window->Lock();
	d.parent->SetHighColor(kGreen);
	d.parent->FillRect(d.parent->Bounds());
	// Nothing below waits for the window, so Flush has to bring the drawing to the screen before
	// the pixels are read.
	d.parent->Flush();
	d.window->Unlock();

	EXPECT_EQ(HeadlessScreen::PixelAt(d.window, BPoint(5, 5)), kGreen);
	EXPECT_EQ(HeadlessScreen::PixelAt(d.window, BPoint(199, 99)), kGreen);
	EXPECT_EQ(HeadlessScreen::PixelAt(d.window, BPoint(30, 30)), kWhite)
	    << "a parent does not draw over its children";
}

TEST(Update, ScreenshotIsAPngOfTheWindow)
{
	Drawn d;
	WindowGuard guard(d.window);
	d.window->Show();
	WaitIdle(d.window);
	std::string pathName = ScratchTemplate("quernix-shot");
	char* path = pathName.data();
	// mkstemp replaces the X's in place, which is why path points into the string. It also creates
	// and opens the file; the descriptor is not needed, as SavePNG takes the name.
	int fd = mkstemp(path);
	ASSERT_GE(fd, 0);
	close(fd);
	ASSERT_EQ(HeadlessScreen::SavePNG(d.window, path), B_OK);
	std::ifstream file(path, std::ios::binary);
	// Zeroed, so that a file that is too short fails the comparisons instead of leaving bytes
	// undefined.
	unsigned char header[24] = {};
	file.read((char*)header, sizeof(header));
	unlink(path);
	const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
	EXPECT_EQ(memcmp(header, signature, 8), 0);
	// IHDR: width and height, big-endian, at bytes 16 and 20.
	EXPECT_EQ((header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19], 200);
	EXPECT_EQ((header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23], 100);

	// The caller owns the bitmap, so it goes straight into a unique_ptr.
	std::unique_ptr<BBitmap> pixels(HeadlessScreen::ReadPixels(d.window));
	ASSERT_NE(pixels, nullptr);
	EXPECT_EQ(pixels->Bounds(), BRect(0, 0, 199, 99));
}

TEST(Pulse, ReachesOnlyViewsThatAskAtTheRate)
{
	EventLog log;
	LogWindow* window = new LogWindow(&log, BRect(100, 100, 299, 199));
	WindowGuard guard(window);
	window->AddChild(
	    new LogView(&log, BRect(0, 0, 9, 9), "pulsing", 0, B_WILL_DRAW | B_PULSE_NEEDED));
	window->AddChild(new LogView(&log, BRect(10, 0, 19, 9), "still", 0, B_WILL_DRAW));
	EXPECT_EQ(window->PulseRate(), 500000) << "the default rate";
	window->SetPulseRate(20000);
	window->Show();

	// Polls for up to three seconds. At 20 ms a pulse, three take about 60 ms, which leaves a busy
	// machine plenty of slack.
	bigtime_t deadline = system_time() + 3000000;
	while (log.Of("pulsing", "Pulse").size() < 3 && system_time() < deadline)
		snooze(5000);
	EXPECT_GE(log.Of("pulsing", "Pulse").size(), 3u);
	EXPECT_TRUE(log.Of("still", "Pulse").empty());

	// At 100 ms, never more pulses than the time allows (a busy machine only gives fewer).
	window->Lock();
	window->SetPulseRate(100000);
	window->Unlock();
	WaitIdle(window);
	size_t before = log.Of("pulsing", "Pulse").size();
	bigtime_t start = system_time();
	snooze(700000);
	size_t pulses = log.Of("pulsing", "Pulse").size() - before;
	// Read after the count, so the time covers the pulses counted up to then. 700000 us allows
	// 700000 / 100000 + 1 = 8 pulses, the extra one for a pulse due just as the interval begins.
	bigtime_t elapsed = system_time() - start;
	EXPECT_LE(pulses, (size_t)(elapsed / 100000 + 1)) << "in " << elapsed << " us";
	EXPECT_GE(pulses, 1u);

	window->Lock();
	window->SetPulseRate(0);
	window->Unlock();
	WaitIdle(window);
	size_t count = log.Of("pulsing", "Pulse").size();
	snooze(100000);
	EXPECT_EQ(log.Of("pulsing", "Pulse").size(), count) << "rate 0 stops the pulses";
}
