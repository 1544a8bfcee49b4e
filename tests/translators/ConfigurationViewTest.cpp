// The translators' configuration views: offered through the roster, sized from the proposed
// extent, shown in a window on the headless screen, and their changes used by the next
// translation.

#include "TranslatorTestSupport.h"

#include <Control.h>
#include <Message.h>
#include <Messenger.h>
#include <TranslatorRoster.h>
#include <View.h>
#include <Window.h>
#include <backend/headless/HeadlessScreen.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

BView* MakeView(const char* translator, BRect* extent)
{
	BView* view = nullptr;
	*extent = BRect(0, 0, 239, 239);
	if (BTranslatorRoster::Default()->MakeConfigurationView(TranslatorNamed(translator), nullptr,
	                                                        &view, extent) != B_OK)
		return nullptr;
	return view;
}

// The first start-of-frame marker: whether it is progressive, and the first component's
// sampling factors.
bool ReadFrame(const Bytes& file, bool* progressive, uint8* sampling)
{
	for (size_t i = 2; i + 12 < file.size(); i++) {
		if (file[i] == 0xff && (file[i + 1] == 0xc0 || file[i + 1] == 0xc2)) {
			*progressive = file[i + 1] == 0xc2;
			*sampling = file[i + 11];
			return true;
		}
	}
	return false;
}

} // namespace

TEST(ConfigurationViewTest, EveryTranslatorOffersAViewOfTheProposedWidth)
{
	for (const char* name :
	     {"BMP images", "JPEG images", "PNG images", "PPM images", "TGA images"}) {
		BRect extent;
		std::unique_ptr<BView> view(MakeView(name, &extent));
		ASSERT_NE(view, nullptr) << name;
		EXPECT_EQ(extent.Width(), 239) << name;
		EXPECT_GE(extent.Height(), 60) << name;
		EXPECT_EQ(view->Bounds(), extent) << name;
	}
}

TEST(ConfigurationViewTest, ChangesInTheWindowAreUsedByTheNextTranslation)
{
	ASSERT_TRUE(HeadlessScreen::IsRunning());
	BRect extent;
	BView* view = MakeView("JPEG images", &extent);
	ASSERT_NE(view, nullptr);
	BWindow* window = new BWindow(extent.OffsetByCopy(100, 100), "Translator Settings",
	                              B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
	window->AddChild(view);
	window->Show();
	ASSERT_TRUE(HeadlessScreen::WaitForIdle(window));

	auto picture = MakePicture(160, 120, B_RGB32);
	Bytes before = Encode(*picture, B_JPEG_FORMAT);
	bool progressive = true;
	uint8 sampling = 0;
	ASSERT_TRUE(ReadFrame(before, &progressive, &sampling));
	EXPECT_FALSE(progressive);
	EXPECT_EQ(sampling, 0x22);

	// A click on the check box, as the user makes it.
	BControl* box = nullptr;
	BPoint target;
	{
		window->Lock();
		box = dynamic_cast<BControl*>(view->FindView("progressive"));
		if (box != nullptr) {
			BRect frame = box->Bounds();
			target = window->ConvertFromScreen(
			    box->ConvertToScreen(BPoint(frame.left + 6, (frame.top + frame.bottom) / 2)));
		}
		window->Unlock();
	}
	ASSERT_NE(box, nullptr);
	HeadlessScreen::MovePointer(window, target);
	HeadlessScreen::Press(B_PRIMARY_MOUSE_BUTTON);
	HeadlessScreen::Release(B_PRIMARY_MOUSE_BUTTON);
	ASSERT_TRUE(HeadlessScreen::WaitForIdle(window));

	// The slider and a radio button through their own messages.
	window->Lock();
	BControl* quality = dynamic_cast<BControl*>(view->FindView("quality"));
	BControl* full = dynamic_cast<BControl*>(view->FindView("Full (4:4:4)"));
	if (quality != nullptr && full != nullptr) {
		quality->SetValue(10);
		quality->Invoke();
		full->SetValue(B_CONTROL_ON);
		full->Invoke();
	}
	window->Unlock();
	ASSERT_NE(quality, nullptr);
	ASSERT_NE(full, nullptr);
	ASSERT_TRUE(HeadlessScreen::WaitForIdle(window));

	Bytes after = Encode(*picture, B_JPEG_FORMAT);
	ASSERT_TRUE(ReadFrame(after, &progressive, &sampling));
	EXPECT_TRUE(progressive);
	EXPECT_EQ(sampling, 0x11) << "4:4:4";
	BMessage baseline;
	baseline.AddBool("jpeg/progressive", false);
	baseline.AddInt32("jpeg/subsampling", 2);
	EXPECT_LT(Encode(*picture, B_JPEG_FORMAT, &baseline).size() * 3, before.size() * 2)
	    << "quality 10 makes a smaller file";

	// A new view shows the saved values.
	BRect secondExtent;
	std::unique_ptr<BView> second(MakeView("JPEG images", &secondExtent));
	ASSERT_NE(second, nullptr);
	BControl* savedQuality = dynamic_cast<BControl*>(second->FindView("quality"));
	ASSERT_NE(savedQuality, nullptr);
	EXPECT_EQ(savedQuality->Value(), 10);

	if (BMessenger(window).LockTarget())
		window->Quit();
	// Back to the defaults for the other tests.
	unlink((std::string(getenv("XDG_CONFIG_HOME")) + "/Quernix/translators/JPEG").c_str());
	EXPECT_EQ(Encode(*picture, B_JPEG_FORMAT).size(), before.size());
}
