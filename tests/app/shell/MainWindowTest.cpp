// The main window as a user meets it: its controls where they belong, its menus, the guards of
// its commands, its placement on screen, its status texts, colours and settings across a restart.
#include "MainWindowHarness.h"

#include <BatchConverter.h>
#include <FilterHost.h>

#include <Box.h>
#include <Button.h>
#include <CheckBox.h>
#include <InterfaceDefs.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <ScrollView.h>
#include <StatusBar.h>
#include <StringView.h>
#include <TextControl.h>

using namespace harness;

// Each row pins a view's parent as well as its frame, since frames are in the parent's
// coordinates: the same numbers inside another box would put the view elsewhere on screen. Frames
// follow the BRect convention in which right and bottom are the last pixels, so 0 to 730 is 731
// pixels wide. Other tests click and drop at points worked out from this layout and must follow
// when it changes.
TEST_F(MainWindowTest, ControlsSitAtTheirFramesWithTheirNamesAndTexts)
{
	struct Expected {
		const char* name;
		const char* parent; // the view whose coordinates the frame is in
		BRect frame;
	};
	const Expected table[] = {
	    {"QuernixView", "", BRect(0, 0, 730, 415)},
	    {"MoveSelectedFilterRight", "FilterBox", BRect(159, 35, 181, 50)},
	    {"MoveAllFiltersRight", "FilterBox", BRect(159, 60, 181, 75)},
	    {"MoveSelectedFilterLeft", "FilterBox", BRect(159, 100, 181, 115)},
	    {"MoveAllFiltersLeft", "FilterBox", BRect(159, 125, 181, 140)},
	    {"AboutBoxLabel3", "FilterInfoBox", BRect(5, 13, 65, 28)},
	    {"AboutBoxLabel1", "FilterInfoBox", BRect(5, 40, 60, 55)},
	    {"AboutBoxAuthorName", "FilterInfoBox", BRect(45, 40, 190, 55)},
	    {"AboutBoxLabel2", "FilterInfoBox", BRect(5, 45, 45, 70)},
	    {"fFilterAboutBoxVersion", "FilterInfoBox", BRect(45, 45, 190, 70)},
	    {"FilterConfigureButton", "FilterInfoBox", BRect(245, 45, 315, 70)},
	    {"OutDirectory", "FileOptionsBox", BRect(11, 15, 100, 30)},
	    {"MenuField", "FileOptionsBox", BRect(10, 62, 230, 80)},
	    {"Filesize", "QuernixView", BRect(107, 279, 370, 289)},
	    {"Created", "QuernixView", BRect(107, 293, 370, 303)},
	    {"Modified", "QuernixView", BRect(107, 307, 370, 317)},
	    {"kind", "QuernixView", BRect(107, 321, 370, 331)},
	    {"Imagesize", "QuernixView", BRect(107, 335, 370, 345)},
	    {"space", "QuernixView", BRect(107, 349, 370, 359)},
	    {"StatusBar", "QuernixView", BRect(10, 372, 370, 422)},
	};
	// A failed ASSERT in here returns from the lambda only: the remaining checks are skipped, but
	// Locked still releases the window.
	Locked([&] {
		for (const Expected& e : table) {
			BView* view = fWindow->FindView(e.name);
			ASSERT_NE(view, nullptr) << e.name;
			EXPECT_EQ(view->Frame(), e.frame) << e.name;
			// An empty parent name marks the top view. Its Parent() is null, so it must not be
			// asked for a name.
			if (e.parent[0] == '\0')
				EXPECT_EQ(view->Parent(), nullptr) << e.name << " fills the window";
			else
				EXPECT_STREQ(view->Parent()->Name(), e.parent) << e.name;
		}
		// The two filter lists fill their scroll views, whose frames the toolkit sets.
		for (const char* name : {"AvailableFiltersListView", "ActiveFiltersListView"})
			EXPECT_NE(fWindow->FindView(name), nullptr) << name;
		// The toolkit gives these their own heights.
		EXPECT_EQ(fView->OutputPathDisplay()->Frame().LeftTop(), BPoint(8, 30));
		// Only the left, top and right edges are compared, because the bottom depends on the
		// height the toolkit chooses.
		EXPECT_EQ(fView->OutputPathDisplay()->Frame().right, 305);
		EXPECT_EQ(fView->ChooseFolderButton()->Frame().LeftTop(), BPoint(310, 28));
		EXPECT_EQ(fView->ImageBox()->Frame(), BRect(10, 25, 370, 272));
		EXPECT_STREQ(fView->ImageBox()->Label(), "Drag images here");
		EXPECT_EQ(fView->FilterBox()->Frame(), BRect(380, 25, 720, 272));
		EXPECT_STREQ(fView->FilterBox()->Label(), "Filters");
		EXPECT_EQ(fView->FileOptionsBox()->Frame(), BRect(380, 280, 720, 370));
		EXPECT_STREQ(fView->FileOptionsBox()->Label(), "File options");
		EXPECT_EQ(fView->FilterInfoBox()->Frame(), BRect(10, 160, 330, 235));
		EXPECT_STREQ(fView->FilterInfoBox()->Label(), "(no filter selected)");
		EXPECT_STREQ(fView->FilterDescription()->Text(), "none");
		EXPECT_STREQ(fView->FilterAuthor()->Text(), "none");
		EXPECT_STREQ(fView->FilterVersion()->Text(), "none");
		// Available and Active boxes inside the filter box.
		EXPECT_EQ(fView->AvailableList()->Parent()->Parent()->Frame(), BRect(10, 20, 150, 155));
		// A list's parent is its scroll view, and that view's parent is the box compared here. The
		// boxes end at 150 and begin at 190, which leaves room for the four arrow buttons at 159
		// to 181, nine units from either side.
		EXPECT_EQ(fView->ActiveList()->Parent()->Parent()->Frame(), BRect(190, 20, 330, 155));
		// Resized to their preferred sizes from their frames' top left corners.
		EXPECT_EQ(fView->ConvertButton()->Frame().LeftTop(), BPoint(645, 382));
		EXPECT_STREQ(fView->ConvertButton()->Label(), "Convert");
		EXPECT_EQ(fView->SaveInOriginalFolderBox()->Frame().LeftTop(), BPoint(150, 12));
		EXPECT_STREQ(fView->SaveInOriginalFolderBox()->Label(),
		             "Save images in original directory.");
		EXPECT_STREQ(fView->FormatField()->Label(), "Output format");
		EXPECT_EQ(fView->FormatField()->Divider(), 74);
		EXPECT_FALSE(fView->OutputPathDisplay()->IsEnabled());
		// The output folder defaults to the program's folder.
		EXPECT_STREQ(fView->OutputPathDisplay()->Text(), fView->Settings().OutputDirectoryPath);
		// The stored folder ends in a slash from the start; a folder chosen later is brought to
		// the same form.
		EXPECT_EQ(std::string(fView->Settings().OutputDirectoryPath).back(), '/');
		EXPECT_EQ(fView->ImageListScroll()->ToggleSquare(), BRect(330, 204, 343, 217));
	});
	EXPECT_STREQ(HeadlessScreen::NativeTitle(fWindow).c_str(), "Quernix");
}

// Walks the table from menu to item and compares the command code and the shortcut. A shortcut of
// 0 stands for none. Both delete commands use D, so the shift flag is what tells Delete from
// Delete All.
TEST_F(MainWindowTest, MenusCarryTheirItemsShortcutsAndCodes)
{
	struct Item {
		const char* menu;
		const char* label;
		char shortcut;
		bool shift;
		uint32 what;
	};
	const Item table[] = {
	    {"File", "Open Images...", 'O', false, kShowOpenImagesPanel},
	    {"File", "Open ImageList...", 0, false, kShowOpenImageListPanel},
	    {"File", "Open FilterList...", 0, false, kShowOpenFilterListPanel},
	    {"File", "Save ImageList...", 0, false, kShowSaveImageListPanel},
	    {"File", "Save FilterList...", 0, false, kShowSaveFilterListPanel},
	    {"File", "Image Viewer", 'S', false, kOpenImageViewer},
	    {"File", "Quit", 'Q', false, B_QUIT_REQUESTED},
	    {"Edit", "Delete", 'D', false, kDeleteSelectedImages},
	    {"Edit", "Delete All", 'D', true, kDeleteAllImages},
	    {"Window", "Preferences", 0, false, kShowPreferences},
	    {"Help", "Documentation", 0, false, kShowDocumentation},
	    {"Help", "Send feedback", 0, false, kSendFeedback},
	    {"Help", "About Quernix", 0, false, kShowAbout},
	};
	Locked([&] {
		auto* bar = dynamic_cast<BMenuBar*>(fWindow->FindView("Menu"));
		ASSERT_NE(bar, nullptr);
		EXPECT_EQ(bar->Frame().top, 0);
		ASSERT_EQ(bar->CountItems(), 4);
		for (const Item& e : table) {
			BMenuItem* menuItem = bar->FindItem(e.menu);
			ASSERT_NE(menuItem, nullptr) << e.menu;
			BMenuItem* item = menuItem->Submenu()->FindItem(e.label);
			ASSERT_NE(item, nullptr) << e.label;
			EXPECT_EQ(item->Command(), e.what) << e.label;
			uint32 modifiers = 0;
			EXPECT_EQ(item->Shortcut(&modifiers), e.shortcut) << e.label;
			// Only the shift bit is compared, since BMenuItem adds the command key to a shortcut's
			// modifiers by itself.
			EXPECT_EQ((modifiers & B_SHIFT_KEY) != 0, e.shift) << e.label;
		}
		// Separators: File has four, Help one.
		EXPECT_EQ(bar->FindItem("File")->Submenu()->CountItems(), 11);
		EXPECT_EQ(bar->FindItem("Help")->Submenu()->CountItems(), 4);
	});
}

TEST_F(MainWindowTest, OutputFormatMenuListsBitmapFormatsAndMarksTheFirst)
{
	Locked([&] {
		BMenu* menu = fView->FormatField()->Menu();
		ASSERT_GT(menu->CountItems(), 3) << "the translators of the program folder";
		// The field shows the label of the marked item, so the mark on index 0 is also what the
		// user reads as the current format.
		EXPECT_TRUE(menu->IsLabelFromMarked());
		EXPECT_EQ(menu->FindMarkedIndex(), 0);
		for (int32 i = 0; i < menu->CountItems(); i++) {
			std::string label = menu->ItemAt(i)->Label();
			// A position of 0 would mean that the label begins with "Be Bitmap"; npos, for a label
			// without it, passes.
			EXPECT_NE(label.find("Be Bitmap"), 0u) << label;
			// The items share one code, so the code alone does not tell which format was picked.
			EXPECT_EQ(menu->ItemAt(i)->Command(), (uint32)kOutputFormatChosen);
		}
	});
}

// Calls the static Forwards functions directly, so no application is started and a plain TEST is
// enough.
TEST(MainWindowForwarding, ApplicationAndWindowHandOnTheirCodeLists)
{
	// Every code each forwards, and the neighbours that stay where they are.
	for (uint32 what : {131u, 132u, 133u, 139u, 140u, 144u, 146u, 147u, 148u, 149u,
	                    163u, 169u, 170u, 177u, 183u, 184u, 185u, 186u, 187u, (uint32)B_PASTE})
		EXPECT_TRUE(App::Forwards(what)) << what;
	// Of these, 129, 135, 145, 150, 162, 176 and B_REFS_RECEIVED are forwarded by the window but
	// not by the application.
	for (uint32 what :
	     {129u, 130u, 134u, 135u, 145u, 150u, 162u, 176u, 178u, 188u, (uint32)B_REFS_RECEIVED})
		EXPECT_FALSE(App::Forwards(what)) << what;
	// 133, 139, 170, 187 and B_PASTE stand in both forwarding lists, so a change to one class's
	// list has to be weighed against the other's.
	for (uint32 what : {129u, 133u, 135u, 139u, 145u, 150u, 162u, 170u, 173u, 176u, 187u,
	                    (uint32)B_PASTE, (uint32)B_REFS_RECEIVED})
		EXPECT_TRUE(Window::Forwards(what)) << what;
	// 134 and 188 are refused by the application as well.
	for (uint32 what : {128u, 134u, 136u, 138u, 151u, 161u, 171u, 174u, 175u, 188u})
		EXPECT_FALSE(Window::Forwards(what)) << what;
}

// The position is kept 5 from the left, right and bottom edges and 23 from the top. For a window
// of 730 by 415 on a screen ending at 1023, 767 the furthest corner is 1023 - 5 - 730 = 288 and
// 767 - 5 - 415 = 347, so (900, 700) becomes (288, 347), while (-100, 5) becomes (5, 23).
TEST(MainWindowPlacement, SavedPositionsArePulledOntoTheScreen)
{
	struct Case {
		BPoint saved;
		BRect screen;
		BPoint placed;
	};
	// The first row also separates clamping from snapping: a top of 30 is left alone here, though
	// SnapTarget would pull it to 23.
	const Case table[] = {
	    {BPoint(10, 30), BRect(0, 0, 799, 599), BPoint(10, 30)},      // first start: left alone
	    {BPoint(-100, 5), BRect(0, 0, 1023, 767), BPoint(5, 23)},     // off the top left
	    {BPoint(900, 700), BRect(0, 0, 1023, 767), BPoint(288, 347)}, // off the bottom right
	};
	for (const Case& c : table)
		EXPECT_EQ(Window::ClampToScreen(c.saved, 730, 415, c.screen), c.placed);
}

// Snapping aims at the same margins as clamping but also pulls in a window that is merely near an
// edge. A top of 30 is 7 from its target and moves; 43 is 20 away and stays.
TEST(MainWindowPlacement, MovesSnapToTheScreenEdges)
{
	BRect screen(0, 0, 1023, 767);
	struct Case {
		BPoint leftTop;
		bool moved;
		BPoint target;
	};
	// At (990, 400) the window would reach 1720 and 815, past both edges, so both coordinates
	// change in one step. A window already at (5, 23) must report no move, or a snapped window
	// would be asked to move again.
	const Case table[] = {
	    {BPoint(990, 400), true, BPoint(288, 347)}, // right and bottom rules
	    {BPoint(200, 30), true, BPoint(200, 23)},   // top edge at 30 snaps
	    {BPoint(200, 43), false, BPoint(200, 43)},  // at 43 it does not
	    {BPoint(5, 23), false, BPoint(5, 23)},      // already snapped
	    {BPoint(12, 100), true, BPoint(5, 100)},
	};
	for (const Case& c : table) {
		// Starts as false, so the check does not rely on SnapTarget writing the flag when nothing
		// moves.
		bool moved = false;
		BPoint target =
		    Window::SnapTarget(BRect(c.leftTop, c.leftTop + BPoint(730, 415)), screen, &moved);
		EXPECT_EQ(moved, c.moved) << c.leftTop.x << "," << c.leftTop.y;
		EXPECT_EQ(target, c.target) << c.leftTop.x << "," << c.leftTop.y;
	}
}

// Exercises on the real window what SnapTarget computes, with the native frame as the result,
// since the snap follows the move at a later moment and has to be polled for.
TEST_F(MainWindowTest, AMovedWindowSnapsOnceTheButtonIsUpUnlessSnappingIsOff)
{
	BRect screen = HeadlessScreen::Frame();
	Locked([&] { fWindow->MoveTo(200, 30); });
	EXPECT_TRUE(WaitUntil([&] { return HeadlessScreen::NativeFrame(fWindow).top == 23; }))
	    << "top 30 snaps to 23";
	EXPECT_EQ(HeadlessScreen::NativeFrame(fWindow).left, 200);

	// The left position at which the window's right edge lies 5 inside the screen. The move below
	// stops 5 short of it: on a screen ending at 1023 it goes to 283 and must end at 288.
	float right = screen.right - 5 - 730;
	Locked([&] { fWindow->MoveTo(screen.right - 740, 100); });
	EXPECT_TRUE(WaitUntil([&] { return HeadlessScreen::NativeFrame(fWindow).left == right; }));

	gPrefs->SnapToScreenEdge.value = false;
	// With snapping on, this position would end at (5, 23).
	Locked([&] { fWindow->MoveTo(12, 30); });
	// That nothing happens cannot be polled for, so the test gives a snap half a second to show
	// itself.
	snooze(500000);
	Idle();
	EXPECT_EQ(HeadlessScreen::NativeFrame(fWindow).LeftTop(), BPoint(12, 30));
}

// SetUp has removed the settings folder, so the values seen here are the program's defaults.
TEST_F(MainWindowTest, AFirstStartUsesTheDefaultsAndQuittingWritesEverySetting)
{
	EXPECT_EQ(HeadlessScreen::NativeFrame(fWindow).LeftTop(), BPoint(10, 30))
	    << "placed where the defaults say, not snapped";
	Locked([&] {
		EXPECT_EQ(fView->ViewColor(), make_color(216, 216, 216));
		EXPECT_EQ(fView->ImageBox()->ViewColor(), make_color(216, 216, 216));
	});
	struct stat st;
	EXPECT_EQ(stat((SettingsFolder() + "/filters").c_str(), &st), 0) << "made at start-up";
	// The settings are written as the program quits, so their attributes can be counted only after
	// the application thread has ended.
	Quit();
	BNode config(SettingsFile::Path().c_str());
	ASSERT_EQ(config.InitCheck(), B_OK);
	int32 count = 0;
	char name[B_ATTR_NAME_LENGTH];
	// Settings are attributes of one file, and GetNextAttrName returns an error after the last
	// one. The total of 32 is 28 + 1 + 1 + 2; a new setting changes it.
	while (config.GetNextAttrName(name) == B_OK)
		count++;
	EXPECT_EQ(count, 32) << "the 28 of the format, the support address, the maker's page and "
	                        "the panels' two folders";
	// The program must also come up from the settings it has just written; Start waits for its
	// window.
	Start();
}

// Goes through two restarts, because a saved position shows only after Quit has written the
// settings and Start has read them again.
TEST_F(MainWindowTest, PositionsAreSavedOnlyWhenAskedTo)
{
	// With SaveWinPosition off the position loaded (and corrected) at start-up goes back.
	BPoint loaded = gPrefs->MainWindowTopLeft;
	gPrefs->SaveWinPosition.value = false;
	// Snapping is off in both halves, so that the position compared is the one asked for by
	// MoveTo.
	gPrefs->SnapToScreenEdge.value = false;
	Locked([&] { fWindow->MoveTo(300, 200); });
	Idle();
	Restart();
	EXPECT_EQ(gPrefs->MainWindowTopLeft, loaded);
	// The switch itself is saved even while it keeps the position from being saved.
	EXPECT_FALSE(gPrefs->SaveWinPosition.value);

	gPrefs->SaveWinPosition.value = true;
	gPrefs->SnapToScreenEdge.value = false;
	Locked([&] { fWindow->MoveTo(200, 200); });
	Idle();
	Restart();
	EXPECT_EQ(gPrefs->MainWindowTopLeft, BPoint(200, 200));
	// The setting could be right and the window still be placed elsewhere, so the native frame is
	// compared too.
	EXPECT_EQ(HeadlessScreen::NativeFrame(fWindow).LeftTop(), BPoint(200, 200));
}

// Drops one colour on each of five groups and checks that it reaches the members of that group and
// no other group checked here. The points come from the layout: (450, 100) lies in the filter box
// at 380 to 720 by 25 to 272, and within it in the Available box, which begins at (390, 45) in the
// main view. Idle after each drop lets the window handle it before the next.
TEST_F(MainWindowTest, ADroppedColourPaintsItsGroupAndSurvivesARestart)
{
	rgb_color red = make_color(200, 30, 40);
	rgb_color green = make_color(20, 180, 60);
	rgb_color blue = make_color(30, 60, 220);
	// The thumbnail area is the background's: group 5.
	HeadlessScreen::DropColor(OnScreen(BPoint(50, 320)), red);
	Idle();
	// The Available box lies in the filter box: the whole filter group.
	HeadlessScreen::DropColor(OnScreen(BPoint(450, 100)), green);
	Idle();
	HeadlessScreen::DropColor(OnScreen(BPoint(100, 100)), blue);
	Idle();
	rgb_color grey = make_color(90, 90, 90);
	rgb_color yellow = make_color(230, 220, 40);
	HeadlessScreen::DropColor(OnScreen(BPoint(200, 400)), grey); // the status bar
	Idle();
	HeadlessScreen::DropColor(OnScreen(BPoint(700, 300)), yellow); // the file options box
	Idle();
	Locked([&] {
		EXPECT_EQ(fView->ViewColor(), red);
		// The button and the statistics label are separate views that must take the background's
		// colour along with the main view.
		EXPECT_EQ(fView->ConvertButton()->ViewColor(), red);
		EXPECT_EQ(fView->StatisticsLabel(3)->ViewColor(), red);
		EXPECT_EQ(fView->FilterBox()->ViewColor(), green);
		EXPECT_EQ(fView->ConfigureButton()->ViewColor(), green);
		EXPECT_EQ(fView->FileOptionsBox()->ViewColor(), yellow);
		EXPECT_EQ(fView->FormatField()->ViewColor(), yellow);
		EXPECT_EQ(fView->StatusBar()->ViewColor(), grey);
		EXPECT_EQ(fView->ImageBox()->ViewColor(), blue);
	});
	// Reads the pixel itself, which shows that the area was repainted and not only given a new
	// colour value.
	EXPECT_EQ(HeadlessScreen::PixelAt(fWindow, BPoint(50, 320)), red);

	// From here on the colours can only come from the saved settings, since the restart builds new
	// views.
	Restart();
	Locked([&] {
		EXPECT_EQ(fView->ViewColor(), red);
		EXPECT_EQ(fView->FilterBox()->ViewColor(), green);
		EXPECT_EQ(fView->ImageBox()->ViewColor(), blue);
		EXPECT_EQ(fView->StatusBar()->ViewColor(), grey);
		EXPECT_EQ(fView->FileOptionsBox()->ViewColor(), yellow);
	});
}

// Checks the two counters separately: the status bar through the running window, the strip's
// wording through the static CountText.
TEST_F(MainWindowTest, StatusBarCountsTheListAndTheStripCountsItsItems)
{
	std::string folder = TempFolder("status");
	std::vector<std::string> paths;
	for (const char* name : {"a.ppm", "b.ppm", "c.ppm"}) {
		paths.push_back(folder + "/" + name);
		WritePicture(paths.back(), 2, 2, 1, 2, 3);
	}
	// The lock is taken anew for each look and the result carried out in a variable, so the
	// window's thread can run and update the text between looks.
	EXPECT_TRUE(WaitUntil([&] {
		bool shown = false;
		Locked([&] { shown = std::string(fView->StatusBar()->Text()) == "0 images to convert"; });
		return shown;
	}));
	Open(paths);
	EXPECT_TRUE(WaitUntil(
	    [&] {
		    bool shown = false;
		    Locked(
		        [&] { shown = std::string(fView->StatusBar()->Text()) == "3 images to convert"; });
		    return shown;
	    },
	    1000000))
	    << "within a few pulses";

	char text[32];
	// Covers the three wordings: none, singular and plural. 1000 is written without a thousands
	// separator.
	const std::pair<int32, const char*> counts[] = {
	    {0, "no items"}, {1, "1 item"}, {2, "2 items"}, {1000, "1000 items"}};
	for (const auto& [count, expected] : counts) {
		ImageListScrollView::CountText(count, text, sizeof(text));
		EXPECT_STREQ(text, expected);
	}
	RemoveTree(folder);
}

// Moves the focus by clicking first into the active list and then into the image list. The button
// changes some time after the click, so both states are polled for.
TEST_F(MainWindowTest, ConfigureIsEnabledExactlyWhileTheActiveListHasTheFocus)
{
	auto configureEnabled = [&] {
		bool enabled = false;
		Locked([&] { enabled = fView->ConfigureButton()->IsEnabled(); });
		return enabled;
	};
	BPoint active, images;
	// Both points are converted before the first click, so no lock is held while the screen
	// delivers the clicks.
	Locked([&] {
		active = fView->ActiveList()->ConvertToScreen(BPoint(20, 20));
		images = fView->ImageList()->ConvertToScreen(BPoint(20, 20));
	});
	HeadlessScreen::Click(active);
	EXPECT_TRUE(WaitUntil(configureEnabled, 1000000));
	HeadlessScreen::Click(images);
	EXPECT_TRUE(WaitUntil([&] { return !configureEnabled(); }, 1000000));
}

TEST_F(MainWindowTest, SaveInOriginalFolderEmptiesThePathAndDisablesTheChooser)
{
	// A copy to compare with later: the box empties only the displayed path, and unticking it has
	// to bring this one back.
	std::string stored = fView->Settings().OutputDirectoryPath;
	// SetValue changes the box without sending its message, so the test posts the code that a
	// click would have sent.
	Locked([&] { fView->SaveInOriginalFolderBox()->SetValue(B_CONTROL_ON); });
	Post(kSaveInOriginalFolderChanged);
	Locked([&] {
		EXPECT_TRUE(gPrefs->SaveInOriginalFolder.value);
		EXPECT_STREQ(fView->OutputPathDisplay()->Text(), "");
		EXPECT_FALSE(fView->ChooseFolderButton()->IsEnabled());
		fView->SaveInOriginalFolderBox()->SetValue(B_CONTROL_OFF);
	});
	Post(kSaveInOriginalFolderChanged);
	Locked([&] {
		EXPECT_FALSE(gPrefs->SaveInOriginalFolder.value);
		EXPECT_EQ(fView->OutputPathDisplay()->Text(), stored);
		EXPECT_TRUE(fView->ChooseFolderButton()->IsEnabled());
	});
}

// The path of a folder comes without a closing slash, so "x/out" has to be stored and shown as
// "x/out/". Both places are compared, as the field could differ from the setting.
TEST_F(MainWindowTest, AChosenOutputFolderGetsItsSlash)
{
	std::string folder = TempFolder("out");
	// Built like a file panel's answer: the folder travels as an entry_ref under "refs".
	BMessage chosen(kOutputDirectoryChosen);
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(folder.c_str(), &ref), B_OK);
	chosen.AddRef("refs", &ref);
	Post(chosen);
	Locked([&] {
		EXPECT_EQ(std::string(fView->Settings().OutputDirectoryPath), folder + "/");
		EXPECT_EQ(std::string(fView->OutputPathDisplay()->Text()), folder + "/");
	});
	RemoveTree(folder);
}

// Calls ArgvReceived directly with a missing file beside an existing one. The first argument is
// the program's name and must not be taken for a picture either.
TEST_F(MainWindowTest, LaunchArgumentsThatNameNothingAreLeftOut)
{
	std::string folder = TempFolder("argv");
	std::string picture = folder + "/a.ppm";
	WritePicture(picture, 2, 2, 9, 9, 9);
	std::string missing = folder + "/missing.ppm";
	char* argv[] = {(char*)"quernix", (char*)missing.c_str(), (char*)picture.c_str()};
	fApp->ArgvReceived(3, argv);
	// Gives the reader time to start; before that, WaitReadersDone could find nothing running and
	// return too early.
	snooze(50000);
	WaitReadersDone();
	EXPECT_EQ(Paths(), std::vector<std::string>{picture});

	char* onlyMissing[] = {(char*)"quernix", (char*)missing.c_str()};
	fApp->ArgvReceived(2, onlyMissing);
	snooze(50000);
	WaitReadersDone();
	// With only a missing file there is nothing to add: the picture from the first call stays,
	// neither removed nor listed twice.
	EXPECT_EQ(Paths().size(), 1u);
	RemoveTree(folder);
}
