#include "MessageScrollView.h"

MessageScrollView::MessageScrollView(const char* name, BView* target, uint32 resizingMode,
                                     uint32 flags, bool horizontal, bool vertical,
                                     border_style border)
    : BScrollView(name, target, resizingMode, flags, horizontal, vertical, border)
{
}

// The square is reckoned from the frame: where the feedback view places this view, that is
// the corner between the scroll bars.
void MessageScrollView::Draw(BRect update)
{
	BRect f = Frame();
	BRect corner(f.right - 22, f.bottom - 107, f.right - 9, f.bottom - 94);
	rgb_color previous = HighColor();
	SetHighColor(216, 216, 216);
	FillRect(corner);
	SetHighColor(152, 152, 152);
	SetPenSize(1);
	StrokeLine(corner.LeftBottom(), corner.RightBottom());
	StrokeLine(corner.RightTop(), corner.RightBottom());
	SetHighColor(previous);
	BScrollView::Draw(update);
}
