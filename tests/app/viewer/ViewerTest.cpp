// The viewer window: its size, title and place for a picture, for a file that is not one, for
// the file already shown and for a picture larger than the screen; and the rubber-band
// selection as the pointer draws it.
#include "../../support/TestVideos.h"
#include "ViewerHarness.h"

#include <cmath>

using namespace harness;

namespace {

// Placement may round half pixels.
void ExpectNear(BPoint actual, BPoint expected, const char* what)
{
	EXPECT_LE(std::fabs(actual.x - expected.x), 1) << what << " x " << actual.x;
	EXPECT_LE(std::fabs(actual.y - expected.y), 1) << what << " y " << actual.y;
}

} // namespace

TEST_F(ViewerTest, AWindowFitsItsPictureIsTitledAfterItAndCentred)
{
	WritePicture(Path("wide.ppm"), 640, 480, 10, 20, 30);
	WriteFile(Path("notes.txt"), "not a picture\n");
	ASSERT_TRUE(RunFFmpeg(
	    {"-f", "lavfi", "-i", "testsrc=s=320x200:r=25:d=0.2", "-c:v", "mjpeg", Path("clip.avi")}));
	struct Case {
		const char* file;
		BRect frameSize; // width and height as Frame() gives them
		const char* title;
	} cases[] = {
	    {"wide.ppm", BRect(0, 0, 639, 502), "wide.ppm"},
	    {"notes.txt", BRect(0, 0, 298, 98), "[not an image]"},
	    {"clip.avi", BRect(0, 0, 319, 222), "clip.avi"}, // a video shows its first frame
	};
	for (const Case& c : cases) {
		ShowInViewer({Path(c.file)});
		InViewer([&](ViewerWindow* window, ViewerView* view) {
			BRect frame = window->Frame();
			EXPECT_EQ(frame.Width(), c.frameSize.Width()) << c.file;
			EXPECT_EQ(frame.Height(), c.frameSize.Height()) << c.file;
			EXPECT_STREQ(window->Title(), c.title);
			EXPECT_EQ(view->Bitmap() == nullptr, strcmp(c.file, "notes.txt") == 0);
			BRect image = view->ImageRect();
			BRect screen = HeadlessScreen::Frame();
			BPoint centre((screen.right - screen.left) * 0.5f - (int)(image.right - image.left) / 2,
			              (screen.bottom - screen.top) * 0.5f -
			                  (int)(image.bottom - image.top) / 2);
			ExpectNear(frame.LeftTop(), centre, c.file);
			EXPECT_FALSE(window->IsHidden());
		});
		CloseViewer();
	}
}

TEST_F(ViewerTest, TheFileShownIsNotReloadedAndAnotherReplacesItWithTheSelectionCleared)
{
	WritePicture(Path("a.ppm"), 120, 80, 200, 0, 0);
	WritePicture(Path("b.ppm"), 60, 40, 0, 200, 0);
	ShowInViewer({Path("a.ppm"), Path("b.ppm")});
	const BBitmap* first = nullptr;
	InViewer([&](ViewerWindow*, ViewerView* view) {
		first = view->Bitmap();
		view->SetSelection(BRect(5, 5, 30, 30));
	});
	Post(kOpenImageViewer);
	ASSERT_TRUE(HeadlessScreen::WaitForIdle(fViewer));
	InViewer([&](ViewerWindow* window, ViewerView* view) {
		EXPECT_EQ(view->Bitmap(), first);
		EXPECT_EQ(view->Selection(), BRect(5, 5, 30, 30));
		EXPECT_FALSE(window->IsHidden()); // the main view shows it again
	});

	Locked([&] { fView->ImageList()->Select(1); });
	Post(kOpenImageViewer);
	ASSERT_TRUE(HeadlessScreen::WaitForIdle(fViewer));
	InViewer([&](ViewerWindow* window, ViewerView* view) {
		EXPECT_STREQ(window->Title(), "b.ppm");
		EXPECT_EQ(window->Frame().Width(), 59);
		EXPECT_EQ(window->Frame().Height(), 39 + 23);
		EXPECT_EQ(view->Selection(), BRect(0, 0, 0, 0));
		EXPECT_STREQ(gCurrentImagePath, Path("b.ppm").c_str());
	});
	EXPECT_EQ(FindViewer(), fViewer) << "one viewer at a time";
}

TEST_F(ViewerTest, APictureLargerThanTheScreenIsShrunkOnlyWithResizeImageViewer)
{
	WritePicture(Path("big.ppm"), 1200, 900, 0, 0, 0);
	BRect screen = HeadlessScreen::Frame();
	for (bool shrink : {false, true}) {
		gPrefs->ResizeImageViewer.value = shrink;
		ShowInViewer({Path("big.ppm")});
		InViewer([&](ViewerWindow* window, ViewerView*) {
			BRect frame = window->Frame();
			if (!shrink) {
				EXPECT_EQ(frame.Width(), 1199);
				EXPECT_EQ(frame.Height(), 899 + 23);
				ExpectNear(frame.LeftTop(), BPoint(5, 23), "kept");
			} else {
				EXPECT_LE(std::fabs(frame.right - (screen.right - 5)), 1) << frame.right;
				EXPECT_LE(std::fabs(frame.bottom - (screen.bottom - 5)), 1) << frame.bottom;
				EXPECT_GE(frame.left, 5);
				EXPECT_GE(frame.top, 23);
			}
		});
		CloseViewer();
	}
	gPrefs->ResizeImageViewer.value = false;
}

TEST_F(ViewerTest, TheRubberBandFollowsThePointerAndReusesItsAnchor)
{
	WritePicture(Path("p.ppm"), 200, 100, 0, 0, 0);
	// Frame 199 × 122: the image area ends at y = 98, the control bar starts at 99; in the bar,
	// x = 190 lies right of the buttons.
	ShowInViewer({Path("p.ppm")});
	auto press = [&](BPoint where) {
		HeadlessScreen::MovePointer(fViewer, where);
		HeadlessScreen::Press();
		ASSERT_TRUE(HeadlessScreen::WaitForIdle(fViewer));
	};
	auto releaseAt = [&](BPoint where) {
		HeadlessScreen::MovePointer(fViewer, where);
		snooze(150000); // a few pulses follow the pointer
		HeadlessScreen::Release();
		ASSERT_TRUE(HeadlessScreen::WaitForIdle(fViewer));
	};
	auto selection = [&] {
		BRect rect;
		InViewer([&](ViewerWindow*, ViewerView* view) { rect = view->Selection(); });
		return rect;
	};

	press(BPoint(60, 50));
	releaseAt(BPoint(20, 20));
	EXPECT_EQ(selection(), BRect(20, 20, 60, 50));

	// Dragged below the image area, the band stops at its bottom row.
	press(BPoint(150, 10));
	HeadlessScreen::MovePointer(fViewer, BPoint(170, 115));
	snooze(150000);
	EXPECT_EQ(selection(), BRect(150, 10, 170, 98));
	HeadlessScreen::Release();
	ASSERT_TRUE(HeadlessScreen::WaitForIdle(fViewer));

	// A press in the control bar starts nothing; its release spans the old anchor again.
	press(BPoint(190, 110));
	releaseAt(BPoint(100, 40));
	EXPECT_EQ(selection(), BRect(100, 10, 150, 40));

	// A press inside the selection released without moving leaves it as it is (the press
	// waits for the pointer to move, so the window is not idle until the release).
	HeadlessScreen::MovePointer(fViewer, BPoint(120, 20));
	HeadlessScreen::Press();
	snooze(120000);
	HeadlessScreen::Release();
	ASSERT_TRUE(HeadlessScreen::WaitForIdle(fViewer));
	EXPECT_EQ(selection(), BRect(100, 10, 150, 40));
}
