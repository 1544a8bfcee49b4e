// The viewer's selection dragged out of the real program under Xvfb, as a user drags it: into
// a GTK program that takes image/png, or TGA data larger than one request, into the folder
// window of a real file manager (pcmanfm), and a drag given up with Escape. The pictures that
// arrive are checked pixel by pixel.
#include <PrefsStorage.h>
#include <SettingsFile.h>

#include <Bitmap.h>
#include <BitmapStream.h>
#include <DataIO.h>
#include <OS.h>
#include <TranslationUtils.h>

#include <gtest/gtest.h>

#include "../../kits/interface/x11/PeerPrograms.h"
#include "../../support/TempFolders.h"
#include "../../support/TestPictures.h"
#include "../../support/WaitUntil.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kPictureWidth = 200;
const int kPictureHeight = 150;

// Pixel (x, y) has red x and green y, each modulo 256.
void WritePicture(const std::string& path, int width, int height)
{
	std::ofstream(path, std::ios::binary) << CoordinatesPicture(width, height);
}

// Where a window's content area really is: xdotool adds the window manager's frame offset.
bool GetContentFrame(const std::string& id, Frame* frame)
{
	if (id.empty() || !GetFrame(id, frame))
		return false;
	std::string info = Output("xwininfo -id " + id);
	size_t x = info.find("Absolute upper-left X:");
	size_t y = info.find("Absolute upper-left Y:");
	if (x == std::string::npos || y == std::string::npos)
		return false;
	frame->x = atoi(info.c_str() + x + strlen("Absolute upper-left X:"));
	frame->y = atoi(info.c_str() + y + strlen("Absolute upper-left Y:"));
	return true;
}


// A selection the test draws, in the viewer's (1:1) view: the clip starts one pixel inside.
struct Selection {
	int left, top, right, bottom;
};
const Selection kSmallSelection = {20, 30, 120, 90};

// The clip's size, and its first and last pixels, which tell where it was cut.
void ExpectTheClip(BBitmap* clip, const Selection& selection = kSmallSelection)
{
	ASSERT_NE(clip, nullptr);
	int width = selection.right - selection.left;
	int height = selection.bottom - selection.top;
	ASSERT_EQ(clip->Bounds().IntegerWidth(), width);
	ASSERT_EQ(clip->Bounds().IntegerHeight(), height);
	const uint8* first = (const uint8*)clip->Bits();
	EXPECT_EQ(first[2], (uint8)(selection.left + 1)) << "red is the x of the picture's pixel";
	EXPECT_EQ(first[1], (uint8)(selection.top + 1)) << "green is its y";
	EXPECT_EQ(first[0], 7);
	const uint8* last = first + (size_t)height * clip->BytesPerRow() + (size_t)width * 4;
	EXPECT_EQ(last[2], (uint8)(selection.right + 1));
	EXPECT_EQ(last[1], (uint8)(selection.bottom + 1));
}

class DragOutTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_NE(getenv("DISPLAY"), nullptr);
		fFolder = TempFolder("in");
		WritePicture(fFolder + "/p.ppm", kPictureWidth, kPictureHeight);
		system(("rm -rf '" + SettingsFile::Folder() + "'").c_str());
		SettingsFile::CreateFolders();
		PrefsStorage prefs;
		prefs.MainWindowTopLeft = BPoint(20, 40);
		prefs.SnapToScreenEdge.value = false;
		ViewSettings view;
		ASSERT_EQ(SettingsFile::Save(prefs, view), B_OK);
	}

	void TearDown() override
	{
		EndProcess(&fManager);
		EndProcess(&fPid);
		system(("rm -rf '" + fFolder + "'").c_str());
	}

	// Starts the program with the picture, selects it in the list and opens the viewer with
	// Ctrl+S; then draws the selection.
	void OpenViewerAndSelect(int pictureWidth = kPictureWidth,
	                         const Selection& selection = kSmallSelection)
	{
		fPid = fork();
		if (fPid == 0) {
			setenv("QUERNIX_BACKEND", "x11", 1);
			std::string program = std::string(QUERNIX_DIR) + "/quernix";
			std::string picture = fFolder + "/p.ppm";
			execl(program.c_str(), "quernix", picture.c_str(), (char*)nullptr);
			_exit(127);
		}
		ASSERT_TRUE(WaitUntil([] { return !VisibleWindow("Quernix").empty(); }, 10000000));
		snooze(800000);
		Frame main;
		ASSERT_TRUE(GetContentFrame(VisibleWindow("Quernix"), &main));
		// The first row of the image list, once the list has it, then Ctrl+S.
		ASSERT_TRUE(WaitUntil(
		    [&] {
			    Shell("xdotool mousemove --sync " + std::to_string(main.x + 60) + " " +
			          std::to_string(main.y + 60) + " click 1 sleep 0.3");
			    KeysTo(VisibleWindow("Quernix"), "ctrl+s");
			    return WaitUntil([] { return !VisibleWindow("p.ppm").empty(); }, 2000000);
		    },
		    15000000));
		// The window manager frames and places it; wait until it stays put.
		Frame before;
		ASSERT_TRUE(WaitUntil([&] {
			before = fViewer;
			snooze(300000);
			return GetContentFrame(VisibleWindow("p.ppm"), &fViewer) && fViewer.x == before.x &&
			       fViewer.y == before.y;
		}));
		ASSERT_EQ(fViewer.width, pictureWidth) << "shown 1:1";
		Shell("xdotool mousemove --sync " + At(selection.left, selection.top) +
		      " mousedown 1 sleep 0.2 mousemove --sync " + At(70, 60) +
		      " sleep 0.2 mousemove --sync " + At(selection.right, selection.bottom) +
		      " sleep 0.3 mouseup 1");
		snooze(400000);
	}

	// A point of the viewer's view on the screen, as xdotool's "x y".
	std::string At(int x, int y)
	{
		return std::to_string(fViewer.x + x) + " " + std::to_string(fViewer.y + y);
	}

	// Presses inside the selection and drags to the screen point; the button stays down.
	void DragSelectionTo(int x, int y)
	{
		Shell("xdotool mousemove --sync " + At(60, 50) +
		      " mousedown 1 sleep 0.2 mousemove --sync " + At(66, 56) +
		      " sleep 0.2 mousemove --sync " + At(250, 200) + " sleep 0.2 mousemove --sync " +
		      std::to_string(x - 10) + " " + std::to_string(y - 10) +
		      " sleep 0.4 mousemove --sync " + std::to_string(x) + " " + std::to_string(y) +
		      " sleep 0.4");
	}

	bool Running()
	{
		int status = 0;
		return fPid > 0 && waitpid(fPid, &status, WNOHANG) == 0;
	}

	std::string fFolder;
	pid_t fPid = -1;
	pid_t fManager = -1; // a file manager the test started
	Frame fViewer;
};

} // namespace

TEST_F(DragOutTest, AGtkProgramTakingPngGetsTheSelectedPixels)
{
	std::string received = fFolder + "/received.png";
	Peer target({"--type", "image/png", "--out", received, "--x", "900", "--y", "600"},
	            "drop-target.py");
	ASSERT_TRUE(target.Expect("ready"));
	OpenViewerAndSelect();
	DragSelectionTo(1000, 700);
	Shell("xdotool mouseup 1");
	std::string rest;
	ASSERT_TRUE(target.Expect("dropped ", 15000, &rest));
	EXPECT_EQ(rest.substr(0, 10), "image/png ");
	std::unique_ptr<BBitmap> clip(BTranslationUtils::GetBitmapFile(received.c_str()));
	ExpectTheClip(clip.get());
	EXPECT_TRUE(Running());
}

TEST_F(DragOutTest, AFileManagersFolderGetsTheClippingAsAFile)
{
	OpenViewerAndSelect();
	std::string folder = TempFolder("dest");
	fManager = fork();
	if (fManager == 0) {
		execlp("pcmanfm", "pcmanfm", "--no-desktop", folder.c_str(), (char*)nullptr);
		_exit(127);
	}
	std::string leaf = folder.substr(folder.rfind('/') + 1);
	std::string window;
	ASSERT_TRUE(
	    WaitUntil([&] { return !(window = VisibleWindow(leaf.c_str())).empty(); }, 15000000))
	    << "pcmanfm opens the folder";
	Shell("xdotool windowmove " + window + " 700 450 windowsize " + window + " 450 350");
	snooze(800000);
	DragSelectionTo(950, 650);
	Shell("xdotool mouseup 1");
	// The file manager may copy the file in after the drop: until it reads whole.
	std::vector<std::string> names;
	std::unique_ptr<BBitmap> clip;
	EXPECT_TRUE(WaitUntil(
	    [&] {
		    names = FolderNames(folder);
		    if (names.size() != 1)
			    return false;
		    clip.reset(BTranslationUtils::GetBitmapFile((folder + "/" + names[0]).c_str()));
		    return clip != nullptr;
	    },
	    15000000));
	ASSERT_EQ(names.size(), 1u);
	EXPECT_EQ(names[0].compare(0, 10, "p.ppm Clip"), 0) << names[0];
	ExpectTheClip(clip.get());
	EXPECT_TRUE(Running());
	system(("rm -rf '" + folder + "'").c_str());
}

TEST_F(DragOutTest, EscapeGivesTheDragUpAndNothingArrives)
{
	std::string received = fFolder + "/received.png";
	Peer target({"--type", "image/png", "--out", received, "--x", "900", "--y", "600"},
	            "drop-target.py");
	ASSERT_TRUE(target.Expect("ready"));
	OpenViewerAndSelect();
	DragSelectionTo(1000, 700);
	Shell("xdotool key Escape sleep 0.3 mouseup 1");
	EXPECT_FALSE(target.Expect("dropped", 2000));
	EXPECT_FALSE(access(received.c_str(), F_OK) == 0);
	EXPECT_TRUE(Running());
	// The viewer goes on: a second drag arrives.
	DragSelectionTo(1000, 700);
	Shell("xdotool mouseup 1");
	EXPECT_TRUE(target.Expect("dropped ", 15000));
}

// A clip whose data one request cannot carry goes to the drop target in pieces.
TEST_F(DragOutTest, AClipLargerThanOneRequestArrivesWhole)
{
	const int width = 2600;
	const int height = 2100;
	const Selection large = {10, 10, 2500, 2000};
	WritePicture(fFolder + "/p.ppm", width, height);
	std::string received = fFolder + "/received.tga";
	Peer target({"--type", "image/x-targa", "--out", received, "--x", "3150", "--y", "300"},
	            "drop-target.py");
	ASSERT_TRUE(target.Expect("ready"));
	OpenViewerAndSelect(width, large);
	DragSelectionTo(3250, 400);
	Shell("xdotool mouseup 1");
	std::string rest;
	ASSERT_TRUE(target.Expect("dropped ", 30000, &rest));
	EXPECT_EQ(rest.substr(0, 14), "image/x-targa ");
	EXPECT_GT(strtoul(rest.c_str() + 14, nullptr, 10), LargestRequest())
	    << "more than one request holds";
	std::unique_ptr<BBitmap> clip(BTranslationUtils::GetBitmapFile(received.c_str()));
	ExpectTheClip(clip.get(), large);
	EXPECT_TRUE(Running());
}
