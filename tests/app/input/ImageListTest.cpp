// The image list: deleting, reversing and sorting it, adding to it by drops on each box and by
// the open panel, folder trees with links back to their parents, the image list file, and the
// thumbnail with its facts.
#include "../../support/TestVideos.h"
#include "../shell/MainWindowHarness.h"

#include "ListFiles.h"
#include "ThumbnailFacts.h"

#include <Bitmap.h>
#include <StringView.h>
#include <TextControl.h>

#include <algorithm>

using namespace harness;

namespace {

// Nothing creates these files: the tests that use them only look at the order of the entries. The
// digit in each name is its index in the list.
const std::vector<std::string> kFive = {"/x/0.png", "/x/1.png", "/x/2.png", "/x/3.png", "/x/4.png"};

} // namespace

// Items 1 and 3 are selected so that the first removal shifts the second: once /x/1.png is gone,
// index 3 holds /x/4.png, and a deletion using the old indices would take the wrong item.
TEST_F(MainWindowTest, DeleteRemovesTheSelectedItemsAndKeepsTheOrderOfTheRest)
{
	SetPaths(kFive);
	Locked([&] {
		fView->ImageList()->Select(1);
		fView->ImageList()->Select(3, true);
	});
	Post(kDeleteSelectedImages);
	EXPECT_EQ(Paths(), (std::vector<std::string>{"/x/0.png", "/x/2.png", "/x/4.png"}));
	// Nothing selected: nothing goes.
	Post(kDeleteSelectedImages);
	EXPECT_EQ(Paths().size(), 3u);
	// Delete All, and the keys: Shift-Delete empties the list.
	Post(kDeleteAllImages);
	EXPECT_TRUE(Paths().empty());
	SetPaths(kFive);
	// Keys go to the view that has the focus, so the list must have it before the Delete key
	// (0x7f) is typed.
	Locked([&] { fView->ImageList()->MakeFocus(); });
	HeadlessScreen::TypeKey("\x7f", B_SHIFT_KEY);
	// The key's notice goes through the application to the window.
	EXPECT_TRUE(WaitUntil([&] { return Paths().empty(); }));
	// The listed-paths set followed every removal.
	Locked([&] { EXPECT_FALSE(fView->ImageList()->HasPath("/x/2.png")); });
}

// With five items the swaps are 0 with 4 and 1 with 3, and the middle one stays. A single item has
// no partner and must come through unchanged.
TEST_F(MainWindowTest, ReverseSwapsFromBothEndsAndTheToggleReversesTwice)
{
	SetPaths(kFive);
	Post(kReverseImageList);
	std::vector<std::string> reversed(kFive.rbegin(), kFive.rend());
	EXPECT_EQ(Paths(), reversed);
	SetPaths({"/only.png"});
	Post(kReverseImageList);
	EXPECT_EQ(Paths(), std::vector<std::string>{"/only.png"});

	// The toggle square in the corner between the scroll bars.
	SetPaths(kFive);
	BPoint toggle;
	Locked([&] {
		// The square's corner is in the scroll view's own coordinates while the click takes screen
		// ones. The 6 pixels move the point off the corner and into the square.
		toggle = fView->ImageListScroll()->ConvertToScreen(
		    fView->ImageListScroll()->ToggleSquare().LeftTop() + BPoint(6, 6));
	});
	HeadlessScreen::Click(toggle);
	Idle();
	EXPECT_EQ(Paths(), reversed);
	Locked([&] { EXPECT_TRUE(fView->ImageListScroll()->DirectionFlag()); });
	// The second click reverses the reversed list, which gives the first order again, and the
	// direction flag must fall back with it.
	HeadlessScreen::Click(toggle);
	Idle();
	EXPECT_EQ(Paths(), kFive);
	Locked([&] { EXPECT_FALSE(fView->ImageListScroll()->DirectionFlag()); });
}

// The depths here are 3, 2, 1 and 0 folders. A comparison of the text alone would give exactly the
// opposite of the expected order, since "/a/b/c/z.png" is the lowest string and "/zz.png" the
// highest.
TEST(ImageListOrder, ShallowerFoldersSortFirstWhateverTheNames)
{
	std::vector<std::string> paths = {"/a/b/c/z.png", "/a/b/y.jpg", "/b/x.jpg", "/zz.png"};
	std::vector<BStringItem*> items;
	for (const std::string& path : paths)
		items.push_back(new BStringItem(path.c_str()));
	std::vector<BListItem*> sorted(items.begin(), items.end());
	std::reverse(sorted.begin(), sorted.end());
	// CompareFunc takes pointers to the item pointers, as BListView's sorting does, hence the
	// addresses of a and b. Its negative result, meaning that a comes first, becomes the true that
	// stable_sort expects.
	std::stable_sort(sorted.begin(), sorted.end(), [](BListItem* const& a, BListItem* const& b) {
		return ImageListView::CompareFunc(&a, &b) < 0;
	});
	std::vector<std::string> texts;
	for (BListItem* item : sorted)
		texts.push_back(static_cast<BStringItem*>(item)->Text());
	EXPECT_EQ(texts,
	          (std::vector<std::string>{"/zz.png", "/b/x.jpg", "/a/b/y.jpg", "/a/b/c/z.png"}));
	// The items were never added to a list view, so the test still owns them.
	for (BStringItem* item : items)
		delete item;
}

// Gives each test a tree three levels deep with one picture on each level, a text file at the top,
// and a link in "deep" that leads back to the top.
class DropTest : public MainWindowTest {
protected:
	void SetUp() override
	{
		MainWindowTest::SetUp();
		fFolder = TempFolder("tree");
		mkdir((fFolder + "/deep").c_str(), 0755);
		mkdir((fFolder + "/deep/deeper").c_str(), 0755);
		WritePicture(fFolder + "/deep/deeper/c.ppm", 2, 2, 1, 1, 1);
		WritePicture(fFolder + "/deep/b.ppm", 2, 2, 1, 1, 1);
		WritePicture(fFolder + "/a.ppm", 2, 2, 1, 1, 1);
		WriteFile(fFolder + "/notes.txt", "not a picture\n");
		// A link back to the top of the tree.
		if (symlink(fFolder.c_str(), (fFolder + "/deep/loop").c_str()) != 0)
			ADD_FAILURE() << "no link";
	}
	void TearDown() override
	{
		MainWindowTest::TearDown();
		RemoveTree(fFolder);
	}

	// Takes a point in view coordinates. The 20 ms pause gives a reader time to start, as a wait
	// begun too early could find none running and return before anything was added.
	void Drop(BPoint viewPoint, const std::vector<std::string>& paths)
	{
		HeadlessScreen::DropFiles(OnScreen(viewPoint), paths);
		Idle();
		snooze(20000);
		WaitReadersDone();
	}

	std::string fFolder;
};

TEST_F(DropTest, AFolderDroppedOnTheImageBoxAddsItsTreeOnceSortedShallowFirst)
{
	Drop(BPoint(100, 100), {fFolder});
	std::vector<std::string> expected = {fFolder + "/a.ppm", fFolder + "/deep/b.ppm",
	                                     fFolder + "/deep/deeper/c.ppm"};
	EXPECT_EQ(Paths(), expected) << "the text file is filtered and the loop ends";
	Drop(BPoint(100, 100), {fFolder});
	EXPECT_EQ(Paths(), expected) << "the same folder again adds nothing";

	// The three pictures are already listed and are not added again, so the only new entry is
	// notes.txt: 3 + 1 = 4.
	gPrefs->FilterNonImages.value = false;
	Drop(BPoint(100, 100), {fFolder});
	EXPECT_EQ(Paths().size(), 4u) << "without the filter rule the text file comes too";
}

// The drop point decides what a drop means: (500, 350) lies in the file options box, (100, 100) in
// the image box and (50, 320) in neither. A folder taken as output folder is stored with a slash
// at its end, and the image list stays empty.
TEST_F(DropTest, AFolderDroppedOnTheFileOptionsBoxBecomesTheOutputFolder)
{
	std::string before = fView->Settings().OutputDirectoryPath;
	Drop(BPoint(500, 350), {fFolder + "/a.ppm"});
	EXPECT_EQ(std::string(fView->Settings().OutputDirectoryPath), before)
	    << "a file changes nothing";
	Drop(BPoint(500, 350), {fFolder + "/deep"});
	EXPECT_EQ(std::string(fView->Settings().OutputDirectoryPath), fFolder + "/deep/");
	Locked([&] { EXPECT_EQ(std::string(fView->OutputPathDisplay()->Text()), fFolder + "/deep/"); });
	EXPECT_TRUE(Paths().empty());
	// Outside both boxes: nothing at all.
	Drop(BPoint(50, 320), {fFolder});
	EXPECT_TRUE(Paths().empty());
}

TEST_F(DropTest, OpenedFilesAreAddedWhereverTheWindowIs)
{
	// The deeper file is passed first, so the expected result shows that opened files are sorted
	// too.
	Open({fFolder + "/deep/b.ppm", fFolder + "/a.ppm"});
	EXPECT_EQ(Paths(), (std::vector<std::string>{fFolder + "/a.ppm", fFolder + "/deep/b.ppm"}));
}

TEST_F(DropTest, CancellingAReaderKeepsWhatItAddedUnsorted)
{
	// Enough pictures that the reader is still at work when the cancel comes.
	std::string many = TempFolder("many");
	const size_t kPictures = 3000;
	// Counting from 10000 gives all the names the same length, so their text order is their number
	// order and is_sorted below has a plain meaning.
	for (size_t i = 0; i < kPictures; i++)
		WritePicture(many + "/p" + std::to_string(10000 + i) + ".ppm", 1, 1, 1, 1, 1);
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(many.c_str(), &ref), B_OK);
	BMessage open(kImagesChosen);
	open.AddRef("refs", &ref);
	// The message is built and posted by hand because the cancel has to arrive while the reader is
	// still running. The wait for a first path then ensures that there is something to keep.
	Post(open);
	ASSERT_TRUE(WaitUntil([&] { return !Paths().empty(); }));
	Post(kCancelAddition);
	WaitReadersDone();
	std::vector<std::string> kept = Paths();
	EXPECT_GT(kept.size(), 0u);
	EXPECT_LT(kept.size(), kPictures) << "stopped before the end";
	EXPECT_FALSE(gCancelFileDrop) << "cleared when the reader ends";
	// In the folder's order, as the reader found them: the sort at the end was skipped.
	if (kept.size() > 10) {
		// A few entries could come out of the folder in sorted order by chance, so the order is
		// checked only when more than ten were kept.
		EXPECT_FALSE(std::is_sorted(kept.begin(), kept.end()));
	}
	// rfind with position 0 can match only at the start of the string, so a result of 0 means that
	// the path begins with this prefix.
	for (const std::string& path : kept)
		EXPECT_EQ(path.rfind(many + "/p", 0), 0u) << path;

	// A reader that finds the flag set stops at once; asking to cancel with no reader running
	// clears the flag.
	Post(kDeleteAllImages);
	gCancelFileDrop = true;
	Open({fFolder});
	EXPECT_TRUE(Paths().empty());
	EXPECT_FALSE(gCancelFileDrop);
	gCancelFileDrop = true;
	Post(kCancelAddition);
	EXPECT_FALSE(gCancelFileDrop);
	RemoveTree(many);
}

// The list is reversed before saving so that the file's order, c, b, a, differs from the sorted
// one. That tells apart the two rules: saving writes the list as it stands, and opening sorts what
// it read.
TEST_F(DropTest, ImageListFilesRoundTripInListOrder)
{
	std::string listFolder = TempFolder("imagelist");
	Open({fFolder});
	std::vector<std::string> listed = Paths();
	ASSERT_EQ(listed.size(), 3u);
	Post(kReverseImageList);

	// Built like the message of a save panel: "directory" holds the folder and "name" the file to
	// create in it.
	BMessage save(kSaveImageList);
	entry_ref dir;
	ASSERT_EQ(get_ref_for_path(listFolder.c_str(), &dir), B_OK);
	save.AddRef("directory", &dir);
	save.AddString("name", "pictures");
	Post(save);
	std::string saved = ReadFile(listFolder + "/pictures");
	EXPECT_EQ(saved, listed[2] + "\n" + listed[1] + "\n" + listed[0] + "\n");
	BNode node((listFolder + "/pictures").c_str());
	BNodeInfo info(&node);
	char type[B_MIME_TYPE_LENGTH] = "";
	info.GetType(type);
	EXPECT_STREQ(type, kImageListType);

	Post(kDeleteAllImages);
	Open({listFolder + "/pictures"}, kImageListChosen);
	EXPECT_EQ(Paths(), listed) << "back in folder order";
	Open({listFolder + "/pictures"}, kImageListChosen);
	EXPECT_EQ(Paths(), listed) << "opening it twice adds nothing";

	// A line naming a FIFO is refused, never listed where a worker would open it and wait.
	Post(kDeleteAllImages);
	// The name ends in .png so that the refusal has to come from the kind of file, not from its
	// ending. The picture on the next line must still be listed after it.
	std::string fifo = listFolder + "/pipe.png";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
	WriteFile(listFolder + "/with-pipe", fifo + "\n" + listed[0] + "\n");
	BNode withPipe((listFolder + "/with-pipe").c_str());
	// WriteFile puts down only the text, so the type that a saved list carries is set separately.
	BNodeInfo(&withPipe).SetType(kImageListType);
	testing::internal::CaptureStdout();
	Open({listFolder + "/with-pipe"}, kImageListChosen);
	std::string said = testing::internal::GetCapturedStdout();
	EXPECT_EQ(Paths(), std::vector<std::string>{listed[0]});
	EXPECT_NE(said.find(fifo + ": not a regular file\n"), std::string::npos) << said;

	// Dropped on the window, an image list file is read like Open ImageList.
	Post(kDeleteAllImages);
	HeadlessScreen::DropFiles(OnScreen(BPoint(100, 100)), {listFolder + "/pictures"});
	Idle();
	snooze(50000);
	WaitReadersDone();
	EXPECT_TRUE(WaitUntil([&] { return Paths().size() == 3; }));
	RemoveTree(listFolder);
}

// A line of 1279 characters is passed on while one of 1280 is dropped whole, and reading goes on
// with the line after it. An empty line is passed on as an empty string. "/c" has no newline and
// is left out, and a missing file gives an error status.
TEST(ListFileReader, LongLinesAreSkippedAndTheLastLineNeedsItsNewline)
{
	std::string folder = TempFolder("lines");
	std::string path = folder + "/list";
	WriteFile(path, "/a\n" + std::string(1280, 'x') + "\n/b\n" + std::string(1279, 'y') + "\n\n/c");
	std::vector<std::string> lines;
	EXPECT_EQ(ReadListFile(path.c_str(), kImageListLineLength,
	                       [&](const std::string& line) {
		                       lines.push_back(line);
		                       return true;
	                       }),
	          B_OK);
	EXPECT_EQ(lines, (std::vector<std::string>{"/a", "/b", std::string(1279, 'y'), ""}));
	EXPECT_NE(
	    ReadListFile((folder + "/missing").c_str(), 10, [](const std::string&) { return true; }),
	    B_OK);
	RemoveTree(folder);
}

TEST_F(DropTest, SelectingAnImageShowsItsThumbnailAndFacts)
{
	std::string wide = fFolder + "/wide.ppm";
	WritePicture(wide, 1000, 500, 250, 0, 0);
	Open({wide});
	Locked([&] { fView->ImageList()->Select(0); });
	Idle();
	Idle();
	// The thumbnail does not have to be there at once, so it is polled. The lock is taken anew for
	// each try, leaving the window free to work in between.
	ASSERT_TRUE(WaitUntil([&] {
		bool shown = false;
		Locked([&] { shown = fView->Thumbnail() != nullptr; });
		return shown;
	}));
	Locked([&] {
		// The thumbnail frame runs from 10 to 100 across and from 277 to 367 down. A 2:1 picture
		// fills its width of 90 and gets a height of about 45, so 22.5 remain above and below and
		// the top is near 299.5.
		BRect destination = fView->ThumbnailDestination();
		EXPECT_EQ(destination.left, 10);
		EXPECT_EQ(destination.right, 100);
		EXPECT_NEAR(destination.Height(), 45, 0.1);
		EXPECT_NEAR(destination.top, 277 + (90 - 45) / 2.0, 0.1);
		struct stat st;
		ASSERT_EQ(stat(wide.c_str(), &st), 0);
		EXPECT_EQ(std::string(fView->StatisticsLabel(0)->Text()), SizeText(st.st_size));
		// The pixels alone take 1000 x 500 x 3 = 1,500,000 bytes, or 1.43 MB. The last digits are
		// left open because the file's header adds a few bytes.
		EXPECT_EQ(SizeText(st.st_size).rfind("Size: 1.4MB (1,500,", 0), 0u);
		EXPECT_STREQ(fView->StatisticsLabel(4)->Text(), "Dimensions: 1000 x 500 pixels");
		EXPECT_EQ(std::string(fView->StatisticsLabel(3)->Text()).rfind("Kind: image/", 0), 0u);
		EXPECT_EQ(std::string(fView->StatisticsLabel(5)->Text()).rfind("Color space: B_RGB", 0),
		          0u);
		EXPECT_EQ(std::string(fView->StatisticsLabel(1)->Text()).rfind("Created: ", 0), 0u);
		EXPECT_FALSE(fView->StatisticsLabel(0)->IsHidden());
	});
	// The picture is on screen, red in the middle of the thumbnail.
	rgb_color middle = HeadlessScreen::PixelAt(fWindow, BPoint(55, 322));
	EXPECT_GT(middle.red, 200);
	EXPECT_LT(middle.green, 40);

	// An emptied list takes the thumbnail and hides the facts at the next pulse.
	Post(kDeleteAllImages);
	EXPECT_TRUE(WaitUntil(
	    [&] {
		    bool gone = false;
		    Locked([&] {
			    gone = fView->Thumbnail() == nullptr && fView->StatisticsLabel(0)->IsHidden();
		    });
		    return gone;
	    },
	    1000000));
}

TEST_F(DropTest, TheThumbnailAndFactsGoWithTheirItemOrTheirFile)
{
	std::string red = fFolder + "/red.ppm";
	std::string blue = fFolder + "/blue.ppm";
	std::string green = fFolder + "/green.ppm";
	WritePicture(red, 40, 20, 250, 0, 0);
	WritePicture(blue, 40, 20, 0, 0, 250);
	WritePicture(green, 40, 20, 0, 250, 0);
	Open({blue, green, red});
	ASSERT_EQ(Paths(), (std::vector<std::string>{blue, green, red}));
	// Waits until the picture and the size text agree with the argument in the same look: both
	// present for true, both absent for false. One without the other does not count.
	auto shows = [&](bool picture) {
		return WaitUntil([&] {
			bool thumbnail = false;
			std::string size;
			Locked([&] {
				thumbnail = fView->Thumbnail() != nullptr;
				size = fView->StatisticsLabel(0)->Text();
			});
			return thumbnail == picture && size.empty() == !picture;
		});
	};

	// Deleting the item shown, with others left in the list.
	Locked([&] { fView->ImageList()->Select(0); });
	ASSERT_TRUE(shows(true));
	Post(kDeleteSelectedImages);
	EXPECT_TRUE(shows(false)) << "the deleted item's picture and facts went with it";
	ASSERT_EQ(Paths(), (std::vector<std::string>{green, red}));

	// A file gone from the disk since it was listed shows nothing, not the facts of nothing.
	Locked([&] { fView->ImageList()->Select(1); });
	// The red picture has to be up first. Otherwise the empty state left by the deletion would
	// already satisfy the check after the next selection.
	ASSERT_TRUE(shows(true));
	ASSERT_EQ(unlink(green.c_str()), 0);
	Locked([&] { fView->ImageList()->Select(0); });
	EXPECT_TRUE(shows(false));
	Locked([&] {
		for (int32 i = 0; i < 6; i++)
			EXPECT_STREQ(fView->StatisticsLabel(i)->Text(), "") << i;
	});
}

TEST_F(DropTest, AVideoShowsItsFirstFrameAndWhatCannotBeShownClearsTheThumbnail)
{
	std::string video = fFolder + "/green.avi";
	// Five frames: 0.2 seconds at 25 per second. In FFmpeg "lime" is full green (0, 255, 0), while
	// its "green" is only half as bright and would miss the limit of 200 below.
	ASSERT_TRUE(RunFFmpeg(
	    {"-f", "lavfi", "-i", "color=c=lime:s=40x20:r=25:d=0.2", "-c:v", "mjpeg", video}));
	std::string damaged = fFolder + "/damaged.avi";
	WriteFile(damaged, "RIFF....AVI LIST and nothing after it");
	{
		// The type is set by hand because the contents are no usable video; with it the file is
		// listed even while non-images are filtered out. The block closes the node before the
		// window opens the file.
		BNode node(damaged.c_str());
		BNodeInfo(&node).SetType("video/x-msvideo");
	}
	Open({video, damaged});
	ASSERT_EQ(Paths(), (std::vector<std::string>{video, damaged}));
	// The pointer is only compared with nullptr. Once the lock is released the window may replace
	// the bitmap, so it must not be read through this pointer.
	auto shown = [&] {
		const BBitmap* thumbnail = nullptr;
		Locked([&] { thumbnail = fView->Thumbnail(); });
		return thumbnail;
	};

	Locked([&] { fView->ImageList()->Select(0); });
	ASSERT_TRUE(WaitUntil([&] { return shown() != nullptr; }));
	Idle();
	Locked([&] {
		EXPECT_STREQ(fView->StatisticsLabel(3)->Text(), "Kind: video/x-msvideo");
		EXPECT_STREQ(fView->StatisticsLabel(4)->Text(), "Dimensions: 40 x 20 pixels");
		EXPECT_STREQ(fView->StatisticsLabel(5)->Text(), "Color space: B_RGB32");
	});
	rgb_color middle = HeadlessScreen::PixelAt(fWindow, BPoint(55, 322));
	EXPECT_GT(middle.green, 200);
	EXPECT_LT(middle.red, 40);

	// The damaged video has no picture: the green frame and its facts go.
	Locked([&] { fView->ImageList()->Select(1); });
	ASSERT_TRUE(WaitUntil([&] { return shown() == nullptr; }));
	Idle();
	Locked([&] {
		// Type and size come from the file itself and remain. Dimensions and colour space need a
		// decoded picture, so their labels are emptied.
		EXPECT_STREQ(fView->StatisticsLabel(3)->Text(), "Kind: video/x-msvideo");
		EXPECT_STREQ(fView->StatisticsLabel(4)->Text(), "");
		EXPECT_STREQ(fView->StatisticsLabel(5)->Text(), "");
		struct stat st;
		ASSERT_EQ(stat(damaged.c_str(), &st), 0);
		EXPECT_EQ(std::string(fView->StatisticsLabel(0)->Text()), SizeText(st.st_size));
	});
	middle = HeadlessScreen::PixelAt(fWindow, BPoint(55, 322));
	EXPECT_GT(middle.red, 100) << "the old green frame is gone";
}

TEST(ThumbnailFacts, SizeTextsGroupTheirDigits)
{
	// Both units count in 1024s. K is cut to a whole number, so 1000 bytes give 0K and 54321 /
	// 1024 = 53.05 gives 53K. MB is rounded to one decimal: 1,024,000 / 1,048,576 = 0.98 gives
	// 1.0MB, and 11.77 gives 11.8MB. Zeros inside a group are kept, as in "005".
	const std::pair<off_t, const char*> table[] = {
	    {500, "Size: 0K (500 bytes)"},
	    {1000, "Size: 0K (1,000 bytes)"},
	    {54321, "Size: 53K (54,321 bytes)"},
	    {1024000, "Size: 1.0MB (1,024,000 bytes)"},
	    {12345678, "Size: 11.8MB (12,345,678 bytes)"},
	    {2000000005, "Size: 1907.3MB (2000,000,005 bytes)"},
	};
	for (const auto& [size, text] : table)
		EXPECT_EQ(SizeText(size), text);
}

TEST(ThumbnailFacts, DestinationsKeepTheProportionsCentred)
{
	BRect frame(10, 277, 100, 367);
	// A BRect's width is right minus left, so this picture counts as 999 x 499 and its height
	// becomes 90 x 499 / 999 = 44.95. The tall one is the same case turned round, centred across
	// at 55.
	BRect wide = ThumbnailDestination(BRect(0, 0, 999, 499), frame);
	EXPECT_EQ(wide.left, 10);
	EXPECT_EQ(wide.right, 100);
	EXPECT_NEAR(wide.Height(), 44.95, 0.1);
	EXPECT_NEAR((wide.top + wide.bottom) / 2, 322, 0.01);
	BRect tall = ThumbnailDestination(BRect(0, 0, 499, 999), frame);
	EXPECT_EQ(tall.top, 277);
	EXPECT_EQ(tall.bottom, 367);
	EXPECT_NEAR((tall.left + tall.right) / 2, 55, 0.01);
	EXPECT_STREQ(ColorSpaceName(B_RGBA32), "B_RGBA32");
	EXPECT_STREQ(ColorSpaceName(B_CMAP8), "B_CMAP8");
	EXPECT_STREQ(ColorSpaceName((color_space)0x4242), "unknown");
}

TEST_F(DropTest, QuittingWhileAReaderWalksATreeStopsItFirst)
{
	std::string many = fFolder + "/many";
	mkdir(many.c_str(), 0755);
	// So many files keep the reader busy until the window is asked to close. They are empty, so
	// the filter for non-images is switched off below.
	for (int i = 0; i < 20000; i++)
		WriteFile(many + "/f" + std::to_string(i), "");
	gPrefs->FilterNonImages.value = false;
	BMessage open(kImagesChosen);
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(many.c_str(), &ref), B_OK);
	open.AddRef("refs", &ref);
	ASSERT_EQ(fMessenger.SendMessage(&open), B_OK);
	ASSERT_TRUE(WaitUntil([] { return gDirDropInProgress.load(); }, 2000000));
	// The close box while the reader works: the program quits and the reader ends with it.
	HeadlessScreen::RequestClose(fWindow);
	// Returns only when the program's thread has ended, so a quit that never finished would hang
	// here.
	fAppThread.join();
	EXPECT_TRUE(WaitUntil([] { return !gDirDropInProgress; }, 2000000));
	// These flags are globals that outlive the program started by one test. A cancel flag left set
	// would make the next reader stop at once.
	EXPECT_FALSE(gCancelFileDrop);
	// The first program has ended and its thread is joined, so a new one is started for TearDown
	// to work on.
	Start();
}
