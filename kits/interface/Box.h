// A box that groups views: a fancy (etched) or plain outline, or none, with a label in its top
// edge — a text or a view of its own.
#pragma once

#include <View.h>

#include <string>

class BBox : public BView {
public:
	BBox(BRect frame, const char* name = nullptr,
	     uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	     uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
	     border_style border = B_FANCY_BORDER);
	~BBox() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void FrameResized(float width, float height) override;
	void GetPreferredSize(float* width, float* height) override;

	void SetBorder(border_style border);
	border_style Border() const { return fBorder; }
	void SetLabel(const char* label);
	// The view becomes a child of the box, placed in the top edge.
	status_t SetLabel(BView* viewLabel);
	const char* Label() const { return fHasLabel ? fLabel.c_str() : nullptr; }
	BView* LabelView() const { return fLabelView; }

	// The area inside the border and below the label.
	BRect InnerFrame() const;

private:
	float LabelHeight() const;

	std::string fLabel;
	bool fHasLabel = false;
	BView* fLabelView = nullptr;
	border_style fBorder;
};
