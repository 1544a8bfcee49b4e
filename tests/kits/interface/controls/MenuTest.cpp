// Menus: the item model (marks, radio mode, labels from the marked item, finding items), keyboard
// shortcuts, choosing from a menu bar, pop-up menus and menu fields with the mouse.
#include "Harness.h"

#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <PopUpMenu.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace {
// Checks menus in two ways: by calling the item model directly, and by opening menus with the
// simulated pointer or keyboard and watching which messages reach the sink. An open menu has a
// window of its own, so a test waits in ItemOnScreen for the item's place on the screen, chooses
// with ClickScreen or keys, and waits in WaitUntilHidden for the menu to close. AddMenuBar builds
// the File and Edit menus that several tests share. Where Go blocks its caller, it runs in another
// thread so that the test can do the choosing.
constexpr uint32 kOpen = 178;
constexpr uint32 kDelete = 132;
constexpr uint32 kDeleteAll = 133;
constexpr uint32 kFormat = 134;

// Waits until the menu shows in a window of its own, then gives an item's middle on screen.
bool ItemOnScreen(BMenu* menu, int32 index, BPoint* where)
{
	// Up to 300 tries with 10 ms pauses, so about three seconds before it gives up and leaves
	// where unchanged.
	for (int i = 0; i < 300; i++) {
		BWindow* window = menu->Window();
		if (window != nullptr && window->Lock()) {
			// The window was read without a lock, and the menu may have closed or moved to another
			// one before the lock was taken, so it is compared again.
			bool shown = menu->Window() == window;
			if (shown) {
				BRect frame = menu->ConvertToScreen(menu->ItemAt(index)->Frame());
				*where = BPoint(std::floor((frame.left + frame.right) / 2),
				                std::floor((frame.top + frame.bottom) / 2));
			}
			window->Unlock();
			if (shown) {
				// Called after the unlock, since the window's thread needs the lock to finish its
				// drawing.
				HeadlessScreen::WaitForIdle(window);
				return true;
			}
		}
		snooze(10000);
	}
	return false;
}

// Takes screen coordinates, unlike Click, and does not wait for the test window to become idle.
// The pauses let the menu take in the move, the press and the release one after another.
void ClickScreen(BPoint where)
{
	HeadlessScreen::MovePointer(where);
	snooze(30000);
	HeadlessScreen::Press();
	snooze(30000);
	HeadlessScreen::Release();
}

// Waits at most about three seconds and reports the state at the end; a menu that has no window
// gives true at once.
bool WaitUntilHidden(BMenu* menu)
{
	for (int i = 0; i < 300 && menu->Window() != nullptr; i++)
		snooze(10000);
	return menu->Window() == nullptr;
}

} // namespace

class MenuTest : public ControlsTest {
protected:
	// File holds Open Images at 0, a separator at 1, Recent at 2 and Quit at 3; Edit holds Delete
	// at 0 and Delete All at 1. The tests use these indexes, so a new item in between would shift
	// them.
	BMenuBar* AddMenuBar()
	{
		auto* bar = new BMenuBar(BRect(0, 0, 399, 19), "Menu");
		file = new BMenu("File");
		file->AddItem(new BMenuItem("Open Images...", new BMessage(kOpen), 'O'));
		file->AddSeparatorItem();
		recent = new BMenu("Recent");
		recent->AddItem(new BMenuItem("holiday.qxil", new BMessage('hold')));
		recent->AddItem(new BMenuItem("scans.qxil", new BMessage('scan')));
		// The target is set on the items a menu has at the time of the call, so this comes after
		// they are added. The submenu gets a call of its own.
		recent->SetTargetForItems(sink);
		file->AddItem(recent);
		file->AddItem(new BMenuItem("Quit", new BMessage('quit'), 'Q'));
		edit = new BMenu("Edit");
		edit->AddItem(new BMenuItem("Delete", new BMessage(kDelete), 'D'));
		// Shares its letter with Delete and differs by Shift alone, which the shortcut test relies
		// on.
		edit->AddItem(new BMenuItem("Delete All", new BMessage(kDeleteAll), 'D', B_SHIFT_KEY));
		bar->AddItem(file);
		bar->AddItem(edit);
		file->SetTargetForItems(sink);
		edit->SetTargetForItems(sink);
		top->AddChild(bar);
		return bar;
	}

	// Null until AddMenuBar has run. The menus belong to the bar, so the tests do not delete them.
	BMenu* file = nullptr;
	BMenu* recent = nullptr;
	BMenu* edit = nullptr;
};

TEST_F(MenuTest, MarksRadioModeAndLabelFromMarked)
{
	BMenu* formats = new BMenu("PNG image");
	for (const char* label : {"PNG image", "JPEG image", "TIFF image"})
		formats->AddItem(new BMenuItem(label, new BMessage(kFormat)));
	// Adding formats gives it a superitem and hands it to outer, which frees it at the end of the
	// test.
	BMenu outer("outer");
	outer.AddItem(formats);
	BMenuItem* super = formats->Superitem();
	ASSERT_NE(super, nullptr);
	EXPECT_STREQ(super->Label(), "PNG image") << "a submenu's item is named after it";

	// Taking the label from the mark also switches radio mode on, without a separate call.
	formats->SetLabelFromMarked(true);
	EXPECT_TRUE(formats->IsRadioMode());
	formats->ItemAt(0)->SetMarked(true);
	formats->ItemAt(2)->SetMarked(true);
	EXPECT_FALSE(formats->ItemAt(0)->IsMarked()) << "one mark at a time in radio mode";
	EXPECT_EQ(formats->FindMarked(), formats->ItemAt(2));
	EXPECT_EQ(formats->FindMarkedIndex(), 2);
	EXPECT_STREQ(super->Label(), "TIFF image");

	// Without radio mode marks are independent.
	BMenu checks("checks");
	checks.AddItem(new BMenuItem("a", nullptr));
	checks.AddItem(new BMenuItem("b", nullptr));
	checks.ItemAt(0)->SetMarked(true);
	checks.ItemAt(1)->SetMarked(true);
	EXPECT_TRUE(checks.ItemAt(0)->IsMarked());
}

TEST_F(MenuTest, FindingAddingAndRemovingItems)
{
	BMenuBar* bar = AddMenuBar();
	BAutolockWindow lock(window);
	EXPECT_EQ(bar->FindItem("Delete All"), edit->ItemAt(1)) << "found in a submenu";
	EXPECT_EQ(bar->FindItem(kOpen), file->ItemAt(0));
	EXPECT_EQ(bar->FindItem("Nothing"), nullptr);
	EXPECT_EQ(bar->IndexOf(edit), 1);
	EXPECT_EQ(file->CountItems(), 4);
	EXPECT_TRUE(file->ItemAt(1)->IsSeparator());
	EXPECT_FALSE(file->ItemAt(1)->IsEnabled());

	auto* extra = new BMenuItem("Image Viewer", new BMessage(147), 'S');
	// Goes in before the separator, pushing it to 2; the removal puts the old order back and gives
	// the item to the caller to delete.
	EXPECT_TRUE(file->AddItem(extra, 1));
	EXPECT_EQ(file->IndexOf(extra), 1);
	EXPECT_EQ(file->RemoveItem(1), extra);
	EXPECT_EQ(extra->Menu(), nullptr);
	delete extra;
	EXPECT_EQ(file->RemoveItem(7), nullptr);

	// The item was made with Shift alone; the command key is part of every menu shortcut and is
	// written as Ctrl.
	EXPECT_EQ(edit->ItemAt(1)->ShortcutText(), "Ctrl+Shift+D");
	edit->SetEnabled(false);
	EXPECT_FALSE(edit->ItemAt(0)->IsEnabled()) << "a disabled menu disables its items";
	// The item was never disabled itself: its menu's state is enough to make Invoke refuse.
	EXPECT_EQ(edit->ItemAt(0)->Invoke(), B_NOT_ALLOWED);
}

TEST_F(MenuTest, ShortcutsInvokeTheirItems)
{
	AddMenuBar();
	Show();
	// A lowercase key finds the item that was made with 'O'.
	Key("o", B_COMMAND_KEY);
	ASSERT_TRUE(sink->WaitFor(kOpen));
	Key("d", B_COMMAND_KEY);
	ASSERT_TRUE(sink->WaitFor(kDelete));
	Key("d", B_COMMAND_KEY | B_SHIFT_KEY);
	ASSERT_TRUE(sink->WaitFor(kDeleteAll));
	// Gives a wrongly sent second kDelete 50 ms to arrive, so that the count of one means
	// something.
	snooze(50000);
	EXPECT_EQ(sink->Count(kDelete), 1u) << "shift makes it the other item";
	int32 index = -1;
	// The message carries the item's position in its menu, and Delete All is second.
	sink->Of(kDeleteAll)[0].FindInt32("index", &index);
	EXPECT_EQ(index, 1);
}

TEST_F(MenuTest, ClickingATitleOpensTheMenuAndAClickChooses)
{
	BMenuBar* bar = AddMenuBar();
	Show();
	BPoint title;
	{
		BAutolockWindow lock(window);
		BRect frame = bar->ItemAt(1)->Frame();
		title = BPoint(frame.left + 5, frame.top + 5);
	}
	Click(bar, title);
	BPoint item;
	ASSERT_TRUE(ItemOnScreen(edit, 0, &item)) << "the Edit menu opened below its title";
	{
		BAutolockWindow lock(window);
		BRect barFrame = bar->ConvertToScreen(bar->Bounds());
		EXPECT_GT(item.y, barFrame.bottom);
	}
	ClickScreen(item);
	ASSERT_TRUE(sink->WaitFor(kDelete));
	EXPECT_TRUE(WaitUntilHidden(edit)) << "choosing closes the menu";
}

TEST_F(MenuTest, ClickOutsideClosesWithoutChoosing)
{
	BMenuBar* bar = AddMenuBar();
	Show();
	Click(bar, BPoint(10, 5));
	BPoint item;
	ASSERT_TRUE(ItemOnScreen(file, 0, &item));
	// Far enough right of and below the first item to miss the menu. The pause further down lets a
	// wrongly sent message arrive before the count.
	ClickScreen(BPoint(item.x + 300, item.y + 200));
	EXPECT_TRUE(WaitUntilHidden(file));
	snooze(50000);
	EXPECT_EQ(sink->Count(kOpen), 0u);
}

TEST_F(MenuTest, ASecondClickOnTheTitleClosesTheMenu)
{
	BMenuBar* bar = AddMenuBar();
	Show();
	Click(bar, BPoint(10, 5));
	BPoint item;
	ASSERT_TRUE(ItemOnScreen(file, 0, &item));
	BPoint title;
	{
		BAutolockWindow lock(window);
		// The open menu is tracked in screen coordinates, so the title's point is converted for
		// ClickScreen.
		title = bar->ConvertToScreen(BPoint(10, 5));
	}
	ClickScreen(title);
	EXPECT_TRUE(WaitUntilHidden(file));
	snooze(50000);
	EXPECT_EQ(sink->Count(kOpen), 0u);
}

TEST_F(MenuTest, PopUpGoReturnsTheChosenItem)
{
	BPopUpMenu menu("Menu", false, false);
	menu.AddItem(new BMenuItem("Save", new BMessage('saim')));
	menu.AddItem(new BMenuItem("Resize to Original Size", new BMessage(175)));
	menu.SetTargetForItems(sink);
	std::atomic<BMenuItem*> chosen{nullptr};
	std::atomic<bool> done{false};
	// Go does not return until the menu is closed, so it needs its own thread while this one finds
	// and clicks the item. The results are atomic because both threads use them.
	std::thread go([&] {
		chosen = menu.Go(BPoint(300, 300), true, true);
		done = true;
	});
	BPoint item;
	bool shown = ItemOnScreen(&menu, 1, &item);
	if (shown) {
		EXPECT_GT(item.y, 300);
		ClickScreen(item);
	}
	// Joined before the assertion, which returns from the test when it fails: destroying a thread
	// that is still joinable would end the whole program.
	go.join();
	ASSERT_TRUE(shown);
	EXPECT_EQ(chosen.load(), menu.ItemAt(1));
	EXPECT_TRUE(sink->WaitFor(175)) << "delivered, as asked";
	EXPECT_EQ(menu.Window(), nullptr);
}

TEST_F(MenuTest, PopUpDismissedReturnsNull)
{
	BPopUpMenu menu("Menu", false, false);
	menu.AddItem(new BMenuItem("Save", new BMessage('saim')));
	// Starts as a real item, so that null at the end can have come from nowhere but Go.
	std::atomic<BMenuItem*> chosen{menu.ItemAt(0)};
	std::thread go([&] { chosen = menu.Go(BPoint(300, 300), false, true); });
	BPoint item;
	bool shown = ItemOnScreen(&menu, 0, &item);
	ClickScreen(BPoint(20, 700));
	go.join();
	ASSERT_TRUE(shown);
	EXPECT_EQ(chosen.load(), nullptr);
}

TEST_F(MenuTest, MenuFieldShowsAndChangesTheMarkedItem)
{
	BPopUpMenu* formats = new BPopUpMenu("PNG image");
	for (const char* label : {"PNG image", "JPEG image", "TIFF image"})
		formats->AddItem(new BMenuItem(label, new BMessage(kFormat)));
	// A pop-up menu made with its default arguments is in radio mode and takes its label from the
	// mark, so marking an item also sets the text the field shows.
	formats->ItemAt(0)->SetMarked(true);
	auto* field = new BMenuField(BRect(10, 62, 230, 80), "MenuField", "Output format", formats);
	field->SetDivider(74);
	formats->SetTargetForItems(sink);
	top->AddChild(field);
	Show();
	BRect button;
	{
		BAutolockWindow lock(window);
		EXPECT_STREQ(field->MenuItem()->Label(), "PNG image");
		EXPECT_EQ(field->Divider(), 74);
		EXPECT_EQ(field->Frame(), BRect(10, 62, 230, 80)) << "the frame it was given fits";
		button = field->MenuFrame();
		EXPECT_EQ(button.left, 74);
	}
	Click(field, BPoint(button.left + 10, button.top + 5));
	BPoint item;
	ASSERT_TRUE(ItemOnScreen(formats, 2, &item));
	ClickScreen(item);
	// The message, the closing of the menu and the field's redraw happen in other threads, so each
	// is waited for before the mark and the label are read.
	ASSERT_TRUE(sink->WaitFor(kFormat));
	ASSERT_TRUE(WaitUntilHidden(formats));
	Idle();
	BAutolockWindow lock(window);
	EXPECT_EQ(formats->FindMarked(), formats->ItemAt(2));
	EXPECT_STREQ(field->MenuItem()->Label(), "TIFF image");
}

TEST_F(MenuTest, RestingOnASubmenuItemOpensItBesideTheMenu)
{
	BMenuBar* bar = AddMenuBar();
	Show();
	Click(bar, BPoint(10, 5));
	BPoint item;
	ASSERT_TRUE(ItemOnScreen(file, 2, &item)) << "the File menu";
	// The pointer just rests here without a press; the submenu has to open by itself.
	HeadlessScreen::MovePointer(item);
	BPoint sub;
	ASSERT_TRUE(ItemOnScreen(recent, 1, &sub)) << "the Recent submenu opened";
	EXPECT_GT(sub.x, item.x) << "to the right of its item";
	ClickScreen(sub);
	ASSERT_TRUE(sink->WaitFor('scan'));
	// One choice in the submenu has to close the submenu and the menu it came from.
	EXPECT_TRUE(WaitUntilHidden(recent));
	EXPECT_TRUE(WaitUntilHidden(file));
}

TEST_F(MenuTest, MenuFieldTooLowGrowsToHoldItsButton)
{
	// The save panel's format field is made 10 pixels high.
	auto* field = new BMenuField(BRect(10, 10, 200, 20), "FormatMenuField",
	                             "Format:", new BPopUpMenu("FormatPopUpMenu"));
	top->AddChild(field);
	BAutolockWindow lock(window);
	float w, h;
	// The expected height comes from the field itself, so the test does not depend on the size of
	// the font.
	field->GetPreferredSize(&w, &h);
	EXPECT_EQ(field->Bounds().Height(), h);
	EXPECT_TRUE(field->Bounds().Contains(field->MenuFrame()));
}

namespace {

class CountingView : public BView {
public:
	explicit CountingView(BRect frame) : BView(frame, "counting", B_FOLLOW_ALL, B_WILL_DRAW) {}
	// Runs in the window's thread while the test reads the count from its own, hence the atomic.
	void Draw(BRect) override { draws++; }
	std::atomic<int> draws{0};
};

// A window that opens a pop-up menu from its own thread, as the viewer does from its drawing.
class PopUpWindow : public BWindow {
public:
	PopUpWindow() : BWindow(BRect(600, 500, 799, 599), "popup", B_TITLED_WINDOW, 0)
	{
		view = new CountingView(Bounds());
		AddChild(view);
		menu.AddItem(new BMenuItem("Save", new BMessage('saim')));
		menu.AddItem(new BMenuItem("Resize to Original Size", new BMessage(175)));
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != 'pop ') {
			BWindow::MessageReceived(message);
			return;
		}
		// Leaves an update pending just before the thread goes into Go. The window's normal loop
		// cannot run until Go returns, so the drawing has to happen inside Go.
		view->Invalidate();
		drawsBefore = view->draws.load();
		chosen = menu.Go(BPoint(300, 300), false, true);
		// Uses the count the test took while the menu was still open, so a draw after the choice
		// does not help. With 1 draw before and 2 at the choice, the result is 1.
		drawsWhileOpen = drawsAtChoice.load() - drawsBefore;
		// Set last, because the test takes it as the sign that the other results are ready.
		done = true;
	}

	CountingView* view;
	BPopUpMenu menu{"Menu", false, false};
	std::atomic<BMenuItem*> chosen{nullptr};
	std::atomic<bool> done{false};
	std::atomic<int> drawsBefore{0};
	std::atomic<int> drawsAtChoice{0};
	// Stays at -1 if Go never returns, which fails the check for at least one draw.
	std::atomic<int> drawsWhileOpen{-1};
};

} // namespace

TEST_F(MenuTest, AWindowWaitingInGoKeepsDrawing)
{
	auto* popup = new PopUpWindow();
	popup->Show();
	ASSERT_TRUE(HeadlessScreen::WaitForIdle(popup));
	popup->PostMessage('pop ');
	BPoint item;
	bool shown = ItemOnScreen(&popup->menu, 0, &item);
	snooze(100000);
	// Must be stored before the click: the choice ends Go, and the window's thread then reads this
	// value.
	popup->drawsAtChoice = popup->view->draws.load();
	if (shown)
		ClickScreen(item);
	for (int i = 0; i < 300 && !popup->done; i++)
		snooze(10000);
	EXPECT_TRUE(shown);
	EXPECT_EQ(popup->chosen.load(), popup->menu.ItemAt(0));
	EXPECT_GE(popup->drawsWhileOpen.load(), 1) << "the pending update was drawn during Go";
	// The menu is a member of the window and goes away with it, so its items are compared before
	// Quit.
	if (popup->Lock())
		popup->Quit();
}

TEST_F(MenuTest, KeysOpenAMenuFieldAndChooseFromIt)
{
	BPopUpMenu* formats = new BPopUpMenu("PNG image");
	for (const char* label : {"PNG image", "JPEG image", "TIFF image"})
		formats->AddItem(new BMenuItem(label, new BMessage(kFormat)));
	formats->AddSeparatorItem();
	formats->AddItem(new BMenuItem("BMP image", new BMessage(kFormat)));
	formats->ItemAt(0)->SetMarked(true);
	auto* field = new BMenuField(BRect(10, 62, 230, 80), "MenuField", "Output format", formats);
	formats->SetTargetForItems(sink);
	top->AddChild(field);
	Show();
	{
		BAutolockWindow lock(window);
		field->MakeFocus(true);
	}
	HeadlessScreen::MovePointer(BPoint(1000, 700)); // out of the way
	// A space opens the field's menu because the field has the focus.
	Key(" ");
	BPoint item;
	ASSERT_TRUE(ItemOnScreen(formats, 0, &item));
	char up[2] = {B_UP_ARROW, 0}, enter[2] = {B_ENTER, 0};
	// The items are PNG 0, JPEG 1, TIFF 2, a separator at 3 and BMP 4, so the three presses go to
	// 4, 2 and 1.
	Key(up); // from nothing upwards: the last item
	Key(up); // past the separator
	Key(up);
	Key(enter);
	ASSERT_TRUE(sink->WaitFor(kFormat));
	ASSERT_TRUE(WaitUntilHidden(formats));
	Idle();
	BAutolockWindow lock(window);
	EXPECT_EQ(formats->FindMarked(), formats->ItemAt(1));
	EXPECT_STREQ(field->MenuItem()->Label(), "JPEG image");
}

TEST_F(MenuTest, TheKeyboardOpensTheMenuBarAndMovesThroughIt)
{
	BMenuBar* bar = AddMenuBar();
	Show();
	// Closed menus first, as a user's next key comes after the menu is gone.
	auto closed = [&](BMenu* menu) {
		bool hidden = WaitUntilHidden(menu);
		// The bar may still be tracking for a moment after the menu's window is gone, and a key
		// sent then could go to the old tracking, so both have to end.
		for (int i = 0; i < 300 && bar->IsTracking(); i++)
			snooze(10000);
		return hidden && !bar->IsTracking();
	};
	HeadlessScreen::MovePointer(BPoint(1000, 700)); // out of the way
	char down[2] = {B_DOWN_ARROW, 0}, right[2] = {B_RIGHT_ARROW, 0}, left[2] = {B_LEFT_ARROW, 0};
	char enter[2] = {B_ENTER, 0}, escape[2] = {B_ESCAPE, 0};
	// Function keys share this one byte; the key code passed to TypeKey says which of them it is.
	const char f10[2] = {B_FUNCTION_KEY, 0};

	// F10 opens the first menu with its first item highlighted; Escape closes it.
	HeadlessScreen::TypeKey(f10, 0, B_F10_KEY);
	BPoint item;
	ASSERT_TRUE(ItemOnScreen(file, 0, &item)) << "F10 opens File";
	Key(escape);
	EXPECT_TRUE(closed(file));
	// Opening the menu again also shows that Escape left the bar ready for use.
	HeadlessScreen::TypeKey(f10, 0, B_F10_KEY);
	ASSERT_TRUE(ItemOnScreen(file, 0, &item));
	Key(enter);
	ASSERT_TRUE(sink->WaitFor(kOpen)) << "Enter chooses the highlighted first item";
	EXPECT_TRUE(closed(file));

	// Alt and a menu's letter open that one; the arrows walk the items, past the separator and
	// into a submenu; Enter chooses.
	Key("e", B_OPTION_KEY);
	ASSERT_TRUE(ItemOnScreen(edit, 0, &item)) << "Alt+E opens Edit";
	// The menu opens with Delete highlighted, so one step down reaches Delete All.
	Key(down);
	Key(enter);
	ASSERT_TRUE(sink->WaitFor(kDeleteAll));
	EXPECT_TRUE(closed(edit));
	EXPECT_EQ(sink->Count(kDelete), 0u);

	Key("f", B_OPTION_KEY);
	ASSERT_TRUE(ItemOnScreen(file, 0, &item));
	Key(down); // over the separator, onto Recent
	Key(right);
	ASSERT_TRUE(ItemOnScreen(recent, 0, &item)) << "Right opens the submenu";
	// The submenu opens with its first item highlighted, so one step down reaches the second,
	// which sends 'scan'.
	Key(down);
	Key(enter);
	ASSERT_TRUE(sink->WaitFor('scan'));
	EXPECT_TRUE(closed(file));

	// Left and Right go from menu to menu along the bar.
	Key("f", B_OPTION_KEY);
	ASSERT_TRUE(ItemOnScreen(file, 0, &item));
	// File is the first menu on the bar, so going left from it leads to Edit at the other end.
	Key(left);
	ASSERT_TRUE(ItemOnScreen(edit, 0, &item)) << "Left wraps round to the last menu";
	Key(escape);
	EXPECT_TRUE(closed(edit));
	Idle();
	// The one kOpen is from the Enter after F10; walking along the bar and leaving with Escape
	// must add none.
	EXPECT_EQ(sink->Count(kOpen), 1u);
	EXPECT_EQ(sink->Count('quit'), 0u);
}
