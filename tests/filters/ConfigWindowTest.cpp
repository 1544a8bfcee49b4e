// The configuration windows of chromatune, roundcrop and resize on the headless screen: one window
// at a time, every change saved at once and used by the next Process, the position kept from one
// window to the next, and the filter's destructor closing a window still open.
#include "../support/WaitUntil.h"
#include "FilterTestSupport.h"

#include <Button.h>
#include <CheckBox.h>
#include <ColorControl.h>
#include <FindDirectory.h>
#include <Node.h>
#include <Path.h>
#include <Slider.h>
#include <TextControl.h>
#include <TextView.h>
#include <Window.h>
#include <backend/headless/HeadlessScreen.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

std::string SettingsPath(const char* name)
{
	BPath path;
	find_directory(B_USER_SETTINGS_DIRECTORY, &path);
	return std::string(path.Path()) + "/Quernix/filters/" + name;
}

std::string StoredText(const char* settingsName, const char* attribute)
{
	BNode node(SettingsPath(settingsName).c_str());
	char text[64] = {};
	ssize_t read = node.ReadAttr(attribute, B_STRING_TYPE, 0, text, sizeof(text) - 1);
	return read > 0 ? std::string(text, strnlen(text, read)) : std::string();
}

std::vector<BWindow*> WindowsTitled(const char* title)
{
	std::vector<BWindow*> found;
	for (int32 i = 0; i < BWindow::CountWindows(); i++) {
		BWindow* window = BWindow::WindowAt(i);
		if (window != nullptr && strcmp(window->Title(), title) == 0)
			found.push_back(window);
	}
	return found;
}

// The one window of that title once it has appeared and settled, or null.
BWindow* ShownWindow(const char* title)
{
	if (!WaitUntil([&] { return WindowsTitled(title).size() == 1; }))
		return nullptr;
	BWindow* window = WindowsTitled(title)[0];
	return HeadlessScreen::WaitForIdle(window) ? window : nullptr;
}

void Locked(BWindow* window, const std::function<void()>& work)
{
	ASSERT_TRUE(window->Lock());
	work();
	window->Unlock();
}

// Clicks a point of a view, given in the view's coordinates.
void ClickIn(BView* view, BPoint where)
{
	BPoint screen;
	Locked(view->Window(), [&] { screen = view->ConvertToScreen(where); });
	HeadlessScreen::Click(screen);
	HeadlessScreen::WaitForIdle(view->Window());
}

void CloseAndWait(BWindow* window, const char* title)
{
	HeadlessScreen::RequestClose(window);
	EXPECT_TRUE(WaitUntil([&] { return WindowsTitled(title).empty(); }));
}

class ConfigWindow : public testing::Test {
protected:
	void SetUp() override
	{
		RemoveFilterSettings("Chromatune");
		RemoveFilterSettings("Roundcrop");
		RemoveFilterSettings("Resize");
	}
	void TearDown() override
	{
		RemoveFilterSettings("Chromatune");
		RemoveFilterSettings("Roundcrop");
		RemoveFilterSettings("Resize");
	}
};

TEST_F(ConfigWindow, ChromatuneSavesEachSliderAtOnceForTheNextConversion)
{
	LoadedFilter filter("chromatune");
	filter->Configure();
	filter->Configure();
	BWindow* window = ShownWindow("Color Levels Configure");
	ASSERT_NE(window, nullptr);
	snooze(100000);
	EXPECT_EQ(WindowsTitled("Color Levels Configure").size(), 1u)
	    << "a second Configure opens none";

	BSlider* red = dynamic_cast<BSlider*>(window->FindView("red"));
	ASSERT_NE(red, nullptr);
	BPoint at300;
	Locked(window, [&] {
		EXPECT_EQ(red->Value(), 256) << "no settings file: neutral";
		EXPECT_EQ(window->Frame().LeftTop(), BPoint(50, 50));
		BRect bar = red->BarFrame();
		for (float x = bar.left; x <= bar.right; x++) {
			if (red->ValueForPoint(BPoint(x, bar.top + 1)) >= 300) {
				at300 = BPoint(x, (bar.top + bar.bottom) / 2);
				break;
			}
		}
	});
	ClickIn(red, at300);
	int32 value = 0;
	Locked(window, [&] { value = red->Value(); });
	ASSERT_GE(value, 300);
	ASSERT_LE(value, 302) << "one pixel of the bar is at most two steps";
	char expected[32];
	snprintf(expected, sizeof(expected), "%d.000000", (int)value);
	EXPECT_EQ(StoredText("Chromatune", "RedFactor"), expected);
	EXPECT_EQ(StoredText("Chromatune", "GreenFactor"), "256.000000");

	// The next Process reads the file: red rises by value - 256.
	auto out = filter.Run(MakeBitmap(2, 2, {Pixel(10, 20, 30)}).get());
	ASSERT_NE(out, nullptr);
	EXPECT_EQ(PixelAt(out.get(), 0, 0) >> 16 & 0xff, 30u + (value - 256));
	EXPECT_EQ(PixelAt(out.get(), 0, 0) & 0xffff, Pixel(10, 20, 0) & 0xffff);

	// "No change" puts every channel back to neutral, and says so in the file.
	Locked(window, [&] { red->SetValue(400); });
	BButton* noChange = dynamic_cast<BButton*>(window->FindView("SetCenter"));
	ASSERT_NE(noChange, nullptr);
	ClickIn(noChange, BPoint(20, 5));
	Locked(window, [&] {
		for (const char* name : {"red", "green", "blue"})
			EXPECT_EQ(static_cast<BSlider*>(window->FindView(name))->Value(), 256) << name;
	});
	for (const char* attribute : {"RedFactor", "GreenFactor", "BlueFactor"})
		EXPECT_EQ(StoredText("Chromatune", attribute), "256.000000") << attribute;
	CloseAndWait(window, "Color Levels Configure");
}

TEST_F(ConfigWindow, AClosedWindowOpensAgainWhereItWasClosed)
{
	LoadedFilter filter("chromatune");
	filter->Configure();
	BWindow* window = ShownWindow("Color Levels Configure");
	ASSERT_NE(window, nullptr);
	Locked(window, [&] { window->MoveTo(230, 140); });
	HeadlessScreen::WaitForIdle(window);
	CloseAndWait(window, "Color Levels Configure");
	EXPECT_EQ(StoredText("Chromatune", "WindowTopLeftPointX"), "230.000000");
	EXPECT_EQ(StoredText("Chromatune", "WindowTopLeftPointY"), "140.000000");

	filter->Configure();
	window = ShownWindow("Color Levels Configure");
	ASSERT_NE(window, nullptr);
	Locked(window, [&] { EXPECT_EQ(window->Frame().LeftTop(), BPoint(230, 140)); });
	CloseAndWait(window, "Color Levels Configure");
}

// A stored position longer than ten characters is read from its first ten only (windows sit on
// whole pixels, so the texts differ in their whole part).
TEST_F(ConfigWindow, StoredPositionIsReadFromItsFirstTenBytes)
{
	WriteFilterSettings("Chromatune", {{"WindowTopLeftPointX", "00000001205"},
	                                   {"WindowTopLeftPointY", "-000000080.5"},
	                                   {"RedFactor", "300.000000"}});
	LoadedFilter filter("chromatune");
	filter->Configure();
	BWindow* window = ShownWindow("Color Levels Configure");
	ASSERT_NE(window, nullptr);
	Locked(window, [&] {
		EXPECT_EQ(window->Frame().left, 120);
		EXPECT_EQ(window->Frame().top, -80);
		EXPECT_EQ(static_cast<BSlider*>(window->FindView("red"))->Value(), 300);
	});
	CloseAndWait(window, "Color Levels Configure");
}

// The host unloads the add-on right after deleting the filter: no window may outlive it.
TEST_F(ConfigWindow, DeletingTheFilterClosesItsWindowAndSavesIt)
{
	for (const char* name : {"chromatune", "roundcrop"}) {
		const char* title =
		    strcmp(name, "chromatune") == 0 ? "Color Levels Configure" : "Roundcrop Configure";
		{
			LoadedFilter filter(name);
			filter->Configure();
			BWindow* window = ShownWindow(title);
			ASSERT_NE(window, nullptr) << name;
			Locked(window, [&] { window->MoveTo(120, 90); });
			HeadlessScreen::WaitForIdle(window);
		}
		EXPECT_TRUE(WindowsTitled(title).empty()) << name;
		const char* settings = strcmp(name, "chromatune") == 0 ? "Chromatune" : "Roundcrop";
		EXPECT_EQ(StoredText(settings, "WindowTopLeftPointX"), "120.000000") << name;
	}
}

TEST_F(ConfigWindow, RoundcropPaintsTheSwatchAndSavesThePickedColour)
{
	LoadedFilter filter("roundcrop");
	filter->Configure();
	BWindow* window = ShownWindow("Roundcrop Configure");
	ASSERT_NE(window, nullptr);
	BColorControl* control = dynamic_cast<BColorControl*>(window->FindView("Color Selector"));
	ASSERT_NE(control, nullptr);
	EXPECT_EQ(HeadlessScreen::PixelAt(window, BPoint(15, 90)), (rgb_color{0, 0, 0, 255}))
	    << "no settings file: black";

	// The far right of the red ramp, the second of its four bands.
	BPoint red;
	Locked(window, [&] {
		BRect ramps = control->RampFrame().InsetByCopy(1, 1);
		red = BPoint(ramps.right, ramps.top + ramps.Height() * 3 / 8);
	});
	ClickIn(control, red);
	rgb_color picked;
	Locked(window, [&] { picked = control->ValueAsColor(); });
	EXPECT_EQ(picked.red, 255);
	EXPECT_EQ(picked.green, 0);
	EXPECT_EQ(picked.blue, 0);
	rgb_color swatch = HeadlessScreen::PixelAt(window, BPoint(15, 90));
	EXPECT_EQ(swatch.red, 255);
	EXPECT_EQ(swatch.green, 0);

	BNode node(SettingsPath("Roundcrop").c_str());
	uint8 bytes[4] = {};
	ASSERT_EQ(node.ReadAttr("BackgroundColor", B_RGB_COLOR_TYPE, 0, bytes, 4), 4);
	EXPECT_EQ(bytes[0], 255);
	EXPECT_EQ(bytes[1], 0);
	EXPECT_EQ(bytes[2], 0);
	// The corner of the next cut-out is painted in it.
	auto out = filter.Run(MakeBitmap(9, 9, {Pixel(50, 60, 70)}).get());
	ASSERT_NE(out, nullptr);
	EXPECT_EQ(ColorAt(out.get(), 0, 0), Pixel(0, 0, 255) & 0xffffff);
	CloseAndWait(window, "Roundcrop Configure");
}

TEST_F(ConfigWindow, ResizeSavesTheBoxAsItIsTypedForTheNextConversion)
{
	LoadedFilter filter("resize");
	filter->Configure();
	BWindow* window = ShownWindow("Resize Configure");
	ASSERT_NE(window, nullptr);
	auto* width = dynamic_cast<BTextControl*>(window->FindView("width"));
	auto* height = dynamic_cast<BTextControl*>(window->FindView("height"));
	auto* enlarge = dynamic_cast<BCheckBox*>(window->FindView("enlarge"));
	ASSERT_TRUE(width != nullptr && height != nullptr && enlarge != nullptr);
	Locked(window, [&] {
		EXPECT_STREQ(width->Text(), "1920") << "no settings file: the default box";
		EXPECT_STREQ(height->Text(), "1080");
		EXPECT_EQ(enlarge->Value(), B_CONTROL_OFF);
		width->TextView()->MakeFocus(true);
		width->TextView()->SelectAll();
	});
	HeadlessScreen::TypeText("64");
	HeadlessScreen::WaitForIdle(window);
	EXPECT_EQ(StoredText("Resize", "Width"), "64.000000") << "saved as it is typed";
	ClickIn(enlarge, BPoint(5, 8));
	EXPECT_EQ(StoredText("Resize", "Enlarge"), "1.000000");

	// The next Process fits a smaller picture to the new width.
	auto out = filter.Run(NoiseBitmap(32, 16, 1, B_RGB32).get());
	ASSERT_NE(out, nullptr);
	EXPECT_EQ(out->Bounds(), BRect(0, 0, 63, 31));

	// A width that is no number is not saved.
	Locked(window, [&] { width->TextView()->SelectAll(); });
	HeadlessScreen::TypeText("x");
	HeadlessScreen::WaitForIdle(window);
	EXPECT_EQ(StoredText("Resize", "Width"), "64.000000");
	CloseAndWait(window, "Resize Configure");
}

} // namespace
