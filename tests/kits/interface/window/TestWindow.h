// Windows and views for tests on the headless screen: views that log their hooks, a window that
// logs its own, and helpers that wait for a window to catch up.
#pragma once

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <View.h>
#include <Window.h>
#include <backend/headless/HeadlessScreen.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// One hook call. Only the fields that its hook fills carry meaning; the others keep their
// defaults. FrameResized stores the width and height in where.
struct Event {
	std::string view;
	std::string hook;
	BPoint where;
	uint32 transit = 0;
	int32 clicks = 0;
	uint32 buttons = 0;
	bool withDrag = false;
	std::string bytes;
	BRect rect;
	uint32 what = 0;
};

// The hooks of several views and windows, in the order they ran.
class EventLog {
public:
	void Add(const Event& event)
	{
		std::lock_guard<std::mutex> lock(fLock);
		fEvents.push_back(event);
	}
	// Returns a copy taken under the lock, so a test can walk it while the window's thread goes on
	// adding events.
	std::vector<Event> Events()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fEvents;
	}
	// Filters the copy from Events(), which takes fLock itself; holding the lock here as well
	// would deadlock, as the mutex is not recursive. The order is kept, and no match gives an
	// empty vector.
	std::vector<Event> Of(const std::string& view, const std::string& hook)
	{
		std::vector<Event> found;
		for (const Event& e : Events()) {
			if (e.view == view && e.hook == hook)
				found.push_back(e);
		}
		return found;
	}
	void Clear()
	{
		std::lock_guard<std::mutex> lock(fLock);
		fEvents.clear();
	}

private:
	std::mutex fLock;
	std::vector<Event> fEvents;
};

// Records its hooks in a shared EventLog under the view's name. Draw, MouseDown and
// MessageReceived then run a callback if the test has set one. The log is not owned and must
// outlive the view.
class LogView : public BView {
public:
	LogView(EventLog* log, BRect frame, const char* name,
	        uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW)
	    : BView(frame, name, resizingMode, flags), fLog(log)
	{
	}

	void AttachedToWindow() override { Log("AttachedToWindow"); }
	void AllAttached() override { Log("AllAttached"); }
	void DetachedFromWindow() override { Log("DetachedFromWindow"); }
	void AllDetached() override { Log("AllDetached"); }
	void Draw(BRect rect) override
	{
		Event e = Make("Draw");
		e.rect = rect;
		fLog->Add(e);
		if (onDraw)
			onDraw(rect);
	}
	void MouseDown(BPoint where) override
	{
		Event e = Make("MouseDown");
		e.where = where;
		// Clicks and buttons are not arguments of the hook, so they come from the message being
		// handled. Without one, both stay 0.
		BMessage* message = Window()->CurrentMessage();
		if (message != nullptr) {
			e.clicks = message->GetInt32("clicks", 0);
			e.buttons = (uint32)message->GetInt32("buttons", 0);
		}
		fLog->Add(e);
		if (onMouseDown)
			onMouseDown(where);
	}
	void MouseUp(BPoint where) override
	{
		Event e = Make("MouseUp");
		e.where = where;
		fLog->Add(e);
	}
	void MouseMoved(BPoint where, uint32 transit, const BMessage* drag) override
	{
		Event e = Make("MouseMoved");
		e.where = where;
		e.transit = transit;
		e.withDrag = drag != nullptr;
		fLog->Add(e);
	}
	void KeyDown(const char* bytes, int32 numBytes) override
	{
		Event e = Make("KeyDown");
		e.bytes.assign(bytes, numBytes);
		fLog->Add(e);
		BView::KeyDown(bytes, numBytes);
	}
	void Pulse() override { Log("Pulse"); }
	void FrameMoved(BPoint where) override
	{
		Event e = Make("FrameMoved");
		e.where = where;
		fLog->Add(e);
	}
	void FrameResized(float width, float height) override
	{
		Event e = Make("FrameResized");
		e.where = BPoint(width, height);
		fLog->Add(e);
	}
	void MakeFocus(bool focus = true) override
	{
		// The base class goes first, so its focus change has been made by the time the event is
		// logged.
		BView::MakeFocus(focus);
		Log(focus ? "Focus" : "Unfocus");
	}
	void WindowActivated(bool active) override { Log(active ? "Activated" : "Deactivated"); }
	void MessageReceived(BMessage* message) override
	{
		Event e = Make("MessageReceived");
		e.what = message->what;
		fLog->Add(e);
		if (onMessage)
			onMessage(message);
		else
			BView::MessageReceived(message);
	}

	std::function<void(BRect)> onDraw;
	std::function<void(BPoint)> onMouseDown;
	// Replaces the default handling: while this is set, BView::MessageReceived is not called.
	std::function<void(BMessage*)> onMessage;

private:
	Event Make(const char* hook)
	{
		Event e;
		e.view = Name();
		e.hook = hook;
		return e;
	}
	void Log(const char* hook) { fLog->Add(Make(hook)); }

	EventLog* fLog;
};

// Logs its hooks under the fixed name "window", whatever the title. Of() could not tell it from a
// view of that name, or from a second window, in the same log.
class LogWindow : public BWindow {
public:
	LogWindow(EventLog* log, BRect frame, const char* title = "test", uint32 flags = 0)
	    : BWindow(frame, title, B_TITLED_WINDOW, flags), fLog(log)
	{
	}

	void FrameMoved(BPoint where) override
	{
		Event e = Make("FrameMoved");
		e.where = where;
		fLog->Add(e);
	}
	void FrameResized(float width, float height) override
	{
		Event e = Make("FrameResized");
		e.where = BPoint(width, height);
		fLog->Add(e);
	}
	void WindowActivated(bool active) override
	{
		fLog->Add(Make(active ? "Activated" : "Deactivated"));
	}
	bool QuitRequested() override
	{
		fLog->Add(Make("QuitRequested"));
		return allowQuit;
	}
	void MessageReceived(BMessage* message) override
	{
		Event e = Make("MessageReceived");
		e.what = message->what;
		fLog->Add(e);
		BWindow::MessageReceived(message);
	}

	// Atomic because a test may change it while the window's thread reads it in QuitRequested.
	std::atomic<bool> allowQuit{true};

private:
	Event Make(const char* hook)
	{
		Event e;
		e.view = "window";
		e.hook = hook;
		return e;
	}

	EventLog* fLog;
};

// Quits the window at the end of a test, unless it is gone already.
class WindowGuard {
public:
	explicit WindowGuard(BWindow* window) : fMessenger(window), fWindow(window) {}
	~WindowGuard()
	{
		// LockTarget fails once the window is gone, and then the pointer is not touched. When it
		// succeeds the lock is held, as Quit requires.
		if (fMessenger.LockTarget())
			fWindow->Quit();
	}

private:
	BMessenger fMessenger;
	BWindow* fWindow;
};

// A scratch name in the test's own home folder, for mkstemp and mkdtemp.
inline std::string ScratchTemplate(const char* stem)
{
	const char* home = getenv("HOME");
	// An unset or empty HOME falls back to the current directory: the stem "shot" then gives
	// "./shot-XXXXXX".
	return std::string(home != nullptr && home[0] != '\0' ? home : ".") + "/" + stem + "-XXXXXX";
}

// A failed wait marks the test as failed but returns only from this helper, so the caller's next
// line still runs.
inline void WaitIdle(BWindow* window)
{
	ASSERT_TRUE(HeadlessScreen::WaitForIdle(window));
}

// Converts under the looper's lock, since the window's thread could otherwise move or scroll the
// view meanwhile. The view has to be attached to a window.
inline BPoint OnScreen(BView* view, BPoint local)
{
	view->LockLooper();
	BPoint screen = view->ConvertToScreen(local);
	view->UnlockLooper();
	return screen;
}
