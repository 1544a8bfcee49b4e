// The X11 display with a window manager (openbox) framing the windows: the content area still
// lands where the program puts it, and the manager's close gives QuitRequested.
#include "../../../support/WaitUntil.h"
#include "../window/TestWindow.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// A window manager on a busy machine may take its time.
const bigtime_t kManagerWait = 20000000;

// What the X server says about a window of ours, through a connection of the test's own.
class Observer {
public:
	Observer() : fDisplay(XOpenDisplay(nullptr)) {}
	~Observer()
	{
		if (fDisplay != nullptr)
			XCloseDisplay(fDisplay);
	}
	bool IsValid() const { return fDisplay != nullptr; }

	Window Find(const char* title)
	{
		std::string command = std::string("xdotool search --name '^") + title + "$'";
		FILE* pipe = popen(command.c_str(), "r");
		char line[64] = {};
		if (pipe == nullptr || fgets(line, sizeof(line), pipe) == nullptr)
			line[0] = '\0';
		if (pipe != nullptr)
			pclose(pipe);
		return (Window)strtoul(line, nullptr, 10);
	}
	BPoint ContentOnScreen(Window window)
	{
		int x = 0;
		int y = 0;
		Window child = 0;
		XTranslateCoordinates(fDisplay, window, DefaultRootWindow(fDisplay), 0, 0, &x, &y, &child);
		return BPoint(x, y);
	}
	// The window manager's frame around it: its ancestor just below the root.
	bool IsFramed(Window window)
	{
		Window root = 0;
		Window parent = 0;
		Window* children = nullptr;
		unsigned int count = 0;
		if (!XQueryTree(fDisplay, window, &root, &parent, &children, &count))
			return false;
		if (children != nullptr)
			XFree(children);
		return parent != root;
	}

private:
	Display* fDisplay;
};

} // namespace

TEST(X11WindowManager, TheContentAreaLandsWhereTheProgramPutsIt)
{
	Observer observer;
	ASSERT_TRUE(observer.IsValid());
	EventLog log;
	LogWindow* window = new LogWindow(&log, BRect(200, 150, 499, 349), "wm placement");
	WindowGuard guard(window);
	window->AddChild(new LogView(&log, window->Bounds(), "back", B_FOLLOW_ALL));
	window->Show();
	WaitIdle(window);
	Window xid = 0;
	ASSERT_TRUE(
	    WaitUntil([&] { return (xid = observer.Find("wm placement")) != 0; }, kManagerWait));
	ASSERT_TRUE(WaitUntil([&] { return observer.IsFramed(xid); }, kManagerWait))
	    << "decorated by openbox";

	EXPECT_TRUE(
	    WaitUntil([&] { return observer.ContentOnScreen(xid) == BPoint(200, 150); }, kManagerWait))
	    << observer.ContentOnScreen(xid).x << ", " << observer.ContentOnScreen(xid).y;
	EXPECT_TRUE(WaitUntil(
	    [&] {
		    window->Lock();
		    BRect frame = window->Frame();
		    window->Unlock();
		    return frame == BRect(200, 150, 499, 349);
	    },
	    kManagerWait));
	for (const Event& e : log.Of("window", "FrameMoved"))
		EXPECT_EQ(e.where, BPoint(200, 150)) << "no report of where the manager put it first";

	window->Lock();
	window->MoveTo(320, 260);
	window->Unlock();
	EXPECT_TRUE(
	    WaitUntil([&] { return observer.ContentOnScreen(xid) == BPoint(320, 260); }, kManagerWait))
	    << observer.ContentOnScreen(xid).x << ", " << observer.ContentOnScreen(xid).y;
	EXPECT_TRUE(WaitUntil(
	    [&] {
		    std::vector<Event> moves = log.Of("window", "FrameMoved");
		    return !moves.empty() && moves.back().where == BPoint(320, 260);
	    },
	    kManagerWait));
}

TEST(X11WindowManager, TheManagersCloseAsksQuitRequested)
{
	EventLog log;
	LogWindow* window = new LogWindow(&log, BRect(100, 100, 399, 299), "wm close");
	WindowGuard guard(window);
	window->allowQuit = false;
	window->Show();
	ASSERT_TRUE(WaitUntil([&] { return window->IsActive(); }, kManagerWait));
	ASSERT_EQ(system("xdotool key alt+F4"), 0);
	EXPECT_TRUE(
	    WaitUntil([&] { return log.Of("window", "QuitRequested").size() == 1; }, kManagerWait));
	EXPECT_TRUE(BMessenger(window).IsValid());
}
