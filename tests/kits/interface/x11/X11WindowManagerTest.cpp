// The X11 display with a window manager (openbox) framing the windows: the content area still
// lands where the program puts it, the manager's close gives QuitRequested, and a menu opens
// above the window it belongs to.
#include "../../../support/WaitUntil.h"
#include "../window/TestWindow.h"

#include <Menu.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// A window manager on a busy machine may take its time.
const bigtime_t kManagerWait = 20000000;

// What the X server says about a window of ours, through a connection of the test's own.
class Observer {
public:
	// A null display name takes the display from the DISPLAY environment variable. Failure leaves
	// fDisplay null, and the methods that ask the server pass it on unchecked, so a test asserts
	// IsValid() first.
	Observer() : fDisplay(XOpenDisplay(nullptr)) {}
	~Observer()
	{
		if (fDisplay != nullptr)
			XCloseDisplay(fDisplay);
	}
	bool IsValid() const { return fDisplay != nullptr; }

	// xdotool takes the name as a regular expression, so the anchors matter: without them "menu"
	// would also find "wm menu owner". Titles must hold no single quote and no pattern characters.
	// Of several matches only the first line counts, and 0 means there is no such window yet,
	// which is what the callers poll for.
	Window Find(const char* title)
	{
		std::string command = std::string("xdotool search --name '^") + title + "$'";
		FILE* pipe = popen(command.c_str(), "r");
		char line[64] = {};
		// With no match there is no line to read. The empty string makes strtoul() give 0.
		if (pipe == nullptr || fgets(line, sizeof(line), pipe) == nullptr)
			line[0] = '\0';
		if (pipe != nullptr)
			pclose(pipe);
		return (Window)strtoul(line, nullptr, 10);
	}
	// Once framed, the window's own geometry is relative to the frame. Translating its corner (0,
	// 0) to the root gives the place on the screen, however many windows lie between.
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
		// The server's list of children is of no interest here, but Xlib allocates it and the
		// caller has to free it.
		if (children != nullptr)
			XFree(children);
		// An unmanaged window is a direct child of the root. A manager that frames it puts a
		// window of its own between the two, so any other parent means a frame.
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
		// Reads up to 64 atoms. A property that is not set yet is still a Success, but with format
		// 0, so the list comes back empty and a caller can poll until the manager has filled it.
		if (XGetWindowProperty(fDisplay, window,
		                       XInternAtom(fDisplay, "_NET_WM_ALLOWED_ACTIONS", False), 0, 64,
		                       False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
		    data != nullptr && format == 32) {
			for (unsigned long i = 0; i < count; i++) {
				// Xlib hands out format 32 data as an array of longs, also where a long has 64
				// bits, so the cast to Atom steps correctly through the entries.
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
		// The hints are five longs with the flags first. The argument serves both as the flag bit
		// and as the index: bit 1 announces the functions in entry 1, bit 2 the decorations in
		// entry 2. This works for no later entry, as 3 would test both bits at once.
		if (XGetWindowProperty(fDisplay, window, hints, 0, 5, False, hints, &type, &format, &count,
		                       &after, &data) == Success &&
		    data != nullptr && format == 32 && count == 5 && (((long*)data)[0] & field))
			value = ((long*)data)[field];
		if (data != nullptr)
			XFree(data);
		return value;
	}

	// The window's place in the window manager's stacking, 0 the lowest; -1: not managed.
	int StackingPlace(Window window)
	{
		Atom type = 0;
		int format = 0;
		unsigned long count = 0;
		unsigned long after = 0;
		unsigned char* data = nullptr;
		int place = -1;
		// The manager keeps this list on the root window, ordered from bottom to top, so the index
		// of a window is its height in the stack and two places can be compared directly.
		if (XGetWindowProperty(fDisplay, DefaultRootWindow(fDisplay),
		                       XInternAtom(fDisplay, "_NET_CLIENT_LIST_STACKING", False), 0, 1024,
		                       False, XA_WINDOW, &type, &format, &count, &after,
		                       &data) == Success &&
		    data != nullptr && format == 32) {
			for (unsigned long i = 0; i < count; i++) {
				if (((Window*)data)[i] == window)
					place = (int)i;
			}
		}
		if (data != nullptr)
			XFree(data);
		return place;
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
	// The edges of a BRect are inclusive: 200 to 499 is 300 pixels wide, 150 to 349 is 200 high.
	LogWindow* window = new LogWindow(&log, BRect(200, 150, 499, 349), "wm placement");
	WindowGuard guard(window);
	window->AddChild(new LogView(&log, window->Bounds(), "back", B_FOLLOW_ALL));
	window->Show();
	WaitIdle(window);
	Window xid = 0;
	// The lambda also stores the id, so xid is set when the wait succeeds.
	ASSERT_TRUE(
	    WaitUntil([&] { return (xid = observer.Find("wm placement")) != 0; }, kManagerWait));
	// The frame has to be there before the place is checked. An unframed window could sit at the
	// right place without the manager having had a say.
	ASSERT_TRUE(WaitUntil([&] { return observer.IsFramed(xid); }, kManagerWait))
	    << "decorated by openbox";

	EXPECT_TRUE(
	    WaitUntil([&] { return observer.ContentOnScreen(xid) == BPoint(200, 150); }, kManagerWait))
	    << observer.ContentOnScreen(xid).x << ", " << observer.ContentOnScreen(xid).y;
	EXPECT_TRUE(WaitUntil(
	    [&] {
		    // Frame() is read under the window's lock, which is let go between polls so that the
		    // window's own thread can go on handling what the server reports.
		    window->Lock();
		    BRect frame = window->Frame();
		    window->Unlock();
		    return frame == BRect(200, 150, 499, 349);
	    },
	    kManagerWait));
	// No report at all is fine here. A report of any other place, such as one shifted by the
	// frame's border and title bar, fails.
	for (const Event& e : log.Of("window", "FrameMoved"))
		EXPECT_EQ(e.where, BPoint(200, 150)) << "no report of where the manager put it first";

	window->Lock();
	// The move now happens with the frame in place, so it is again the content and not the frame's
	// corner that must reach (320, 260).
	window->MoveTo(320, 260);
	window->Unlock();
	EXPECT_TRUE(
	    WaitUntil([&] { return observer.ContentOnScreen(xid) == BPoint(320, 260); }, kManagerWait))
	    << observer.ContentOnScreen(xid).x << ", " << observer.ContentOnScreen(xid).y;
	EXPECT_TRUE(WaitUntil(
	    [&] {
		    // Only the last report has to be right, as others may come before it. The check for an
		    // empty log keeps back() valid.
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
	// The window is to refuse the request and so outlive it, which the messenger check at the end
	// relies on.
	window->allowQuit = false;
	window->Show();
	// The key press goes to whichever window has the focus, so alt+F4 sent before the window is
	// active would miss it.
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
	// Each round expects the same place, so an error made once per showing is caught. If a title
	// bar of 20 pixels were added each time, the second showing would be at y 200 instead of 180.
	for (int showing = 1; showing <= 5; showing++) {
		window->Show();
		WaitIdle(window);
		// The id is looked up once and used for all five rounds, so the X window has to survive
		// Hide().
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
		// A hidden window goes back to being a child of the root. Without this wait the next
		// round's IsFramed() could still see the old frame and check the place too early.
		ASSERT_TRUE(WaitUntil([&] { return !observer.IsFramed(xid); }, kManagerWait));
	}
}

TEST(X11WindowManager, OnlyAResizableWindowOffersToMaximize)
{
	Observer observer;
	ASSERT_TRUE(observer.IsValid());
	// The last two columns differ only for the window that is not zoomable: it may be resized but
	// is not to offer maximizing.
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
		// The flags are set before Show(), so the manager meets the window with its final hints.
		window->SetFlags(c.flags);
		window->Show();
		Window xid = 0;
		ASSERT_TRUE(WaitUntil([&] { return (xid = observer.Find(c.title)) != 0; }, kManagerWait));
		// The manager writes this list when it takes the window on, so a list with entries means
		// it has decided and can be read for the checks.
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
		// With the "all" bit set, the other bits name the parts to leave out, and the checks below
		// would mean the reverse. The -1 for absent hints has this bit set too, so it fails here.
		EXPECT_EQ(decorations & 1, 0) << c.title;
		EXPECT_EQ((decorations & 64) != 0, c.maximizes) << c.title << ": " << decorations;
		EXPECT_EQ((decorations & 4) != 0, c.resizes) << c.title << ": " << decorations;
		EXPECT_NE(decorations & 8, 0) << c.title << ": a title bar";
	}
}

TEST(X11WindowManager, AMenuOpensAboveItsWindowAndLeavesItTheKeys)
{
	Observer observer;
	ASSERT_TRUE(observer.IsValid());
	EventLog log;
	LogWindow* owner = new LogWindow(&log, BRect(100, 100, 399, 299), "wm menu owner");
	WindowGuard ownerGuard(owner);
	BMenuBar* bar = new BMenuBar(BRect(0, 0, 299, 19), "bar");
	BMenu* edit = new BMenu("Edit");
	edit->AddItem(new BMenuItem("Delete", new BMessage('dele')));
	bar->AddItem(edit);
	owner->AddChild(bar);
	BMenu* formats = new BMenu("PNG");
	formats->AddItem(new BMenuItem("PNG", new BMessage('png ')));
	formats->AddItem(new BMenuItem("JPEG", new BMessage('jpeg')));
	BMenuField* field = new BMenuField(BRect(10, 40, 200, 60), "field", "Format", formats);
	// The label takes 50 pixels, which puts the menu part at x 100 + 10 + 50 = 160 on the screen.
	// The click below lands 40 further in, at 200, and at y 150, halfway down the field.
	field->SetDivider(50);
	owner->AddChild(field);
	owner->Show();
	Window ownerId = 0;
	ASSERT_TRUE(
	    WaitUntil([&] { return (ownerId = observer.Find("wm menu owner")) != 0; }, kManagerWait));
	ASSERT_TRUE(WaitUntil([&] { return observer.IsFramed(ownerId); }, kManagerWait));
	// A window opened later, as a preferences window opens after the main window.
	LogWindow* later = new LogWindow(&log, BRect(500, 100, 699, 299), "wm later window");
	WindowGuard laterGuard(later);
	later->Show();
	Window laterId = 0;
	ASSERT_TRUE(
	    WaitUntil([&] { return (laterId = observer.Find("wm later window")) != 0; }, kManagerWait));
	ASSERT_TRUE(WaitUntil([&] { return observer.IsFramed(laterId); }, kManagerWait));
	// Back to the first window, which comes to the front.
	ASSERT_EQ(system("xdotool mousemove --sync 250 250 click 1"), 0);
	// The click at (250, 250) is (150, 150) in the content, below both the bar and the field, so
	// it raises the window without opening a menu. The order has to settle before a menu's place
	// is compared with it.
	ASSERT_TRUE(
	    WaitUntil([&] { return observer.StackingPlace(ownerId) > observer.StackingPlace(laterId); },
	              kManagerWait));

	// The first point is (15, 9) in the content, on the bar's only menu; the bar covers y 0 to 19.
	struct Case {
		const char* what;
		int x, y; // on the screen
	} cases[] = {
	    {"a menu of the bar", 115, 109},
	    {"a menu field's menu", 100 + 10 + 50 + 40, 100 + 50},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		ASSERT_EQ(system(("xdotool mousemove --sync " + std::to_string(c.x) + " " +
		                  std::to_string(c.y) + " click 1")
		                     .c_str()),
		          0);
		Window menuId = 0;
		// Both menus are found under the same title, so the one from the case before has to be
		// gone by now.
		ASSERT_TRUE(WaitUntil([&] { return (menuId = observer.Find("menu")) != 0; }, kManagerWait));
		// A menu missing from the manager's list has place -1 and keeps the wait going. A quarter
		// of the usual time, 5 seconds, is allowed.
		EXPECT_TRUE(WaitUntil(
		    [&] { return observer.StackingPlace(menuId) > observer.StackingPlace(ownerId); },
		    kManagerWait / 4))
		    << "the menu lies under its window, out of sight: " << observer.StackingPlace(menuId)
		    << " against " << observer.StackingPlace(ownerId);
		// Typed as a user types: into the window that has the focus.
		ASSERT_EQ(system("xdotool key Escape"), 0);
		EXPECT_TRUE(WaitUntil([&] { return observer.Find("menu") == 0; }, kManagerWait / 4))
		    << "Escape closes the menu";
		// If Escape did not work, a click on the empty part of the owner is to close the menu, so
		// that the next case does not find this one.
		if (observer.Find("menu") != 0) {
			ASSERT_EQ(system("xdotool mousemove --sync 250 250 click 1"), 0);
		}
	}
}
