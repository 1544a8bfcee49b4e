// The viewer's preview: the active chain applied in order and kept, a filter that is not
// installed skipped, Reset, a cancel that stops after the running filter, a new file or a
// closing viewer or the program quitting in the middle of a run.
#include "ViewerHarness.h"

#include <cstdio>

using namespace harness;

namespace {

const rgb_color kRed = {255, 0, 0, 255};
const rgb_color kBlue = {0, 0, 255, 255};

bool SameColour(rgb_color a, rgb_color b)
{
	return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

} // namespace

class PreviewTest : public ViewerTest {
protected:
	void Preview()
	{
		PostToViewer(kViewerPreview);
		WaitPreviewDone();
	}

	void ExpectIdleLook()
	{
		InViewer([&](ViewerWindow*, ViewerView* view) {
			EXPECT_STREQ(view->PreviewButton()->Label(), "Preview");
			EXPECT_TRUE(view->PreviewButton()->IsEnabled());
			EXPECT_STREQ(view->StatusBar()->Text(), "ready");
			EXPECT_EQ(view->StatusBar()->CurrentValue(), 0);
		});
		EXPECT_FALSE(gPreviewInProgress);
	}

	// Starts a run of count steps over a picture big enough that each step takes a while, and
	// takes the viewer's lock while the run has shown the result of at most count - 2 steps:
	// the run is then in the next step, which it cannot leave until the lock is given back.
	// Returns how many steps the run has shown.
	int32 StartPreviewAndHoldIt(int32 count)
	{
		SetChain(std::vector<std::string>(count, "mirror"));
		PostToViewer(kViewerPreview);
		int32 shown = -1;
		bool held = WaitUntil(
		    [&] {
			    if (!fViewer->Lock())
				    return false;
			    const char* text = fViewer->Viewer()->StatusBar()->Text();
			    int32 applied = 0;
			    if (strcmp(text, "processing") == 0)
				    shown = 0;
			    else if (sscanf(text, "%d applied", &applied) == 1 && applied <= count - 2)
				    shown = applied;
			    if (shown >= 0)
				    return true; // keep the lock
			    fViewer->Unlock();
			    return false;
		    },
		    20000000);
		EXPECT_TRUE(held) << "the run ended before it could be held";
		return held ? shown : -1;
	}

	void ShowBigHalves()
	{
		WriteHalves(Path("big.ppm"), 2400, 1600);
		ShowInViewer({Path("big.ppm"), Path("small.ppm")});
	}
};

TEST_F(PreviewTest, TheChainIsAppliedInOrderAgainOnEachRunAndResetUndoesIt)
{
	WriteHalves(Path("halves.ppm"), 40, 20);
	ShowInViewer({Path("halves.ppm")});
	// Three mirrors and a filter that is not installed: mirrored once.
	SetChain({"mirror", "no-such-filter", "mirror", "mirror"});
	Preview();
	ExpectIdleLook();
	EXPECT_TRUE(SameColour(ImagePixel(0, 0), kBlue));
	EXPECT_TRUE(SameColour(ImagePixel(39, 19), kRed));
	// What is drawn is the result.
	EXPECT_TRUE(SameColour(HeadlessScreen::PixelAt(fViewer, BPoint(2, 2)), kBlue));

	Preview();
	EXPECT_TRUE(SameColour(ImagePixel(0, 0), kRed)) << "a second run filters the result again";
	Preview();
	EXPECT_TRUE(SameColour(ImagePixel(0, 0), kBlue));
	PostToViewer(kViewerReset);
	EXPECT_TRUE(SameColour(ImagePixel(0, 0), kRed)) << "Reset shows the file as loaded";
}

TEST_F(PreviewTest, AnEmptyChainOrNoImageOnlyShowsProcessingAndReturns)
{
	WriteHalves(Path("halves.ppm"), 40, 20);
	WriteFile(Path("notes.txt"), "text");
	ShowInViewer({Path("halves.ppm"), Path("notes.txt")});
	SetChain({});
	Preview();
	ExpectIdleLook();
	EXPECT_TRUE(SameColour(ImagePixel(0, 0), kRed));
	CloseViewer();
	SetChain({"mirror"});
	ShowInViewer({Path("halves.ppm"), Path("notes.txt")}, 1);
	Preview();
	ExpectIdleLook();
}

TEST_F(PreviewTest, CancelStopsAfterTheRunningFilterAndKeepsItsResult)
{
	ShowBigHalves();
	int32 shown = StartPreviewAndHoldIt(12);
	ASSERT_GE(shown, 0);
	// Cancel, as the button does in the window's thread.
	BMessage cancel(kViewerPreview);
	fViewer->Viewer()->MessageReceived(&cancel);
	EXPECT_FALSE(fViewer->Viewer()->PreviewButton()->IsEnabled()) << "cancelling";
	fViewer->Unlock();
	WaitPreviewDone();
	ExpectIdleLook();
	// The step that ran when the cancel came finished and counts; no later one ran.
	bool mirrored = (shown + 1) % 2 == 1;
	EXPECT_TRUE(SameColour(ImagePixel(0, 0), mirrored ? kBlue : kRed)) << shown + 1 << " steps";
}

TEST_F(PreviewTest, ANewFileDuringARunIsNotTouchedByIt)
{
	WritePicture(Path("small.ppm"), 30, 10, 0, 200, 0);
	ShowBigHalves();
	ASSERT_GE(StartPreviewAndHoldIt(12), 0);
	fViewer->Unlock();
	// The main view hands the viewer another file while the run goes on.
	Locked([&] { fView->ImageList()->Select(1); });
	Post(kOpenImageViewer);
	WaitPreviewDone();
	ExpectIdleLook();
	InViewer([&](ViewerWindow*, ViewerView* view) {
		ASSERT_NE(view->Bitmap(), nullptr);
		EXPECT_EQ(view->Bitmap()->Bounds(), BRect(0, 0, 29, 9));
		EXPECT_TRUE(SameColour(BitmapPixel(view->Bitmap(), 0, 0), make_color(0, 200, 0)));
	});
}

TEST_F(PreviewTest, ClosingDuringARunStopsItAndWaitsForIt)
{
	ShowBigHalves();
	ASSERT_GE(StartPreviewAndHoldIt(12), 0);
	thread_id run = gPreviewThreadID;
	fViewer->Unlock();
	CloseViewer();
	EXPECT_FALSE(gPreviewInProgress);
	status_t result = B_OK;
	EXPECT_NE(wait_for_thread(run, &result), B_OK) << "the run was waited for already";
	// The main window goes on, and a new viewer previews as before.
	WriteHalves(Path("halves.ppm"), 40, 20);
	ShowInViewer({Path("halves.ppm")});
	SetChain({"mirror"});
	Preview();
	EXPECT_TRUE(SameColour(ImagePixel(0, 0), kBlue));
}

TEST_F(PreviewTest, QuittingDuringARunEndsItBeforeTheFiltersAreUnloaded)
{
	ShowBigHalves();
	// The viewer's lock is kept: the run cannot finish its step by itself.
	ASSERT_GE(StartPreviewAndHoldIt(12), 0);
	thread_id run = gPreviewThreadID;
	BMessenger main = fMessenger;
	main.SendMessage(B_QUIT_REQUESTED);
	EXPECT_TRUE(WaitUntil([&] { return !main.IsValid(); })) << "the main window goes";
	thread_info info;
	EXPECT_NE(get_thread_info(run, &info), B_OK) << "the run outlived the filters it runs";
	fViewer->Unlock();
	fViewer = nullptr;
	Quit();
}
