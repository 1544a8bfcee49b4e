// A check box: a small square that shows a cross when on, with its label to the right.
#pragma once

#include <Control.h>

class BCheckBox : public BControl {
public:
	BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
	          uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	          uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BCheckBox() override;

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void GetPreferredSize(float* width, float* height) override;

	static constexpr float kBoxSize = 12; // the square, in pixels

protected:
	// The square, vertically centred on the label; radio buttons share the layout.
	BRect MarkRect() const;
	void DrawLabelAndFocus(float textLeft);

private:
	bool fPressedInside = false;
};
