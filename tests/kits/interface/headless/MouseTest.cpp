// The pointer: presses routed to the view under it with their click counts, releases to the view
// that took the press, transit codes, the mouse event mask, the wheel, and GetMouse polled while
// the window's thread is busy.
#include "../window/TestWindow.h"

#include <OS.h>
#include <ScrollBar.h>

#include <atomic>
#include <thread>

namespace {

// A window at (100, 100) with two views side by side: "left" at window (10, 10)-(59, 59) and
// "right" at (100, 10)-(149, 59).
struct TwoViews {
	// The window and views write to this log through a pointer. Each test declares its guard after
	// the struct, so the guard's destructor runs while the log is still alive.
	EventLog log;
	LogWindow* window;
	LogView* left;
	LogView* right;

	// Waits until the shown window is idle and then clears the log, so that a test starts without
	// events left from the set-up.
	TwoViews()
	{
		window = new LogWindow(&log, BRect(100, 100, 299, 199));
		left = new LogView(&log, BRect(10, 10, 59, 59), "left");
		right = new LogView(&log, BRect(100, 10, 149, 59), "right");
		window->AddChild(left);
		window->AddChild(right);
		window->Show();
		WaitIdle(window);
		log.Clear();
	}
};

} // namespace

TEST(Mouse, PressesGoToTheViewUnderThePointerWithTheirClicks)
{
	TwoViews t;
	WindowGuard guard(t.window);
	// The local point is the screen point less the window's (100, 100) and the view's own origin.
	// For the second case (159, 159) − (100, 100) − (10, 10) = (49, 49), the last pixel of "left";
	// the third hits the first pixel of "right".
	struct Case {
		BPoint screen;
		uint32 buttons;
		int32 clicks;
		const char* view;
		BPoint local;
	} cases[] = {
	    {BPoint(115, 115), B_PRIMARY_MOUSE_BUTTON, 1, "left", BPoint(5, 5)},
	    {BPoint(159, 159), B_SECONDARY_MOUSE_BUTTON, 1, "left", BPoint(49, 49)},
	    {BPoint(200, 110), B_PRIMARY_MOUSE_BUTTON, 2, "right", BPoint(0, 0)},
	    {BPoint(249, 130), B_TERTIARY_MOUSE_BUTTON, 3, "right", BPoint(49, 20)},
	};
	for (const Case& c : cases) {
		// Without this the counts of one would include clicks from earlier cases on the same view.
		t.log.Clear();
		HeadlessScreen::Click(c.screen, c.buttons, c.clicks);
		WaitIdle(t.window);
		std::vector<Event> downs = t.log.Of(c.view, "MouseDown");
		ASSERT_EQ(downs.size(), 1u) << c.view;
		EXPECT_EQ(downs[0].where, c.local);
		EXPECT_EQ(downs[0].clicks, c.clicks);
		EXPECT_EQ(downs[0].buttons, c.buttons);
		EXPECT_EQ(t.log.Of(c.view, "MouseUp").size(), 1u);
	}
	t.log.Clear();
	// Window (80, 80): between the two views in x and below both in y.
	HeadlessScreen::Click(BPoint(180, 180)); // on no view
	WaitIdle(t.window);
	EXPECT_TRUE(t.log.Of("left", "MouseDown").empty());
	EXPECT_TRUE(t.log.Of("right", "MouseDown").empty());
}

TEST(Mouse, ReleaseGoesToTheViewThatTookThePress)
{
	TwoViews t;
	WindowGuard guard(t.window);
	HeadlessScreen::MovePointer(BPoint(120, 120));
	HeadlessScreen::Press();
	HeadlessScreen::MovePointer(BPoint(220, 120)); // over the right view
	HeadlessScreen::Release();
	WaitIdle(t.window);
	std::vector<Event> ups = t.log.Of("left", "MouseUp");
	ASSERT_EQ(ups.size(), 1u);
	// Screen (220, 120) is window (120, 20), less the view's origin (10, 10). The result lies
	// beyond the view's last column, 49, and is not clamped.
	EXPECT_EQ(ups[0].where, BPoint(110, 10)) << "in the left view's coordinates";
	EXPECT_TRUE(t.log.Of("right", "MouseUp").empty());
	EXPECT_TRUE(t.log.Of("right", "MouseDown").empty());
}

TEST(Mouse, TransitCodesFollowThePointerInAndOut)
{
	TwoViews t;
	WindowGuard guard(t.window);
	HeadlessScreen::MovePointer(BPoint(105, 105)); // in the window, on no view
	HeadlessScreen::MovePointer(BPoint(115, 115));
	HeadlessScreen::MovePointer(BPoint(120, 120));
	HeadlessScreen::MovePointer(BPoint(205, 115)); // into the right view
	HeadlessScreen::MovePointer(BPoint(500, 500)); // out of the window
	WaitIdle(t.window);
	std::vector<Event> left = t.log.Of("left", "MouseMoved");
	// One event for each move that touches the view: in at (115, 115), within at (120, 120), and
	// out when the pointer reaches (205, 115).
	ASSERT_EQ(left.size(), 3u);
	EXPECT_EQ(left[0].transit, (uint32)B_ENTERED_VIEW);
	EXPECT_EQ(left[1].transit, (uint32)B_INSIDE_VIEW);
	EXPECT_EQ(left[1].where, BPoint(10, 10));
	EXPECT_EQ(left[2].transit, (uint32)B_EXITED_VIEW);
	std::vector<Event> right = t.log.Of("right", "MouseMoved");
	ASSERT_EQ(right.size(), 2u);
	EXPECT_EQ(right[0].transit, (uint32)B_ENTERED_VIEW);
	EXPECT_EQ(right[1].transit, (uint32)B_EXITED_VIEW) << "leaving the window leaves the view";
}

TEST(Mouse, EventMaskKeepsTheRestOfAPressWithTheView)
{
	TwoViews t;
	WindowGuard guard(t.window);
	// Set from inside the hook, so that the mask applies to the press being handled.
	t.left->onMouseDown = [&](BPoint) { t.left->SetMouseEventMask(B_POINTER_EVENTS); };
	HeadlessScreen::MovePointer(BPoint(120, 120));
	HeadlessScreen::Press();
	HeadlessScreen::MovePointer(BPoint(220, 120));
	HeadlessScreen::MovePointer(BPoint(400, 400)); // outside the window: still ours while held
	HeadlessScreen::Release();
	HeadlessScreen::MovePointer(BPoint(230, 120)); // after the release the mask is gone
	WaitIdle(t.window);

	std::vector<Event> moved = t.log.Of("left", "MouseMoved");
	std::vector<Event> outside;
	for (const Event& e : moved) {
		if (e.transit == B_OUTSIDE_VIEW)
			outside.push_back(e);
	}
	// The two moves made while the button is held, and not the one after the release. The first
	// step out of the view already counts as outside.
	ASSERT_EQ(outside.size(), 2u);
	EXPECT_EQ(outside[0].where, BPoint(110, 10));
	// 400 less the window's 100 and the view's 10.
	EXPECT_EQ(outside[1].where, BPoint(290, 290));
	EXPECT_EQ(t.log.Of("left", "MouseUp").size(), 1u);

	// Without the mask, a view hears nothing of a pointer that moves outside it.
	t.log.Clear();
	t.right->onMouseDown = nullptr;
	// Presses in the right view, whose hook sets no mask, and drags over to the left one.
	HeadlessScreen::MovePointer(BPoint(210, 120));
	HeadlessScreen::Press();
	HeadlessScreen::MovePointer(BPoint(120, 120));
	HeadlessScreen::Release();
	WaitIdle(t.window);
	for (const Event& e : t.log.Of("right", "MouseMoved"))
		EXPECT_NE(e.transit, (uint32)B_OUTSIDE_VIEW);
}

TEST(Mouse, WheelGoesToTheViewUnderThePointer)
{
	TwoViews t;
	WindowGuard guard(t.window);
	// Set by the hook and read by the test only after WaitIdle(). It stays 0 if the message never
	// comes.
	float delta = 0;
	t.right->onMessage = [&](BMessage* message) {
		if (message->what == B_MOUSE_WHEEL_CHANGED)
			delta = message->GetFloat("be:wheel_delta_y", 0);
	};
	HeadlessScreen::MovePointer(BPoint(210, 120));
	HeadlessScreen::Wheel(0, 3);
	WaitIdle(t.window);
	EXPECT_EQ(delta, 3);
	EXPECT_TRUE(t.log.Of("left", "MessageReceived").empty());
}

TEST(Mouse, WheelScrollsAViewThroughItsScrollBar)
{
	EventLog log;
	LogWindow* window = new LogWindow(&log, BRect(100, 100, 299, 199));
	WindowGuard guard(window);
	BView* content = new BView(BRect(0, 0, 99, 99), "content", 0, B_WILL_DRAW);
	BScrollBar* bar = new BScrollBar(BRect(100, 0, 113, 99), "bar", content, 0, 200, B_VERTICAL);
	window->AddChild(content);
	window->AddChild(bar);
	// Giving the bar its target in the constructor is enough for the view to know it, in the bar's
	// own direction only.
	EXPECT_EQ(content->ScrollBar(B_VERTICAL), bar);
	EXPECT_EQ(content->ScrollBar(B_HORIZONTAL), nullptr);
	bar->SetSteps(5, 50);
	window->Show();

	HeadlessScreen::MovePointer(BPoint(150, 150));
	HeadlessScreen::Wheel(0, 2);
	WaitIdle(window);
	// The test's thread now uses views of a running window, so it holds the window's lock until
	// the last check.
	window->Lock();
	// 2 notches × 3 steps × 5 per small step = 30.
	EXPECT_EQ(bar->Value(), 30) << "three small steps a notch";
	EXPECT_EQ(content->Bounds().top, 30);
	content->ScrollTo(BPoint(0, 120));
	EXPECT_EQ(bar->Value(), 120) << "the bar follows the view";
	window->Unlock();
}

// A hook that holds the window's thread and polls the pointer, as drag detection and the
// snapping after a move do.
TEST(Mouse, GetMouseSeesThePointerWhileAHookPolls)
{
	TwoViews t;
	WindowGuard guard(t.window);
	// The hook runs in the window's thread while the test goes on in its own, so the flags they
	// exchange are atomic.
	std::atomic<bool> polling{false};
	std::atomic<bool> sawMove{false};
	std::atomic<bool> sawRelease{false};
	BPoint last;
	t.left->onMouseDown = [&](BPoint) {
		t.left->SetHighColor(make_color(255, 0, 0));
		t.left->FillRect(BRect(0, 0, 4, 4));
		// Set after the drawing, so that the test looks at the pixel only once the rectangle has
		// been filled.
		polling = true;
		// Five seconds in microseconds. If the release never shows, the loop ends and the test
		// fails instead of hanging.
		bigtime_t deadline = system_time() + 5000000;
		while (system_time() < deadline) {
			BPoint where;
			uint32 buttons = 0;
			t.left->GetMouse(&where, &buttons);
			if (where == BPoint(40, 30))
				sawMove = true;
			if (buttons == 0) {
				sawRelease = true;
				last = where;
				break;
			}
			snooze(2000);
		}
	};
	HeadlessScreen::MovePointer(BPoint(115, 115));
	HeadlessScreen::Press();
	// The pointer may move only once the hook holds the window's thread; otherwise the polling
	// would not be what is tested.
	while (!polling)
		snooze(1000);
	HeadlessScreen::MovePointer(BPoint(150, 140)); // left view (40, 30)
	// 50 ms against a poll every 2 ms leaves the hook time to see (40, 30) before the pointer
	// moves on.
	snooze(50000);
	// Window (12, 12) is (2, 2) in the left view, inside the 5 × 5 red square.
	EXPECT_EQ(HeadlessScreen::PixelAt(t.window, BPoint(12, 12)), make_color(255, 0, 0))
	    << "what the hook drew shows while it still polls";
	HeadlessScreen::MovePointer(BPoint(160, 145));
	HeadlessScreen::Release();
	WaitIdle(t.window);
	EXPECT_TRUE(sawMove);
	EXPECT_TRUE(sawRelease);
	// (160, 145) less the view's screen origin (110, 110). The release is reported where it
	// happened, one pixel right of the view.
	EXPECT_EQ(last, BPoint(50, 35));
}
