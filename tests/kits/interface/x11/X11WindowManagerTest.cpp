// The X11 display with a window manager (openbox) framing the windows: the content area still
// lands where the program puts it, the manager's close gives QuitRequested, and a menu shows
// above the window it was opened from.
#include "../../../support/WaitUntil.h"
#include "../window/TestWindow.h"

#include <MenuBar.h>
#include <MenuItem.h>
#include <PopUpMenu.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace BPrivate {
void CancelMenuTracking();
}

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

	// The actions the window manager offers for the window (_NET_WM_ALLOWED_ACTIONS).
	std::vector<std::string> AllowedActions(Window window)
	{
		std::vector<std::string> names;
		Atom type = 0;
		int format = 0;
		unsigned long count = 0;
		unsigned long after = 0;
		unsigned char* data = nullptr;
		if (XGetWindowProperty(fDisplay, window,
		                       XInternAtom(fDisplay, "_NET_WM_ALLOWED_ACTIONS", False), 0, 64,
		                       False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
		    data != nullptr && format == 32) {
			for (unsigned long i = 0; i < count; i++) {
				char* name = XGetAtomName(fDisplay, ((Atom*)data)[i]);
				if (name != nullptr) {
					names.push_back(name);
					XFree(name);
				}
			}
		}
		if (data != nullptr)
			XFree(data);
		return names;
	}

	// The window the manager keeps it above (WM_TRANSIENT_FOR), 0 when none.
	Window TransientFor(Window window)
	{
		Window owner = 0;
		return XGetTransientForHint(fDisplay, window, &owner) ? owner : 0;
	}

	// The windows the manager stacks, bottom first (_NET_CLIENT_LIST_STACKING).
	std::vector<Window> Stacking()
	{
		std::vector<Window> windows;
		Atom type = 0;
		int format = 0;
		unsigned long count = 0;
		unsigned long after = 0;
		unsigned char* data = nullptr;
		if (XGetWindowProperty(fDisplay, DefaultRootWindow(fDisplay),
		                       XInternAtom(fDisplay, "_NET_CLIENT_LIST_STACKING", False), 0, 1024,
		                       False, XA_WINDOW, &type, &format, &count, &after,
		                       &data) == Success &&
		    data != nullptr && format == 32) {
			for (unsigned long i = 0; i < count; i++)
				windows.push_back((Window)((unsigned long*)data)[i]);
		}
		if (data != nullptr)
			XFree(data);
		return windows;
	}

	bool IsAbove(Window upper, Window lower)
	{
		std::vector<Window> stacking = Stacking();
		auto up = std::find(stacking.begin(), stacking.end(), upper);
		auto low = std::find(stacking.begin(), stacking.end(), lower);
		return up != stacking.end() && low != stacking.end() && up > low;
	}

	// A field of _MOTIF_WM_HINTS: 1 the functions the program asked the window manager to
	// offer, 2 the decorations it asked it to draw; -1 where the hints do not give it.
	long MotifHint(Window window, int field)
	{
		Atom hints = XInternAtom(fDisplay, "_MOTIF_WM_HINTS", False);
		Atom type = 0;
		int format = 0;
		unsigned long count = 0;
		unsigned long after = 0;
		unsigned char* data = nullptr;
		long value = -1;
		if (XGetWindowProperty(fDisplay, window, hints, 0, 5, False, hints, &type, &format, &count,
		                       &after, &data) == Success &&
		    data != nullptr && format == 32 && count == 5 && (((long*)data)[0] & field))
			value = ((long*)data)[field];
		if (data != nullptr)
			XFree(data);
		return value;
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

TEST(X11WindowManager, AWindowShownAgainKeepsItsPlace)
{
	Observer observer;
	ASSERT_TRUE(observer.IsValid());
	EventLog log;
	LogWindow* window = new LogWindow(&log, BRect(240, 180, 539, 379), "wm showings");
	WindowGuard guard(window);
	Window xid = 0;
	for (int showing = 1; showing <= 5; showing++) {
		window->Show();
		WaitIdle(window);
		if (xid == 0) {
			ASSERT_TRUE(
			    WaitUntil([&] { return (xid = observer.Find("wm showings")) != 0; }, kManagerWait));
		}
		ASSERT_TRUE(WaitUntil([&] { return observer.IsFramed(xid); }, kManagerWait));
		EXPECT_TRUE(WaitUntil([&] { return observer.ContentOnScreen(xid) == BPoint(240, 180); },
		                      kManagerWait))
		    << "showing " << showing << ": " << observer.ContentOnScreen(xid).x << ", "
		    << observer.ContentOnScreen(xid).y;
		window->Lock();
		EXPECT_EQ(window->Frame().LeftTop(), BPoint(240, 180)) << "showing " << showing;
		window->Hide();
		window->Unlock();
		ASSERT_TRUE(WaitUntil([&] { return !observer.IsFramed(xid); }, kManagerWait));
	}
}

TEST(X11WindowManager, OnlyAResizableWindowOffersToMaximize)
{
	Observer observer;
	ASSERT_TRUE(observer.IsValid());
	struct Case {
		const char* title;
		uint32 flags;
		bool maximizes;
		bool resizes;
	} cases[] = {
	    {"wm resizable", 0, true, true},
	    {"wm fixed size", B_NOT_RESIZABLE, false, false},
	    {"wm not zoomable", B_NOT_ZOOMABLE, false, true},
	};
	for (const Case& c : cases) {
		EventLog log;
		LogWindow* window = new LogWindow(&log, BRect(100, 100, 399, 299), c.title);
		WindowGuard guard(window);
		window->SetFlags(c.flags);
		window->Show();
		Window xid = 0;
		ASSERT_TRUE(WaitUntil([&] { return (xid = observer.Find(c.title)) != 0; }, kManagerWait));
		ASSERT_TRUE(WaitUntil([&] { return !observer.AllowedActions(xid).empty(); }, kManagerWait));
		std::vector<std::string> actions = observer.AllowedActions(xid);
		auto offers = [&](const char* action) {
			return std::find(actions.begin(), actions.end(), action) != actions.end();
		};
		// Openbox lets any window it may resize be maximized too.
		EXPECT_EQ(offers("_NET_WM_ACTION_MAXIMIZE_HORZ"), c.resizes) << c.title;
		EXPECT_EQ(offers("_NET_WM_ACTION_MAXIMIZE_VERT"), c.resizes) << c.title;
		EXPECT_EQ(offers("_NET_WM_ACTION_RESIZE"), c.resizes) << c.title;
		EXPECT_TRUE(offers("_NET_WM_ACTION_CLOSE")) << c.title;
		EXPECT_TRUE(offers("_NET_WM_ACTION_MINIMIZE")) << c.title;
		// Other window managers read only the Motif functions: maximize 16, resize 2.
		long functions = observer.MotifHint(xid, 1);
		EXPECT_EQ((functions & 16) != 0, c.maximizes) << c.title << ": " << functions;
		EXPECT_EQ((functions & 2) != 0, c.resizes) << c.title << ": " << functions;
		// The buttons come from the decorations (openbox draws a maximize button it will not
		// use otherwise): the maximize button 64 and the resize handles 4, never "all" (1).
		long decorations = observer.MotifHint(xid, 2);
		EXPECT_EQ(decorations & 1, 0) << c.title;
		EXPECT_EQ((decorations & 64) != 0, c.maximizes) << c.title << ": " << decorations;
		EXPECT_EQ((decorations & 4) != 0, c.resizes) << c.title << ": " << decorations;
		EXPECT_NE(decorations & 8, 0) << c.title << ": a title bar";
	}
}

TEST(X11WindowManager, AMenuShowsAboveTheWindowItWasOpenedFromNotTheLatestWindow)
{
	Observer observer;
	ASSERT_TRUE(observer.IsValid());
	EventLog log;
	LogWindow* opener = new LogWindow(&log, BRect(100, 100, 499, 399), "wm menu opener");
	WindowGuard openerGuard(opener);
	BMenuBar* bar = new BMenuBar(BRect(0, 0, 399, 18), "bar");
	BMenu* file = new BMenu("File");
	file->AddItem(new BMenuItem("Open", nullptr));
	bar->AddItem(file);
	opener->AddChild(bar);
	LogView* back = new LogView(&log, BRect(0, 20, 399, 299), "back");
	BPopUpMenu popUp("pop-up", false, false);
	popUp.AddItem(new BMenuItem("Save", nullptr));
	back->onMouseDown = [&](BPoint where) { popUp.Go(back->ConvertToScreen(where), false, true); };
	opener->AddChild(back);
	opener->Show();
	// A window of the program made later, which the opener then covers.
	LogWindow* later = new LogWindow(&log, BRect(300, 200, 699, 499), "wm menu later");
	WindowGuard laterGuard(later);
	later->Show();
	Window openerId = 0;
	Window laterId = 0;
	ASSERT_TRUE(WaitUntil(
	    [&] {
		    return (openerId = observer.Find("wm menu opener")) != 0 &&
		           (laterId = observer.Find("wm menu later")) != 0 && observer.IsFramed(openerId) &&
		           observer.IsFramed(laterId);
	    },
	    kManagerWait));
	opener->Activate();
	ASSERT_TRUE(WaitUntil([&] { return observer.IsAbove(openerId, laterId); }, kManagerWait));
	// Whatever fails, no menu is left tracking in the opener's thread when it quits.
	struct EndTracking {
		~EndTracking() { BPrivate::CancelMenuTracking(); }
	} endTracking;

	struct Case {
		const char* menu;
		BPoint click; // in the opener's content area
	} cases[] = {{"the menu bar's", BPoint(12, 9)}, {"a pop-up", BPoint(200, 150)}};
	for (const Case& c : cases) {
		std::string at =
		    std::to_string(100 + (int)c.click.x) + " " + std::to_string(100 + (int)c.click.y);
		ASSERT_EQ(system(("xdotool mousemove --sync " + at + " click 1").c_str()), 0);
		Window menu = 0;
		ASSERT_TRUE(WaitUntil(
		    [&] {
			    menu = observer.Find("menu");
			    return menu != 0 && observer.IsFramed(menu);
		    },
		    kManagerWait))
		    << c.menu << " menu opens";
		EXPECT_EQ(observer.TransientFor(menu), openerId) << c.menu;
		EXPECT_TRUE(WaitUntil([&] { return observer.IsAbove(menu, openerId); }, kManagerWait))
		    << c.menu << " menu is not hidden behind its window";
		BPrivate::CancelMenuTracking();
		ASSERT_TRUE(WaitUntil([&] { return observer.Find("menu") == 0; }, kManagerWait));
	}
}
