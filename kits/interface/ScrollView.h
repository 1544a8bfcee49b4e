// A frame around a target view with scroll bars along its right and bottom edges. The scroll
// view's frame is the target's frame grown by the border and the bars.
#pragma once

#include <View.h>

class BScrollBar;

class BScrollView : public BView {
public:
	BScrollView(const char* name, BView* target, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	            uint32 flags = 0, bool horizontal = false, bool vertical = false,
	            border_style border = B_FANCY_BORDER);
	~BScrollView() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void FrameResized(float width, float height) override;
	void WindowActivated(bool active) override;

	BScrollBar* ScrollBar(orientation direction) const;
	BView* Target() const { return fTarget; }
	void SetTarget(BView* target);
	void SetBorder(border_style border);
	border_style Border() const { return fBorder; }
	// Draws the border in the keyboard-navigation colour while the target has the focus.
	void SetBorderHighlighted(bool highlighted);
	bool IsBorderHighlighted() const { return fHighlighted; }

private:
	static float BorderSize(border_style border);
	static BRect FrameFor(BView* target, bool horizontal, bool vertical, border_style border);
	void LayOut();

	BView* fTarget;
	BScrollBar* fHorizontal = nullptr;
	BScrollBar* fVertical = nullptr;
	border_style fBorder;
	bool fHighlighted = false;
};
