// Buttons, check boxes and radio buttons: what a click, a key and the enabled state do, and the
// messages they send.
#include "Harness.h"

#include <Button.h>
#include <CheckBox.h>
#include <RadioButton.h>

#include <cmath>

namespace {
// Distinct codes let a test wait for and count one kind of message in the shared sink.
constexpr uint32 kPressed = 'prss';
constexpr uint32 kToggled = 'togl';
constexpr uint32 kRadio = 'radi';
} // namespace

class ButtonTest : public ControlsTest {};

TEST_F(ButtonTest, ClickInvokesOnceWithSourceAndValue)
{
	auto* button = new BButton(BRect(10, 10, 90, 33), "b", "Press", new BMessage(kPressed));
	button->SetTarget(sink);
	top->AddChild(button);
	Show();

	// The point is in the button's own coordinates, here the middle of its 81 × 24 pixels.
	Click(button, BPoint(40, 10));
	ASSERT_TRUE(sink->WaitFor(kPressed));
	// WaitFor is satisfied by the first message; the pause gives a wrongly sent second one time to
	// arrive before the count.
	snooze(50000);
	std::vector<BMessage> sent = sink->Of(kPressed);
	ASSERT_EQ(sent.size(), 1u);
	void* source = nullptr;
	EXPECT_EQ(sent[0].FindPointer("source", &source), B_OK);
	EXPECT_EQ(source, button);
	int64 when = 0;
	EXPECT_EQ(sent[0].FindInt64("when", &when), B_OK);
	EXPECT_GT(when, 0);
	// The value belongs to the window's thread, so it is read under the lock. The lock is taken
	// after the waiting is over, since holding it earlier would keep the window from handling the
	// click.
	BAutolockWindow lock(window);
	EXPECT_EQ(button->Value(), B_CONTROL_OFF) << "the button pops back up";
}

TEST_F(ButtonTest, ReleaseOutsideOrDisabledSendsNothing)
{
	auto* button = new BButton(BRect(10, 10, 90, 33), "b", "Press", new BMessage(kPressed));
	// Both buttons send the same code, so a single count of zero covers the two cases.
	auto* off = new BButton(BRect(100, 10, 180, 33), "off", "Off", new BMessage(kPressed));
	button->SetTarget(sink);
	off->SetTarget(sink);
	off->SetEnabled(false);
	top->AddChild(button);
	top->AddChild(off);
	Show();

	// The press lands on the button and the release at y = 80, below its 24 rows.
	Drag(button, BPoint(40, 10), BPoint(40, 80));
	Click(off, BPoint(40, 10));
	// There is no message to wait for, so the test allows 100 ms for a wrong one to turn up.
	snooze(100000);
	EXPECT_EQ(sink->Count(kPressed), 0u);
	BAutolockWindow lock(window);
	EXPECT_EQ(button->Value(), B_CONTROL_OFF);
}

TEST_F(ButtonTest, SpaceInvokesTheFocusedButton)
{
	auto* button = new BButton(BRect(10, 10, 90, 33), "b", "Press", new BMessage(kPressed));
	button->SetTarget(sink);
	top->AddChild(button);
	Show();
	{
		// The inner block releases the lock before the key is sent; the window's thread needs it
		// to handle the key.
		BAutolockWindow lock(window);
		button->MakeFocus(true);
	}
	Key(" ");
	EXPECT_TRUE(sink->WaitFor(kPressed));
}

TEST_F(ButtonTest, DefaultButtonGrowsByItsOutlineAndShrinksBack)
{
	auto* button = new BButton(BRect(20, 20, 100, 43), "b", "Convert", new BMessage(kPressed));
	top->AddChild(button);
	BAutolockWindow lock(window);
	button->MakeDefault(true);
	// The outline adds 3 pixels on each side: 20 - 3 = 17 at left and top, 100 + 3 = 103 and 43 +
	// 3 = 46 at right and bottom.
	EXPECT_EQ(button->Frame(), BRect(17, 17, 103, 46));
	EXPECT_TRUE(button->IsDefault());
	EXPECT_EQ(window->DefaultButton(), button);
	button->MakeDefault(false);
	// Shrinking must undo the growth exactly, or the button would creep with each change of
	// default.
	EXPECT_EQ(button->Frame(), BRect(20, 20, 100, 43));
}

TEST_F(ButtonTest, FrameFromTheCallerIsKeptUnlessTooLowForTheLabel)
{
	// The filter buttons are 15 pixels high and keep that; a button made with no height gets
	// the height its label needs.
	auto* small = new BButton(BRect(159, 35, 181, 50), "s", ">", nullptr);
	// Top and bottom are both 100, so the height given is 0.
	auto* flat = new BButton(BRect(10, 100, 80, 100), "f", "Preview", nullptr);
	top->AddChild(small);
	top->AddChild(flat);
	BAutolockWindow lock(window);
	EXPECT_EQ(small->Frame(), BRect(159, 35, 181, 50));
	float w = 0, h = 0;
	flat->GetPreferredSize(&w, &h);
	EXPECT_EQ(flat->Frame().Height(), h);
	// Without this, a frame and a preferred height that were both 0 would agree and pass.
	EXPECT_GT(h, 10);
}

TEST_F(ButtonTest, CheckBoxTogglesAndReportsItsValue)
{
	auto* check =
	    new BCheckBox(BRect(10, 10, 200, 25), "c", "Overwrite files", new BMessage(kToggled));
	check->SetTarget(sink);
	top->AddChild(check);
	Show();

	// This point hits the square at the left; the next click at x = 60 hits the label.
	Click(check, BPoint(5, 6));
	ASSERT_TRUE(sink->WaitFor(kToggled));
	Click(check, BPoint(60, 6)); // the label counts too
	ASSERT_TRUE(sink->WaitFor(kToggled, 2));
	std::vector<BMessage> sent = sink->Of(kToggled);
	// -1 is neither on nor off, so a message without "be:value" fails the checks.
	int32 first = -1, second = -1;
	sent[0].FindInt32("be:value", &first);
	sent[1].FindInt32("be:value", &second);
	EXPECT_EQ(first, B_CONTROL_ON);
	EXPECT_EQ(second, B_CONTROL_OFF);

	// A release outside the box leaves it as it was.
	Drag(check, BPoint(5, 6), BPoint(5, 90));
	// The release at y = 90 was far below the 16 rows of the box; a wrong third message gets 50 ms
	// to arrive.
	snooze(50000);
	EXPECT_EQ(sink->Count(kToggled), 2u);
	BAutolockWindow lock(window);
	EXPECT_EQ(check->Value(), B_CONTROL_OFF);
}

TEST_F(ButtonTest, CheckBoxMarkIsDrawnOnlyWhenOn)
{
	auto* check = new BCheckBox(BRect(10, 10, 200, 25), "c", "Mark", nullptr);
	top->AddChild(check);
	Show();
	BPoint centre;
	{
		BAutolockWindow lock(window);
		float w, h;
		check->GetPreferredSize(&w, &h);
		// The square begins one pixel from the left and is centred in the preferred height.
		// Rounding down afterwards picks a whole pixel to sample.
		centre = BPoint(1 + BCheckBox::kBoxSize / 2 - 0.5f, h / 2);
		centre.x = std::floor(centre.x);
		centre.y = std::floor(centre.y);
	}
	// Sampled with the lock released, so that the window's thread can finish drawing.
	rgb_color off = Pixel(check, centre);
	{
		BAutolockWindow lock(window);
		check->SetValue(B_CONTROL_ON);
	}
	// SetValue asks for a redraw, so the second sample has to wait until it is done.
	Idle();
	rgb_color on = Pixel(check, centre);
	EXPECT_EQ(off, make_color(255, 255, 255));
	EXPECT_LT(on.red, 100) << "the cross passes through the middle of the square";
}

TEST_F(ButtonTest, RadioButtonsOfOneParentExcludeEachOther)
{
	BRadioButton* radios[3];
	const char* labels[3] = {"Request help", "Send suggestions", "Other"};
	for (int i = 0; i < 3; i++) {
		// The buttons are 20 pixels apart and 16 high (10 to 25, 30 to 45, 50 to 65), so a click
		// cannot reach two of them.
		radios[i] = new BRadioButton(BRect(10, 10 + 20 * i, 200, 25 + 20 * i), labels[i], labels[i],
		                             new BMessage(kRadio));
		radios[i]->SetTarget(sink);
		top->AddChild(radios[i]);
	}
	// One in another parent is not affected.
	BView* other = new BView(BRect(220, 10, 390, 40), "other", B_FOLLOW_NONE, B_WILL_DRAW);
	auto* apart = new BRadioButton(BRect(0, 0, 150, 15), "apart", "Apart", nullptr);
	other->AddChild(apart);
	top->AddChild(other);
	{
		BAutolockWindow lock(window);
		// The first button starts out on, so the later click must turn it off as well as turning
		// the third on. The one in the other parent is on too and has to stay on.
		radios[0]->SetValue(B_CONTROL_ON);
		apart->SetValue(B_CONTROL_ON);
	}
	Show();

	Click(radios[2], BPoint(5, 6));
	ASSERT_TRUE(sink->WaitFor(kRadio));
	Click(radios[2], BPoint(5, 6)); // clicking the one that is on keeps it on, and invokes
	ASSERT_TRUE(sink->WaitFor(kRadio, 2));
	BAutolockWindow lock(window);
	EXPECT_EQ(radios[0]->Value(), B_CONTROL_OFF);
	EXPECT_EQ(radios[1]->Value(), B_CONTROL_OFF);
	EXPECT_EQ(radios[2]->Value(), B_CONTROL_ON);
	EXPECT_EQ(apart->Value(), B_CONTROL_ON);
}

TEST_F(ButtonTest, DisabledControlsLeaveKeyboardNavigation)
{
	auto* check = new BCheckBox(BRect(10, 10, 200, 25), "c", "Check", nullptr);
	top->AddChild(check);
	BAutolockWindow lock(window);
	EXPECT_TRUE(check->Flags() & B_NAVIGABLE);
	check->SetEnabled(false);
	// Keyboard navigation skips views without this flag, so disabling takes it away and enabling
	// must bring it back.
	EXPECT_FALSE(check->Flags() & B_NAVIGABLE);
	check->SetEnabled(true);
	EXPECT_TRUE(check->Flags() & B_NAVIGABLE);
}

TEST_F(ButtonTest, TabMovesTheFocusAndTheFocusedControlShowsIt)
{
	auto* button = new BButton(BRect(10, 10, 90, 33), "b", "Press", new BMessage(kPressed));
	auto* check = new BCheckBox(BRect(10, 50, 200, 65), "c", "Check", new BMessage(kToggled));
	button->SetTarget(sink);
	check->SetTarget(sink);
	top->AddChild(button);
	top->AddChild(check);
	Show();
	{
		BAutolockWindow lock(window);
		button->MakeFocus(true);
	}
	Idle();
	// Searches the view pixel by pixel for the exact focus colour and stops at the first match.
	// The lock covers just the reading of the bounds and is released before Pixel is used.
	auto hasFocusBlue = [&](BView* view) {
		BRect bounds;
		{
			BAutolockWindow lock(window);
			bounds = view->Bounds();
		}
		for (float y = bounds.top; y <= bounds.bottom; y++)
			for (float x = bounds.left; x <= bounds.right; x++)
				if (Pixel(view, BPoint(x, y)) == make_color(0, 0, 229))
					return true;
		return false;
	};
	// Both controls are checked before and after Tab, so a mark left behind on the old one fails
	// the test as well as one missing from the new.
	EXPECT_TRUE(hasFocusBlue(button));
	EXPECT_FALSE(hasFocusBlue(check));
	char tab[2] = {B_TAB, 0};
	Key(tab);
	{
		BAutolockWindow lock(window);
		EXPECT_TRUE(check->IsFocus());
	}
	EXPECT_FALSE(hasFocusBlue(button));
	EXPECT_TRUE(hasFocusBlue(check));
	// Space goes to the control with the focus. Waiting for the check box's own code shows that
	// the button did not get it.
	Key(" ");
	ASSERT_TRUE(sink->WaitFor(kToggled));
	BAutolockWindow lock(window);
	EXPECT_EQ(check->Value(), B_CONTROL_ON) << "space toggles the focused check box";
}

TEST_F(ButtonTest, EnterInvokesTheDefaultButton)
{
	// The other button is added first and sends its own code, so a key that went to the first
	// button instead of the default one would be noticed.
	auto* other = new BButton(BRect(10, 10, 90, 33), "other", "Other", new BMessage('othr'));
	auto* convert = new BButton(BRect(100, 10, 180, 33), "c", "Convert", new BMessage(kPressed));
	other->SetTarget(sink);
	convert->SetTarget(sink);
	top->AddChild(other);
	top->AddChild(convert);
	{
		BAutolockWindow lock(window);
		// The default is set before the window is shown and no focus is given, so Enter has to
		// find the button through the window.
		convert->MakeDefault(true);
	}
	Show();
	char enter[2] = {B_ENTER, 0};
	Key(enter);
	EXPECT_TRUE(sink->WaitFor(kPressed));
	EXPECT_EQ(sink->Count('othr'), 0u);
}
