// List views: selection by mouse and keys, the selection and invocation messages, drags, the item
// operations, the outline list's tree, and the scroll bar that follows the items.
#include "Harness.h"

#include <ControlLook.h>
#include <ListView.h>
#include <OutlineListView.h>
#include <ScrollBar.h>
#include <ScrollView.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

namespace {
// Drives list views with simulated clicks, drags and keys, then compares the selection, item
// order, messages and pixels with expected values. AddList builds a list that reports to the sink,
// ItemPoint turns an index into a place to click, and the DragList hooks count what the list calls
// in the window's thread. Code that reads a list directly holds the window lock, but gives it up
// before simulating input, because the window's thread needs that lock to handle the events. Lists
// with items go into owned so that TearDown can free the items before the window closes.
constexpr uint32 kSelected = 'lsel';
constexpr uint32 kInvoked = 'linv';

class DragList : public BListView {
public:
	using BListView::BListView;
	// Returning true tells the list that a drag has begun, so it does not go on to select a range
	// under the moving pointer.
	bool InitiateDrag(BPoint, int32 index, bool wasSelected) override
	{
		drags++;
		dragIndex = index;
		dragWasSelected = wasSelected;
		return true;
	}
	void SelectionChanged() override { selectionChanges++; }

	// Atomic because the hooks write these in the window's thread while a test may read them
	// without the window lock.
	std::atomic<int> drags{0};
	std::atomic<int> dragIndex{-1};
	std::atomic<bool> dragWasSelected{false};
	std::atomic<int> selectionChanges{0};
};

// Casts without a check, so the list must hold nothing but string items. For an outline list the
// count covers the shown items, so collapsed ones are left out.
std::string Texts(BListView* list)
{
	std::string all;
	for (int32 i = 0; i < list->CountItems(); i++) {
		if (i > 0)
			all += ",";
		all += static_cast<BStringItem*>(list->ItemAt(i))->Text();
	}
	return all;
}

// Indexes are joined without a separator, so the result is clear just for indexes below 10: items
// 1 and 2 give "12", and so would item 12. The loop ends at the first negative index, so an empty
// selection gives "".
std::string Selection(BListView* list)
{
	std::string all;
	for (int32 i = 0; list->CurrentSelection(i) >= 0; i++)
		all += std::to_string(list->CurrentSelection(i));
	return all;
}

// The sort hands over pointers to the list's slots, not to the items, hence the double
// indirection. A negative result puts the shorter text first: "a" against "dd" gives 1 - 2 = -1.
int ByLength(const void* a, const void* b)
{
	auto* x = *static_cast<BStringItem* const*>(a);
	auto* y = *static_cast<BStringItem* const*>(b);
	return (int)strlen(x->Text()) - (int)strlen(y->Text());
}

} // namespace

class ListTest : public ControlsTest {
protected:
	// The caller must add the result to owned, or its items are never freed. The list itself
	// belongs to top once it is added.
	DragList* AddList(list_view_type type, int items)
	{
		auto* list = new DragList(BRect(10, 10, 200, 200), "list", type);
		for (int i = 0; i < items; i++)
			list->AddItem(new BStringItem(("item " + std::to_string(i)).c_str()));
		list->SetSelectionMessage(new BMessage(kSelected));
		list->SetInvocationMessage(new BMessage(kInvoked));
		list->SetTarget(sink);
		top->AddChild(list);
		return list;
	}

	// The middle of item index, in the list's coordinates.
	BPoint ItemPoint(BListView* list, int32 index)
	{
		BAutolockWindow lock(window);
		BRect frame = list->ItemFrame(index);
		// Rounded down so that the click lands on a whole pixel: a frame from 15 to 29 gives y =
		// 22.
		return BPoint(30, std::floor((frame.top + frame.bottom) / 2));
	}

	// Collects the item pointers first, then empties the list, then deletes the items, so the list
	// never holds a pointer to a freed item. This has to come before the base TearDown, which
	// quits the window and takes the views with it.
	void TearDown() override
	{
		for (BListView* list : owned) {
			BAutolockWindow lock(window);
			std::vector<BListItem*> items;
			// An outline list's own count skips the subitems of collapsed items, so the full list
			// is walked to free those too.
			if (auto* outline = dynamic_cast<BOutlineListView*>(list)) {
				for (int32 i = 0; i < outline->FullListCountItems(); i++)
					items.push_back(outline->FullListItemAt(i));
			} else {
				for (int32 i = 0; i < list->CountItems(); i++)
					items.push_back(list->ItemAt(i));
			}
			list->MakeEmpty();
			for (BListItem* item : items)
				delete item;
		}
		ControlsTest::TearDown();
	}

	std::vector<BListView*> owned;
};

TEST_F(ListTest, ClicksSelectAndReportTheSelection)
{
	DragList* list = AddList(B_SINGLE_SELECTION_LIST, 5);
	owned.push_back(list);
	Show();
	Click(list, ItemPoint(list, 2));
	ASSERT_TRUE(sink->WaitFor(kSelected));
	Click(list, ItemPoint(list, 4), 1, B_SHIFT_KEY); // no ranges in a single-selection list
	// The count is cumulative, as the sink is not cleared: two means one message for each click.
	ASSERT_TRUE(sink->WaitFor(kSelected, 2));
	BAutolockWindow lock(window);
	EXPECT_EQ(Selection(list), "4");
	EXPECT_EQ(list->selectionChanges, 2);
	EXPECT_TRUE(list->IsFocus()) << "a click gives the list the focus";
}

TEST_F(ListTest, ShiftAndCommandClicksInAMultipleSelectionList)
{
	DragList* list = AddList(B_MULTIPLE_SELECTION_LIST, 6);
	owned.push_back(list);
	Show();
	// Each step starts from the selection the last one left. Shift extends from 1 to 4, Command
	// takes 2 out and adds 5, and a plain click replaces everything with 0.
	struct Step {
		int32 index;
		uint32 modifiers;
		const char* selection;
	} steps[] = {
	    {1, 0, "1"},
	    {4, B_SHIFT_KEY, "1234"},
	    {2, B_COMMAND_KEY, "134"},
	    {5, B_COMMAND_KEY, "1345"},
	    {0, 0, "0"},
	};
	for (const Step& step : steps) {
		Click(list, ItemPoint(list, step.index), 1, step.modifiers);
		BAutolockWindow lock(window);
		EXPECT_EQ(Selection(list), step.selection) << "after a click on " << step.index;
	}
}

TEST_F(ListTest, KeysMoveTheSelection)
{
	DragList* list = AddList(B_MULTIPLE_SELECTION_LIST, 30);
	owned.push_back(list);
	Show();
	Click(list, ItemPoint(list, 3));
	// Key takes a zero-terminated string, so each key byte is followed by a zero.
	char down[2] = {B_DOWN_ARROW, 0}, up[2] = {B_UP_ARROW, 0}, end[2] = {B_END, 0},
	     home[2] = {B_HOME, 0};
	// From item 3 the selection goes to 4, 5 and back to 4.
	Key(down);
	Key(down);
	Key(up);
	{
		BAutolockWindow lock(window);
		EXPECT_EQ(Selection(list), "4");
	}
	// Shift keeps item 4 as the fixed end, so two steps down select 4, 5 and 6.
	Key(down, B_SHIFT_KEY);
	Key(down, B_SHIFT_KEY);
	{
		BAutolockWindow lock(window);
		EXPECT_EQ(Selection(list), "456");
	}
	Key(end);
	{
		BAutolockWindow lock(window);
		// Read by index because Selection could not tell 29 from 2 and 9. The -1 for a second
		// entry shows that the range from before is gone.
		EXPECT_EQ(list->CurrentSelection(), 29);
		EXPECT_EQ(list->CurrentSelection(1), -1);
		EXPECT_TRUE(list->Bounds().Contains(list->ItemFrame(29))) << "scrolled to the selection";
	}
	Key(home);
	BAutolockWindow lock(window);
	EXPECT_EQ(list->CurrentSelection(), 0);
	EXPECT_EQ(list->Bounds().top, 0);
}

TEST_F(ListTest, DoubleClickAndEnterInvokeWithTheSelectedIndexes)
{
	DragList* list = AddList(B_MULTIPLE_SELECTION_LIST, 5);
	owned.push_back(list);
	Show();
	// The item has to be selected beforehand: a double click on an unselected one does not invoke,
	// as the next test checks.
	Click(list, ItemPoint(list, 1));
	Click(list, ItemPoint(list, 1), 2);
	ASSERT_TRUE(sink->WaitFor(kInvoked));
	int32 index = -1;
	sink->Of(kInvoked)[0].FindInt32("index", &index);
	EXPECT_EQ(index, 1);

	Click(list, ItemPoint(list, 3), 1, B_SHIFT_KEY);
	char enter[2] = {B_ENTER, 0};
	Key(enter);
	ASSERT_TRUE(sink->WaitFor(kInvoked, 2));
	BMessage second = sink->Of(kInvoked)[1];
	std::string indexes;
	// The message carries one "index" entry per selected item, and the lookup fails past the last
	// one. Shift extended the selection from 1 to 3, so the entries are 1, 2 and 3.
	for (int32 i = 0; second.FindInt32("index", i, &index) == B_OK; i++)
		indexes += std::to_string(index);
	EXPECT_EQ(indexes, "123");
}

TEST_F(ListTest, DoubleClickOnAnUnselectedItemOnlySelects)
{
	DragList* list = AddList(B_SINGLE_SELECTION_LIST, 5);
	owned.push_back(list);
	Show();
	Click(list, ItemPoint(list, 0));
	Click(list, ItemPoint(list, 2), 2);
	// A message that should not come cannot be waited for, so a stray one gets 50 ms to arrive
	// before the count.
	snooze(50000);
	EXPECT_EQ(sink->Count(kInvoked), 0u);
}

TEST_F(ListTest, DraggingASelectedItemInitiatesADrag)
{
	DragList* list = AddList(B_SINGLE_SELECTION_LIST, 5);
	owned.push_back(list);
	Show();
	BPoint from = ItemPoint(list, 1);
	Drag(list, from, BPoint(from.x + 30, from.y + 30));
	// The pointer moves in five steps of 6 pixels, yet the hook must be called once for the whole
	// drag.
	EXPECT_EQ(list->drags, 1);
	EXPECT_EQ(list->dragIndex, 1);
	EXPECT_FALSE(list->dragWasSelected) << "the press selected it";
	// A press that does not move starts nothing.
	Click(list, ItemPoint(list, 3));
	EXPECT_EQ(list->drags, 1);
}

TEST_F(ListTest, DraggingWithoutADragOfItsOwnSelectsARange)
{
	// A plain BListView, whose InitiateDrag returns false, so that the moving pointer selects
	// instead.
	auto* list = new BListView(BRect(10, 10, 200, 200), "list", B_MULTIPLE_SELECTION_LIST);
	owned.push_back(list);
	for (int i = 0; i < 6; i++)
		list->AddItem(new BStringItem(("item " + std::to_string(i)).c_str()));
	top->AddChild(list);
	Show();
	// Six steps over three items move half an item at a time, so no item is jumped over.
	Drag(list, ItemPoint(list, 1), ItemPoint(list, 4), 6);
	{
		BAutolockWindow lock(window);
		EXPECT_EQ(Selection(list), "1234");
	}
	Drag(list, ItemPoint(list, 3), ItemPoint(list, 2), 6); // and back up
	BAutolockWindow lock(window);
	EXPECT_EQ(Selection(list), "23");
}

TEST_F(ListTest, ItemOperationsKeepTheSelectionOnItsItems)
{
	DragList* list = AddList(B_MULTIPLE_SELECTION_LIST, 0);
	owned.push_back(list);
	BAutolockWindow lock(window);
	for (const char* text : {"ccc", "a", "bbbb", "dd"})
		list->AddItem(new BStringItem(text));
	list->Select(1);
	// The second argument adds to the selection instead of replacing it; item 2 in between stays
	// unselected.
	list->Select(3, true);
	EXPECT_EQ(Selection(list), "13");

	// The selected "a" and "dd" are the two shortest, so they move from 1 and 3 to 0 and 1.
	list->SortItems(ByLength);
	EXPECT_EQ(Texts(list), "a,dd,ccc,bbbb");
	EXPECT_EQ(Selection(list), "01") << "selected items stay selected where they went";
	EXPECT_TRUE(list->MoveItem(0, 3));
	EXPECT_EQ(Texts(list), "dd,ccc,bbbb,a");
	// "dd" was at 0 and goes to 2, while "a" stays at 3, so the selection is now 2 and 3.
	EXPECT_TRUE(list->SwapItems(0, 2));
	EXPECT_EQ(Texts(list), "bbbb,ccc,dd,a");
	EXPECT_FALSE(list->SwapItems(0, 9));

	// The cast picks the overload that takes an index. The removed item now belongs to the caller,
	// which has to delete it.
	BStringItem* removed = static_cast<BStringItem*>(list->RemoveItem((int32)3));
	ASSERT_NE(removed, nullptr);
	EXPECT_STREQ(removed->Text(), "a");
	EXPECT_FALSE(removed->IsSelected()) << "an item leaves the list unselected";
	delete removed;
	EXPECT_EQ(Selection(list), "2");
	EXPECT_EQ(list->IndexOf(list->ItemAt(1)), 1);
	EXPECT_EQ(list->RemoveItem((int32)7), nullptr);

	// ReplaceItem does not free the old item, so its pointer is fetched while the list still has
	// it.
	BListItem* first = list->FirstItem();
	auto* replacement = new BStringItem("zz");
	EXPECT_TRUE(list->ReplaceItem(0, replacement));
	delete first;
	EXPECT_EQ(Texts(list), "zz,ccc,dd");
}

TEST_F(ListTest, IndexOfPointFollowsItemHeights)
{
	DragList* list = AddList(B_SINGLE_SELECTION_LIST, 3);
	owned.push_back(list);
	BAutolockWindow lock(window);
	float h = list->ItemAt(0)->Height();
	EXPECT_GT(h, 10);
	// Rectangle edges are inclusive pixels, hence the - 1: with a height of 15, item 1 runs from
	// 15 to 29 and item 2 starts at 30.
	EXPECT_EQ(list->ItemFrame(1), BRect(0, h, 190, 2 * h - 1));
	EXPECT_EQ(list->IndexOf(BPoint(5, 0)), 0);
	// Between the last pixel row of item 0 and the top of item 1 there is no gap; the point still
	// counts as item 0.
	EXPECT_EQ(list->IndexOf(BPoint(5, h - 0.5f)), 0);
	EXPECT_EQ(list->IndexOf(BPoint(5, h)), 1);
	EXPECT_EQ(list->IndexOf(BPoint(5, 3 * h - 1)), 2);
	EXPECT_EQ(list->IndexOf(BPoint(5, 3 * h)), -1) << "below the last item";
	EXPECT_EQ(list->IndexOf(BPoint(5, -1)), -1);
}

TEST_F(ListTest, ScrollBarRangeFollowsTheItems)
{
	auto* list = new DragList(BRect(0, 0, 150, 99), "list", B_SINGLE_SELECTION_LIST, B_FOLLOW_ALL);
	owned.push_back(list);
	auto* scroll = new BScrollView("scroll", list, B_FOLLOW_NONE, 0, false, true);
	top->AddChild(scroll);
	BAutolockWindow lock(window);
	BScrollBar* bar = scroll->ScrollBar(B_VERTICAL);
	ASSERT_NE(bar, nullptr);
	// The border adds 2 pixels on each side of the list, and the bar widens the right edge by its
	// own width.
	EXPECT_EQ(scroll->Frame(), BRect(-2, -2, 152 + B_V_SCROLL_BAR_WIDTH, 101))
	    << "the frame grows by the border and the bar";
	float min = -1, max = -1;
	bar->GetRange(&min, &max);
	EXPECT_EQ(max, 0);
	for (int i = 0; i < 20; i++)
		list->AddItem(new BStringItem("x"));
	float h = list->ItemAt(0)->Height();
	bar->GetRange(&min, &max);
	// The range is the height of the items less the 100 visible pixels: with items 15 high, 300 -
	// 100 = 200.
	EXPECT_EQ(max, 20 * h - 100);
	bar->SetValue(h * 3);
	EXPECT_EQ(list->Bounds().top, h * 3) << "the bar scrolls its target";
	// RemoveItem returns null once the list is empty, which ends the loop. The view was scrolled
	// down, so it also has to come back to the top.
	while (BListItem* item = list->RemoveItem((int32)0))
		delete item;
	bar->GetRange(&min, &max);
	EXPECT_EQ(max, 0);
	EXPECT_EQ(list->Bounds().top, 0);
}

namespace {
// Draws into the corner between the bars before the scroll view draws, as the image list does.
class CornerScrollView : public BScrollView {
public:
	using BScrollView::BScrollView;
	// The red goes in before the base class draws, so it survives just if the base class leaves
	// the corner alone.
	void Draw(BRect update) override
	{
		SetHighColor(255, 0, 0);
		FillRect(Corner());
		BScrollView::Draw(update);
	}
	// Takes the width from the vertical bar and the height from the horizontal one, one pixel in
	// from each edge. Both bars must exist.
	BRect Corner() const
	{
		BRect v = ScrollBar(B_VERTICAL)->Frame(), h = ScrollBar(B_HORIZONTAL)->Frame();
		return BRect(v.left + 1, h.top + 1, v.right - 1, h.bottom - 1);
	}
};
} // namespace

TEST_F(ListTest, ScrollViewLeavesTheCornerToItsSubclass)
{
	auto* list = new BListView(BRect(0, 0, 150, 99), "list");
	auto* scroll = new CornerScrollView("scroll", list, B_FOLLOW_NONE, 0, true, true);
	// Moved inwards because the border would otherwise put the left and top edges at -2, outside
	// top.
	scroll->MoveTo(20, 20);
	top->AddChild(scroll);
	Show();
	BRect corner;
	{
		BAutolockWindow lock(window);
		corner = scroll->Corner();
	}
	BPoint middle(std::floor((corner.left + corner.right) / 2),
	              std::floor((corner.top + corner.bottom) / 2));
	EXPECT_EQ(Pixel(scroll, middle), make_color(255, 0, 0));
}

TEST_F(ListTest, AListOutsideAScrollViewFramesItsFocusOnlyWhileItsWindowIsActive)
{
	auto* list = AddList(B_SINGLE_SELECTION_LIST, 2);
	owned.push_back(list);
	Show();
	Click(list, ItemPoint(list, 0));
	Idle();
	// Below the items, where only the frame draws.
	BPoint corner(0, 180);
	ASSERT_EQ(Pixel(list, corner), ControlLook::kFocus) << "the focused list is framed";

	// Showing a second window takes the activation away from the first, whose list keeps its focus
	// but must drop the frame.
	BWindow* other = new BWindow(BRect(520, 80, 619, 179), "other", B_TITLED_WINDOW, 0);
	other->Show();
	ASSERT_TRUE(HeadlessScreen::WaitForIdle(other));
	EXPECT_FALSE(window->IsActive());
	Idle();
	EXPECT_NE(Pixel(list, corner), ControlLook::kFocus) << "no frame left behind";

	window->Activate();
	Idle();
	EXPECT_EQ(Pixel(list, corner), ControlLook::kFocus) << "framed again";
	if (other->Lock())
		other->Quit();
}

TEST_F(ListTest, OutlineListAddsUnderAsFirstChildAndCollapses)
{
	auto* outline = new BOutlineListView(BRect(10, 10, 120, 200), "Category List");
	owned.push_back(outline);
	top->AddChild(outline);
	BAutolockWindow lock(window);
	auto* root = new BStringItem("Preferences");
	outline->AddItem(root);
	auto* windowItem = new BStringItem("Window");
	// Each AddUnder puts the new item before its siblings, so the three end up in the reverse of
	// the order they were added.
	outline->AddUnder(windowItem, root);
	outline->AddUnder(new BStringItem("File Output"), root);
	outline->AddUnder(new BStringItem("File Input"), root);
	EXPECT_EQ(Texts(outline), "Preferences,File Input,File Output,Window");
	EXPECT_EQ(outline->Superitem(windowItem), root);
	EXPECT_EQ(outline->Superitem(root), nullptr);
	EXPECT_EQ(windowItem->OutlineLevel(), 1u);
	EXPECT_EQ(outline->CountItemsUnder(root, true), 3);
	auto* deep = new BStringItem("Deep");
	outline->AddUnder(deep, windowItem);
	// With true, direct children are counted; with false, deeper ones too. Deep sits under Window,
	// so it shows up in the second count alone.
	EXPECT_EQ(outline->CountItemsUnder(root, true), 3);
	EXPECT_EQ(outline->CountItemsUnder(root, false), 4);
	EXPECT_EQ(outline->ItemUnderAt(root, true, 2), windowItem);

	// Index 4 is Deep, the last of the five shown items, which collapsing the root hides.
	outline->Select(4);
	outline->Collapse(root);
	EXPECT_EQ(outline->CountItems(), 1);
	EXPECT_EQ(outline->FullListCountItems(), 5);
	EXPECT_EQ(outline->CurrentSelection(), -1) << "a hidden item is no longer selected";
	outline->Expand(root);
	EXPECT_EQ(Texts(outline), "Preferences,File Input,File Output,Window,Deep");
	outline->Select(3);
	EXPECT_EQ(outline->ItemAt(outline->CurrentSelection()), windowItem);
	// The list's items are its shown ones; removing one takes its subitems along.
	EXPECT_TRUE(outline->RemoveItem(windowItem));
	EXPECT_EQ(Texts(outline), "Preferences,File Input,File Output");
	// Removal frees neither item, and TearDown can no longer find them in the list, so both are
	// deleted here.
	delete windowItem;
	delete deep;
}
