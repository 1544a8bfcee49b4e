/*
 * Places its rectangles once in the constructor; drawing and hit tests then share them. Pulse
 * drives the changes: it invalidates the text when the item count differs from the last one, and
 * the indicator at each tick while gDirDropInProgress is set, which makes Draw advance the
 * animation. Clicks do not touch the list, they post a message to the window. The arrow's flag is
 * flipped here without waiting for an answer, so ResetDirection exists to bring it back.
 */
#include "ImageListScrollView.h"

#include "InputGlobals.h"
#include "MessageCodes.h"
#include "ResourceBitmaps.h"

#include <Bitmap.h>
#include <Font.h>
#include <ListView.h>
#include <ScrollBar.h>
#include <Window.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

const float kStripWidth = 63;
const rgb_color kGrey = {216, 216, 216, 255};
const rgb_color kDark = {152, 152, 152, 255};
const rgb_color kWhite = {255, 255, 255, 255};
const rgb_color kBars = {120, 120, 120, 255};

// One phase for every indicator, as the animation is one.
std::atomic<int32> sAnimationPhase{0};

} // namespace

ImageListScrollView::ImageListScrollView(const char* name, BView* target, BRect imageBox)
    : BScrollView(name, target, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_PULSE_NEEDED, true, true,
                  B_FANCY_BORDER)
{
	char* path = AppFilePath();
	GetBitmapFromResources(fBarberPole, kBarberPoleBitmap, path);
	free(path);

	BScrollBar* horizontal = ScrollBar(B_HORIZONTAL);
	BRect bar = horizontal != nullptr ? horizontal->Frame() : BRect(0, 0, kStripWidth, 14);
	// With a bar of (0, 0, 200, 14) the strip is (0, 0, 63, 14), the text area (5, 5, 53, 11) and
	// the indicator (53, 4, 60, 11), which spans 8 by 8 pixels, the size of the piece cut from the
	// bitmap.
	fStatusStrip = BRect(bar.left, bar.top, bar.left + kStripWidth, bar.bottom);
	fTextRect = BRect(fStatusStrip.left + 5, fStatusStrip.top + 5, fStatusStrip.right - 10,
	                  fStatusStrip.bottom - 3);
	fIndicatorBox = BRect(fStatusStrip.right - 10, fStatusStrip.top + 4, fStatusStrip.right - 3,
	                      fStatusStrip.bottom - 3);
	float r = imageBox.right;
	float b = imageBox.bottom;
	fToggleSquare = BRect(r - 40, b - 68, r - 27, b - 55);
	if (horizontal != nullptr) {
		// Moved and shortened by the same width, so the bar's right end stays where it was and the
		// strip fills the gap.
		horizontal->MoveBy(kStripWidth, 0);
		horizontal->ResizeBy(-kStripWidth, 0);
	}
}

ImageListScrollView::~ImageListScrollView()
{
	delete fBarberPole;
}

void ImageListScrollView::CountText(int32 count, char* text, size_t size)
{
	if (count == 0)
		snprintf(text, size, "no items");
	else if (count == 1)
		snprintf(text, size, "1 item");
	else
		snprintf(text, size, "%ld items", (long)count);
}

void ImageListScrollView::Draw(BRect update)
{
	// The frame and the corner first: the strip and the toggle are drawn over them.
	BScrollView::Draw(update);
	DrawStatusStrip(update);
	DrawToggle();
}

void ImageListScrollView::DrawStatusStrip(BRect update)
{
	rgb_color high = HighColor();
	BRect s = fStatusStrip;
	SetHighColor(kGrey);
	FillRect(s);
	SetHighColor(kDark);
	StrokeLine(s.LeftTop(), s.RightTop());
	StrokeLine(s.LeftBottom(), s.RightBottom());
	SetHighColor(kWhite);
	StrokeLine(BPoint(s.left, s.top + 1), BPoint(s.right, s.top + 1));
	StrokeLine(BPoint(s.left + 1, s.top + 1), BPoint(s.left + 1, s.bottom - 1));

	BRect box = fIndicatorBox;
	if (gDirDropInProgress && fBarberPole != nullptr) {
		// The phase runs from 6 down to 0 and wraps: 0 gives -1, which becomes 6. It is the top
		// row of the piece shown, so phase 6 takes rows 6 to 13 of the bitmap, which must be at
		// least 14 rows high.
		int32 phase = sAnimationPhase.load() - 1;
		if (phase < 0)
			phase = 6;
		sAnimationPhase = phase;
		DrawBitmap(fBarberPole, BRect(0, phase, 7, phase + 7),
		           BRect(box.left, box.top, box.left + 7, box.top + 7));
		SetHighColor(kDark);
		StrokeLine(BPoint(box.left - 1, box.top - 1), BPoint(box.right + 1, box.top - 1));
		StrokeLine(BPoint(box.left - 1, box.top - 1), BPoint(box.left - 1, box.bottom + 1));
		SetHighColor(kWhite);
		StrokeLine(BPoint(box.left - 1, box.bottom + 1), BPoint(box.right + 1, box.bottom + 1));
		StrokeLine(BPoint(box.right + 1, box.top - 1), BPoint(box.right + 1, box.bottom + 1));
	} else {
		SetHighColor(kGrey);
		// One pixel larger on each side, to erase the frame lines drawn around the pole as well.
		FillRect(box.InsetByCopy(-1, -1));
	}

	// Drawing is clipped to the update region, so when that misses the text area, the grey fill
	// above has left the old text standing.
	if (update.Intersects(fTextRect)) {
		char text[32];
		// The cast is unchecked: the target must be a BListView.
		int32 count = Target() != nullptr ? static_cast<BListView*>(Target())->CountItems() : 0;
		CountText(count, text, sizeof(text));
		BFont font(be_plain_font);
		BFont previous;
		GetFont(&previous);
		font.SetSize(9);
		SetFont(&font);
		SetHighColor(0, 0, 0);
		SetLowColor(kGrey);
		DrawString(text, BPoint(s.left + 5, s.top + 12));
		SetFont(&previous);
	}
	SetHighColor(high);
}

void ImageListScrollView::DrawToggle()
{
	rgb_color high = HighColor();
	float pen = PenSize();
	BRect q = fToggleSquare;
	SetHighColor(kGrey);
	FillRect(q);
	SetPenSize(2);
	SetHighColor(kBars);
	// Widening downwards points up; the flag turns the arrow over.
	float insets[3] = {5, 3, 1};
	// With the flag clear, the bars of the 13 wide square run from left + 5 to right - 6, left + 3
	// to right - 4 and left + 1 to right - 2, at 3, 7 and 11 below the top. The flag takes the
	// same insets in reverse.
	for (int32 i = 0; i < 3; i++) {
		float inset = fDirectionFlag ? insets[2 - i] : insets[i];
		float y = q.top + 3 + 4 * i;
		StrokeLine(BPoint(q.left + inset, y), BPoint(q.right - inset - 1, y));
	}
	SetPenSize(1);
	SetHighColor(kDark);
	StrokeLine(BPoint(q.left, q.top + 13), BPoint(q.right, q.top + 13));
	StrokeLine(BPoint(q.right, q.top), BPoint(q.right, q.top + 13));
	SetPenSize(pen);
	SetHighColor(high);
}

void ImageListScrollView::MouseDown(BPoint where)
{
	if (fToggleSquare.Contains(where)) {
		if (Window() != nullptr)
			Window()->PostMessage(kReverseImageList);
		fDirectionFlag = !fDirectionFlag;
		Invalidate(fToggleSquare);
	} else if (fIndicatorBox.Contains(where)) {
		if (Window() != nullptr)
			Window()->PostMessage(kCancelAddition);
	}
	BScrollView::MouseDown(where);
}

void ImageListScrollView::Pulse()
{
	int32 count = Target() != nullptr ? static_cast<BListView*>(Target())->CountItems() : 0;
	// The last count starts at -1, which no list can have, so the first pulse always redraws the
	// text.
	if (count != fLastCount) {
		fLastCount = count;
		Invalidate(fTextRect);
	}
	BRect box = fIndicatorBox.InsetByCopy(-1, -1);
	if (gDirDropInProgress) {
		Invalidate(box);
	} else {
		SetHighColor(kGrey);
		FillRect(box);
	}
}

void ImageListScrollView::ResetDirection()
{
	fDirectionFlag = false;
	Invalidate(fToggleSquare);
}
