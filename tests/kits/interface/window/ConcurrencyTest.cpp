// Several threads lock a window and change its views (a list among them) while the window's
// thread redraws, pulses and takes pointer events. Built a second time with ThreadSanitizer.
#include "TestWindow.h"

#include <ListItem.h>
#include <ListView.h>
#include <OS.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

// Counts its own Draw and Pulse calls. Each pulse invalidates the view, so a short pulse rate
// keeps giving the window new drawing to do while other threads compete for its lock.
class Counter : public BView {
public:
	Counter(BRect frame, const char* name)
	    : BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_PULSE_NEEDED)
	{
	}
	void Draw(BRect rect) override
	{
		draws++;
		// The cast wraps the red value past 255: draw 37 gives 259, so red is 3.
		SetHighColor(make_color((uint8)(draws * 7), 10, 200));
		FillRect(rect);
		StrokeLine(Bounds().LeftTop(), Bounds().RightBottom());
	}
	void Pulse() override
	{
		pulses++;
		Invalidate();
	}
	int draws = 0; // the window's lock guards both
	int pulses = 0;
};

} // namespace

TEST(Concurrency, ThreadsChangeViewsWhileTheWindowRedraws)
{
	BWindow* window =
	    new BWindow(BRect(100, 100, 499, 399), "busy", B_TITLED_WINDOW, B_NOT_RESIZABLE);
	WindowGuard guard(window);
	BListView* list = new BListView(BRect(0, 0, 199, 299), "list");
	window->AddChild(list);
	Counter* counters[4];
	for (int i = 0; i < 4; i++) {
		counters[i] = new Counter(BRect(210, i * 40, 299, i * 40 + 29), "counter");
		window->AddChild(counters[i]);
	}
	window->SetPulseRate(5000);
	window->Show();

	std::atomic<bool> stop{false};
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		// t is copied because the loop changes it while the thread runs. The rest is captured by
		// reference, which holds because the threads are joined before these locals go away.
		threads.emplace_back([&, t] {
			for (int round = 0; round < 150 && !stop; round++) {
				ASSERT_TRUE(window->Lock());
				std::string text = "item " + std::to_string(t) + "." + std::to_string(round);
				list->AddItem(new BStringItem(text.c_str()));
				// The list settles at 40: the 41st item pushes out the oldest, which must then be
				// deleted here. Four threads adding 150 items each end at 40 in whatever order
				// they run.
				if (list->CountItems() > 40)
					delete list->RemoveItem((int32)0);
				list->Select(list->CountItems() - 1);
				counters[t]->MoveTo(210 + round % 20, t * 40);
				counters[t]->SetViewColor(make_color(round, t * 50, 0));
				counters[t]->Invalidate();
				if (round % 10 == 0)
					window->UpdateIfNeeded();
				window->Unlock();
				if (round % 25 == 0)
					snooze(1000);
			}
		});
	}
	for (int i = 0; i < 100; i++)
		HeadlessScreen::MovePointer(BPoint(150 + i % 50, 150 + i % 30));
	for (std::thread& thread : threads)
		thread.join();
	stop = true;
	WaitIdle(window);

	window->Lock();
	EXPECT_EQ(list->CountItems(), 40);
	int draws = 0;
	for (Counter* counter : counters)
		draws += counter->draws;
	// A list leaves its items to whoever made them.
	while (BListItem* item = list->RemoveItem((int32)0))
		delete item;
	window->Unlock();
	// Four would be one draw for each counter, so a larger sum needs at least one redraw.
	EXPECT_GT(draws, 4) << "the window kept drawing";
}
