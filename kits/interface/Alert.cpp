/*
 * Builds a fixed-width modal window around a text and a row of buttons, and hands back the index
 * of the button pressed. The constructor does all the layout through Build. A click, or a key that
 * DispatchMessage turns into Press, arrives as a kButtonPressed message carrying "which".
 * MessageReceived passes that index to whoever is waiting: either Go's local variable and
 * semaphore, or the invoker. fDone lets only the first press count.
 */
#include "Alert.h"

#include <AppDefs.h>
#include <Button.h>
#include <ControlLook.h>
#include <Font.h>
#include <Invoker.h>
#include <Message.h>
#include <Screen.h>
#include <TextView.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {
constexpr uint32 kButtonPressed = 'ALTB';
constexpr float kWidth = 310;
constexpr float kStripWidth = 30; // the darker band behind the icon
// Clears the icon, whose right edge is at 49.
constexpr float kTextLeft = 60;
constexpr float kMargin = 10;
constexpr float kButtonGap = 8;
} // namespace

// The alert's background: the band at the left and the icon drawn over it.
class BAlert::IconView : public BView {
public:
	IconView(BRect frame, alert_type type)
	    : BView(frame, "_icon_", B_FOLLOW_ALL, B_WILL_DRAW), fType(type)
	{
		SetViewColor(ControlLook::kPanel);
	}

	void Draw(BRect) override
	{
		BRect b = Bounds();
		// Leaves before the band is painted, so an empty alert is a plain panel; Build moves its
		// text left to match.
		if (fType == B_EMPTY_ALERT)
			return;
		SetHighColor(ControlLook::Tint(ControlLook::kPanel, -10));
		FillRect(BRect(b.left, b.top, b.left + kStripWidth - 1, b.bottom));
		// A 32 pixel square that straddles the band: its first 12 columns lie on the band, the
		// rest on the panel.
		DrawIcon(BRect(18, 6, 49, 37));
	}

private:
	void Mark(BRect r, const char* text, rgb_color color, float size)
	{
		BFont font(be_bold_font);
		font.SetSize(size);
		SetFont(&font);
		SetHighColor(color);
		SetDrawingMode(B_OP_OVER);
		float w = font.StringWidth(text);
		font_height fh;
		font.GetHeight(&fh);
		// The + 1 is there because a BRect includes its last pixel. With edges 18 and 49 and a
		// text 10 wide, x is 29, which leaves 11 pixels on each side.
		float x = std::floor((r.left + r.right + 1 - w) / 2);
		// DrawString takes the baseline, so half of ascent minus descent is added to the middle.
		// With edges 6 and 37, ascent 20 and descent 6, the baseline is 29 and the glyph box runs
		// from 9 to 35.
		float y = std::floor((r.top + r.bottom + 1 + fh.ascent - fh.descent) / 2);
		DrawString(text, BPoint(x, y));
		SetDrawingMode(B_OP_COPY);
	}

	void DrawIcon(BRect r)
	{
		rgb_color dark = {60, 60, 60, 255};
		switch (fType) {
		case B_INFO_ALERT:
			SetHighColor(60, 110, 220);
			FillEllipse(r);
			SetHighColor(dark);
			StrokeEllipse(r);
			Mark(r, "i", ControlLook::kLight, 24);
			break;
		case B_IDEA_ALERT: {
			// A light bulb: a yellow glass over a grey screw base.
			BRect glass(r.left + 4, r.top, r.right - 4, r.bottom - 9);
			SetHighColor(255, 220, 60);
			FillEllipse(glass);
			SetHighColor(dark);
			StrokeEllipse(glass);
			SetHighColor(150, 150, 150);
			// Painted after the glass and starting one pixel above its lower edge, so the base
			// covers the bottom of the outline.
			FillRect(BRect(r.left + 11, r.bottom - 10, r.right - 11, r.bottom - 2));
			SetHighColor(dark);
			StrokeRect(BRect(r.left + 11, r.bottom - 10, r.right - 11, r.bottom - 2));
			StrokeLine(BPoint(r.left + 11, r.bottom - 6), BPoint(r.right - 11, r.bottom - 6));
			break;
		}
		case B_WARNING_ALERT: {
			BPoint top((r.left + r.right) / 2, r.top), left(r.left, r.bottom),
			    right(r.right, r.bottom);
			SetHighColor(255, 204, 0);
			FillTriangle(top, left, right);
			SetHighColor(dark);
			StrokeTriangle(top, left, right);
			// The shifted rectangle moves the mark's centre down by 5, into the wider part of the
			// triangle.
			Mark(BRect(r.left, r.top + 8, r.right, r.bottom + 2), "!", ControlLook::kText, 22);
			break;
		}
		case B_STOP_ALERT: {
			// An octagon, as on a stop sign.
			float c = 9;
			// The corners run clockwise from the top left. Cutting 9 off a side of 31 leaves 13
			// straight against a diagonal of about 12.7, so the octagon looks regular.
			BPoint points[8] = {BPoint(r.left + c, r.top),     BPoint(r.right - c, r.top),
			                    BPoint(r.right, r.top + c),    BPoint(r.right, r.bottom - c),
			                    BPoint(r.right - c, r.bottom), BPoint(r.left + c, r.bottom),
			                    BPoint(r.left, r.bottom - c),  BPoint(r.left, r.top + c)};
			SetHighColor(210, 30, 30);
			FillPolygon(points, 8);
			SetHighColor(dark);
			StrokePolygon(points, 8);
			Mark(r, "!", ControlLook::kLight, 24);
			break;
		}
		default:
			break;
		}
	}

	alert_type fType;
};

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
               const char* button2, button_width width, alert_type type)
    : BAlert(title, text, button0, button1, button2, width, B_EVEN_SPACING, type)
{
}

// The height given here is provisional; Build sets the real one once the text has been measured.
BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
               const char* button2, button_width width, button_spacing spacing, alert_type type)
    : BWindow(BRect(100, 100, 100 + kWidth, 200), title, B_MODAL_WINDOW_LOOK,
              B_MODAL_APP_WINDOW_FEEL,
              B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_CLOSABLE | B_NOT_MINIMIZABLE |
                  B_ASYNCHRONOUS_CONTROLS),
      fType(type)
{
	const char* labels[3] = {button0, button1, button2};
	Build(text, labels, width, spacing);
}

BAlert::~BAlert() = default;

void BAlert::Build(const char* text, const char* labels[3], button_width width,
                   button_spacing spacing)
{
	auto* background = new IconView(Bounds(), fType);
	AddChild(background);

	float textLeft = fType == B_EMPTY_ALERT ? kMargin : kTextLeft;
	BRect textFrame(textLeft, kMargin, kWidth - kMargin, kMargin + 20);
	// The second rectangle is the text area in the view's own coordinates, hence the shift to 0,
	// 0.
	fText = new BTextView(textFrame, "_tv_", textFrame.OffsetToCopy(0, 0),
	                      B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	fText->SetViewColor(ControlLook::kPanel);
	fText->SetLowColor(ControlLook::kPanel);
	fText->SetText(text != nullptr ? text : "");
	fText->MakeEditable(false);
	fText->MakeSelectable(false);
	fText->SetWordWrap(true);
	background->AddChild(fText);
	// The alert grows to hold its text.
	float textHeight = std::max(fText->TextHeight(0, fText->CountLines() - 1), 32.0f);
	// The text was measured after wrapping was turned on, as the line count depends on it.
	fText->ResizeTo(textFrame.Width(), textHeight);

	// Stops at the first null label, so the used entries of fButtons have no gaps and a label
	// after a null one is ignored.
	for (int32 i = 0; i < 3 && labels[i] != nullptr; i++) {
		BMessage* message = new BMessage(kButtonPressed);
		message->AddInt32("which", i);
		fButtons[i] = new BButton(BRect(0, 0, 10, 10), labels[i], labels[i], message,
		                          B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
		fButtonCount = i + 1;
	}
	float widest = 0, height = 0;
	// A first pass finds the common height, and the common width for B_WIDTH_FROM_WIDEST, before
	// any button is placed.
	for (int32 i = 0; i < fButtonCount; i++) {
		float w = 0, h = 0;
		fButtons[i]->GetPreferredSize(&w, &h);
		widest = std::max(widest, w);
		height = std::max(height, h);
	}
	// 37 is the icon's lower edge, so a short text cannot pull the buttons up beside it: a text
	// height of 32 gives 59, one of 100 gives 122.
	float top = kMargin + std::max(textHeight, 37.0f) + 12;
	float x = kWidth - kMargin;
	// Placed from right to left: the last button ends at the right margin and becomes the default.
	for (int32 i = fButtonCount - 1; i >= 0; i--) {
		float w = 0, h = 0;
		fButtons[i]->GetPreferredSize(&w, &h);
		// B_WIDTH_FROM_LABEL matches neither case and keeps the preferred width.
		if (width == B_WIDTH_FROM_WIDEST)
			w = widest;
		else if (width == B_WIDTH_AS_USUAL || width == B_WIDTH_FIXED)
			w = std::max(w, 75.0f);
		bool isDefault = i == fButtonCount - 1;
		float inset = isDefault ? BButton::kDefaultInset : 0;
		fButtons[i]->ResizeTo(w, height);
		fButtons[i]->MoveTo(x - w, top);
		background->AddChild(fButtons[i]);
		if (isDefault)
			fButtons[i]->MakeDefault(true);
		// x is the right edge for the next button to the left. The default button takes extra room
		// for its inset.
		x -= w + kButtonGap + inset;
		// The offset spacing sets the first button apart from the others.
		if (spacing == B_OFFSET_SPACING && i == 1)
			x -= 20;
	}
	float bottom = top + height + BButton::kDefaultInset + kMargin;
	ResizeTo(kWidth, bottom);
	// Centred on the screen, a little above the middle.
	BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
	// A third of the free height goes above the alert: 600 high with an alert of 150 puts it 150
	// down.
	MoveTo(std::floor(screen.left + (screen.Width() - kWidth) / 2),
	       std::floor(screen.top + (screen.Height() - bottom) / 3));
}

BButton* BAlert::ButtonAt(int32 index) const
{
	if (index < 0 || index >= fButtonCount)
		return nullptr;
	return fButtons[index];
}

void BAlert::SetShortcut(int32 index, char key)
{
	if (index >= 0 && index < fButtonCount)
		fShortcuts[index] = key;
}

char BAlert::Shortcut(int32 index) const
{
	return index >= 0 && index < fButtonCount ? fShortcuts[index] : 0;
}

int32 BAlert::CancelIndex() const
{
	// A button explicitly given Escape wins over one labelled "Cancel" in any letter case; -1
	// means Escape has no button.
	for (int32 i = 0; i < fButtonCount; i++)
		if (fShortcuts[i] == B_ESCAPE)
			return i;
	for (int32 i = 0; i < fButtonCount; i++)
		if (strcasecmp(fButtons[i]->Label(), "Cancel") == 0)
			return i;
	// A single button closes the alert either way.
	return fButtonCount == 1 ? 0 : -1;
}

// Looks at key presses before the normal dispatch, so shortcuts work whichever view would have
// received the key.
void BAlert::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message->what == B_KEY_DOWN) {
		const char* bytes = nullptr;
		int32 modifierKeys = 0;
		message->FindInt32("modifiers", &modifierKeys);
		// Only single-byte keys without Command can be shortcuts; everything else goes on to
		// BWindow.
		if (message->FindString("bytes", &bytes) == B_OK && bytes != nullptr && bytes[0] != 0 &&
		    bytes[1] == 0 && !(modifierKeys & B_COMMAND_KEY)) {
			char key = bytes[0];
			if (key == B_ESCAPE && CancelIndex() >= 0) {
				Press(CancelIndex());
				return;
			}
			for (int32 i = 0; i < fButtonCount; i++) {
				// Letter case is ignored, and the lowest index wins when two buttons share a key.
				if (fShortcuts[i] != 0 && tolower(fShortcuts[i]) == tolower(key)) {
					Press(i);
					return;
				}
			}
		}
	}
	BWindow::DispatchMessage(message, handler);
}

// Shows the button pressed for 50 ms, then invokes it, so a key takes the same path as a click.
// Sync gets the pressed look drawn before the sleep, which holds up the calling thread.
void BAlert::Press(int32 index)
{
	if (BButton* button = ButtonAt(index)) {
		button->SetValue(B_CONTROL_ON);
		button->Sync();
		snooze(50000);
		button->SetValue(B_CONTROL_OFF);
		button->Invoke();
	}
}

void BAlert::MessageReceived(BMessage* message)
{
	if (message->what != kButtonPressed) {
		BWindow::MessageReceived(message);
		return;
	}
	// A second press may already be queued behind the first; it must not answer twice.
	if (fDone)
		return;
	int32 which = 0;
	message->FindInt32("which", &which);
	fDone = true;
	// The index has to be stored before the semaphore is released: fResult points into Go's stack
	// frame, which may be gone as soon as the waiter wakes.
	if (fResult != nullptr) {
		*fResult = which;
		release_sem(fSemaphore);
	} else if (fInvoker != nullptr) {
		// "which" is added to a copy, leaving the invoker's own message as it was. The alert owns
		// the invoker and deletes it here, even when it has no message.
		BMessage* invokerMessage = fInvoker->Message();
		if (invokerMessage != nullptr) {
			BMessage copy(*invokerMessage);
			copy.AddInt32("which", which);
			fInvoker->Invoke(&copy);
		}
		delete fInvoker;
		fInvoker = nullptr;
	}
	Quit();
}

bool BAlert::QuitRequested()
{
	// Closed only through its buttons.
	return fDone;
}

int32 BAlert::Go()
{
	int32 result = -1;
	sem_id semaphore = create_sem(0, "alert");
	if (semaphore < 0) {
		Quit();
		return -1;
	}
	// The window's thread starts with Show, so nothing else reads these yet.
	fSemaphore = semaphore;
	// Both fields must be set before Show. Afterwards the window may quit at any moment, so the
	// code below uses only the locals, not the members.
	fResult = &result;
	Show();
	// A window thread that waits keeps its own window drawn.
	BWindow* caller = dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(nullptr)));
	if (caller == this)
		caller = nullptr;
	while (true) {
		// Wakes every 50 ms to redraw the calling window. A timeout or an interruption continues
		// the wait; any other error ends it, with -1 if no index was stored.
		status_t status = acquire_sem_etc(semaphore, 1, B_RELATIVE_TIMEOUT, 50000);
		if (status == B_OK || (status != B_TIMED_OUT && status != B_INTERRUPTED))
			break;
		if (caller != nullptr)
			caller->UpdateIfNeeded();
	}
	delete_sem(semaphore);
	return result;
}

status_t BAlert::Go(BInvoker* invoker)
{
	// Set before Show, since a button can be pressed as soon as the window is up. With a null
	// invoker the press just closes the alert.
	fInvoker = invoker;
	Show();
	return B_OK;
}
