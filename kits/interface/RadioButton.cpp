/*
 * Adapts the check box so that a click or key can only turn it on, with SetValue keeping the group
 * exclusive.
 */
#include "RadioButton.h"

#include <ControlLook.h>

BRadioButton::BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
                           uint32 resizingMode, uint32 flags)
    : BCheckBox(frame, name, label, message, resizingMode, flags)
{
}

BRadioButton::~BRadioButton() = default;

void BRadioButton::Draw(BRect)
{
	ControlLook::DrawRadioButton(this, MarkRect(), Value() != B_CONTROL_OFF, IsEnabled(),
	                             IsTracking());
	DrawLabelAndFocus(kBoxSize + 6);
}

void BRadioButton::MouseUp(BPoint where)
{
	if (!IsTracking())
		return;
	SetTracking(false);
	// Releasing outside cancels the click. A button already on still sends its message again.
	if (Bounds().Contains(where)) {
		SetValue(B_CONTROL_ON);
		Invoke();
	}
	Invalidate();
}

void BRadioButton::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER)) {
		// A disabled button swallows the key as well.
		if (IsEnabled()) {
			SetValue(B_CONTROL_ON);
			Invoke();
		}
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

void BRadioButton::SetValue(int32 value)
{
	value = value != B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF;
	// Only direct children of the same parent form the group. Turning a button off leaves the
	// others alone, so a group may have none on.
	if (value == B_CONTROL_ON && Parent() != nullptr) {
		for (int32 i = 0; BView* sibling = Parent()->ChildAt(i); i++) {
			auto* radio = dynamic_cast<BRadioButton*>(sibling);
			if (radio != nullptr && radio != this && radio->Value() != B_CONTROL_OFF)
				radio->BControl::SetValue(B_CONTROL_OFF);
		}
	}
	BControl::SetValue(value);
}
