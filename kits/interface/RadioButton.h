// A radio button: one of a group of siblings of which at most one is on. Turning one on turns the
// others with the same parent off.
#pragma once

#include <CheckBox.h>

class BRadioButton : public BCheckBox {
public:
	BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
	             uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	             uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BRadioButton() override;

	void Draw(BRect updateRect) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void SetValue(int32 value) override;
};
