// The keyboard: keys to the focus view, Tab between navigable views, shortcuts (Ctrl is the
// command key), menu item shortcuts and the default button.
#include "../window/TestWindow.h"

#include <Button.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>

namespace {

// Reads the focus under the window lock, since the window's own thread may change it. The name is
// copied into a std::string before the unlock, so the result does not depend on the view
// afterwards. No focus gives an empty string.
std::string FocusName(BWindow* window)
{
	window->Lock();
	BView* focus = window->CurrentFocus();
	std::string name = focus != nullptr ? focus->Name() : "";
	window->Unlock();
	return name;
}

// Keeps only the codes, so that comparing the result with a list checks which messages the window
// got, how many and in what order.
std::vector<uint32> WindowMessages(EventLog& log)
{
	std::vector<uint32> codes;
	for (const Event& e : log.Of("window", "MessageReceived"))
		codes.push_back(e.what);
	return codes;
}

} // namespace

TEST(Keyboard, TabMovesTheFocusBetweenNavigableViews)
{
	EventLog log;
	LogWindow* window = new LogWindow(&log, BRect(100, 100, 299, 199));
	WindowGuard guard(window);
	const uint32 navigable = B_WILL_DRAW | B_NAVIGABLE;
	window->AddChild(new LogView(&log, BRect(0, 0, 9, 9), "a", 0, navigable));
	window->AddChild(new LogView(&log, BRect(10, 0, 19, 9), "plain", 0, B_WILL_DRAW));
	BView* box = new BView(BRect(20, 0, 99, 49), "box", 0, 0);
	box->AddChild(new LogView(&log, BRect(0, 0, 9, 9), "c", 0, navigable));
	window->AddChild(box);
	// Added after the box and navigable, so it would come after "c" in the Tab round if hiding did
	// not take it out.
	LogView* hidden = new LogView(&log, BRect(30, 30, 39, 39), "hidden", 0, navigable);
	window->AddChild(hidden);
	hidden->Hide();
	window->Show();
	WaitIdle(window);

	struct Step {
		const char* bytes;
		uint32 modifiers;
		const char* focus;
	} steps[] = {
	    {"\t", 0, "a"}, // no focus yet: the window starts with the first
	    {"\t", 0, "c"}, // past the plain view, into the box
	    {"\t", 0, "a"}, // the hidden one is skipped; round again
	    {"\t", B_SHIFT_KEY, "c"}, {"\t", B_SHIFT_KEY, "a"},
	};
	// Each step starts from the focus the one before it left, so their order matters. The wait
	// lets the window's thread handle the key before the focus is read.
	for (const Step& step : steps) {
		HeadlessScreen::TypeKey(step.bytes, step.modifiers);
		WaitIdle(window);
		EXPECT_EQ(FocusName(window), step.focus);
	}
	// The focus runs a, c, a, c, a, so "c" loses it twice: at the third and at the fifth step.
	EXPECT_EQ(log.Of("c", "Unfocus").size(), 2u) << "the old focus hears it lost the focus";
}

TEST(Keyboard, KeysReachTheFocusViewAsUtf8)
{
	EventLog log;
	LogWindow* window = new LogWindow(&log, BRect(100, 100, 299, 199));
	WindowGuard guard(window);
	LogView* other = new LogView(&log, BRect(0, 0, 9, 9), "other");
	LogView* field = new LogView(&log, BRect(10, 0, 19, 9), "field");
	window->AddChild(other);
	window->AddChild(field);
	field->MakeFocus();
	window->Show();
	// One, two and three bytes in UTF-8: six bytes in all, which must arrive as three key presses
	// and not be split.
	HeadlessScreen::TypeText("hé€");
	WaitIdle(window);
	std::vector<Event> keys = log.Of("field", "KeyDown");
	ASSERT_EQ(keys.size(), 3u);
	EXPECT_EQ(keys[0].bytes, "h");
	EXPECT_EQ(keys[1].bytes, "é");
	EXPECT_EQ(keys[2].bytes, "€");
	EXPECT_TRUE(log.Of("other", "KeyDown").empty());
}

TEST(Keyboard, ShortcutsNeedTheCommandKeyAndTheirModifiers)
{
	EventLog log;
	LogWindow* window = new LogWindow(&log, BRect(100, 100, 299, 199));
	WindowGuard guard(window);
	LogView* field = new LogView(&log, BRect(10, 0, 19, 9), "field");
	window->AddChild(field);
	field->MakeFocus();
	field->onMessage = [](BMessage*) {}; // handled there, not passed on to the window
	window->AddShortcut('s', 0, new BMessage('save'), window);
	window->AddShortcut('S', B_SHIFT_KEY, new BMessage('svas'), window);
	window->AddShortcut('d', 0, new BMessage('dupl')); // no target: the focus view
	// Added with modifiers 0 but found with B_COMMAND_KEY: the command key is implied when a
	// shortcut is added.
	EXPECT_TRUE(window->HasShortcut('s', B_COMMAND_KEY));
	window->Show();

	// The extra left-command bit must not keep the shortcut from matching.
	HeadlessScreen::TypeKey("s", B_COMMAND_KEY | B_LEFT_COMMAND_KEY);
	HeadlessScreen::TypeKey("S", B_COMMAND_KEY | B_SHIFT_KEY);
	HeadlessScreen::TypeKey("s"); // a plain key is typing
	HeadlessScreen::TypeKey("d", B_COMMAND_KEY);
	WaitIdle(window);
	// 'dupl' must be missing here: the focus view takes it, as the check on its messages below
	// shows.
	EXPECT_EQ(WindowMessages(log), (std::vector<uint32>{'save', 'svas'}));
	std::vector<Event> keys = log.Of("field", "KeyDown");
	ASSERT_EQ(keys.size(), 1u);
	EXPECT_EQ(keys[0].bytes, "s");
	std::vector<Event> focusMessages = log.Of("field", "MessageReceived");
	ASSERT_EQ(focusMessages.size(), 1u);
	EXPECT_EQ(focusMessages[0].what, (uint32)'dupl');

	// The window has been running since Show(), so its shortcuts are changed under its lock.
	window->Lock();
	window->RemoveShortcut('s', 0);
	window->Unlock();
	// Drops the earlier 'save', so that the empty list below speaks only of the key typed after
	// the removal.
	log.Clear();
	HeadlessScreen::TypeKey("s", B_COMMAND_KEY);
	WaitIdle(window);
	EXPECT_TRUE(WindowMessages(log).empty());
}

TEST(Keyboard, MenuItemShortcutsAndTheDefaultButton)
{
	EventLog log;
	LogWindow* window = new LogWindow(&log, BRect(100, 100, 399, 299));
	WindowGuard guard(window);
	BMenuBar* bar = new BMenuBar(BRect(0, 0, 299, 19), "bar");
	BMenu* file = new BMenu("File");
	// The shortcut is given as 'Q' and typed below as "q": case must not matter without Shift.
	file->AddItem(new BMenuItem("Quit", new BMessage('quit'), 'Q'));
	bar->AddItem(file);
	window->AddChild(bar);
	BButton* button = new BButton(BRect(100, 100, 179, 124), "ok", "OK", new BMessage('okay'));
	window->AddChild(button);
	window->SetDefaultButton(button);
	EXPECT_EQ(window->DefaultButton(), button);
	EXPECT_TRUE(button->IsDefault());
	window->Show();

	HeadlessScreen::TypeKey("q", B_COMMAND_KEY);
	// No view was made the focus, so Enter has to find its way to the default button.
	HeadlessScreen::TypeKey("\n");
	WaitIdle(window);
	EXPECT_EQ(WindowMessages(log), (std::vector<uint32>{'quit', 'okay'}));
}

TEST(Keyboard, AModalWindowKeepsInputFromTheOthers)
{
	EventLog log;
	LogWindow* main = new LogWindow(&log, BRect(100, 100, 299, 199), "main");
	WindowGuard mainGuard(main);
	LogView* field = new LogView(&log, BRect(0, 0, 199, 99), "field");
	main->AddChild(field);
	field->MakeFocus();
	main->Show();
	WaitIdle(main);

	EventLog modalLog;
	BWindow* alert = new BWindow(BRect(400, 100, 499, 149), "alert", B_MODAL_WINDOW, 0);
	// Made while the window surely exists, so that the test can later ask through it whether the
	// window is still there.
	BMessenger alertMessenger(alert);
	EXPECT_TRUE(alert->IsModal());
	alert->Show();
	WaitIdle(alert);

	// Inside the main window, which spans (100, 100)-(299, 199), and well clear of the alert,
	// which starts at x = 400.
	HeadlessScreen::Click(BPoint(150, 150));
	// Both windows must be idle, because the click concerns the two of them: one is kept from it,
	// the other is activated.
	WaitIdle(main);
	WaitIdle(alert);
	EXPECT_TRUE(log.Of("field", "MouseDown").empty());
	EXPECT_TRUE(log.Of("field", "MouseUp").empty());
	EXPECT_EQ(HeadlessScreen::ActiveWindow(), alert) << "the press brings the modal forward";

	// LockTarget() fails if the window is already gone, so the plain pointer is used only while it
	// is valid. Quit() needs the window locked, and it deletes the window.
	if (alertMessenger.LockTarget())
		alert->Quit();
	HeadlessScreen::Click(BPoint(150, 150));
	WaitIdle(main);
	EXPECT_EQ(log.Of("field", "MouseDown").size(), 1u) << "free again once it is gone";
	HeadlessScreen::TypeKey("x");
	WaitIdle(main);
	EXPECT_EQ(log.Of("field", "KeyDown").size(), 1u);
}
