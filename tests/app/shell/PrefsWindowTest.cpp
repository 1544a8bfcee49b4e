// The preferences window driven as a user would on the headless screen: the panel it opens on,
// the category list, the check boxes that store at once and those that grey a text field, what
// is typed reaching a conversion, and where the window opens.
#include "MainWindowHarness.h"

#include "MyOutlineListView.h"
#include "PrefsView.h"
#include "PrefsWindow.h"

#include <Box.h>
#include <CheckBox.h>
#include <TextControl.h>

using namespace harness;

namespace {

// Drives the preferences window through posted messages and simulated clicks and keys, then
// compares what it shows with the shared gPrefs. A test sets gPrefs first and calls OpenPrefs
// afterwards, because the panel and the position are chosen as the window opens. The helpers that
// read or locate controls go through InPrefs, which holds the window's lock. Clicks are sent with
// the lock free and followed by a wait for idle. A window pointer is good until Close, or until
// the application restarts.
class PrefsWindowTest : public MainWindowTest {
protected:
	// Opens the window from the Window menu's code and waits until it shows.
	PrefsWindow* OpenPrefs()
	{
		Post(kShowPreferences);
		PrefsWindow* window = nullptr;
		WaitUntil([&] {
			// The pointer is read under a fresh Locked on each try, so the main window can handle
			// the posted message in between. If the window is already open, the first try finds
			// it.
			Locked([&] { window = fView->PreferencesWindow(); });
			return window != nullptr;
		});
		// When the wait runs out the result is null, so callers assert on it before using the
		// window.
		if (window != nullptr) {
			EXPECT_TRUE(HeadlessScreen::WaitForIdle(window));
		}
		return window;
	}

	void InPrefs(PrefsWindow* window, const std::function<void()>& work)
	{
		// A failed assertion returns from this helper only: work is skipped and the caller's
		// variables keep their initial values. An assertion that fails inside work likewise leaves
		// just the lambda, so the Unlock below still runs.
		ASSERT_TRUE(window->Lock());
		work();
		window->Unlock();
	}

	std::string PanelLabel(PrefsWindow* window)
	{
		std::string label;
		// Label() returns a pointer into the box, so the text is copied while the lock is held.
		InPrefs(window, [&] { label = window->View()->PanelBox()->Label(); });
		return label;
	}

	// The names of the controls the panel box holds, in order.
	std::vector<std::string> PanelControls(PrefsWindow* window)
	{
		std::vector<std::string> names;
		InPrefs(window, [&] {
			BBox* box = window->View()->PanelBox();
			// ChildAt returns null past the last child, which ends the loop. The names come in
			// child order, so comparing the lists checks order as well as presence.
			for (int32 i = 0; BView* child = box->ChildAt(i); i++)
				names.push_back(child->Name());
		});
		return names;
	}

	// Clicks the middle of a view of the window.
	void ClickView(PrefsWindow* window, const char* name, BPoint offset = BPoint(-1, -1))
	{
		BPoint screen;
		InPrefs(window, [&] {
			BView* view = window->FindView(name);
			ASSERT_NE(view, nullptr) << name;
			BRect bounds = view->Bounds();
			// A negative x means no offset was given. The click then goes 8 pixels in from the
			// left edge at half height: in a view 18 high, to (8, 9).
			BPoint at = offset.x >= 0 ? offset : BPoint(8, bounds.Height() / 2);
			screen = view->ConvertToScreen(at);
		});
		// The click is sent after the lock is released, since the window's thread needs that lock
		// to handle it.
		HeadlessScreen::Click(screen);
		ASSERT_TRUE(HeadlessScreen::WaitForIdle(window));
	}

	void ClickCategory(PrefsWindow* window, int32 index)
	{
		BPoint screen;
		InPrefs(window, [&] {
			MyOutlineListView* list = window->View()->CategoryList();
			// Row 0 is the top item, which has no panel; rows 1 to 3 are File Input, File Output
			// and Window, the same numbers LastPrefsPanel uses.
			BRect item = list->ItemFrame(index);
			screen = list->ConvertToScreen(BPoint(item.left + 30, (item.top + item.bottom) / 2));
		});
		HeadlessScreen::Click(screen);
		ASSERT_TRUE(HeadlessScreen::WaitForIdle(window));
		// The second wait covers a message that handling the click may itself have queued.
		ASSERT_TRUE(HeadlessScreen::WaitForIdle(window));
	}

	bool CheckBoxOn(PrefsWindow* window, const char* name)
	{
		bool on = false;
		// The name must be that of a check box in the panel now shown. Panels reuse names such as
		// CheckBox1, so the answer depends on the current panel.
		InPrefs(window,
		        [&] { on = static_cast<BCheckBox*>(window->FindView(name))->Value() != 0; });
		return on;
	}

	bool FieldEnabled(PrefsWindow* window, const char* name)
	{
		bool enabled = false;
		InPrefs(window,
		        [&] { enabled = static_cast<BTextControl*>(window->FindView(name))->IsEnabled(); });
		return enabled;
	}

	void Close(PrefsWindow* window)
	{
		HeadlessScreen::RequestClose(window);
		// Closing happens in the window's own thread. Waiting until the view has forgotten the
		// window keeps the next OpenPrefs from returning the old one.
		EXPECT_TRUE(WaitUntil([&] {
			bool gone = false;
			Locked([&] { gone = fView->PreferencesWindow() == nullptr; });
			return gone;
		}));
	}
};

TEST_F(PrefsWindowTest, OpensOnTheStoredPanelAndOnlyOnce)
{
	struct Case {
		int32 stored;
		int32 shown;
		const char* label;
		std::vector<std::string> controls;
	} cases[] = {
	    {1, 1, "File Input", {"CheckBox1"}},
	    {3, 3, "Window", {"CheckBox1", "CheckBox2", "CheckBox4", "CheckBox5", "CheckBox6"}},
	    {2,
	     2,
	     "File Output",
	     {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "TextControl1", "CheckBox5",
	      "TextControl2"}},
	    {7, 1, "File Input", {"CheckBox1"}},
	};
	for (const Case& c : cases) {
		Locked([&] { gPrefs->LastPrefsPanel = c.stored; });
		PrefsWindow* window = OpenPrefs();
		ASSERT_NE(window, nullptr);
		EXPECT_EQ(PanelLabel(window), c.label) << c.stored;
		EXPECT_EQ(PanelControls(window), c.controls) << c.stored;
		InPrefs(window, [&] {
			EXPECT_EQ(window->View()->CategoryList()->CurrentSelection(0), c.shown);
			EXPECT_EQ(gPrefs->LastPrefsPanel, c.shown) << "an unknown panel is repaired to 1";
		});
		EXPECT_EQ(OpenPrefs(), window) << "a second Preferences brings the same window forward";
		// Without this the next round would be handed the window still open on this round's panel.
		Close(window);
	}
}

TEST_F(PrefsWindowTest, DefaultFileInputPanelShowsItsTickedBox)
{
	PrefsWindow* window = OpenPrefs();
	ASSERT_NE(window, nullptr);
	InPrefs(window, [&] {
		auto* box = static_cast<BCheckBox*>(window->FindView("CheckBox1"));
		EXPECT_STREQ(box->Label(), "Filter non-image/non-video files when dropped onto list.");
		EXPECT_NE(box->Value(), 0);
		EXPECT_STREQ(window->Title(), "Preferences");
	});
	// A click stores the option at once.
	ClickView(window, "CheckBox1");
	EXPECT_FALSE(CheckBoxOn(window, "CheckBox1"));
	EXPECT_FALSE(gPrefs->FilterNonImages.value);
	Close(window);
}

TEST_F(PrefsWindowTest, CategoryListSwitchesPanelsAndTheTopItemChangesNothing)
{
	PrefsWindow* window = OpenPrefs();
	ASSERT_NE(window, nullptr);
	ClickCategory(window, 3);
	EXPECT_EQ(PanelLabel(window), "Window");
	EXPECT_EQ(gPrefs->LastPrefsPanel, 3);
	ClickCategory(window, 0);
	EXPECT_EQ(PanelLabel(window), "Window");
	// The count shows that the panel was neither emptied nor filled a second time, which the label
	// alone would not tell.
	EXPECT_EQ(PanelControls(window).size(), 5u);
	ClickCategory(window, 2);
	EXPECT_EQ(PanelLabel(window), "File Output");
	Close(window);
	// The next opening shows the panel last shown.
	window = OpenPrefs();
	ASSERT_NE(window, nullptr);
	EXPECT_EQ(PanelLabel(window), "File Output");
	Close(window);
}

TEST_F(PrefsWindowTest, NamingBoxGreysItsFieldAtOnceAndIsStoredWithThePanel)
{
	Locked([&] { gPrefs->LastPrefsPanel = 2; });
	PrefsWindow* window = OpenPrefs();
	ASSERT_NE(window, nullptr);
	EXPECT_FALSE(FieldEnabled(window, "TextControl1")) << "ChangeBaseName is off by default";
	ClickView(window, "CheckBox4");
	EXPECT_TRUE(FieldEnabled(window, "TextControl1"));
	EXPECT_FALSE(gPrefs->ChangeBaseName.value) << "stored only when the panel is";
	ClickView(window, "CheckBox4");
	EXPECT_FALSE(FieldEnabled(window, "TextControl1"));
	// The third click leaves the box ticked, so that leaving the panel has a change to store.
	ClickView(window, "CheckBox4");
	ClickCategory(window, 1);
	EXPECT_TRUE(gPrefs->ChangeBaseName.value);
	Close(window);
}

// What the user sets in the window names the outputs, with no panel left before Convert.
TEST_F(PrefsWindowTest, TypedNamesReachAConversionStartedFromTheOpenPanel)
{
	std::string in = TempFolder("prefs-in");
	// The trailing slash lets a file name be appended directly, as the check for the output does.
	std::string out = TempFolder("prefs-out") + "/";
	WritePicture(in + "/first.ppm", 3, 2, 10, 20, 30);
	Locked([&] {
		gPrefs->DeleteImageList.value = false;
		gPrefs->MaintainDirStructure.value = false;
		gPrefs->LastPrefsPanel = 2;
		strNEWcpy(&fView->Settings().OutputDirectoryPath, out.c_str());
	});
	Open({in});
	ASSERT_EQ(Paths().size(), 1u);

	PrefsWindow* window = OpenPrefs();
	ASSERT_NE(window, nullptr);
	// Both boxes are ticked before any typing, because a text field is greyed while its box is
	// off.
	ClickView(window, "CheckBox4");
	ClickView(window, "CheckBox5");
	for (const char* field : {"TextControl1", "TextControl2"}) {
		// The fields' frames overlap below their text: click where the text is.
		ClickView(window, field, BPoint(8, 8));
		// Command-A selects the text already there, so that what is typed replaces it.
		HeadlessScreen::TypeKey("a", B_COMMAND_KEY);
		HeadlessScreen::TypeText(strcmp(field, "TextControl1") == 0 ? "holiday" : "pic");
		ASSERT_TRUE(HeadlessScreen::WaitForIdle(window));
	}
	Post(kConvert);
	// A clear flag can also mean that the conversion has not begun, so the output file is waited
	// for as well.
	EXPECT_TRUE(WaitUntil([&] { return !gConversionInProgress; }, 20000000));
	// The batch numbers its files from 0, one digit for a single file.
	EXPECT_TRUE(WaitUntil([&] { return access((out + "holiday0.pic").c_str(), F_OK) == 0; }))
	    << "the base name and extension typed in the open panel";
	EXPECT_STREQ(gPrefs->ChangeExtentionNameText.text, "pic");
	// PanelLabel locks the window again inside InPrefs, which works because a thread may lock a
	// looper it already holds.
	InPrefs(window, [&] { EXPECT_EQ(PanelLabel(window), "File Output") << "the panel stays"; });
	Close(window);
	RemoveTree(in);
	RemoveTree(out);
}

// Each axis is corrected on its own. The right and bottom limits leave 5 pixels: 1023 - 425 - 5 =
// 593 and 767 - 250 - 5 = 512. The left limit is 5 and the top one 23, so (-30, 900) becomes (5,
// 512), while (200, -40) keeps its x.
TEST_F(PrefsWindowTest, SavedPositionIsPulledOntoTheScreen)
{
	// The screen is 1024 x 768; the window 425 x 250.
	struct Case {
		BPoint saved;
		BPoint placed;
	} cases[] = {
	    {BPoint(2000, 300), BPoint(1023 - 425 - 5, 300)},
	    {BPoint(200, -40), BPoint(200, 23)},
	    {BPoint(-30, 900), BPoint(5, 767 - 250 - 5)},
	    {BPoint(50, 50), BPoint(50, 50)},
	};
	for (const Case& c : cases) {
		Locked([&] { gPrefs->PrefsWindowTopLeft = c.saved; });
		PrefsWindow* window = OpenPrefs();
		ASSERT_NE(window, nullptr);
		InPrefs(window, [&] { EXPECT_EQ(window->Frame().LeftTop(), c.placed) << c.saved.x; });
		// Checked before Close, so it is the opening that stores the corrected position.
		EXPECT_EQ(gPrefs->PrefsWindowTopLeft, c.placed) << "written back";
		Close(window);
	}
}

// Quitting with the window open saves what its panel shows, and the window's position.
TEST_F(PrefsWindowTest, QuitSavesTheOpenPanel)
{
	Locked([&] { gPrefs->LastPrefsPanel = 2; });
	PrefsWindow* window = OpenPrefs();
	ASSERT_NE(window, nullptr);
	ClickView(window, "CheckBox5");
	ClickView(window, "TextControl2", BPoint(8, 8));
	HeadlessScreen::TypeKey("a", B_COMMAND_KEY);
	HeadlessScreen::TypeText("tif");
	ASSERT_TRUE(HeadlessScreen::WaitForIdle(window));
	// The window is deliberately left open, as quitting has to store its panel. The pointer must
	// not be used after this.
	Restart();
	EXPECT_TRUE(gPrefs->ChangeExtentionName.value);
	EXPECT_STREQ(gPrefs->ChangeExtentionNameText.text, "tif");
	EXPECT_EQ(gPrefs->LastPrefsPanel, 2);
}

} // namespace
