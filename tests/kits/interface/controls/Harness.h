// What the control tests share: a looper that records the messages the controls send, and a
// window on the headless screen that the tests click and type into.
#pragma once

#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <View.h>
#include <Window.h>
#include <backend/headless/HeadlessScreen.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

// Receives the controls' messages in a thread of its own.
class Sink : public BLooper {
public:
	Sink() : BLooper("sink") {}

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> lock(fLock);
		fMessages.push_back(*message);
		fChanged.notify_all();
	}

	// True once count messages with this code have arrived.
	bool WaitFor(uint32 what, size_t count = 1, bigtime_t timeout = 3000000)
	{
		std::unique_lock<std::mutex> lock(fLock);
		return fChanged.wait_for(lock, std::chrono::microseconds(timeout),
		                         [&] { return CountLocked(what) >= count; });
	}

	size_t Count(uint32 what)
	{
		std::lock_guard<std::mutex> lock(fLock);
		return CountLocked(what);
	}

	std::vector<BMessage> Of(uint32 what)
	{
		std::lock_guard<std::mutex> lock(fLock);
		std::vector<BMessage> found;
		for (const BMessage& m : fMessages)
			if (m.what == what)
				found.push_back(m);
		return found;
	}

	// Codes in the order they arrived.
	std::vector<uint32> Codes()
	{
		std::lock_guard<std::mutex> lock(fLock);
		std::vector<uint32> codes;
		for (const BMessage& m : fMessages)
			codes.push_back(m.what);
		return codes;
	}

	void Clear()
	{
		std::lock_guard<std::mutex> lock(fLock);
		fMessages.clear();
	}

private:
	size_t CountLocked(uint32 what) const
	{
		size_t n = 0;
		for (const BMessage& m : fMessages)
			n += m.what == what;
		return n;
	}

	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<BMessage> fMessages;
};

// A window with a panel-grey view to put controls on, and a sink they report to.
class ControlsTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		sink = new Sink();
		sink->Run();
		window = new BWindow(BRect(100, 80, 499, 379), "controls", B_TITLED_WINDOW,
		                     B_ASYNCHRONOUS_CONTROLS);
		top = new BView(window->Bounds(), "top", B_FOLLOW_ALL, B_WILL_DRAW);
		top->SetViewColor(216, 216, 216);
		window->AddChild(top);
	}

	void TearDown() override
	{
		HeadlessScreen::SetModifiers(0);
		HeadlessScreen::Release(B_PRIMARY_MOUSE_BUTTON);
		if (BMessenger(window).LockTarget())
			window->Quit();
		if (sink->Lock())
			sink->Quit();
	}

	void Show()
	{
		window->Show();
		Idle();
	}

	void Idle() { ASSERT_TRUE(HeadlessScreen::WaitForIdle(window)); }

	// A point of a view, in the window's coordinates.
	BPoint At(BView* view, BPoint local)
	{
		BAutolockWindow lock(window);
		return window->ConvertFromScreen(view->ConvertToScreen(local));
	}

	void MoveTo(BView* view, BPoint local)
	{
		HeadlessScreen::MovePointer(window, At(view, local));
		Idle();
	}

	void Click(BView* view, BPoint local, int32 clicks = 1, uint32 modifiers = 0)
	{
		HeadlessScreen::SetModifiers(modifiers);
		HeadlessScreen::MovePointer(window, At(view, local));
		HeadlessScreen::Press(B_PRIMARY_MOUSE_BUTTON, clicks);
		HeadlessScreen::Release(B_PRIMARY_MOUSE_BUTTON);
		HeadlessScreen::SetModifiers(0);
		Idle();
	}

	// Presses at from, moves in steps to to, releases there.
	void Drag(BView* view, BPoint from, BPoint to, int steps = 5)
	{
		HeadlessScreen::MovePointer(window, At(view, from));
		HeadlessScreen::Press(B_PRIMARY_MOUSE_BUTTON);
		Idle();
		for (int i = 1; i <= steps; i++) {
			BPoint p(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
			HeadlessScreen::MovePointer(window, At(view, p));
			Idle();
		}
		HeadlessScreen::Release(B_PRIMARY_MOUSE_BUTTON);
		Idle();
	}

	void Key(const char* bytes, uint32 modifiers = 0)
	{
		HeadlessScreen::TypeKey(bytes, modifiers);
		Idle();
	}

	void Type(const char* text)
	{
		HeadlessScreen::TypeText(text);
		Idle();
	}

	rgb_color Pixel(BView* view, BPoint local)
	{
		return HeadlessScreen::PixelAt(window, At(view, local));
	}

	// Locks the window for the scope of a block.
	struct BAutolockWindow {
		explicit BAutolockWindow(BWindow* w) : window(w) { window->Lock(); }
		~BAutolockWindow() { window->Unlock(); }
		BWindow* window;
	};

	Sink* sink = nullptr;
	BWindow* window = nullptr;
	BView* top = nullptr;
};
