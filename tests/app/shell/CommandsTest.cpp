// The main view's commands that change things: the guards while a batch or a reader runs, a
// batch started and cancelled from the window, the filter lists and their file, and the
// program's own bitmaps.
#include "MainWindowHarness.h"

#include "FilterListView.h"
#include "ResourceBitmaps.h"

#include <BatchConverter.h>
#include <FilterHost.h>

#include <Bitmap.h>
#include <Box.h>
#include <Button.h>
#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <StatusBar.h>
#include <StringView.h>
#include <TranslationUtils.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace harness;
namespace fs = std::filesystem;

namespace {

// Sets a flag for the length of a scope, as a running batch or reader does.
class FlagSet {
public:
	// The flag must be false beforehand, because the destructor clears it and does not put back an
	// earlier value.
	explicit FlagSet(std::atomic<bool>& flag) : fFlag(flag) { fFlag = true; }
	// Also runs when a failed ASSERT leaves the test early, so the flag does not stay set for the
	// tests that follow.
	~FlagSet() { fFlag = false; }

private:
	std::atomic<bool>& fFlag;
};

} // namespace

TEST_F(MainWindowTest, ListCommandsDoNothingWhileABatchOrAReaderRuns)
{
	const std::vector<std::string> paths = {"/p/a.png", "/p/b.png", "/p/c.png"};
	for (std::atomic<bool>* flag : {&gConversionInProgress, &gDirDropInProgress}) {
		// The list is set anew for each flag, and the selection gives the command for selected
		// images something it could remove.
		SetPaths(paths);
		Locked([&] { fView->ImageList()->Select(0, 1); });
		{
			FlagSet busy(*flag);
			for (uint32 what : {kDeleteSelectedImages, kDeleteAllImages, kReverseImageList})
				Post(what);
			EXPECT_EQ(Paths(), paths);
			// Convert starts nothing while only a reader runs.
			if (flag == &gDirDropInProgress) {
				// Tried only in the reader's round: while a batch runs, the same command means
				// cancel.
				Post(kConvert);
				EXPECT_FALSE(fView->Converter()->IsRunning());
				Locked([&] { EXPECT_STREQ(fView->ConvertButton()->Label(), "Convert"); });
			}
		}
	}
	// Without the flags the same commands act.
	Post(kReverseImageList);
	// Shows that the commands do reach the list, so it was the flag that held them back above.
	EXPECT_EQ(Paths(), (std::vector<std::string>{"/p/c.png", "/p/b.png", "/p/a.png"}));
	Post(kDeleteAllImages);
	EXPECT_TRUE(Paths().empty());
}

TEST_F(MainWindowTest, DropsAndOpensWaitOutABatch)
{
	std::string folder = TempFolder("guard");
	WritePicture(folder + "/a.ppm", 2, 2, 1, 1, 1);
	{
		FlagSet busy(gConversionInProgress);
		HeadlessScreen::DropFiles(OnScreen(BPoint(100, 100)), {folder});
		// The drop has to be handled while the flag is still set; otherwise it could arrive after
		// the scope and fill the list.
		Idle();
		Open({folder});
	}
	EXPECT_TRUE(Paths().empty());
	RemoveTree(folder);
}

TEST_F(MainWindowTest, ConvertWritesTheListThroughTheChosenFormatAndFilters)
{
	std::string in = TempFolder("in");
	std::string out = TempFolder("out") + "/";
	// Red in the first column, blue elsewhere: the mirror filter moves the red to the last.
	for (const char* name : {"left.ppm", "right.ppm"}) {
		// A binary PPM of 4 by 3 pixels with three bytes each: red is 200, 10, 10 and blue is 10,
		// 10, 200, the values looked for in the result.
		std::string bytes = "P6\n4 3\n255\n";
		for (int y = 0; y < 3; y++)
			for (int x = 0; x < 4; x++)
				bytes += x == 0 ? std::string("\xc8\x0a\x0a", 3) : std::string("\x0a\x0a\xc8", 3);
		WriteFile(in + "/" + name, bytes);
	}
	gPrefs->DeleteImageList.value = false;
	// With this off, the results lie directly in the output folder, where they are looked up by
	// name below.
	gPrefs->MaintainDirStructure.value = false;
	strNEWcpy(&fView->Settings().OutputDirectoryPath, out.c_str());
	Open({in});
	ASSERT_EQ(Paths().size(), 2u);

	Locked([&] {
		BMenu* menu = fView->FormatField()->Menu();
		BMenuItem* png = nullptr;
		// The format is found by its label, so the test does not depend on the order of the menu.
		for (int32 i = 0; i < menu->CountItems(); i++)
			if (std::string(menu->ItemAt(i)->Label()).find("PNG") != std::string::npos)
				png = menu->ItemAt(i);
		ASSERT_NE(png, nullptr);
		png->SetMarked(true);
		fView->ActiveList()->AddEntry("mirror");
	});
	Post(kConvert);
	// Read straight after Post, which therefore has to return only once the window has handled the
	// command.
	Locked([&] { EXPECT_STREQ(fView->ConvertButton()->Label(), "Cancel"); });
	EXPECT_TRUE(WaitUntil([&] { return !gConversionInProgress; }, 20000000));
	// The end of the batch and the window's showing of it are separate steps, so the cleared flag
	// alone does not mean that the text and the button are up to date.
	EXPECT_TRUE(WaitUntil([&] {
		bool done = false;
		Locked([&] {
			done = std::string(fView->StatusBar()->Text()) == "2 of 2 completed" &&
			       std::string(fView->ConvertButton()->Label()) == "Convert";
		});
		return done;
	}));
	Locked([&] { EXPECT_EQ(fView->StatusBar()->CurrentValue(), fView->StatusBar()->MaxValue()); });
	EXPECT_EQ(Paths().size(), 2u) << "the list stays without DeleteImageList";

	// The names keep the inputs' stems; the extension, the contents and the type are the
	// chosen format's.
	for (const char* name : {"left.png", "right.png"}) {
		std::string path = out + name;
		EXPECT_EQ(ReadFile(path).substr(1, 3), "PNG") << path;
		BBitmap* bitmap = BTranslationUtils::GetBitmapFile(path.c_str());
		ASSERT_NE(bitmap, nullptr) << path;
		// Bounds are inclusive: 4 by 3 pixels give 3 and 2 as the right and bottom edges.
		EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 3, 2));
		const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
		// The second row, reached by BytesPerRow because rows may be padded. A pixel is stored as
		// blue, green, red, alpha, so byte 2 is the first pixel's red and byte 3 * 4 + 2 = 14 the
		// fourth one's.
		const uint8* row = bits + bitmap->BytesPerRow();
		EXPECT_EQ(row[2], 10) << "blue first after the mirror";
		EXPECT_EQ(row[0], 200);
		EXPECT_EQ(row[3 * 4 + 2], 200) << "red last";
		// GetBitmapFile hands the bitmap over to its caller.
		delete bitmap;
		BNode node(path.c_str());
		BNodeInfo info(&node);
		char type[B_MIME_TYPE_LENGTH] = "";
		EXPECT_EQ(info.GetType(type), B_OK);
		EXPECT_STREQ(type, "image/png");
	}
	RemoveTree(in);
	RemoveTree(out);
}

TEST_F(MainWindowTest, ConvertDuringABatchCancelsItAndConvertStartsAgain)
{
	std::string in = TempFolder("many");
	std::string out = TempFolder("cancelled") + "/";
	for (int i = 0; i < 60; i++)
		WritePicture(in + "/p" + std::to_string(i) + ".ppm", 300, 300, 5, (uint8)i, 9);
	// Files then leave the list as they are taken, which is how the test sees below that the batch
	// is under way.
	gPrefs->DeleteImageList.value = true;
	strNEWcpy(&fView->Settings().OutputDirectoryPath, out.c_str());
	Open({in});
	ASSERT_EQ(Paths().size(), 60u);
	Locked([&] {
		// Sixty pictures through six filters each: the batch must still be at work when the second
		// command arrives.
		for (int i = 0; i < 6; i++)
			fView->ActiveList()->AddEntry("edgelift");
	});
	Post(kConvert);
	EXPECT_TRUE(gConversionInProgress);
	// Cancelled once the workers have taken their first files.
	EXPECT_TRUE(WaitUntil([&] { return Paths().size() < 60; }));
	// No pulse between the cancel and the look at the status bar: the next pulse rightly shows
	// the new count of images instead.
	Locked([&] { fView->Window()->SetPulseRate(0); });
	// The same command that started the batch cancels it, and by its return the flag, the text and
	// the button must all show that.
	Post(kConvert);
	EXPECT_FALSE(gConversionInProgress);
	Locked([&] {
		EXPECT_STREQ(fView->StatusBar()->Text(), "canceled");
		EXPECT_STREQ(fView->ConvertButton()->Label(), "Convert");
		fView->Window()->SetPulseRate(200000);
	});
	// The flag is already false, but workers may still be finishing a file or giving it back, so
	// the list and the folder are compared only after this.
	fView->Converter()->Wait();
	// Every input is either written or listed again: the untaken ones stayed, and those the
	// cancel caught in the middle came back.
	std::set<std::string> stems;
	for (const std::string& path : Paths())
		stems.insert(fs::path(path).stem());
	size_t listed = stems.size();
	// The set drops repeated stems, so equal sizes mean that no file came back twice.
	EXPECT_EQ(listed, Paths().size()) << "none listed twice";
	// MaintainDirStructure is not set in this test, so the search goes into subfolders too. A
	// failed insert means that a file was both written and listed, or written twice.
	for (const auto& entry : fs::recursive_directory_iterator(out)) {
		if (entry.is_regular_file()) {
			EXPECT_TRUE(stems.insert(entry.path().stem()).second) << entry.path() << " listed";
		}
	}
	// Listed and written together must make up the whole input: with 45 listed, for example, 15
	// have to be written.
	EXPECT_EQ(stems.size(), 60u) << "nothing vanished: " << testing::PrintToString(stems);
	// At least one file was left over, so the cancel did cut the batch short.
	EXPECT_GT(listed, 0u);

	Post(kConvert);
	EXPECT_TRUE(WaitUntil([&] { return !gConversionInProgress; }, 60000000));
	EXPECT_TRUE(WaitUntil([&] { return Paths().empty(); }));
	RemoveTree(in);
	RemoveTree(out);
}

// A folder of everything that goes wrong in real folders, converted from the window: the good
// files are written, each bad entry is said on standard output with its reason, and the list
// keeps exactly the files that were not converted.
TEST_F(MainWindowTest, AHostileFolderLeavesInTheListExactlyWhatWasNotConverted)
{
	std::string in = TempFolder("hostile");
	std::string out = TempFolder("written") + "/";
	WritePicture(in + "/good.ppm", 3, 3, 1, 2, 3);
	mkdir((in + "/deeper").c_str(), 0755);
	WritePicture(in + "/deeper/also.ppm", 3, 3, 4, 5, 6);
	// The header promises 40 * 30 * 3 = 3600 bytes and only 100 follow: the file is listed like a
	// picture and fails only when converted.
	WriteFile(in + "/cut.ppm", "P6\n40 30\n255\n" + std::string(100, 'x')); // cut short
	// Opening a FIFO for reading waits for a writer, and none ever comes here.
	ASSERT_EQ(mkfifo((in + "/pipe.ppm").c_str(), 0644), 0);
	fs::create_symlink(in + "/loop2", in + "/loop1");
	fs::create_symlink(in + "/loop1", in + "/loop2");
	// A folder without read permission, for a user it applies to.
	bool unprivileged = geteuid() != 0;
	mkdir((in + "/locked").c_str(), 0755);
	// Written before the permissions go, since afterwards an ordinary user could not create it.
	WritePicture(in + "/locked/hidden.ppm", 2, 2, 1, 1, 1);
	chmod((in + "/locked").c_str(), 0);
	gPrefs->DeleteImageList.value = true;
	gPrefs->MaintainDirStructure.value = false;
	strNEWcpy(&fView->Settings().OutputDirectoryPath, out.c_str());

	// The capture starts before the folder is opened because the entries that cannot be read are
	// reported while it is being listed, and the damaged picture only during the batch.
	testing::internal::CaptureStdout();
	Open({in});
	std::vector<std::string> listed = Paths();
	// A folder gives its entries in no fixed order. The expected paths below are already written
	// in sorted order, with "locked" after "good".
	std::sort(listed.begin(), listed.end());
	std::vector<std::string> readable = {in + "/cut.ppm", in + "/deeper/also.ppm",
	                                     in + "/good.ppm"};
	if (!unprivileged) // the folder's permission does not keep root out
		readable.push_back(in + "/locked/hidden.ppm");
	EXPECT_EQ(listed, readable) << "the FIFO is left out, nothing hangs";
	Post(kConvert);
	EXPECT_TRUE(WaitUntil([&] { return !gConversionInProgress; }, 20000000));
	EXPECT_TRUE(WaitUntil([&] {
		bool done = false;
		Locked([&] { done = std::string(fView->ConvertButton()->Label()) == "Convert"; });
		return done;
	}));
	std::string said = testing::internal::GetCapturedStdout();
	// Permissions are given back so that RemoveTree can empty the folder.
	chmod((in + "/locked").c_str(), 0755);

	EXPECT_EQ(Paths(), std::vector<std::string>{in + "/cut.ppm"});
	// All but the cut picture: an ordinary user sees "2 of 3 completed, 1 failed", root "3 of 4
	// completed, 1 failed".
	size_t good = readable.size() - 1;
	std::string status =
	    std::to_string(good) + " of " + std::to_string(readable.size()) + " completed, 1 failed";
	Locked([&] { EXPECT_EQ(fView->StatusBar()->Text(), status); });
	snooze(400000); // two pulses: the status keeps the batch's last words
	Locked([&] { EXPECT_EQ(fView->StatusBar()->Text(), status); });
	std::vector<std::string> lines = {in + "/loop1: Too many levels of symbolic links\n",
	                                  in + "/loop2: Too many levels of symbolic links\n",
	                                  in + "/cut.ppm: damaged or truncated\n"};
	if (unprivileged)
		lines.push_back(in + "/locked: Permission denied\n");
	// Each line is looked for on its own, as their order depends on the folder's listing.
	for (const std::string& line : lines)
		EXPECT_NE(said.find(line), std::string::npos) << line << said;
	size_t written = 0;
	// Only the top level is counted: without MaintainDirStructure, the picture from "deeper" lands
	// there as well.
	for (const auto& entry : fs::directory_iterator(out))
		written += entry.is_regular_file() ? 1 : 0;
	EXPECT_EQ(written, good);
	RemoveTree(in);
	RemoveTree(out);
}

TEST_F(MainWindowTest, FilterButtonsMoveFiltersIntoAndOutOfTheChain)
{
	// Two are needed because the test later takes out the second entry of the chain.
	ASSERT_GE(gLoadedFilters, 2) << "the program folder's filters";
	std::vector<std::string> available = Texts(fView->AvailableList());
	ASSERT_EQ(available.size(), (size_t)gLoadedFilters);

	Post(kMoveSelectedFilterRight); // no selection: nothing
	EXPECT_TRUE(Texts(fView->ActiveList()).empty());
	Post(kMoveAllFiltersRight);
	Post(kMoveAllFiltersRight);
	std::vector<std::string> twice = available;
	// The buttons copy: the available list keeps its filters, so moving all twice gives the whole
	// list two times over, in order.
	twice.insert(twice.end(), available.begin(), available.end());
	EXPECT_EQ(Texts(fView->ActiveList()), twice);

	Locked([&] { fView->ActiveList()->Select(1); });
	Post(kMoveSelectedFilterLeft);
	// Only the entry at the selected place goes; the same filter further down the chain stays.
	twice.erase(twice.begin() + 1);
	EXPECT_EQ(Texts(fView->ActiveList()), twice);
	Post(kMoveAllFiltersLeft);
	EXPECT_TRUE(Texts(fView->ActiveList()).empty());

	// During a batch only ">" still works.
	Locked([&] { fView->AvailableList()->Select(0); });
	{
		FlagSet busy(gConversionInProgress);
		Post(kMoveAllFiltersRight);
		EXPECT_TRUE(Texts(fView->ActiveList()).empty());
		Post(kMoveSelectedFilterRight);
		// One entry, put in during the batch, then serves to show that neither "<" nor "<<" takes
		// anything out.
		EXPECT_EQ(Texts(fView->ActiveList()), std::vector<std::string>{available[0]});
		Locked([&] { fView->ActiveList()->Select(0); });
		Post(kMoveSelectedFilterLeft);
		Post(kMoveAllFiltersLeft);
		EXPECT_EQ(Texts(fView->ActiveList()).size(), 1u);
	}
}

TEST_F(MainWindowTest, SelectingAFilterShowsItsInformationAndClearsTheOtherList)
{
	std::string name = Texts(fView->AvailableList()).at(0);
	Locked([&] {
		fView->ActiveList()->AddEntry(name.c_str());
		fView->ActiveList()->Select(0);
	});
	Idle();
	Idle(); // the selection notice goes through the application
	// The active list has a selection by now, which this one must clear: the two lists share one
	// information box.
	Locked([&] { fView->AvailableList()->Select(0); });
	Idle();
	Idle();
	// The expected texts come from the loaded filter itself, so the test holds whichever filter is
	// first in the list.
	Filter* filter = gExternalFilters[FindFilter(name.c_str())];
	Locked([&] {
		EXPECT_FALSE(fView->ActiveList()->IsItemSelected(0));
		EXPECT_EQ(std::string(fView->FilterInfoBox()->Label()), name);
		EXPECT_STREQ(fView->FilterAuthor()->Text(), filter->author);
		EXPECT_STREQ(fView->FilterVersion()->Text(), filter->version);
		EXPECT_STREQ(fView->FilterDescription()->Text(), filter->description);
	});
}

TEST_F(MainWindowTest, DoubleClickOnAnAvailableFilterAppendsIt)
{
	BPoint first;
	std::string name = Texts(fView->AvailableList()).at(0);
	Locked([&] {
		// A point just inside the first item. Clicks are given in screen coordinates, and the
		// conversion needs the window locked.
		first = fView->AvailableList()->ConvertToScreen(
		    fView->AvailableList()->ItemFrame(0).LeftTop() + BPoint(5, 3));
	});
	// The last argument is the click count, so the pair arrives as a double click does. Exactly
	// one entry at the end shows that the first click alone appends nothing.
	HeadlessScreen::Click(first, B_PRIMARY_MOUSE_BUTTON, 1);
	Idle();
	HeadlessScreen::Click(first, B_PRIMARY_MOUSE_BUTTON, 2);
	Idle();
	Idle();
	EXPECT_EQ(Texts(fView->ActiveList()), std::vector<std::string>{name});
}

TEST_F(MainWindowTest, DraggingTheFirstActiveFilterBelowTheLastMakesItTheLast)
{
	Locked([&] {
		for (const char* name : {"mirror", "worn", "edgelift"})
			fView->ActiveList()->AddEntry(name);
	});
	BPoint from, below;
	Locked([&] {
		FilterListView* list = fView->ActiveList();
		from = list->ConvertToScreen(list->ItemFrame(0).LeftTop() + BPoint(5, 3));
		// Twenty pixels under the last item, still in line with the place where the drag begins.
		below = list->ConvertToScreen(list->ItemFrame(2).LeftBottom() + BPoint(5, 20));
	});
	HeadlessScreen::MovePointer(from);
	HeadlessScreen::Press();
	// Gives the window time to take in the press before the pointer moves; the later pause does
	// the same for the drag before the release.
	snooze(100000);
	HeadlessScreen::MovePointer(from + BPoint(0, 8));
	HeadlessScreen::MovePointer(below);
	snooze(300000);
	HeadlessScreen::Release();
	Idle();
	// The dragged filter is moved and not copied: three entries remain, and the other two keep
	// their order.
	EXPECT_EQ(Texts(fView->ActiveList()), (std::vector<std::string>{"worn", "edgelift", "mirror"}));
}

TEST_F(MainWindowTest, FilterListFilesRoundTripAndSkipWhatNoFilterIsCalled)
{
	std::string folder = TempFolder("filterlist");
	Locked([&] {
		// The same filter twice, since a chain may repeat one and the file has to keep both.
		for (const char* name : {"mirror", "worn", "mirror"})
			fView->ActiveList()->AddEntry(name);
	});
	BMessage save(kSaveFilterList);
	entry_ref dir;
	ASSERT_EQ(get_ref_for_path(folder.c_str(), &dir), B_OK);
	// "directory" and "name" are the fields a file panel sends with a save request, so the test
	// needs no panel.
	save.AddRef("directory", &dir);
	save.AddString("name", "chain");
	Post(save);
	EXPECT_EQ(ReadFile(folder + "/chain"), "mirror\nworn\nmirror\n");
	BNode node((folder + "/chain").c_str());
	BNodeInfo info(&node);
	char type[B_MIME_TYPE_LENGTH] = "";
	info.GetType(type);
	EXPECT_STREQ(type, kFilterListType);

	// Opened after what the chain holds; a name of no add-on, a name with a trailing blank or
	// carriage return, a line far too long and a last line without newline are left out.
	WriteFile(folder + "/hand", "worn\nnosuchfilter\nmirror \nworn\r\n" + std::string(300, 'x') +
	                                "\nedgelift\nmirror");
	// Both files travel in one message and are appended in its order: three entries already in the
	// chain, three from "chain", then "worn" and "edgelift" from "hand", eight in all.
	BMessage open(kFilterListChosen);
	for (const char* name : {"chain", "hand"}) {
		entry_ref ref;
		get_ref_for_path((folder + "/" + name).c_str(), &ref);
		open.AddRef("refs", &ref);
	}
	Post(open);
	std::vector<std::string> expected = {"mirror", "worn",   "mirror", "mirror",
	                                     "worn",   "mirror", "worn",   "edgelift"};
	EXPECT_TRUE(WaitUntil([&] { return Texts(fView->ActiveList()).size() >= expected.size(); }));
	// The wait ends as soon as eight entries are there; the pause lets a wrong ninth one arrive
	// before the comparison.
	snooze(100000);
	EXPECT_EQ(Texts(fView->ActiveList()), expected);

	// Empty chain, empty file.
	Post(kMoveAllFiltersLeft);
	// The file already exists with three names, and saving an empty chain must leave none of them
	// behind.
	Post(save);
	EXPECT_EQ(ReadFile(folder + "/chain"), "");
	RemoveTree(folder);
}

TEST_F(MainWindowTest, SavingIntoAFolderThatCannotTakeTheFileSaysSo)
{
	BMessage save(kSaveImageList);
	entry_ref dir;
	// /proc takes no new files, not even from root, so the test works for any user.
	ASSERT_EQ(get_ref_for_path("/proc", &dir), B_OK);
	save.AddRef("directory", &dir);
	save.AddString("name", "list");
	Post(save);
	EXPECT_TRUE(WaitUntil([&] {
		std::vector<std::string> texts = AlertTexts();
		return texts.size() == 1 && texts[0] == "Could not create file.";
	}));
	CloseAlerts();
	// Without a name nothing happens at all.
	BMessage nameless(kSaveImageList);
	nameless.AddRef("directory", &dir);
	Post(nameless);
	// Nothing can be waited for when nothing should happen, so an alert is given time to appear.
	snooze(100000);
	EXPECT_TRUE(AlertTexts().empty());
}

TEST_F(MainWindowTest, ResourceBitmapsComeFromTheProgramFile)
{
	char* path = AppFilePath();
	struct {
		int32 id;
		BRect bounds;
		color_space space;
	} table[] = {
	    {kOstrelLogoBitmap, BRect(0, 0, 299, 61), B_RGBA32},
	    {kBarberPoleBitmap, BRect(0, 0, 7, 17), B_RGB32},
	    {kImageListSmallIcon, BRect(0, 0, 15, 15), B_CMAP8},
	    {kImageListLargeIcon, BRect(0, 0, 31, 31), B_CMAP8},
	    {kFilterListSmallIcon, BRect(0, 0, 15, 15), B_CMAP8},
	    {kFilterListLargeIcon, BRect(0, 0, 31, 31), B_CMAP8},
	};
	for (const auto& e : table) {
		BBitmap* bitmap = nullptr;
		// The bitmap is handed back through the first argument and is the caller's to delete.
		GetBitmapFromResources(bitmap, e.id, path);
		ASSERT_NE(bitmap, nullptr) << e.id;
		EXPECT_EQ(bitmap->Bounds(), e.bounds) << e.id;
		EXPECT_EQ(bitmap->ColorSpace(), e.space) << e.id;
		delete bitmap;
	}
	EXPECT_TRUE(AlertTexts().empty());

	// With an unknown id the pointer stays null and two alerts appear, one for the lookup and one
	// for the bitmap that could not be made.
	BBitmap* missing = nullptr;
	GetBitmapFromResources(missing, 99, path);
	EXPECT_EQ(missing, nullptr);
	EXPECT_TRUE(WaitUntil([&] { return AlertTexts().size() == 2; }));
	std::vector<std::string> texts = AlertTexts();
	// The alerts are separate windows whose order is not fixed, so their texts are sorted first.
	std::sort(texts.begin(), texts.end());
	EXPECT_EQ(texts, (std::vector<std::string>{"Could not find specified resource.",
	                                           "Error while inflating bitmap."}));
	CloseAlerts();
	free(path);

	// The list-file types were installed with these icons.
	BMimeType type(kImageListType);
	EXPECT_TRUE(type.IsInstalled());
	// B_MINI_ICON needs a bitmap of 16 by 16 pixels, which inclusive bounds write as 0 to 15.
	BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
	EXPECT_EQ(type.GetIcon(&icon, B_MINI_ICON), B_OK);
	char description[B_MIME_TYPE_LENGTH] = "";
	type.GetShortDescription(description);
	EXPECT_STREQ(description, "Quernix imagelist file");
}

TEST_F(MainWindowTest, FormatSettingsOpensOneWindowForTheMarkedFormat)
{
	auto settingsWindows = [] {
		int32 count = 0;
		for (int32 i = 0; i < BWindow::CountWindows(); i++) {
			BWindow* window = BWindow::WindowAt(i);
			// Windows can come and go while they are counted, so a null pointer or a failed lock
			// is passed over; the title is read only under the lock.
			if (window != nullptr && window->Lock()) {
				count += std::string(window->Title()) == "Translator Settings";
				window->Unlock();
			}
		}
		return count;
	};
	Post(kTranslatorSettings);
	ASSERT_TRUE(WaitUntil([&] { return settingsWindows() == 1; }));
	// Asked again, the earlier window makes way for the new one.
	Post(kTranslatorSettings);
	// One window is open before the second command as well, so without the pause the wait could
	// succeed on the old one.
	snooze(300000);
	EXPECT_TRUE(WaitUntil([&] { return settingsWindows() == 1; }));
	// Escape closes it, as it does a dialog.
	const char escape[2] = {B_ESCAPE, 0};
	HeadlessScreen::TypeKey(escape);
	EXPECT_TRUE(WaitUntil([&] { return settingsWindows() == 0; })) << "Escape closes it";
	// Goes backwards because each Quit takes a window off the list and would shift those after it.
	// Quit is called with the window locked and needs no Unlock; the main window is left to the
	// fixture.
	for (int32 i = BWindow::CountWindows() - 1; i >= 0; i--) {
		BWindow* window = BWindow::WindowAt(i);
		if (window != nullptr && window != fWindow && window->Lock())
			window->Quit();
	}
}
