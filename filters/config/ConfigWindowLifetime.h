// The one configuration window of an add-on. Configure runs in the host's window thread, the
// window closes in its own thread, and the filter's destructor, after which the host unloads the
// add-on, may run in yet another: so windowopen and configWin change under one add-on-wide lock,
// and the destructor waits until no window thread runs the add-on's code any more.
#pragma once

#include <Messenger.h>
#include <OS.h>

#include <atomic>
#include <mutex>

// Each add-on builds its own copy of this code, hence its own lock and thread record.
std::mutex& ConfigWindowLock();
// The thread of the last window opened, or -1.
thread_id& LastConfigWindowThread();

// Opens a window made by make() unless one is open.
template <class Window, class Make>
void OpenConfigWindow(std::atomic<bool>& windowopen, std::atomic<Window*>& configWin, Make make)
{
	std::lock_guard<std::mutex> lock(ConfigWindowLock());
	if (windowopen)
		return;
	Window* window = make();
	configWin = window;
	windowopen = true;
	LastConfigWindowThread() = window->Thread();
}

// Called by the window as it agrees to close.
template <class Window>
void ForgetConfigWindow(std::atomic<bool>& windowopen, std::atomic<Window*>& configWin)
{
	std::lock_guard<std::mutex> lock(ConfigWindowLock());
	windowopen = false;
	configWin = nullptr;
}

// Closes an open window as its close box does (position and values saved) and waits for its
// thread to end.
template <class Window>
void CloseConfigWindow(std::atomic<Window*>& configWin)
{
	BMessenger messenger;
	thread_id thread;
	{
		// configWin is cleared before its window goes, so the window still exists here.
		std::lock_guard<std::mutex> lock(ConfigWindowLock());
		if (Window* window = configWin.load())
			messenger = BMessenger(window);
		thread = LastConfigWindowThread();
		LastConfigWindowThread() = -1;
	}
	BLooper* looper = nullptr;
	if (messenger.Target(&looper), looper != nullptr && messenger.LockTarget()) {
		Window* window = static_cast<Window*>(looper);
		window->QuitRequested();
		window->Quit();
	}
	status_t result;
	if (thread >= 0)
		wait_for_thread(thread, &result);
}
