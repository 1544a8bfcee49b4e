// The window itself: its frame and the hooks that report it, limits, title, visibility, closing,
// the screen and the clipboard.
#include "TestWindow.h"

#include <Clipboard.h>
#include <Screen.h>

#include <cstring>

TEST(WindowFrame, MovesAndResizesReportToTheHooks)
{
	EventLog log;
	LogWindow* window = new LogWindow(&log, BRect(100, 100, 299, 199));
	WindowGuard guard(window);
	window->Show();
	WaitIdle(window);
	// Drops what the first Show logged, so the counts below cover only the move and the resize.
	log.Clear();

	window->Lock();
	window->MoveTo(40, 60);
	// MoveTo keeps the size: 40 + 199 = 239 and 60 + 99 = 159.
	EXPECT_EQ(window->Frame(), BRect(40, 60, 239, 159)) << "the content area, at once";
	// ResizeTo takes the distance between edges, so 250 puts the right edge at 250 and makes the
	// content 251 pixels wide.
	window->ResizeTo(250, 120);
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 250, 120));
	window->Unlock();
	WaitIdle(window);

	ASSERT_EQ(log.Of("window", "FrameMoved").size(), 1u);
	EXPECT_EQ(log.Of("window", "FrameMoved")[0].where, BPoint(40, 60));
	ASSERT_EQ(log.Of("window", "FrameResized").size(), 1u);
	EXPECT_EQ(log.Of("window", "FrameResized")[0].where, BPoint(250, 120));
	EXPECT_EQ(HeadlessScreen::NativeFrame(window), BRect(40, 60, 290, 180));
}

TEST(WindowFrame, SizeLimitsClampResizes)
{
	EventLog log;
	LogWindow* window = new LogWindow(&log, BRect(100, 100, 299, 199));
	WindowGuard guard(window);
	// The order is minimum and maximum width, then minimum and maximum height. The limits apply at
	// once: the height of 99 drops to 90, while the width of 199 already fits.
	window->SetSizeLimits(150, 300, 80, 90);
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 199, 90)) << "the height shrinks into the limits";
	// Each direction is clamped on its own: 1000 comes down to 300 and 10 goes up to 80.
	window->ResizeTo(1000, 10);
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 300, 80));
	float minWidth, maxWidth, minHeight, maxHeight;
	window->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
	EXPECT_EQ(minWidth, 150);
	EXPECT_EQ(maxHeight, 90);
	window->Show();
}

TEST(WindowFrame, TitleVisibilityAndWindowList)
{
	EventLog log;
	LogWindow* window = new LogWindow(&log, BRect(100, 100, 299, 199), "first title");
	WindowGuard guard(window);
	EXPECT_TRUE(window->IsHidden()) << "a new window is hidden";
	EXPECT_FALSE(HeadlessScreen::IsNativeVisible(window));
	window->SetTitle("Quernix – ü");
	EXPECT_STREQ(window->Title(), "Quernix – ü");
	EXPECT_EQ(HeadlessScreen::NativeTitle(window), "Quernix – ü");
	window->Show();
	WaitIdle(window);
	EXPECT_TRUE(HeadlessScreen::IsNativeVisible(window));
	EXPECT_TRUE(window->IsActive());
	EXPECT_TRUE(window->IsFront());
	EXPECT_EQ(log.Of("window", "Activated").size(), 1u);

	bool listed = false;
	for (int32 i = 0; i < BWindow::CountWindows(); i++)
		listed = listed || BWindow::WindowAt(i) == window;
	EXPECT_TRUE(listed);

	window->Hide();
	EXPECT_TRUE(window->IsHidden());
	EXPECT_FALSE(HeadlessScreen::IsNativeVisible(window));
	window->Show();
	EXPECT_FALSE(window->IsHidden());
}

TEST(WindowFrame, CloseButtonAsksQuitRequested)
{
	EventLog log;
	LogWindow* window = new LogWindow(&log, BRect(100, 100, 299, 199));
	WindowGuard guard(window);
	window->allowQuit = false;
	// A focus view takes what is posted to the window without a target, not the close request.
	LogView* field = new LogView(&log, BRect(0, 0, 9, 9), "field");
	window->AddChild(field);
	field->MakeFocus();
	window->Show();
	// Tells whether the window still exists, which the raw pointer cannot do once the window has
	// been deleted.
	BMessenger messenger(window);

	HeadlessScreen::RequestClose(window);
	// Waiting on the window works here because allowQuit is false, so it survives the request.
	WaitIdle(window);
	EXPECT_EQ(log.Of("window", "QuitRequested").size(), 1u);
	EXPECT_TRUE(messenger.IsValid()) << "it said no";

	window->allowQuit = true;
	HeadlessScreen::RequestClose(window);
	// Now the window may vanish at any moment, so the test polls the messenger for up to five
	// seconds instead of passing the window to WaitIdle. The guard then finds no target to lock.
	bigtime_t deadline = system_time() + 5000000;
	while (messenger.IsValid() && system_time() < deadline)
		snooze(5000);
	EXPECT_FALSE(messenger.IsValid()) << "it said yes and is gone";
}

TEST(Screen, MainScreenIsTheHeadlessScreen)
{
	BScreen screen(B_MAIN_SCREEN_ID);
	EXPECT_TRUE(screen.IsValid());
	EXPECT_EQ(screen.Frame(), BRect(0, 0, 1023, 767)); // QUERNIX_HEADLESS_SCREEN=1024x768
	EXPECT_EQ(screen.Frame(), HeadlessScreen::Frame());
}

TEST(Clipboard, TextGoesThroughTheDisplay)
{
	const char* text = "copied text";
	ASSERT_TRUE(be_clipboard->Lock());
	be_clipboard->Clear();
	// The size leaves out the terminating zero, so the check below builds its string from pointer
	// and size.
	be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, text, (ssize_t)strlen(text));
	EXPECT_EQ(be_clipboard->Commit(), B_OK);
	be_clipboard->Unlock();
	EXPECT_EQ(be_clipboard->Data(), nullptr) << "no data without the lock";

	// Locks again to read back what was committed. The string is compared before Unlock because
	// FindData hands out a pointer into the message and not a copy.
	ASSERT_TRUE(be_clipboard->Lock());
	const void* data = nullptr;
	ssize_t size = 0;
	ASSERT_EQ(be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data, &size), B_OK);
	EXPECT_EQ(std::string((const char*)data, size), text);
	be_clipboard->Unlock();
}

TEST(InterfaceDefs, PanelColourAndTints)
{
	const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	EXPECT_EQ(panel, make_color(216, 216, 216));
	struct Case {
		float tint;
		uint8 value; // of the panel grey
	} cases[] = {
	    {B_NO_TINT, 216},       {B_DARKEN_1_TINT, 184},    {B_DARKEN_2_TINT, 152},
	    {B_DARKEN_MAX_TINT, 0}, {B_LIGHTEN_MAX_TINT, 255}, {B_LIGHTEN_2_TINT, 239},
	};
	for (const Case& c : cases) {
		// The panel is grey, so red and blue must come out equal. Tinting leaves alpha at 255.
		rgb_color tinted = tint_color(panel, c.tint);
		EXPECT_EQ(tinted.red, c.value) << c.tint;
		EXPECT_EQ(tinted.blue, c.value) << c.tint;
		EXPECT_EQ(tinted.alpha, 255);
	}
}

TEST(InterfaceDefs, ModifiersAreTheDisplaysState)
{
	HeadlessScreen::SetModifiers(B_SHIFT_KEY | B_COMMAND_KEY);
	EXPECT_EQ(modifiers(), (uint32)(B_SHIFT_KEY | B_COMMAND_KEY));
	key_info info;
	ASSERT_EQ(get_key_info(&info), B_OK);
	EXPECT_EQ(info.modifiers, (uint32)(B_SHIFT_KEY | B_COMMAND_KEY));
	// The modifiers are the display's state and not this test's, so they are cleared again for
	// whatever runs next.
	HeadlessScreen::SetModifiers(0);
	EXPECT_EQ(modifiers(), 0u);
	// The count may not start at 0, so only the difference is checked.
	int32 beeps = HeadlessScreen::Beeps();
	beep();
	EXPECT_EQ(HeadlessScreen::Beeps(), beeps + 1);
}
