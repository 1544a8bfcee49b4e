// Alerts: Go waits for a button and returns its index; Escape presses the cancel button; the
// asynchronous form reports through an invoker; the alert grows with its text.
#include "Harness.h"

#include <Alert.h>
#include <Button.h>
#include <Invoker.h>
#include <TextView.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

// Waits until the alert is on screen and gives the middle of a button there.
bool ButtonOnScreen(std::atomic<BAlert*>& shownAlert, int32 index, BPoint* where)
{
	// Up to 300 tries with 10 ms between them, so about three seconds before giving up with false;
	// where is then left unset.
	for (int i = 0; i < 300; i++) {
		BAlert* alert = shownAlert.load();
		if (alert == nullptr) {
			snooze(10000);
			continue;
		}
		// The frame is read under the alert's lock because its own thread may be changing it. The
		// lock is given up before WaitForIdle, since the alert's thread needs it to finish its
		// work.
		if (alert->Lock()) {
			bool shown = !alert->IsHidden();
			BButton* button = alert->ButtonAt(index);
			BRect frame = button->ConvertToScreen(button->Bounds());
			alert->Unlock();
			// A false result from WaitForIdle, or an alert still hidden, leads to another try with
			// the frame read afresh.
			if (shown && HeadlessScreen::WaitForIdle(alert)) {
				*where = BPoint(std::floor((frame.left + frame.right) / 2),
				                std::floor((frame.top + frame.bottom) / 2));
				return true;
			}
		}
		snooze(10000);
	}
	return false;
}

// Makes an alert and waits in its Go in a thread of its own, as a program's thread would.
struct AlertRun {
	std::atomic<BAlert*> alert{nullptr};
	// -2 stands for no answer yet; button indexes start at 0.
	std::atomic<int32> result{-2};
	// Members are initialised in this order, so the thread comes last: it writes to both atomics
	// as soon as it starts.
	std::thread thread;

	// The thread starts at once and calls make itself. The alert pointer is published before Go,
	// because Go blocks until a button is pressed and the test needs the pointer to find that
	// button.
	template <class Make>
	explicit AlertRun(Make make)
	    : thread([this, make] {
		      BAlert* made = make();
		      alert = made;
		      result = made->Go();
	      })
	{
	}
	// Destroying a joinable thread would end the program, so a test that leaves early still joins.
	// The join blocks until Go returns.
	~AlertRun()
	{
		if (thread.joinable())
			thread.join();
	}
	// Waits for Go to return and gives its answer. Call it once per run: joining a second time
	// throws.
	int32 Result()
	{
		thread.join();
		return result;
	}
};

// A click anywhere on the screen, in screen coordinates, which is what ButtonOnScreen gives.
void ClickScreen(BPoint where)
{
	HeadlessScreen::MovePointer(where);
	HeadlessScreen::Press();
	HeadlessScreen::Release();
}

} // namespace

class AlertTest : public ControlsTest {};

TEST_F(AlertTest, GoReturnsThePressedButton)
{
	// An answered alert is finished, so each of the three buttons gets a new one.
	for (int32 pressed = 0; pressed < 3; pressed++) {
		AlertRun run([] {
			return new BAlert("Quernix", "Overwrite the file?", "Cancel", "Skip", "Overwrite",
			                  B_WIDTH_AS_USUAL, B_WARNING_ALERT);
		});
		BPoint where;
		bool shown = ButtonOnScreen(run.alert, pressed, &where);
		if (shown)
			ClickScreen(where);
		ASSERT_TRUE(shown);
		EXPECT_EQ(run.Result(), pressed);
	}
}

TEST_F(AlertTest, EscapePressesTheCancelButtonAndShortcutsPressTheirs)
{
	char escape[2] = {B_ESCAPE, 0};
	{
		// The braces make sure this run is joined before the second alert opens, so that each key
		// goes to the alert it is meant for.
		AlertRun run(
		    [] { return new BAlert("Quernix", "Delete every image?", "Cancel", "Delete"); });
		BPoint where;
		bool shown = ButtonOnScreen(run.alert, 0, &where);
		HeadlessScreen::TypeKey(escape);
		ASSERT_TRUE(shown);
		EXPECT_EQ(run.Result(), 0);
	}
	AlertRun run([] {
		auto* alert = new BAlert("Quernix", "Delete every image?", "Keep", "Delete");
		// The shortcut is set before the alert is handed over and shown, so the key typed below
		// cannot come too early.
		alert->SetShortcut(1, 'd');
		return alert;
	});
	BPoint where;
	bool shown = ButtonOnScreen(run.alert, 1, &where);
	HeadlessScreen::TypeKey("d");
	ASSERT_TRUE(shown);
	EXPECT_EQ(run.Result(), 1);
}

TEST_F(AlertTest, AsynchronousGoSendsWhich)
{
	std::atomic<BAlert*> alert{new BAlert("Quernix", "Could not create file.", "OK")};
	// This form of Go returns at once, so the alert can be made and started on the test's own
	// thread. The answer arrives as a 'done' message in sink.
	ASSERT_EQ(alert.load()->Go(new BInvoker(new BMessage('done'), sink)), B_OK);
	BPoint where;
	ASSERT_TRUE(ButtonOnScreen(alert, 0, &where));
	ClickScreen(where);
	ASSERT_TRUE(sink->WaitFor('done'));
	// Starting from -1 makes a message without "which" fail, where 0 would look like the right
	// answer.
	int32 which = -1;
	sink->Of('done')[0].FindInt32("which", &which);
	EXPECT_EQ(which, 0);
}

TEST_F(AlertTest, TheAlertGrowsWithItsTextAndDefaultsToTheLastButton)
{
	// Neither alert is run with Go: their layout is read under the lock, and Quit, which needs
	// that lock, then disposes of them.
	auto* shortAlert = new BAlert("a", "Short.", "OK");
	std::string longText;
	for (int i = 0; i < 30; i++)
		longText += "A long explanation that wraps over several lines. ";
	auto* longAlert = new BAlert("b", longText.c_str(), "Cancel", "OK");
	float shortHeight, longHeight;
	{
		shortAlert->Lock();
		shortHeight = shortAlert->Bounds().Height();
		EXPECT_TRUE(shortAlert->ButtonAt(0)->IsDefault());
		shortAlert->Quit();
	}
	longAlert->Lock();
	longHeight = longAlert->Bounds().Height();
	EXPECT_GT(longAlert->TextView()->CountLines(), 5);
	// The long text has at least six lines by the check above, so the alert must be more than four
	// lines taller than the one with a single short word.
	EXPECT_GT(longHeight, shortHeight + 4 * longAlert->TextView()->LineHeight(0));
	EXPECT_TRUE(longAlert->ButtonAt(1)->IsDefault());
	EXPECT_FALSE(longAlert->ButtonAt(0)->IsDefault());
	BRect cancel = longAlert->ButtonAt(0)->Frame(), ok = longAlert->ButtonAt(1)->Frame();
	EXPECT_LT(cancel.right, ok.left) << "buttons in index order, left to right";
	EXPECT_GE(ok.bottom, longAlert->TextView()->Frame().bottom);
	longAlert->Quit();
}

namespace {

// Counts its draws and presses. The window's thread adds to the counters while the test reads
// them, hence the atomics.
class CountingView : public BView {
public:
	CountingView(BRect frame) : BView(frame, "counting", B_FOLLOW_ALL, B_WILL_DRAW) {}
	void Draw(BRect) override { draws++; }
	void MouseDown(BPoint) override { presses++; }
	std::atomic<int> draws{0};
	std::atomic<int> presses{0};
};

// A window that asks a question from its own thread, as the program's windows do.
class AskingWindow : public BWindow {
public:
	AskingWindow() : BWindow(BRect(600, 500, 799, 599), "asking", B_TITLED_WINDOW, 0)
	{
		view = new CountingView(Bounds());
		AddChild(view);
	}

	// On 'ask ' the window's own thread blocks in Go, as no other code here would show whether it
	// still draws. The view is invalidated just before, so an update is pending when the wait
	// begins, and the alert is published before Go so that the test can answer it.
	void MessageReceived(BMessage* message) override
	{
		if (message->what != 'ask ') {
			BWindow::MessageReceived(message);
			return;
		}
		view->Invalidate();
		drawsBefore = view->draws.load();
		auto* made = new BAlert("Quernix", "Could not create file.", "OK");
		alert = made;
		answer = made->Go();
		drawsWhileWaiting = drawsAtAnswer.load() - drawsBefore;
	}

	CountingView* view;
	std::atomic<BAlert*> alert{nullptr};
	std::atomic<int32> answer{-2};
	std::atomic<int> drawsBefore{0};
	// Written by the test just before it clicks, and read by the window's thread after Go returns.
	std::atomic<int> drawsAtAnswer{0};
	std::atomic<int> drawsWhileWaiting{-1};
};

} // namespace

TEST_F(AlertTest, AWindowWaitingInGoKeepsDrawing)
{
	auto* asking = new AskingWindow();
	asking->Show();
	ASSERT_TRUE(HeadlessScreen::WaitForIdle(asking));
	// Posting returns at once, which leaves the test's thread free to find and press the button.
	asking->PostMessage('ask ');
	BPoint where;
	bool shown = ButtonOnScreen(asking->alert, 0, &where);
	snooze(200000); // the window thread waits in Go meanwhile
	// The count is taken before the click, so redraws caused by the closing alert are not credited
	// to the wait.
	asking->drawsAtAnswer = asking->view->draws.load();
	if (shown)
		ClickScreen(where);
	// Polls for up to about three seconds until the answer is no longer the initial -2.
	for (int i = 0; i < 300 && asking->answer == -2; i++)
		snooze(10000);
	EXPECT_TRUE(shown);
	EXPECT_EQ(asking->answer.load(), 0);
	EXPECT_GE(asking->drawsWhileWaiting.load(), 1) << "the pending update was drawn during Go";
	// Quit must be called with the window locked, and it destroys the window, so the results are
	// read before it.
	if (asking->Lock())
		asking->Quit();
}

TEST_F(AlertTest, ClicksBehindTheAlertAreDiscardedNotReplayedAfterIt)
{
	auto* asking = new AskingWindow();
	asking->Show();
	ASSERT_TRUE(HeadlessScreen::WaitForIdle(asking));
	asking->PostMessage('ask ');
	BPoint where;
	bool shown = ButtonOnScreen(asking->alert, 0, &where);
	// Its thread waits in Go: the clicks would queue there.
	ClickScreen(BPoint(700, 550));
	// The window spans 600 to 799 by 500 to 599, so both points fall inside it.
	ClickScreen(BPoint(650, 520));
	if (shown)
		HeadlessScreen::WaitForIdle(asking->alert.load());
	EXPECT_EQ(HeadlessScreen::ActiveWindow(), asking->alert.load()) << "a click raises the alert";
	if (shown)
		ClickScreen(where);
	for (int i = 0; i < 300 && asking->answer == -2; i++)
		snooze(10000);
	ASSERT_TRUE(shown);
	EXPECT_EQ(asking->answer.load(), 0);
	// Presses that had been queued would be handled by now, so a count of 0 afterwards means
	// something.
	ASSERT_TRUE(HeadlessScreen::WaitForIdle(asking));
	EXPECT_EQ(asking->view->presses.load(), 0) << "no press replayed once the alert closed";
	// The same point as before now counts one press, which shows that the earlier zero was not a
	// click that missed.
	ClickScreen(BPoint(700, 550));
	ASSERT_TRUE(HeadlessScreen::WaitForIdle(asking));
	EXPECT_EQ(asking->view->presses.load(), 1) << "free again once it is gone";
	if (asking->Lock())
		asking->Quit();
}
