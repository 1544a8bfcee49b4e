// The view tree: children and siblings, the attach and detach hooks, coordinates, resizing modes.
#include "TestWindow.h"

#include <cmath>

namespace {

// Flattens the log to "view.hook" strings, so a test can compare the whole sequence at once. A
// hook that is missing, extra or out of order then fails it.
std::vector<std::string> Hooks(EventLog& log)
{
	std::vector<std::string> hooks;
	for (const Event& e : log.Events())
		hooks.push_back(e.view + "." + e.hook);
	return hooks;
}

} // namespace

TEST(ViewTree, ChildrenSiblingsAndLookup)
{
	EventLog log;
	LogWindow* window = new LogWindow(&log, BRect(100, 100, 399, 299));
	WindowGuard guard(window);
	BView* top = new BView(BRect(0, 0, 299, 199), "top", B_FOLLOW_ALL, 0);
	BView* first = new BView(BRect(0, 0, 9, 9), "first", 0, 0);
	BView* last = new BView(BRect(10, 0, 19, 9), "last", 0, 0);
	BView* middle = new BView(BRect(20, 0, 29, 9), "middle", 0, 0);
	BView* deep = new BView(BRect(0, 0, 4, 4), "deep", 0, 0);
	top->AddChild(first);
	top->AddChild(last);
	top->AddChild(middle, last); // before "last"
	middle->AddChild(deep);
	window->AddChild(top);

	ASSERT_EQ(top->CountChildren(), 3);
	EXPECT_EQ(top->ChildAt(0), first);
	EXPECT_EQ(top->ChildAt(1), middle);
	EXPECT_EQ(top->ChildAt(2), last);
	EXPECT_EQ(top->ChildAt(3), nullptr);
	EXPECT_EQ(first->NextSibling(), middle);
	EXPECT_EQ(last->NextSibling(), nullptr);
	EXPECT_EQ(last->PreviousSibling(), middle);
	EXPECT_EQ(first->PreviousSibling(), nullptr);
	EXPECT_EQ(top->Parent(), nullptr) << "a view added to the window has no parent view";
	EXPECT_EQ(deep->Parent(), middle);
	EXPECT_EQ(window->FindView("deep"), deep);
	EXPECT_EQ(top->FindView("middle"), middle);
	EXPECT_EQ(window->FindView("none"), nullptr);
	EXPECT_EQ(deep->Window(), window);
	EXPECT_EQ(deep->Looper(), window);
	EXPECT_EQ(window->CountChildren(), 1);
	EXPECT_EQ(window->ChildAt(0), top);

	EXPECT_FALSE(top->RemoveChild(deep)) << "not a direct child";
	// deep goes along with middle: it loses its window too, and FindView no longer reaches it. A
	// removed view belongs to the caller, hence the delete below.
	EXPECT_TRUE(middle->RemoveSelf());
	EXPECT_EQ(middle->Window(), nullptr);
	EXPECT_EQ(deep->Window(), nullptr);
	EXPECT_EQ(middle->Parent(), nullptr);
	EXPECT_EQ(top->CountChildren(), 2);
	EXPECT_EQ(first->NextSibling(), last);
	EXPECT_EQ(window->FindView("deep"), nullptr);
	delete middle; // with its child
	window->Show();
}

TEST(ViewTree, AttachAndDetachHooksRunInTreeOrder)
{
	EventLog log;
	LogWindow* window = new LogWindow(&log, BRect(100, 100, 299, 199));
	WindowGuard guard(window);
	LogView* parent = new LogView(&log, BRect(0, 0, 99, 99), "parent");
	LogView* child = new LogView(&log, BRect(0, 0, 9, 9), "child");
	parent->AddChild(child);
	EXPECT_TRUE(log.Events().empty()) << "no hooks before the window";

	window->AddChild(parent);
	// AttachedToWindow runs from the parent down and AllAttached from the child up, so by the time
	// a view gets AllAttached the views below it have had theirs.
	std::vector<std::string> attached = {"parent.AttachedToWindow", "child.AttachedToWindow",
	                                     "child.AllAttached", "parent.AllAttached"};
	EXPECT_EQ(Hooks(log), attached);

	log.Clear();
	// Detaching follows the same pattern, parent first and then child first. The removed parent is
	// the test's to delete.
	window->RemoveChild(parent);
	std::vector<std::string> detached = {"parent.DetachedFromWindow", "child.DetachedFromWindow",
	                                     "child.AllDetached", "parent.AllDetached"};
	EXPECT_EQ(Hooks(log), detached);
	delete parent;
}

TEST(ViewTree, CoordinatesConvertThroughParentsAndScrolling)
{
	EventLog log;
	LogWindow* window = new LogWindow(&log, BRect(100, 50, 399, 249));
	WindowGuard guard(window);
	BView* outer = new BView(BRect(10, 20, 209, 159), "outer", 0, 0);
	BView* inner = new BView(BRect(5, 6, 54, 56), "inner", 0, 0);
	outer->AddChild(inner);
	window->AddChild(outer);
	outer->ScrollTo(BPoint(0, 30)); // the outer view's content moves up by 30

	// A screen point is the window's corner plus the frame corners on the way, less the scrolling.
	// For inner (0, 0) that is 100 + 10 + 5 = 115 across and 50 + 20 - 30 + 6 = 46 down.
	struct Case {
		BView* view;
		BPoint local;
		BPoint screen;
	} cases[] = {
	    {outer, BPoint(0, 30), BPoint(110, 70)}, // the scrolled origin is the frame's corner
	    {outer, BPoint(0, 0), BPoint(110, 40)},
	    {inner, BPoint(0, 0), BPoint(115, 46)},
	    {inner, BPoint(3.5f, 4), BPoint(118.5f, 50)},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(c.view->ConvertToScreen(c.local), c.screen) << c.view->Name();
		EXPECT_EQ(c.view->ConvertFromScreen(c.screen), c.local) << c.view->Name();
	}
	// Scrolling shifts the bounds and keeps their size: 199 by 139, now starting at y 30.
	EXPECT_EQ(outer->Bounds(), BRect(0, 30, 199, 169));
	// Adds only inner's frame corner (5, 6). The outer view's scrolling plays no part, since the
	// frame is already in the outer view's own coordinates.
	EXPECT_EQ(inner->ConvertToParent(BPoint(1, 1)), BPoint(6, 7));
	EXPECT_EQ(inner->ConvertFromParent(BPoint(6, 7)), BPoint(1, 1));
	EXPECT_EQ(inner->ConvertToParent(BRect(0, 0, 9, 9)), BRect(5, 6, 14, 15));
	// The bounds are (0, 0) to (49, 50), so the corner (115, 46) gives (164, 96).
	EXPECT_EQ(inner->ConvertToScreen(inner->Bounds()), BRect(115, 46, 164, 96));
	EXPECT_EQ(window->ConvertToScreen(BPoint(1, 2)), BPoint(101, 52));
	EXPECT_EQ(window->ConvertFromScreen(BRect(100, 50, 110, 60)), BRect(0, 0, 10, 10));
	window->Show();
}

TEST(ViewTree, ResizingModesFollowTheWindow)
{
	EventLog log;
	LogWindow* window = new LogWindow(&log, BRect(100, 100, 299, 199));
	WindowGuard guard(window);
	// An edge keeps its distance from the window edge it follows. "right bottom" moves by the full
	// 40 and 20, "left right" moves only its right edge, 49 + 40 = 89, and "centre" moves by half
	// the growth, 20 and 10, keeping its size.
	struct Case {
		const char* name;
		uint32 mode;
		BRect after; // the frame (10, 10, 49, 29) after the window grows by 40 × 20
	} cases[] = {
	    {"left top", B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(10, 10, 49, 29)},
	    {"none", B_FOLLOW_NONE, BRect(10, 10, 49, 29)},
	    {"right bottom", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, BRect(50, 30, 89, 49)},
	    {"left right", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(10, 10, 89, 29)},
	    {"all", B_FOLLOW_ALL, BRect(10, 10, 89, 49)},
	    {"centre", B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, BRect(30, 20, 69, 39)},
	    {"top bottom", B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, BRect(10, 10, 49, 49)},
	};
	std::vector<BView*> views;
	for (const Case& c : cases) {
		BView* view =
		    new LogView(&log, BRect(10, 10, 49, 29), c.name, c.mode, B_WILL_DRAW | B_FRAME_EVENTS);
		window->AddChild(view);
		// Kept in the order of cases, so an index means the same view in both.
		views.push_back(view);
	}
	BView* quiet = new LogView(&log, BRect(0, 0, 9, 9), "quiet", B_FOLLOW_ALL, B_WILL_DRAW);
	window->AddChild(quiet);
	window->Show();
	WaitIdle(window);

	window->Lock();
	window->ResizeBy(40, 20);
	// The frames change within ResizeBy, so they are checked before the lock is released. The
	// hooks are checked only after WaitIdle, once the window has had its turn.
	for (size_t i = 0; i < views.size(); i++)
		EXPECT_EQ(views[i]->Frame(), cases[i].after) << cases[i].name;
	window->Unlock();
	WaitIdle(window);

	ASSERT_EQ(log.Of("all", "FrameResized").size(), 1u);
	// Width and height are the distances between edges: 89 - 10 = 79 and 49 - 10 = 39.
	EXPECT_EQ(log.Of("all", "FrameResized")[0].where, BPoint(79, 39));
	EXPECT_EQ(log.Of("right bottom", "FrameMoved").size(), 1u);
	EXPECT_TRUE(log.Of("right bottom", "FrameResized").empty());
	EXPECT_TRUE(log.Of("left top", "FrameMoved").empty());
	EXPECT_TRUE(log.Of("quiet", "FrameResized").empty()) << "only with B_FRAME_EVENTS";
}

TEST(ViewTree, HiddenViewsNestAndTakeNoClicks)
{
	EventLog log;
	LogWindow* window = new LogWindow(&log, BRect(100, 100, 299, 199));
	WindowGuard guard(window);
	BView* parent = new BView(BRect(0, 0, 99, 99), "parent", 0, 0);
	BView* child = new BView(BRect(10, 10, 29, 29), "child", 0, 0);
	parent->AddChild(child);
	window->AddChild(parent);
	window->Show();

	window->Lock();
	// Both views contain the point, and the deeper one is found.
	EXPECT_EQ(window->FindView(BPoint(15, 15)), child);
	parent->Hide();
	// Hidden twice, the parent needs two calls to Show. After the first it is still hidden.
	parent->Hide();
	EXPECT_TRUE(child->IsHidden()) << "hidden with its parent";
	// The parent is the window's only direct child, so with it hidden nothing is left at this
	// point.
	EXPECT_EQ(window->FindView(BPoint(15, 15)), nullptr);
	parent->Show();
	EXPECT_TRUE(parent->IsHidden()) << "Hide and Show nest";
	parent->Show();
	EXPECT_FALSE(child->IsHidden());
	// The child's own Hide leaves the parent visible, so the point now falls to the parent.
	child->Hide();
	EXPECT_EQ(window->FindView(BPoint(15, 15)), parent);
	window->Unlock();
}
