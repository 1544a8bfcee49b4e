// Controls that hold a value in a range: the slider, the colour control, the status bar and the
// scroll bar.
#include "Harness.h"

#include <ColorControl.h>
#include <ScrollBar.h>
#include <Slider.h>
#include <StatusBar.h>
#include <TextControl.h>
#include <TextView.h>

#include <cmath>

namespace {
// The tests set values on range controls directly, or move them with simulated clicks, drags and
// keys, and check the clamped value, the messages sent and in places the drawn pixels. Positions
// to click are worked out from the control's own geometry under the window lock, which is released
// before the input is sent. The controls with messages target the sink, which records the codes in
// order, so tests wait there before reading the value. Separate codes tell a change in progress
// from a finished one.
constexpr uint32 kSet = 'sset';
constexpr uint32 kMoved = 'smov';
constexpr uint32 kColor = 'colr';
} // namespace

class ValueTest : public ControlsTest {
protected:
	// Starts at 256 of 0 to 511, about the middle, so drags and keys have room on both sides. The
	// two messages differ: kMoved reports changes during a drag, kSet the finished change.
	BSlider* AddSlider()
	{
		auto* slider = new BSlider(BRect(12, 10, 162, 45), "red", "Red component",
		                           new BMessage(kSet), 0, 511, B_TRIANGLE_THUMB);
		slider->SetModificationMessage(new BMessage(kMoved));
		slider->SetLimitLabels("Less", "More");
		slider->SetValue(256);
		slider->SetTarget(sink);
		top->AddChild(slider);
		return slider;
	}
};

TEST_F(ValueTest, SliderDragSendsModificationsThenOneInvocation)
{
	BSlider* slider = AddSlider();
	Show();
	BRect bar;
	BPoint thumb;
	{
		BAutolockWindow lock(window);
		bar = slider->BarFrame();
		// Finds the thumb from the value: 256 of 511 is a position of about 0.501 along the bar.
		// The point is 2 pixels below the bar, on the thumb and not on the bar itself.
		thumb = BPoint(std::floor(bar.left + slider->Position() * bar.Width()), bar.bottom + 2);
	}
	BPoint end(bar.left + bar.Width() * 0.75f, thumb.y);
	Drag(slider, thumb, end, 6);
	ASSERT_TRUE(sink->WaitFor(kSet));
	// Leaves time for a second invocation to arrive, so the count of one below means something.
	snooze(50000);

	std::vector<uint32> codes = sink->Codes();
	ASSERT_GE(codes.size(), 3u);
	EXPECT_EQ(codes.back(), kSet) << "the invocation comes last";
	EXPECT_EQ(sink->Count(kSet), 1u);
	EXPECT_GE(sink->Count(kMoved), 2u) << "the thumb reported while it moved";
	BAutolockWindow lock(window);
	EXPECT_EQ(slider->Value(), slider->ValueForPoint(end));
	// Three quarters of 511 is 383.25. The slider is 150 wide, so one pixel is worth more than
	// three values and the result cannot be exact.
	EXPECT_NEAR(slider->Value(), 383, 3);
	// A message without the field would leave -1, which no value of this slider can equal.
	int32 sent = -1;
	sink->Of(kSet)[0].FindInt32("be:value", &sent);
	EXPECT_EQ(sent, slider->Value());
}

TEST_F(ValueTest, SliderKeysStepAndInvokeWithinTheLimits)
{
	BSlider* slider = AddSlider();
	Show();
	{
		BAutolockWindow lock(window);
		slider->MakeFocus(true);
	}
	char right[2] = {B_RIGHT_ARROW, 0};
	char left[2] = {B_LEFT_ARROW, 0};
	char end[2] = {B_END, 0};
	Key(right);
	Key(right);
	Key(left);
	// Each key press sends its own invocation. The value goes 256, 257, 258 and back to 257.
	ASSERT_TRUE(sink->WaitFor(kSet, 3));
	{
		BAutolockWindow lock(window);
		EXPECT_EQ(slider->Value(), 257);
	}
	Key(end);
	Key(right);
	// End and the step after it both invoke, which makes five, although the last one finds the
	// value already at the maximum.
	ASSERT_TRUE(sink->WaitFor(kSet, 5));
	BAutolockWindow lock(window);
	EXPECT_EQ(slider->Value(), 511) << "no step past the maximum";
	EXPECT_EQ(sink->Count(kMoved), 0u) << "keys set the value, they do not drag";
}

TEST_F(ValueTest, SliderClampsAndMapsPositions)
{
	BSlider* slider = AddSlider();
	BAutolockWindow lock(window);
	slider->SetValue(900);
	EXPECT_EQ(slider->Value(), 511);
	slider->SetValue(-3);
	EXPECT_EQ(slider->Value(), 0);
	BRect bar = slider->BarFrame();
	// Points beyond either end of the bar give the nearest limit and not a value outside the
	// range.
	EXPECT_EQ(slider->ValueForPoint(BPoint(bar.left - 20, bar.top)), 0);
	EXPECT_EQ(slider->ValueForPoint(BPoint(bar.right + 20, bar.top)), 511);
	slider->SetPosition(0.5f);
	// Half of 511 is 255.5, so 255 and 256 are both accepted.
	EXPECT_NEAR(slider->Value(), 256, 1);
}

TEST_F(ValueTest, SliderFillColourCoversTheBarLeftOfTheThumb)
{
	BSlider* slider = AddSlider();
	// The alpha of 55 is not expected to show: the pixel below has to be the plain red, green and
	// blue.
	rgb_color fill = {255, 5, 5, 55};
	slider->UseFillColor(true, &fill);
	Show();
	BRect bar;
	{
		BAutolockWindow lock(window);
		bar = slider->BarFrame();
	}
	float y = std::floor((bar.top + bar.bottom) / 2);
	// The thumb is near the middle, so ten pixels in from each end is clear of it, once on the
	// filled side and once on the empty one.
	rgb_color left = Pixel(slider, BPoint(bar.left + 10, y));
	rgb_color right = Pixel(slider, BPoint(bar.right - 10, y));
	EXPECT_EQ(left, make_color(255, 5, 5));
	EXPECT_NE(right, make_color(255, 5, 5));
}

TEST_F(ValueTest, ColorControlClickOnARampSetsThatChannel)
{
	auto* color =
	    new BColorControl(BPoint(5, 25), B_CELLS_32x8, 6, "Color Selector", new BMessage(kColor));
	color->SetTarget(sink);
	top->AddChild(color);
	BRect ramps;
	{
		BAutolockWindow lock(window);
		// Three different channels make it visible if a click on the red ramp changes green or
		// blue as well.
		color->SetValue(make_color(10, 20, 30));
		ramps = color->RampFrame();
		EXPECT_EQ(ramps.Width(), 32 * 6 + 1) << "32 cells of 6 pixels inside a frame";
		EXPECT_EQ(ramps.Height(), 8 * 6 + 1);
	}
	Show();
	// Bands from the top: grey, red, green, blue. The red band's right end is full red.
	BRect inside = ramps.InsetByCopy(1, 1);
	// Height is one less than the number of rows, hence the added 1. The ramps are 49 high, 47
	// after the inset, so 48 rows make four bands of 12. Row 18 is then the middle of the second
	// band, red.
	float band = (inside.Height() + 1) / 4;
	Click(color, BPoint(inside.right, inside.top + band * 1.5f));
	ASSERT_TRUE(sink->WaitFor(kColor));
	{
		BAutolockWindow lock(window);
		EXPECT_EQ(color->ValueAsColor(), make_color(255, 20, 30));
	}
	Click(color, BPoint(inside.left, inside.top + band * 0.5f)); // grey ramp, black end
	ASSERT_TRUE(sink->WaitFor(kColor, 2));
	BAutolockWindow lock(window);
	// The grey ramp sets all three channels at once, so the red of 255 from the first click is
	// gone too.
	EXPECT_EQ(color->ValueAsColor(), make_color(0, 0, 0));
	uint32 packed = (uint32)color->Value();
	EXPECT_EQ(packed, 0x000000FFu) << "red, green, blue, alpha from the high byte down";
}

TEST_F(ValueTest, ColorControlChannelFieldsSetTheColour)
{
	auto* color =
	    new BColorControl(BPoint(5, 25), B_CELLS_32x8, 6, "Color Selector", new BMessage(kColor));
	color->SetTarget(sink);
	top->AddChild(color);
	BTextControl* green = nullptr;
	{
		BAutolockWindow lock(window);
		color->SetValue(make_color(10, 20, 30));
		// The channel fields are found by child order, with green as the second child. The cast
		// gives null if that order or type changes, and the assertion then stops the test.
		green = dynamic_cast<BTextControl*>(color->ChildAt(1));
		ASSERT_NE(green, nullptr);
		EXPECT_STREQ(green->Text(), "20") << "the fields show the channels";
	}
	Show();
	{
		BAutolockWindow lock(window);
		green->TextView()->MakeFocus(true);
		// With the old "20" selected, the typed digits replace it instead of being added to it.
		green->TextView()->SelectAll();
	}
	// "x" is refused, "200" is taken and the last zero is one digit too many, which leaves 200.
	Type("x2000"); // letters refused, three digits at most
	char enter[2] = {B_ENTER, 0};
	Key(enter);
	ASSERT_TRUE(sink->WaitFor(kColor));
	BAutolockWindow lock(window);
	EXPECT_STREQ(green->Text(), "200");
	EXPECT_EQ(color->ValueAsColor(), make_color(10, 200, 30));
}

TEST_F(ValueTest, ColorControlValueRoundTripsBothForms)
{
	auto* color = new BColorControl(BPoint(0, 0), B_CELLS_16x16, 4, "c");
	top->AddChild(color);
	BAutolockWindow lock(window);
	// The cast selects the overload for the packed form. Its lowest byte, 0x44, has to come back
	// as alpha.
	color->SetValue((int32)0x11223344);
	EXPECT_EQ(color->ValueAsColor(), make_color(0x11, 0x22, 0x33, 0x44));
	color->SetValue(make_color(1, 2, 3));
	// No alpha was given to make_color, so it is 255 and shows as FF in the low byte.
	EXPECT_EQ((uint32)color->Value(), 0x010203FFu);
}

TEST_F(ValueTest, StatusBarUpdateResetAndMaximum)
{
	auto* status = new BStatusBar(BRect(10, 10, 370, 60), "StatusBar");
	top->AddChild(status);
	BAutolockWindow lock(window);
	status->SetMaxValue(12);
	// Update adds to the current value instead of setting it: 5, then 2 more makes 7. Adding 100
	// stops at 12, and taking away 50 stops at 0.
	status->Update(5, "5 of 12 completed", "elapsed time: 01:15");
	EXPECT_EQ(status->CurrentValue(), 5);
	EXPECT_STREQ(status->Text(), "5 of 12 completed");
	EXPECT_STREQ(status->TrailingText(), "elapsed time: 01:15");
	status->Update(2);
	EXPECT_EQ(status->CurrentValue(), 7);
	EXPECT_STREQ(status->Text(), "5 of 12 completed") << "texts stay unless new ones are given";
	status->Update(100);
	EXPECT_EQ(status->CurrentValue(), 12) << "never past the maximum";
	status->Update(-50);
	EXPECT_EQ(status->CurrentValue(), 0);
	// Gives Reset a value and a text to clear, so the checks below do not pass on what was empty
	// before.
	status->Update(3, "x");
	status->Reset("label");
	EXPECT_EQ(status->CurrentValue(), 0);
	EXPECT_STREQ(status->Text(), "");
	EXPECT_STREQ(status->Label(), "label");
}

TEST_F(ValueTest, StatusBarFillShowsTheFraction)
{
	auto* status = new BStatusBar(BRect(10, 10, 370, 60), "StatusBar");
	status->SetBarColor(make_color(0, 0, 255));
	top->AddChild(status);
	{
		BAutolockWindow lock(window);
		status->SetMaxValue(4);
		// One of four fills a quarter of the bar. The probes at 15 and 40 percent of the width lie
		// on either side of that edge.
		status->Update(1);
	}
	Show();
	// The bar sits below the text line; probe the middle row of the view's lower part.
	BRect bounds;
	float barMiddle = 0;
	{
		BAutolockWindow lock(window);
		bounds = status->Bounds();
		font_height fh;
		status->GetFontHeight(&fh);
		// Row of the bar's middle: the text height rounded up, a gap of 2 and half the bar. With a
		// text height of 11.9 and a bar of 16 that is 12 + 2 + 8 = 22.
		barMiddle = std::ceil(fh.ascent + fh.descent) + 2 + std::floor(status->BarHeight() / 2);
	}
	EXPECT_EQ(Pixel(status, BPoint(bounds.Width() * 0.15f, barMiddle)), make_color(0, 0, 255));
	EXPECT_EQ(Pixel(status, BPoint(bounds.Width() * 0.40f, barMiddle)), make_color(255, 255, 255));
}

TEST_F(ValueTest, StatusBarTooLowGrowsToHoldTextAndBar)
{
	// The viewer makes its status bar with no height and a bar of 8.
	auto* status = new BStatusBar(BRect(10, 100, 80, 100), "StatusBar");
	status->SetBarHeight(8);
	top->AddChild(status);
	BAutolockWindow lock(window);
	float w, h;
	status->GetPreferredSize(&w, &h);
	EXPECT_EQ(status->Bounds().Height(), h);
	// The bar takes 8 pixels, so this asks for more than 10 for the text above it.
	EXPECT_GT(h, 8 + 10);
}

TEST_F(ValueTest, ScrollBarArrowsTrackAndThumbMoveTheTarget)
{
	BView* target = new BView(BRect(10, 10, 110, 110), "target", B_FOLLOW_NONE, B_WILL_DRAW);
	top->AddChild(target);
	auto* bar = new BScrollBar(BRect(111, 10, 111 + B_V_SCROLL_BAR_WIDTH, 110), "v", target, 0, 400,
	                           B_VERTICAL);
	top->AddChild(bar);
	{
		BAutolockWindow lock(window);
		// An arrow moves by 10 and a click in the track by 80, so the two are told apart by the
		// value: 0, then 10, then 90.
		bar->SetSteps(10, 80);
		// Keeps the thumb to a part of the track, which leaves room below it for the page click.
		bar->SetProportion(0.2f);
	}
	Show();
	float bottomArrow = bar->Bounds().bottom - 3;
	Click(bar, BPoint(7, bottomArrow));
	{
		BAutolockWindow lock(window);
		EXPECT_EQ(bar->Value(), 10);
		EXPECT_EQ(target->Bounds().top, 10) << "the target scrolled with the bar";
	}
	BRect thumb;
	{
		BAutolockWindow lock(window);
		thumb = bar->ThumbFrame();
	}
	Click(bar, BPoint(7, thumb.bottom + 5)); // the track below the thumb: a page
	{
		BAutolockWindow lock(window);
		EXPECT_EQ(bar->Value(), 90);
		// The page click moved the thumb, so its frame is read again before the drag grips it.
		thumb = bar->ThumbFrame();
	}
	BPoint grip(7, (thumb.top + thumb.bottom) / 2);
	// The bar is 100 high, so a pointer at 500 leaves it far behind and the value has to stop at
	// 400.
	Drag(bar, grip, BPoint(7, 500), 4); // far past the end
	BAutolockWindow lock(window);
	EXPECT_EQ(bar->Value(), 400);
	EXPECT_EQ(target->Bounds().top, 400);
	bar->SetRange(0, 100);
	EXPECT_EQ(bar->Value(), 100) << "a smaller range pulls the value in";
}

TEST_F(ValueTest, HoldingAnArrowRepeatsItsStepUntilRelease)
{
	BView* target = new BView(BRect(10, 10, 110, 110), "target", B_FOLLOW_NONE, B_WILL_DRAW);
	top->AddChild(target);
	auto* bar = new BScrollBar(BRect(111, 10, 111 + B_V_SCROLL_BAR_WIDTH, 110), "v", target, 0,
	                           1000, B_VERTICAL);
	top->AddChild(bar);
	{
		BAutolockWindow lock(window);
		bar->SetSteps(10, 80);
	}
	Show();
	// Moves and presses directly instead of using Click, because the button has to stay down.
	HeadlessScreen::MovePointer(window, At(bar, BPoint(7, bar->Bounds().bottom - 3)));
	HeadlessScreen::Press();
	snooze(800000);
	HeadlessScreen::Release();
	// The value is read only after the release has been handled, or a step still under way could
	// change it later.
	Idle();
	float held;
	{
		BAutolockWindow lock(window);
		held = bar->Value();
	}
	// At least 30 means three steps of 10 in 800 ms: the one on the press and two repeats.
	EXPECT_GE(held, 30) << "the first step and repeats after the delay";
	// Long enough for a repeat that failed to stop to change the value.
	snooze(300000);
	BAutolockWindow lock(window);
	EXPECT_EQ(bar->Value(), held) << "nothing more after the release";
}
