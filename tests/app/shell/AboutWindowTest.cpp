// The about window on the headless screen: one window, the logo from the program's resources,
// the text rolling from the first pulse and starting over once it has passed, and the logo, not
// the text, opening the maker's page in the browser.
#include "MainWindowHarness.h"

#include "MyAboutView.h"
#include "MyAboutWindow.h"

#include <Bitmap.h>
#include <TextView.h>

#include <sys/stat.h>

using namespace harness;

namespace {

class AboutWindowTest : public MainWindowTest {
protected:
	MyAboutWindow* OpenAbout()
	{
		Post(kShowAbout);
		MyAboutWindow* window = nullptr;
		WaitUntil([&] {
			for (int32 i = 0; i < BWindow::CountWindows() && window == nullptr; i++)
				window = dynamic_cast<MyAboutWindow*>(BWindow::WindowAt(i));
			return window != nullptr;
		});
		if (window != nullptr) {
			EXPECT_TRUE(HeadlessScreen::WaitForIdle(window));
		}
		return window;
	}

	void InAbout(MyAboutWindow* window, const std::function<void(MyAboutView*)>& work)
	{
		ASSERT_TRUE(window->Lock());
		work(window->View());
		window->Unlock();
	}
};

TEST_F(AboutWindowTest, LogoAndTheTextRollingFromTheFirstPulse)
{
	MyAboutWindow* window = OpenAbout();
	ASSERT_NE(window, nullptr);
	EXPECT_EQ(OpenAbout(), window) << "a second About brings the same window forward";
	InAbout(window, [&](MyAboutView* view) {
		ASSERT_NE(view->Logo(), nullptr);
		EXPECT_EQ(view->Logo()->Bounds(), BRect(0, 0, 299, 61));
		EXPECT_STREQ(window->Title(), "About Quernix");
		std::string text = view->TextView()->Text();
		EXPECT_EQ(text.rfind("Quernix v1.71\n", 0), 0u);
		EXPECT_NE(text.find("support@quernix.example\n"), std::string::npos);
	});
	// Centred on the 1024 x 768 screen (windows sit on whole pixels).
	InAbout(window, [&](MyAboutView*) {
		EXPECT_NEAR(window->Frame().left, 1023 * 0.5f - 150, 0.5f);
		EXPECT_NEAR(window->Frame().top, 767 * 0.5f - 112, 0.5f);
	});
	EXPECT_TRUE(WaitUntil([&] {
		bool rolling = false;
		InAbout(window, [&](MyAboutView* view) {
			rolling = !view->TextView()->IsHidden() && view->ScrollCount() > 2;
		});
		return rolling;
	}));

	// Pulse by pulse: one pixel up each, back to the start once past the text's height.
	InAbout(window, [&](MyAboutView* view) {
		BTextView* text = view->TextView();
		float top = text->Bounds().top;
		int32 count = view->ScrollCount();
		EXPECT_FLOAT_EQ(top, -155 + count);
		EXPECT_GT(view->TextHeight(), 155 + 60) << "h + 155, h the height of the text";
		while (view->ScrollCount() < view->TextHeight())
			view->Pulse();
		EXPECT_FLOAT_EQ(text->Bounds().top, -155 + view->TextHeight());
		view->Pulse();
		EXPECT_EQ(view->ScrollCount(), 0);
		EXPECT_FLOAT_EQ(text->Bounds().top, -155);
	});
	HeadlessScreen::RequestClose(window);
	EXPECT_TRUE(WaitUntil([&] {
		for (int32 i = 0; i < BWindow::CountWindows(); i++)
			if (dynamic_cast<MyAboutWindow*>(BWindow::WindowAt(i)) != nullptr)
				return false;
		return true;
	}));
}

TEST_F(AboutWindowTest, TheLogoOpensTheMakersPage)
{
	std::string folder = TempFolder("browser");
	std::string opened = folder + "/opened";
	std::string browser = folder + "/browser";
	WriteFile(browser, "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened + "'\n");
	chmod(browser.c_str(), 0700);
	setenv("BROWSER", browser.c_str(), 1);
	Locked([] { strNEWcpy(&gPrefs->MakerWebPage, "https://quernix.example/about"); });

	MyAboutWindow* window = OpenAbout();
	ASSERT_NE(window, nullptr);
	BPoint text;
	BPoint logo;
	InAbout(window, [&](MyAboutView* view) {
		text = view->ConvertToScreen(BPoint(150, 150));
		logo = view->ConvertToScreen(BPoint(150, 30));
	});
	HeadlessScreen::Click(text);
	ASSERT_TRUE(HeadlessScreen::WaitForIdle(window));
	snooze(300000);
	EXPECT_NE(access(opened.c_str(), F_OK), 0) << "a click on the text opens nothing";
	HeadlessScreen::Click(logo);
	EXPECT_TRUE(WaitUntil([&] { return ReadFile(opened) == "https://quernix.example/about"; }));
	unsetenv("BROWSER");
	RemoveTree(folder);
}

} // namespace
