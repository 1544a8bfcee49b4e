/*
 * Draws a label and a pop-up button side by side, and runs the button's menu on a thread of its
 * own while the window goes on drawing. The field's menu item owns the menu, and its label is the
 * text on the button. A press on the button or an opening key leads to ShowMenu, which sets
 * fTracking and starts the thread; until that flag drops, the mouse and key handlers pass their
 * input to the tracker instead of acting on it. MenuFrame is the one source of the button's place,
 * used for drawing, hit testing and opening the menu.
 */
#include "MenuField.h"

#include "ViewPrivate.h"

#include <ControlLook.h>
#include <MenuItem.h>
#include <Window.h>

#include <algorithm>
#include <cmath>

namespace BPrivate {
// These calls name no menu, so the field makes them only while its own fTracking is set.
void CancelMenuTracking();
void NoteMenuButton(bool down, BPoint screen);
void NoteMenuKey(char key);
} // namespace BPrivate

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
                       uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), fLabel(label != nullptr ? label : ""), fMenu(menu),
      fMenuItem(new BMenuItem(menu))
{
	// Defaults for a field without a coloured parent; AttachedToWindow may replace the first two.
	SetViewColor(ControlLook::kPanel);
	SetLowColor(ControlLook::kPanel);
	SetHighColor(ControlLook::kText);
	SetFont(be_plain_font);
	if (label != nullptr)
		fDivider = std::floor(StringWidth(label) + 7);
	// A frame too low for the pop-up button grows to hold it.
	float w = 0, h = 0;
	// Needs the font and the divider set above, as both enter into the size.
	GetPreferredSize(&w, &h);
	if (Bounds().Height() < h)
		ResizeTo(Bounds().Width(), h);
	if (fMenu != nullptr) {
		fMenu->fLabelOwner = this;
		// The item starts out with the menu's name as its label; a mark made before the field
		// existed has to be copied here.
		if (BMenuItem* marked = fMenu->FindMarked();
		    marked != nullptr && fMenu->IsLabelFromMarked())
			fMenuItem->SetLabel(marked->Label());
	}
}

// The order matters: the thread uses this object and its menu, so tracking is cancelled and the
// thread joined before the item is deleted. Destroying a std::thread that is still joinable would
// end the program.
BMenuField::~BMenuField()
{
	if (fTracking)
		BPrivate::CancelMenuTracking();
	if (fTrackThread.joinable())
		fTrackThread.join();
	delete fMenuItem; // and the menu with it
}

void BMenuField::AttachedToWindow()
{
	// Takes on the parent's colour so that the area around label and button blends in. A
	// transparent parent has no colour to give, so the defaults stay.
	if (Parent() != nullptr && Parent()->ViewColor() != B_TRANSPARENT_COLOR) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
	BView::AttachedToWindow();
}

BRect BMenuField::MenuFrame() const
{
	BRect b = Bounds();
	font_height fh;
	GetFontHeight(&fh);
	// Each part is rounded up before adding: ascent 10.2 and descent 2.6 give 11 + 3 + 4 = 18. The
	// bottom is then cut to the view, but the button stays at least 12 high.
	float height = std::ceil(fh.ascent) + std::ceil(fh.descent) + 4;
	float top = b.top;
	float bottom = std::max(std::min(b.bottom, top + height), top + 12);
	float width = 0;
	if (fMenu != nullptr) {
		const char* text = fMenuItem->Label();
		width = StringWidth(text) + 30;
	}
	// With the divider at 57 and a text 60 wide, the button runs from 57 to 147, or to 120 in a
	// view that ends there. Short texts, or no menu at all, still get 40.
	float right = std::min(b.right, b.left + fDivider + std::max(width, 40.0f));
	return BRect(b.left + fDivider, top, right, bottom);
}

void BMenuField::Draw(BRect)
{
	// The label's colour is kept in the view's high colour, which the drawing below changes. It is
	// read first and put back at the end, or the next Draw would paint the label in the button's
	// text colour.
	rgb_color labelColor = HighColor();
	BFont font;
	GetFont(&font);
	BRect button = MenuFrame();
	if (!fLabel.empty() && fDivider > 0) {
		// A label wider than the divider allows is shortened rather than run under the button.
		std::string label = ControlLook::TruncateEnd(font, fLabel.c_str(), fDivider - 3);
		float x = 1;
		if (fAlign == B_ALIGN_RIGHT)
			x = fDivider - 5 - StringWidth(label.c_str());
		else if (fAlign == B_ALIGN_CENTER)
			x = std::floor((fDivider - StringWidth(label.c_str())) / 2);
		SetDrawingMode(B_OP_OVER);
		SetHighColor(fEnabled ? labelColor : ControlLook::kDisabledText);
		DrawString(label.c_str(), BPoint(x, ControlLook::CenteredBaseline(font, button)));
		SetDrawingMode(B_OP_COPY);
	}
	// Field and menu each have their own switch, and either one greys the button. The label
	// follows the field's alone.
	bool enabled = fEnabled && (fMenu == nullptr || fMenu->IsEnabled());
	ControlLook::DrawButton(this, button, ViewColor(), fTracking, enabled);
	// The text begins 6 in from the left and the mark 14 from the right; taking off 22 leaves a
	// gap of 2 between them.
	std::string text = ControlLook::TruncateEnd(font, fMenuItem->Label(), button.Width() - 22);
	SetDrawingMode(B_OP_OVER);
	SetHighColor(enabled ? ControlLook::kText : ControlLook::kDisabledText);
	float baseline = ControlLook::CenteredBaseline(font, button);
	DrawString(text.c_str(), BPoint(button.left + 6, baseline));
	SetDrawingMode(B_OP_COPY);
	// The pop-up mark: a small triangle pointing down.
	BRect mark(button.right - 14, button.top + 2, button.right - 4, button.bottom - 2);
	ControlLook::DrawArrow(this, mark, 3, enabled);
	if (IsFocus() && Window() != nullptr && Window()->IsActive()) {
		float width = StringWidth(text.c_str());
		ControlLook::DrawFocusLine(this, button.left + 6, button.left + 6 + width,
		                           std::min(baseline + 2, button.bottom - 2));
	}
	SetHighColor(labelColor);
}

void BMenuField::ShowMenu()
{
	if (fMenu == nullptr || !fEnabled || !fMenu->IsEnabled() || fTracking)
		return;
	// The last thread may have cleared fTracking and still be finishing. It must be joined even
	// when done, since assigning to a joinable std::thread ends the program.
	if (fTrackThread.joinable())
		fTrackThread.join();
	// Converted here and captured by value, so the new thread needn't ask the view for its place.
	BRect button = ConvertToScreen(MenuFrame());
	// Set before the thread starts, so that a second press or key goes to the tracker and cannot
	// open the menu twice.
	fTracking = true;
	// While the menu is open the field hears every press and key of its window.
	SetEventMask(B_POINTER_EVENTS | B_KEYBOARD_EVENTS);
	Invalidate();
	// The menu opens over the button with the marked item, tracked by a thread of its own.
	fTrackThread = std::thread([this, button] {
		BMenuItem* chosen = fMenu->Track(BPoint(button.left, button.bottom + 1), false, button);
		if (chosen != nullptr)
			chosen->Invoke();
		fTracking = false;
		// The wait is limited to 200000 microseconds because whoever joins this thread may hold
		// the looper's lock; waiting without end would then deadlock both.
		if (LockLooperWithTimeout(200000) == B_OK) {
			SetEventMask(0);
			Invalidate();
			UnlockLooper();
		}
	});
}

void BMenuField::MouseDown(BPoint where)
{
	if (fTracking)
		BPrivate::NoteMenuButton(true, ConvertToScreen(where));
	else if (MenuFrame().Contains(where))
		ShowMenu();
}

void BMenuField::MouseUp(BPoint where)
{
	// The tracker needs the release as well as the press, and in screen coordinates, as the menu
	// has a window of its own.
	if (fTracking)
		BPrivate::NoteMenuButton(false, ConvertToScreen(where));
	BView::MouseUp(where);
}

void BMenuField::KeyDown(const char* bytes, int32 numBytes)
{
	// While the menu is open no key reaches BView; keys of more than one byte are dropped.
	if (fTracking) {
		if (numBytes == 1)
			BPrivate::NoteMenuKey(bytes[0]);
		return;
	}
	if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER || bytes[0] == B_DOWN_ARROW))
		ShowMenu();
	else
		BView::KeyDown(bytes, numBytes);
}

void BMenuField::MakeFocus(bool focus)
{
	BView::MakeFocus(focus);
	Invalidate();
}

// Measures every item, not just the one shown, so the button needn't be cut when another is
// marked. The 30 and the height formula match MenuFrame and must change with it. Divider 57 and a
// widest label of 80 give 167. Either pointer may be null.
void BMenuField::GetPreferredSize(float* width, float* height)
{
	font_height fh;
	GetFontHeight(&fh);
	float widest = 0;
	if (fMenu != nullptr)
		for (int32 i = 0; BMenuItem* item = fMenu->ItemAt(i); i++)
			widest = std::max(widest, StringWidth(item->Label()));
	if (width != nullptr)
		*width = fDivider + widest + 30;
	if (height != nullptr)
		*height = std::ceil(fh.ascent) + std::ceil(fh.descent) + 4;
}

void BMenuField::SetLabel(const char* label)
{
	// The divider stays put, so a longer label is shortened in Draw until SetDivider makes room.
	fLabel = label != nullptr ? label : "";
	Invalidate();
}

void BMenuField::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	// Keeps keyboard navigation in step with the enabled state.
	BPrivate::SetNavigable(this, enabled);
	Invalidate();
}

void BMenuField::SetDivider(float position)
{
	// Kept whole and not negative: 57.8 becomes 57 and -3 becomes 0. At 0 the label isn't drawn.
	fDivider = std::max(0.0f, std::floor(position));
	Invalidate();
}

void BMenuField::SetAlignment(alignment label)
{
	fAlign = label;
	Invalidate();
}
