/*
 * Draws an outline around a group of child views and leaves a gap in its top edge for a label. The
 * label is either text that the box paints or a view added as a child. Both setters clear the
 * previous label view first, so the two kinds don't coexist. Drawing, the inner area and the
 * preferred size take the label's height from one helper and so stay in step.
 */
#include "Box.h"

#include <ControlLook.h>
#include <Font.h>

#include <cmath>

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
    : BView(frame, name, resizingMode, flags), fBorder(border)
{
	SetViewColor(ControlLook::kPanel);
	SetLowColor(ControlLook::kPanel);
	SetHighColor(ControlLook::kText);
	SetFont(be_bold_font);
}

BBox::~BBox() = default;

void BBox::AttachedToWindow()
{
	// The low colour must follow the parent too, because Draw uses it to wipe the border behind
	// the label.
	if (Parent() != nullptr && Parent()->ViewColor() != B_TRANSPARENT_COLOR) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
	BView::AttachedToWindow();
}

float BBox::LabelHeight() const
{
	// BRect heights are one less than the rows covered, hence the + 1. A result of 0 tells callers
	// there is no label; an empty text label still takes a line's height.
	if (fLabelView != nullptr)
		return fLabelView->Bounds().Height() + 1;
	if (!fHasLabel)
		return 0;
	font_height fh;
	GetFontHeight(&fh);
	return std::ceil(fh.ascent + fh.descent);
}

BRect BBox::InnerFrame() const
{
	BRect r = Bounds();
	float edge = fBorder == B_FANCY_BORDER ? 2 : (fBorder == B_PLAIN_BORDER ? 1 : 0);
	r.InsetBy(edge, edge);
	float label = LabelHeight();
	// The label overlaps the border, so the larger of the two wins instead of their sum: a 2 pixel
	// border and a 15 pixel label give a top of 15.
	if (label > 0)
		r.top = std::max(r.top, Bounds().top + label);
	return r;
}

void BBox::Draw(BRect)
{
	BRect bounds = Bounds();
	float labelHeight = LabelHeight();
	BRect frame = bounds;
	// The top line runs through the middle of the label: a height of 15 moves it down by 7.
	if (labelHeight > 0)
		frame.top += std::floor(labelHeight / 2);
	// Saved because the frame helpers change the high colour, and the next Draw reads it again as
	// the text colour.
	rgb_color textColor = HighColor();
	if (fBorder == B_FANCY_BORDER)
		ControlLook::DrawEtchedFrame(this, frame);
	else if (fBorder == B_PLAIN_BORDER)
		ControlLook::DrawPlainFrame(this, frame);

	if (fHasLabel && fLabelView == nullptr) {
		font_height fh;
		GetFontHeight(&fh);
		float width = StringWidth(fLabel.c_str());
		// Clear the border behind the label, a few pixels either side.
		SetHighColor(LowColor());
		// Must come after the frame, or the line would run through the text.
		FillRect(BRect(7, bounds.top, 10 + width + 2, bounds.top + labelHeight - 1));
		SetHighColor(textColor);
		SetDrawingMode(B_OP_OVER);
		DrawString(fLabel.c_str(), BPoint(10, bounds.top + std::ceil(fh.ascent)));
		SetDrawingMode(B_OP_COPY);
	}
	SetHighColor(textColor);
}

void BBox::FrameResized(float width, float height)
{
	// The outline moves with the right and bottom edges.
	Invalidate();
	BView::FrameResized(width, height);
}

void BBox::GetPreferredSize(float* width, float* height)
{
	float w = fHasLabel ? StringWidth(fLabel.c_str()) + 20 : 6;
	if (fLabelView != nullptr)
		w = fLabelView->Bounds().Width() + 20;
	if (width != nullptr)
		*width = w;
	if (height != nullptr)
		*height = LabelHeight() + 6;
}

void BBox::SetBorder(border_style border)
{
	fBorder = border;
	Invalidate();
}

void BBox::SetLabel(const char* label)
{
	if (fLabelView != nullptr) {
		RemoveChild(fLabelView);
		delete fLabelView;
		fLabelView = nullptr;
	}
	fHasLabel = label != nullptr;
	fLabel = label != nullptr ? label : "";
	Invalidate();
}

status_t BBox::SetLabel(BView* viewLabel)
{
	// The cast picks the text overload, which removes and deletes the old label view and clears
	// the text.
	SetLabel((const char*)nullptr);
	if (viewLabel == nullptr)
		return B_OK;
	fLabelView = viewLabel;
	fLabelView->MoveTo(10, 0);
	AddChild(fLabelView, ChildAt(0));
	Invalidate();
	return B_OK;
}
