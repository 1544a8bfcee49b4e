// The real program under Xvfb: a folder dropped from a GTK drag source, a format chosen in the
// menu, the filters moved into the chain with ">>", Convert pressed with xdotool, and the files
// checked; quitting in the middle of a batch; clicks behind an alert; Help from the keyboard.
#include <FirstFrame.h>
#include <OutputFormat.h>
#include <PrefsStorage.h>
#include <SettingsFile.h>

#include <Bitmap.h>
#include <Node.h>
#include <NodeInfo.h>
#include <OS.h>
#include <TranslationUtils.h>
#include <TranslatorRoster.h>

#include <gtest/gtest.h>

#include "../../kits/interface/x11/PeerPrograms.h"
#include "../../support/TempFolders.h"
#include "../../support/TestVideos.h"
#include "../../support/WaitUntil.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Where the program's window is placed (its content area's top left corner on the screen).
const int kLeft = 300;
const int kTop = 200;

// Red in the left half, blue in the right half.
void WritePicture(const std::string& path, int size)
{
	std::string bytes = "P6\n" + std::to_string(size) + " " + std::to_string(size) + "\n255\n";
	for (int y = 0; y < size; y++) {
		for (int x = 0; x < size; x++)
			bytes += x < size / 2 ? std::string("\xc8\x14\x14", 3) : std::string("\x14\x14\xc8", 3);
	}
	std::ofstream(path, std::ios::binary) << bytes;
}

// Noise, which the PNG writer takes long to compress: seconds for a big picture.
void WriteNoise(const std::string& path, int size)
{
	std::string bytes = "P6\n" + std::to_string(size) + " " + std::to_string(size) + "\n255\n";
	uint32 state = 12345;
	for (int i = 0; i < size * size * 3; i++) {
		state = state * 1664525u + 1013904223u;
		bytes += (char)(state >> 24);
	}
	std::ofstream(path, std::ios::binary) << bytes;
}


class ProgramTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_NE(getenv("DISPLAY"), nullptr);
		fInput = TempFolder("in");
		fOutput = TempFolder("out") + "/";
		// Only two filters in the program's filter folder: ">>" moves exactly these.
		fFilters = TempFolder("filters");
		for (const char* name : {"mirror", "roundcrop"}) {
			std::string target = std::string(QUERNIX_DIR) + "/filters/" + name;
			ASSERT_EQ(symlink(target.c_str(), (fFilters + "/" + name).c_str()), 0);
		}
		fFormats = MenuFormats(BTranslatorRoster::Default());
		system(("rm -rf '" + SettingsFile::Folder() + "'").c_str());
	}

	void TearDown() override
	{
		if (HasFailure())
			Report();
		Stop();
		for (const std::string& folder : {fInput, fOutput, fFilters})
			system(("rm -rf '" + folder + "'").c_str());
	}

	// Settings as a user left them: the window away from the drag source, output folder set
	// (fOutput unless another is given).
	void WriteSettings(uint32 outputType, bool deleteList, const std::string& outputFolder = "")
	{
		SettingsFile::CreateFolders();
		PrefsStorage prefs;
		prefs.MainWindowTopLeft = BPoint(kLeft, kTop);
		prefs.SnapToScreenEdge.value = false;
		prefs.MaintainDirStructure.value = false;
		prefs.DeleteImageList.value = deleteList;
		ViewSettings view;
		strNEWcpy(&view.OutputDirectoryPath,
		          outputFolder.empty() ? fOutput.c_str() : outputFolder.c_str());
		view.OutputGraphicType = outputType;
		ASSERT_EQ(SettingsFile::Save(prefs, view), B_OK);
	}

	void Start()
	{
		fLog =
		    std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".log";
		fPid = fork();
		if (fPid == 0) {
			int log = open(fLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
			if (log >= 0) {
				dup2(log, STDOUT_FILENO);
				dup2(log, STDERR_FILENO);
				close(log);
			}
			setenv("QUERNIX_FILTER_DIR", fFilters.c_str(), 1);
			setenv("QUERNIX_BACKEND", "x11", 1);
			// The web browser: a script that notes the address it was given.
			std::string browser = fInput + "/browser";
			std::ofstream(browser) << "#!/bin/sh\necho \"$1\" >'" << fInput << "/opened'\n";
			chmod(browser.c_str(), 0755);
			setenv("BROWSER", browser.c_str(), 1);
			// File panels start in the working folder.
			if (chdir(fWorkingFolder.empty() ? fInput.c_str() : fWorkingFolder.c_str()) != 0)
				_exit(126);
			std::string program = std::string(QUERNIX_DIR) + "/quernix";
			execl(program.c_str(), "quernix", (char*)nullptr);
			_exit(127);
		}
		ASSERT_TRUE(WaitUntil([&] { return !WindowId().empty(); }, 10000000));
		snooze(500000);
		ASSERT_TRUE(Running());
		Frame frame;
		ASSERT_TRUE(GetFrame(WindowId(), &frame));
		// Where the settings put it; the clicks below go where it really is.
		EXPECT_EQ(frame.x, kLeft);
		EXPECT_EQ(frame.y, kTop);
		fLeft = frame.x;
		fTop = frame.y;
	}

	// Whether the program still runs; when it ended, how.
	::testing::AssertionResult Running()
	{
		int status = 0;
		if (fPid <= 0 || waitpid(fPid, &status, WNOHANG) != fPid)
			return ::testing::AssertionSuccess();
		fPid = -1;
		if (WIFSIGNALED(status))
			return ::testing::AssertionFailure()
			       << "the program died of signal " << WTERMSIG(status);
		return ::testing::AssertionFailure() << "the program exited with " << WEXITSTATUS(status);
	}

	// What a failing run leaves to look at: the program's output, its windows and the screen.
	void Report()
	{
		EXPECT_TRUE(Running());
		std::ifstream log(fLog);
		std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
		printf("--- the program's output:\n%s--- its windows:\n%s", text.c_str(),
		       Output("xwininfo -root -tree | grep -v 'has no name'").c_str());
		std::string screen = fLog.substr(0, fLog.size() - 4) + ".png";
		Shell("import -window root " + screen);
		printf("--- the screen: %s\n", screen.c_str());
	}

	// Waits for the program to end by itself; true when it did.
	bool Ended(bigtime_t timeout)
	{
		bool ended = WaitUntil(
		    [&] {
			    int status = 0;
			    return waitpid(fPid, &status, WNOHANG) == fPid;
		    },
		    timeout);
		if (ended)
			fPid = -1;
		return ended;
	}

	void Stop()
	{
		if (fPid <= 0)
			return;
		Key("ctrl+q");
		if (!Ended(5000000)) {
			kill(fPid, SIGKILL);
			waitpid(fPid, nullptr, 0);
			fPid = -1;
		}
	}

	std::string WindowId() { return VisibleWindow("Quernix"); }

	// A point of the main view, on the screen.
	void Click(int x, int y)
	{
		Shell("xdotool mousemove --sync " + std::to_string(fLeft + x) + " " +
		      std::to_string(fTop + y) + " click 1");
		snooze(300000);
	}

	void Key(const char* keys)
	{
		std::string id = WindowId();
		if (!id.empty())
			KeysTo(id, keys);
	}

	// Drags the folder from the GTK source onto the image box.
	void DropFolder(const std::string& folder)
	{
		Peer source({"--type", "text/uri-list", "--text", "file://" + folder + "\\r\\n"});
		ASSERT_TRUE(source.Expect("ready"));
		DragFromPeerTo(fLeft + 150, fTop + 120);
		EXPECT_TRUE(source.Expect("done"));
		snooze(1000000);
		ASSERT_TRUE(Running());
	}

	// Picks an item of the output format menu by its label.
	void ChooseFormat(const std::string& label)
	{
		int index = -1;
		for (size_t i = 0; i < fFormats.size(); i++)
			if (fFormats[i].name == label && index < 0)
				index = (int)i;
		ASSERT_GE(index, 0) << label;
		// The menu field's menu, right of its divider in the file options box.
		Click(380 + 10 + 74 + 30, 280 + 71);
		std::string menu;
		ASSERT_TRUE(WaitUntil([&] { return !(menu = VisibleWindow("menu")).empty(); }, 5000000))
		    << "the format menu opens";
		Frame frame;
		ASSERT_TRUE(GetFrame(menu, &frame));
		int item = frame.height / (int)fFormats.size();
		Shell("xdotool mousemove --sync " + std::to_string(frame.x + frame.width / 2) + " " +
		      std::to_string(frame.y + item * index + item / 2) + " click 1");
		snooze(500000);
	}

	// A file panel once it is on screen, and its place.
	void WaitPanel(const char* title, std::string* panel, Frame* frame)
	{
		ASSERT_TRUE(WaitUntil([&] { return !(*panel = VisibleWindow(title)).empty(); }, 5000000))
		    << title;
		snooze(1000000);
		ASSERT_TRUE(GetFrame(*panel, frame));
	}

	// A point of a window (a panel, a menu) on the screen; clicks: xdotool's options.
	void ClickIn(const Frame& frame, int x, int y, const char* clicks = "")
	{
		Shell("xdotool mousemove --sync " + std::to_string(frame.x + x) + " " +
		      std::to_string(frame.y + y) + " click " + clicks + " 1");
		snooze(700000);
	}

	// The places in a file panel: its "Parent" button and the rows of its list.
	static constexpr int kParentX = 39, kParentY = 17;
	static constexpr int kRowX = 100;
	static int RowY(int row) { return 63 + row * 17; }
	static constexpr const char* kDoubleClick = "--repeat 2 --delay 80";

	uint32 TypeOf(const std::string& label)
	{
		for (const OutputFormat& format : fFormats)
			if (format.name == label)
				return format.type;
		return 0;
	}

	std::string fInput;
	std::string fOutput;
	std::string fFilters;
	std::string fWorkingFolder; // the program's, empty: fInput
	std::vector<OutputFormat> fFormats;
	pid_t fPid = -1;
	std::string fLog;
	int fLeft = kLeft;
	int fTop = kTop;
};

} // namespace

TEST_F(ProgramTest, AFolderDroppedFiltersChosenAndConvertPressedWritesTheFiles)
{
	mkdir((fInput + "/pics").c_str(), 0755);
	WritePicture(fInput + "/pics/one.ppm", 40);
	WritePicture(fInput + "/pics/two.ppm", 40);
	WriteSettings(0, false);
	ASSERT_NO_FATAL_FAILURE(Start());

	ASSERT_NO_FATAL_FAILURE(DropFolder(fInput + "/pics"));
	// What a user sees after the drop, for a look at the layout.
	Shell("import -window root -crop 740x430+" + std::to_string(fLeft - 5) + "+" +
	      std::to_string(fTop - 5) + " mainwindow-after-drop.png");

	ASSERT_NO_FATAL_FAILURE(ChooseFormat("PNG image"));
	Click(380 + 170, 25 + 67); // ">>"
	Click(660, 392);           // "Convert"
	ASSERT_TRUE(WaitUntil([&] { return FolderNames(fOutput).size() == 2; }, 20000000));
	snooze(1000000);

	// Written as PNG, so named so: the desktop goes by the extension.
	EXPECT_EQ(FolderNames(fOutput), (std::vector<std::string>{"one.png", "two.png"}));
	for (const std::string& name : FolderNames(fOutput)) {
		std::string path = fOutput + name;
		BNode node(path.c_str());
		BNodeInfo info(&node);
		char type[B_MIME_TYPE_LENGTH] = "";
		EXPECT_EQ(info.GetType(type), B_OK);
		EXPECT_STREQ(type, "image/png") << path;
		BBitmap* bitmap = BTranslationUtils::GetBitmapFile(path.c_str());
		ASSERT_NE(bitmap, nullptr) << path;
		ASSERT_EQ(bitmap->Bounds(), BRect(0, 0, 39, 39));
		auto pixel = [&](int x, int y) {
			const uint8* p =
			    static_cast<const uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow() + x * 4;
			return std::vector<int>{p[2], p[1], p[0]};
		};
		// Mirrored (blue left, red right) and cut out in a circle on black; the two filters
		// give these pixels in either order.
		EXPECT_EQ(pixel(10, 20), (std::vector<int>{20, 20, 200})) << path;
		EXPECT_EQ(pixel(30, 20), (std::vector<int>{200, 20, 20})) << path;
		EXPECT_EQ(pixel(0, 0), (std::vector<int>{0, 0, 0})) << path;
		EXPECT_EQ(pixel(39, 39), (std::vector<int>{0, 0, 0})) << path;
		delete bitmap;
	}
	// The settings remember the format at quit.
	Stop();
	ViewSettings view;
	PrefsStorage prefs;
	ASSERT_TRUE(SettingsFile::Load(&prefs, &view));
	EXPECT_EQ(view.OutputGraphicType, TypeOf("PNG image"));
}

TEST_F(ProgramTest, VideosAndPicturesGoThroughMirrorAndASelectedVideoShowsItsFirstFrame)
{
	// Mirror alone in the chain.
	ASSERT_EQ(unlink((fFilters + "/roundcrop").c_str()), 0);
	const char* halves =
	    "color=c=red:s=64x48:r=25:d=1,drawbox=x=32:y=0:w=32:h=48:color=blue:t=fill";
	ASSERT_TRUE(RunFFmpeg({"-f", "lavfi", "-i", halves, "-f", "lavfi", "-i", "sine=r=22050:d=1",
	                       "-c:v", "mjpeg", "-c:a", "pcm_s16le", fInput + "/a.avi"}));
	ASSERT_TRUE(RunFFmpeg({"-f", "lavfi", "-i", halves, "-f", "lavfi", "-i", "sine=r=22050:d=1",
	                       "-c:v", "mpeg1video", "-c:a", "libmp3lame", fInput + "/b.avi"}));
	WritePicture(fInput + "/c.ppm", 40);
	WritePicture(fInput + "/d.ppm", 40);
	WriteSettings(TypeOf("PNG image"), false);
	ASSERT_NO_FATAL_FAILURE(Start());
	ASSERT_NO_FATAL_FAILURE(DropFolder(fInput));
	Click(380 + 170, 25 + 67); // ">>"
	Click(660, 392);           // "Convert"
	std::vector<std::string> expected = {"a.avi", "b.avi", "c.png", "d.png"};
	ASSERT_TRUE(WaitUntil([&] { return FolderNames(fOutput) == expected; }, 60000000));
	snooze(1000000);

	for (const char* video : {"a.avi", "b.avi"}) {
		std::string in = fInput + "/" + video;
		std::string out = fOutput + video;
		// The videos play: every frame, as long as before.
		std::string entries = "stream=nb_read_frames:format=duration";
		std::string before = Probe(in, entries), after = Probe(out, entries);
		EXPECT_EQ(after.substr(0, after.find('\n')), before.substr(0, before.find('\n')))
		    << video << ": every frame";
		auto duration = [](const std::string& answer) {
			return atof(answer.c_str() + answer.find("duration=") + 9);
		};
		EXPECT_NEAR(duration(after), duration(before), 0.03) << video << " plays as long";
		BBitmap* frame = nullptr;
		ASSERT_EQ(GetFirstFrameVideo(out.c_str(), &frame), B_OK);
		ASSERT_NE(frame, nullptr) << video;
		auto red = [&](int x) {
			return static_cast<const uint8*>(frame->Bits())[24 * frame->BytesPerRow() + x * 4 + 2];
		};
		EXPECT_LT(red(5), 60) << video << " is mirrored: blue on the left";
		EXPECT_GT(red(58), 200) << video << " is mirrored: red on the right";
		delete frame;
	}

	// Each list item in turn: a video's thumbnail is its first frame, red on the left and blue on
	// the right, and wider than high, so that the top of the thumbnail square stays empty; the
	// square pictures fill it.
	auto screenRed = [&](int x, int y) {
		std::string pixel =
		    Output("import -window root -crop 1x1+" + std::to_string(fLeft + x) + "+" +
		           std::to_string(fTop + y) + " -depth 8 rgb:- | od -An -tu1");
		return atoi(pixel.c_str());
	};
	int videos = 0;
	for (int row = 0; row < 4; row++) {
		Click(60, 52 + 16 * row);
		snooze(700000);
		EXPECT_GT(screenRed(20, 322), 150) << "row " << row << ": red on the left";
		EXPECT_LT(screenRed(90, 322), 60) << "row " << row << ": blue on the right";
		if (screenRed(50, 280) != screenRed(50, 322))
			videos++;
		if (row == 0) {
			Shell("import -window root -crop 740x430+" + std::to_string(fLeft - 5) + "+" +
			      std::to_string(fTop - 5) + " mainwindow-first-item-selected.png");
		}
	}
	EXPECT_EQ(videos, 2) << "two thumbnails of the wide first frames";
}

TEST_F(ProgramTest, QuittingDuringABatchEndsAtOnceSavesTheSettingsAndLeavesNoPartialFile)
{
	for (int i = 0; i < 6; i++)
		WriteNoise(fInput + "/p" + std::to_string(100 + i) + ".ppm", 3000);
	WriteSettings(TypeOf("PNG image"), true);
	ASSERT_NO_FATAL_FAILURE(Start());
	ASSERT_NO_FATAL_FAILURE(DropFolder(fInput));
	Click(380 + 170, 25 + 67); // ">>"
	Click(660, 392);           // "Convert"
	ASSERT_TRUE(WaitUntil([&] { return !FolderNames(fOutput).empty(); }, 30000000));
	bigtime_t asked = system_time();
	Key("ctrl+q");
	ASSERT_TRUE(Ended(15000000)) << "the program quits during the batch";
	// The workers' pictures in hand take seconds each (6 to 10 s in all when the process
	// waited for them); ending at once takes a fraction of a second, shown here. The bound
	// leaves room for a busy machine and the sanitizers' exit checks.
	bigtime_t took = system_time() - asked;
	printf("from Ctrl+Q to the end of the process: %lld ms\n", (long long)(took / 1000));
	EXPECT_LT(took, 3000000) << "ends at once, not after the pictures in hand";

	std::vector<std::string> written = FolderNames(fOutput);
	EXPECT_LT(written.size(), 6u) << "quit before the batch was through";
	for (const std::string& name : written) {
		EXPECT_NE(name[0], '.') << "no temporary file left: " << name;
		BBitmap* bitmap = BTranslationUtils::GetBitmapFile((fOutput + name).c_str());
		EXPECT_NE(bitmap, nullptr) << "complete: " << name;
		if (bitmap != nullptr) {
			EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 2999, 2999));
		}
		delete bitmap;
	}
	ViewSettings view;
	PrefsStorage prefs;
	ASSERT_TRUE(SettingsFile::Load(&prefs, &view));
	EXPECT_EQ(std::string(view.OutputDirectoryPath), fOutput);
	EXPECT_TRUE(prefs.DeleteImageList.value);
	EXPECT_EQ(prefs.MainWindowTopLeft, BPoint(kLeft, kTop));
}

TEST_F(ProgramTest, ClicksBehindTheConfigureAlertAreDiscardedNotReplayed)
{
	mkdir((fInput + "/pics").c_str(), 0755);
	WritePicture(fInput + "/pics/one.ppm", 40);
	WritePicture(fInput + "/pics/two.ppm", 40);
	WriteSettings(TypeOf("PNG image"), false);
	// Mirror alone: it has no options.
	ASSERT_EQ(unlink((fFilters + "/roundcrop").c_str()), 0);
	ASSERT_NO_FATAL_FAILURE(Start());
	ASSERT_NO_FATAL_FAILURE(DropFolder(fInput + "/pics"));
	Click(380 + 170, 25 + 67);            // ">>"
	Click(380 + 190 + 40, 25 + 20 + 22);  // mirror in the active list
	Click(380 + 10 + 280, 25 + 160 + 57); // "Configure"
	std::string alert;
	ASSERT_TRUE(
	    WaitUntil([&] { return !(alert = VisibleWindow("Mirror Configure")).empty(); }, 5000000))
	    << "mirror has no options, and says so";
	Click(660, 392);           // "Convert", behind the alert
	Click(380 + 170, 25 + 67); // ">>" again
	Key("ctrl+q");
	KeysTo(alert, "Return");
	ASSERT_TRUE(WaitUntil([&] { return VisibleWindow("Mirror Configure").empty(); }, 5000000));
	snooze(2000000);
	ASSERT_TRUE(Running()) << "the Ctrl+Q behind the alert did not quit";
	EXPECT_TRUE(FolderNames(fOutput).empty()) << "the Convert behind the alert started no batch";

	// The window answers again once the alert has gone.
	Click(660, 392);
	EXPECT_TRUE(WaitUntil([&] { return FolderNames(fOutput).size() == 2; }, 20000000));
}

TEST_F(ProgramTest, TheOpenPanelStaysWithTheWindowThatOpenedIt)
{
	WriteSettings(TypeOf("PNG image"), false);
	ASSERT_NO_FATAL_FAILURE(Start());
	Key("ctrl+o"); // File > Open Images
	std::string panel;
	ASSERT_TRUE(WaitUntil([&] { return !(panel = VisibleWindow("Quernix: Open files")).empty(); },
	                      5000000));
	std::string owner = Output("xprop -id " + panel + " WM_TRANSIENT_FOR");
	size_t hex = owner.find("0x");
	ASSERT_NE(hex, std::string::npos) << "the panel stays with the window: " << owner;
	EXPECT_EQ(strtoul(owner.c_str() + hex, nullptr, 16), strtoul(WindowId().c_str(), nullptr, 10))
	    << owner;
}

TEST_F(ProgramTest, FilesChosenInTheOpenPanelsArriveInTheListAndThePanelsShareTheirFolder)
{
	// The program starts in pics/sub, an empty folder.
	mkdir((fInput + "/pics").c_str(), 0755);
	mkdir((fInput + "/pics/sub").c_str(), 0755);
	fWorkingFolder = fInput + "/pics/sub";
	WritePicture(fInput + "/pics/one.ppm", 40);
	WritePicture(fInput + "/pics/two.ppm", 40);
	std::ofstream(fInput + "/pics/a.list") << fInput << "/pics/one.ppm\n";
	WriteSettings(TypeOf("PNG image"), false);
	ASSERT_NO_FATAL_FAILURE(Start());

	// File > Open Images from the menu bar, then Parent, then two.ppm (after sub, a.list and
	// one.ppm).
	std::string panel;
	Frame frame;
	Key("alt+f");
	ASSERT_TRUE(WaitUntil([&] { return !VisibleWindow("menu").empty(); }, 5000000));
	Key("Return");
	ASSERT_NO_FATAL_FAILURE(WaitPanel("Quernix: Open files", &panel, &frame));
	ClickIn(frame, kParentX, kParentY);
	ClickIn(frame, kRowX, RowY(3), kDoubleClick); // two.ppm
	ASSERT_TRUE(WaitUntil([&] { return VisibleWindow("Quernix: Open files").empty(); }, 5000000));

	// File > Open ImageList, from the menu, opens where files were last opened: in pics.
	Key("alt+f");
	ASSERT_TRUE(WaitUntil([&] { return !VisibleWindow("menu").empty(); }, 5000000));
	Key("Down Return");
	ASSERT_NO_FATAL_FAILURE(WaitPanel("Quernix: Open ImageList", &panel, &frame));
	ClickIn(frame, kRowX, RowY(1), kDoubleClick); // a.list
	ASSERT_TRUE(
	    WaitUntil([&] { return VisibleWindow("Quernix: Open ImageList").empty(); }, 5000000))
	    << "the panel opened in the folder last used";
	snooze(1000000);

	Click(380 + 170, 25 + 67); // ">>"
	Click(660, 392);           // "Convert"
	ASSERT_TRUE(WaitUntil([&] { return FolderNames(fOutput).size() == 2; }, 20000000));
	snooze(500000);
	EXPECT_EQ(FolderNames(fOutput), (std::vector<std::string>{"one.png", "two.png"}));
}

TEST_F(ProgramTest, HelpDocumentationFromTheKeyboardOpensTheManualInTheBrowser)
{
	WriteSettings(TypeOf("PNG image"), false);
	ASSERT_NO_FATAL_FAILURE(Start());
	Key("alt+h");
	ASSERT_TRUE(WaitUntil([&] { return !VisibleWindow("menu").empty(); }, 5000000))
	    << "Alt+H opens the Help menu";
	Key("Return"); // its first item, Documentation
	std::string opened;
	ASSERT_TRUE(WaitUntil(
	    [&] {
		    std::ifstream(fInput + "/opened") >> opened;
		    return !opened.empty();
	    },
	    5000000));
	EXPECT_EQ(opened, std::string("file://") + QUERNIX_DIR + "/docs/index.html");
	EXPECT_TRUE(VisibleWindow("menu").empty()) << "the menu closed";
}

TEST_F(ProgramTest, ThePanelsOpenWhereFilesWereLastOpenedAndSavedAlsoInTheNextRun)
{
	// in: pics (the picture), saved, start (where the program starts, empty), and the browser.
	for (const char* folder : {"/pics", "/saved", "/start"})
		mkdir((fInput + folder).c_str(), 0755);
	fWorkingFolder = fInput + "/start";
	WritePicture(fInput + "/pics/p.ppm", 120);
	WriteSettings(TypeOf("PNG image"), false);
	std::string panel;
	Frame frame;
	// The viewer on the list's first file, then its pop-up menu's "Save".
	auto showSavePanel = [&] {
		Click(60, 60);
		Key("ctrl+s");
		std::string viewer;
		ASSERT_TRUE(WaitUntil([&] { return !(viewer = VisibleWindow("p.ppm")).empty(); }, 5000000));
		snooze(800000);
		Frame place;
		ASSERT_TRUE(GetFrame(viewer, &place));
		// The viewer reads the buttons at its pulse: a press that lasts.
		Shell("xdotool mousemove --sync " + std::to_string(place.x + 40) + " " +
		      std::to_string(place.y + 40) + " mousedown 3 sleep 0.4 mouseup 3");
		std::string menu;
		ASSERT_TRUE(WaitUntil([&] { return !(menu = VisibleWindow("menu")).empty(); }, 5000000));
		ASSERT_TRUE(GetFrame(menu, &place));
		ClickIn(place, 20, place.height / 4); // "Save", the first of two items
		ASSERT_NO_FATAL_FAILURE(WaitPanel("Quernix: Save Image", &panel, &frame));
	};
	// Typing replaces the name the field shows; Enter saves.
	auto saveAs = [&](const char* keys, const std::string& file) {
		KeysTo(panel, keys);
		ASSERT_TRUE(WaitUntil([&] { return access(file.c_str(), F_OK) == 0; }, 5000000)) << file;
		ASSERT_TRUE(WaitUntil([&] { return VisibleWindow("Quernix: Save Image").empty(); }));
	};

	// The first run: Open Images starts in start; Parent, pics, p.ppm.
	ASSERT_NO_FATAL_FAILURE(Start());
	Key("ctrl+o");
	ASSERT_NO_FATAL_FAILURE(WaitPanel("Quernix: Open files", &panel, &frame));
	ClickIn(frame, kParentX, kParentY);
	ClickIn(frame, kRowX, RowY(0), kDoubleClick); // pics, the first of pics, saved, start
	ClickIn(frame, kRowX, RowY(0), kDoubleClick); // p.ppm
	ASSERT_TRUE(WaitUntil([&] { return VisibleWindow("Quernix: Open files").empty(); }, 5000000));
	snooze(500000);
	// Before any save the save panel opens beside the picture.
	ASSERT_NO_FATAL_FAILURE(showSavePanel());
	ASSERT_NO_FATAL_FAILURE(saveAs("r period p n g Return", fInput + "/pics/r.png"));
	// Saved once into saved, through Parent.
	ASSERT_NO_FATAL_FAILURE(showSavePanel());
	ClickIn(frame, kParentX, kParentY);
	ClickIn(frame, kRowX, RowY(1), kDoubleClick); // saved
	ClickIn(frame, 150, frame.height - 15);       // back in the name field, as a user does
	ASSERT_NO_FATAL_FAILURE(
	    saveAs("ctrl+a f i r s t period p n g Return", fInput + "/saved/first.png"));
	// Shown again, it is in saved with first.png selected: typing replaces the name.
	ASSERT_NO_FATAL_FAILURE(showSavePanel());
	ASSERT_NO_FATAL_FAILURE(saveAs("a g a i n period p n g Return", fInput + "/saved/again.png"));
	Stop();

	// The next run, in start again: Open Images opens in pics, the save panel in saved.
	ASSERT_NO_FATAL_FAILURE(Start());
	Key("ctrl+o");
	ASSERT_NO_FATAL_FAILURE(WaitPanel("Quernix: Open files", &panel, &frame));
	ClickIn(frame, kRowX, RowY(0), kDoubleClick); // p.ppm, before r.png
	ASSERT_TRUE(WaitUntil([&] { return VisibleWindow("Quernix: Open files").empty(); }, 5000000))
	    << "the open panel opened where files were last opened";
	snooze(500000);
	ASSERT_NO_FATAL_FAILURE(showSavePanel());
	ASSERT_NO_FATAL_FAILURE(
	    saveAs("s e c o n d period p n g Return", fInput + "/saved/second.png"));
	EXPECT_EQ(FolderNames(fInput + "/saved"),
	          (std::vector<std::string>{"again.png", "first.png", "second.png"}));
	EXPECT_EQ(FolderNames(fInput + "/start"), std::vector<std::string>{});
}

TEST_F(ProgramTest, TheOutputFolderChooserOpensAtTheOutputFolderOrWhatIsLeftOfIt)
{
	WriteSettings(TypeOf("PNG image"), false, fOutput + "gone/deeper/");
	ASSERT_NO_FATAL_FAILURE(Start());
	Click(380 + 322, 280 + 35); // "..." in the file options box
	std::string panel;
	Frame frame;
	ASSERT_NO_FATAL_FAILURE(WaitPanel("Quernix: Select output directory", &panel, &frame));
	// With nothing selected, the default button chooses the folder the panel shows.
	KeysTo(panel, "Return");
	ASSERT_TRUE(
	    WaitUntil([&] { return VisibleWindow("Quernix: Select output directory").empty(); }));
	Stop();
	PrefsStorage prefs;
	ViewSettings view;
	ASSERT_TRUE(SettingsFile::Load(&prefs, &view));
	EXPECT_STREQ(view.OutputDirectoryPath, fOutput.c_str()) << "the nearest folder that is left";
}
