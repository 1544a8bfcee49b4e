// The viewer opened from the main window as a user opens it: a file of the image list
// selected, then "Image Viewer". Pictures are small PPM files whose pixels tell where they came
// from.
#pragma once

#include "../shell/MainWindowHarness.h"

#include "ViewerGlobals.h"
#include "ViewerView.h"
#include "ViewerWindow.h"

#include <Bitmap.h>
#include <Button.h>
#include <StatusBar.h>

namespace harness {

// A picture whose left half is red and right half blue (width even).
inline void WriteHalves(const std::string& path, int width, int height)
{
	std::string bytes = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			bool left = x < width / 2;
			bytes.push_back(left ? (char)255 : 0);
			bytes.push_back(0);
			bytes.push_back(left ? 0 : (char)255);
		}
	}
	WriteFile(path, bytes);
}

// B, G, R, A of a bitmap's pixel.
inline rgb_color BitmapPixel(const BBitmap* bitmap, int32 x, int32 y)
{
	const uint8* p = (const uint8*)bitmap->Bits() + y * bitmap->BytesPerRow() + x * 4;
	return make_color(p[2], p[1], p[0], p[3]);
}

class ViewerTest : public MainWindowTest {
protected:
	void SetUp() override
	{
		MainWindowTest::SetUp();
		fFolder = TempFolder("viewer");
	}
	void TearDown() override
	{
		CloseViewer();
		MainWindowTest::TearDown();
		RemoveTree(fFolder);
	}

	std::string Path(const char* name) { return fFolder + "/" + name; }

	// Lists the paths, selects the one at index and asks for the viewer.
	void ShowInViewer(const std::vector<std::string>& paths, int32 index = 0)
	{
		SetPaths(paths);
		Locked([&] { fView->ImageList()->Select(index); });
		Post(kOpenImageViewer);
		ASSERT_TRUE(WaitUntil([&] { return (fViewer = FindViewer()) != nullptr; }));
		ASSERT_TRUE(HeadlessScreen::WaitForIdle(fViewer));
	}

	static ViewerWindow* FindViewer()
	{
		for (int32 i = 0; i < BWindow::CountWindows(); i++) {
			if (auto* viewer = dynamic_cast<ViewerWindow*>(BWindow::WindowAt(i)))
				return viewer;
		}
		return nullptr;
	}

	void InViewer(const std::function<void(ViewerWindow*, ViewerView*)>& work)
	{
		ASSERT_NE(fViewer, nullptr);
		ASSERT_TRUE(fViewer->Lock());
		work(fViewer, fViewer->Viewer());
		fViewer->Unlock();
	}

	void PostToViewer(uint32 what)
	{
		BMessage message(what);
		ASSERT_EQ(BMessenger(fViewer).SendMessage(&message), B_OK);
		ASSERT_TRUE(HeadlessScreen::WaitForIdle(fViewer));
	}

	// The active filter chain, by add-on name.
	void SetChain(const std::vector<std::string>& names)
	{
		Locked([&] {
			fView->ActiveList()->RemoveAllEntries();
			for (const std::string& name : names)
				fView->ActiveList()->AddEntry(name.c_str());
		});
	}

	// The run's thread is over (a cancel clears the flag before that).
	void WaitPreviewDone()
	{
		status_t result = B_OK;
		wait_for_thread(gPreviewThreadID, &result);
		EXPECT_FALSE(gPreviewInProgress);
		ASSERT_TRUE(HeadlessScreen::WaitForIdle(fViewer));
	}

	// The colour of the viewer's current image at a pixel.
	rgb_color ImagePixel(int32 x, int32 y)
	{
		rgb_color color = {};
		InViewer([&](ViewerWindow*, ViewerView* view) {
			if (view->Bitmap() != nullptr)
				color = BitmapPixel(view->Bitmap(), x, y);
		});
		return color;
	}

	void CloseViewer()
	{
		ViewerWindow* viewer = FindViewer();
		if (viewer == nullptr)
			return;
		BMessenger(viewer).SendMessage(B_QUIT_REQUESTED);
		EXPECT_TRUE(WaitUntil([] { return FindViewer() == nullptr; }));
		fViewer = nullptr;
	}

	std::string fFolder;
	ViewerWindow* fViewer = nullptr;
};

} // namespace harness
