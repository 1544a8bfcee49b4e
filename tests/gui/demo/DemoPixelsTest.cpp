// The controls demo as drawn on the headless screen, checked where a fault would show: the marks of
// check boxes and radio buttons, greyed labels of disabled controls, texts drawn inside their
// controls, and the fills of the status bar, the slider and the list's selection. Regions and
// thresholds rather than exact pixels, so that another version of the fonts passes.
#include "DemoWindow.h"

#include <Bitmap.h>
#include <CheckBox.h>
#include <ListView.h>
#include <Slider.h>
#include <View.h>
#include <backend/headless/HeadlessScreen.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

int Luma(rgb_color c)
{
	return (c.red * 299 + c.green * 587 + c.blue * 114) / 1000;
}

bool IsBlue(rgb_color c)
{
	return c.blue > c.red + 80 && c.blue > c.green + 40;
}

bool IsRed(rgb_color c)
{
	return c.red > 180 && c.green < 90 && c.blue < 90;
}

// How dark a region is: its darkest pixel and how many are darker than a threshold.
struct Ink {
	int darkest = 255;
	int count = 0;
};

class DemoPixelsTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		fWindow = new DemoWindow();
		fWindow->Show();
		ASSERT_TRUE(HeadlessScreen::WaitForIdle(fWindow));
		fPixels.reset(HeadlessScreen::ReadPixels(fWindow));
		ASSERT_NE(fPixels, nullptr);
	}

	void TearDown() override
	{
		if (fWindow->Lock())
			fWindow->Quit();
	}

	template <typename T = BView>
	T* Find(const char* name)
	{
		fWindow->Lock();
		T* view = dynamic_cast<T*>(fWindow->FindView(name));
		fWindow->Unlock();
		EXPECT_NE(view, nullptr) << name;
		return view;
	}

	// A rectangle of a view (its own coordinates), in the window's.
	BRect InWindow(BView* view, BRect local)
	{
		fWindow->Lock();
		BRect rect = fWindow->ConvertFromScreen(view->ConvertToScreen(local));
		fWindow->Unlock();
		return rect;
	}

	BRect Bounds(BView* view)
	{
		fWindow->Lock();
		BRect bounds = view->Bounds();
		fWindow->Unlock();
		return bounds;
	}

	rgb_color Pixel(int x, int y)
	{
		const uint8* row = (const uint8*)fPixels->Bits() + y * fPixels->BytesPerRow();
		const uint8* p = row + x * 4;
		return make_color(p[2], p[1], p[0], 255);
	}

	Ink InkIn(BRect rect, int threshold)
	{
		Ink ink;
		for (int y = (int)rect.top; y <= (int)rect.bottom; y++) {
			for (int x = (int)rect.left; x <= (int)rect.right; x++) {
				int luma = Luma(Pixel(x, y));
				ink.darkest = std::min(ink.darkest, luma);
				ink.count += luma < threshold;
			}
		}
		return ink;
	}

	// The inside of a check box's or radio button's mark, in the window's coordinates.
	BRect MarkInside(BView* control)
	{
		float middle = std::floor(Bounds(control).Height() / 2);
		return InWindow(control, BRect(4, middle - 2, BCheckBox::kBoxSize - 3, middle + 2));
	}

	// A control's label: right of its mark, to its end.
	BRect Label(BView* control)
	{
		BRect bounds = Bounds(control);
		return InWindow(control, BRect(BCheckBox::kBoxSize + 5, 0, bounds.right, bounds.bottom));
	}

	// The horizontal extent of the pixels of a view that pass a test: first and last x.
	std::pair<int, int> ExtentOf(BView* view, bool (*passes)(rgb_color))
	{
		BRect rect = InWindow(view, Bounds(view));
		int first = -1, last = -1;
		for (int y = (int)rect.top; y <= (int)rect.bottom; y++) {
			for (int x = (int)rect.left; x <= (int)rect.right; x++) {
				if (!passes(Pixel(x, y)))
					continue;
				first = first < 0 ? x : std::min(first, x);
				last = std::max(last, x);
			}
		}
		return {first, last};
	}

	DemoWindow* fWindow = nullptr;
	std::unique_ptr<BBitmap> fPixels;
};

} // namespace

TEST_F(DemoPixelsTest, MarksShowTheValueAndADisabledControlIsGreyed)
{
	struct Case {
		const char* name;
		bool marked;
		bool greyed;
	} cases[] = {
	    {"Check", true, false},   // "Keep folders", on
	    {"Check2", false, false}, // "Overwrite files", off
	    {"Check3", true, true},   // "Disabled and on"
	    {"help", true, false},    // a radio button, on
	    {"suggest", false, false},
	};
	for (const Case& c : cases) {
		BView* control = Find(c.name);
		ASSERT_NE(control, nullptr);
		Ink mark = InkIn(MarkInside(control), 170);
		Ink label = InkIn(Label(control), 190);
		if (!c.marked)
			EXPECT_EQ(mark.count, 0) << c.name << ": an empty mark";
		else if (c.greyed)
			EXPECT_TRUE(mark.count > 0 && mark.darkest > 70) << c.name << ": a grey mark";
		else
			EXPECT_TRUE(mark.count >= 4 && mark.darkest < 70) << c.name << ": a black mark";
		EXPECT_GT(label.count, 15) << c.name << ": its label is drawn";
		if (c.greyed)
			EXPECT_GT(label.darkest, 90) << c.name << ": a grey label";
		else
			EXPECT_LT(label.darkest, 60) << c.name << ": a black label";
	}
}

TEST_F(DemoPixelsTest, LabelsAndTextsAreDrawnInsideTheirControls)
{
	// A button's label is centred: ink in its middle, none near its sides.
	for (const char* name : {"Press", "Off"}) {
		BView* button = Find(name);
		ASSERT_NE(button, nullptr);
		BRect b = Bounds(button);
		float w = b.Width();
		Ink middle = InkIn(InWindow(button, BRect(w * 0.3f, 5, w * 0.7f, b.bottom - 5)), 190);
		Ink left = InkIn(InWindow(button, BRect(5, 5, 12, b.bottom - 5)), 190);
		Ink right = InkIn(InWindow(button, BRect(w - 12, 5, w - 5, b.bottom - 5)), 190);
		EXPECT_GT(middle.count, 15) << name;
		EXPECT_EQ(left.count + right.count, 0) << name;
		if (std::string(name) == "Off")
			EXPECT_GT(middle.darkest, 90) << "a disabled button's label is grey";
		else
			EXPECT_LT(middle.darkest, 60);
	}

	// A text field's text sits right of the divider, its label left of it; disabled, grey.
	struct Field {
		const char* name;
		float divider;
		bool enabled;
	} fields[] = {{"outputPath", 95, true}, {"Disabled", 70, false}};
	for (const Field& f : fields) {
		BView* control = Find(f.name);
		ASSERT_NE(control, nullptr);
		BRect b = Bounds(control);
		Ink label = InkIn(InWindow(control, BRect(0, 0, f.divider - 4, b.bottom)), 190);
		Ink text =
		    InkIn(InWindow(control, BRect(f.divider + 3, 3, f.divider + 60, b.bottom - 3)), 190);
		Ink beyond =
		    InkIn(InWindow(control, BRect(b.right - 40, 3, b.right - 3, b.bottom - 3)), 190);
		EXPECT_GT(label.count, 15) << f.name;
		EXPECT_GT(text.count, 15) << f.name;
		EXPECT_EQ(beyond.count, 0) << f.name << ": the field's end is empty";
		if (f.enabled)
			EXPECT_LT(text.darkest, 60) << f.name;
		else
			EXPECT_GT(text.darkest, 90) << f.name << ": greyed";
	}

	// The menu bar's first title at its left end.
	BView* bar = Find("Menu");
	ASSERT_NE(bar, nullptr);
	EXPECT_GT(InkIn(InWindow(bar, BRect(4, 3, 30, 16)), 120).count, 10) << "\"File\"";
	EXPECT_EQ(InkIn(InWindow(bar, BRect(Bounds(bar).right - 60, 3, Bounds(bar).right - 4, 16)), 190)
	              .count,
	          0);
}

TEST_F(DemoPixelsTest, FillsShowTheValues)
{
	// The status bar at 35 of 100: blue from its left to about a third.
	BView* status = Find("StatusBar");
	ASSERT_NE(status, nullptr);
	BRect s = InWindow(status, Bounds(status));
	auto [first, last] = ExtentOf(status, IsBlue);
	ASSERT_GE(first, 0) << "the bar is filled";
	EXPECT_LE(first - s.left, 3);
	EXPECT_NEAR((last - s.left) / s.Width(), 0.35, 0.02);

	// The slider at 300 of 0..511 with a red fill: red left of the thumb only.
	auto* slider = Find<BSlider>("red");
	ASSERT_NE(slider, nullptr);
	fWindow->Lock();
	BRect bar = slider->BarFrame();
	BRect thumb = slider->ThumbFrame();
	fWindow->Unlock();
	bar = InWindow(slider, bar);
	thumb = InWindow(slider, thumb);
	auto [redFirst, redLast] = ExtentOf(slider, IsRed);
	ASSERT_GE(redFirst, 0) << "the fill is drawn";
	EXPECT_LE(redFirst - bar.left, 3);
	EXPECT_NEAR(redLast, (thumb.left + thumb.right) / 2, thumb.Width() / 2 + 2);

	// The list's selected second row is darker than the first; the panel grey between boxes.
	auto* list = Find<BListView>("ImageListView");
	ASSERT_NE(list, nullptr);
	fWindow->Lock();
	BRect firstRow = list->ItemFrame(0);
	BRect secondRow = list->ItemFrame(1);
	fWindow->Unlock();
	auto background = [&](BRect row) {
		BRect r = InWindow(list, row);
		return Luma(Pixel((int)r.right - 3, (int)(r.top + r.bottom) / 2));
	};
	EXPECT_GT(background(firstRow) - background(secondRow), 15);
	rgb_color grey = Pixel(305, 200);
	EXPECT_EQ(grey.red, 216);
	EXPECT_EQ(grey.green, 216);
	EXPECT_EQ(grey.blue, 216);
}
