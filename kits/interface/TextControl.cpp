/*
 * Joins a label and a one-line text view into one control, with InputView reporting back to its
 * owner. Edits reach TextChanged through the overridden InsertText and DeleteText, whether typed,
 * pasted or set by the program; Enter and loss of focus reach Committed, which decides whether to
 * invoke. fChangedSinceInvoke links the two paths. The control passes its focus on to the text
 * view, and LayOutText must run again after the size or the divider changes, since the text view's
 * place is computed from both.
 */
#include "TextControl.h"

#include <ControlLook.h>
#include <Font.h>
#include <Message.h>
#include <TextView.h>
#include <Window.h>

#include <algorithm>
#include <cmath>

// The field's own text view: one line, no tabs, reporting edits and commits to the control.
class BTextControl::InputView : public BTextView {
public:
	InputView(BTextControl* owner, BRect frame)
	    : BTextView(frame, "_input_", BRect(0, 0, frame.Width(), frame.Height()),
	                B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE),
	      fOwner(owner)
	{
		SetWordWrap(false);
	}

	// Enter commits instead of inserting a newline. Tab and Escape go straight to BView, because
	// BTextView would type the tab into the text.
	void KeyDown(const char* bytes, int32 numBytes) override
	{
		if (numBytes == 1 && bytes[0] == B_ENTER) {
			fOwner->Committed(true);
			return;
		}
		if (numBytes == 1 && (bytes[0] == B_TAB || bytes[0] == B_ESCAPE)) {
			BView::KeyDown(bytes, numBytes);
			return;
		}
		BTextView::KeyDown(bytes, numBytes);
	}

	// The owner's commit runs once per real loss of focus, since a repeated call with the same
	// state returns early.
	void MakeFocus(bool focus) override
	{
		// The window clears its focus before it tells the view, so keep our own flag.
		if (focus == fFocused)
			return;
		fFocused = focus;
		BTextView::MakeFocus(focus);
		if (focus)
			SelectAll();
		else
			fOwner->Committed(false);
		fOwner->Invalidate();
	}

protected:
	void InsertText(const char* text, int32 length, int32 offset,
	                const text_run_array* runs) override
	{
		// One line: newlines arriving by paste become spaces.
		std::string line(text, (size_t)length);
		// Replacing byte for byte keeps the length, so the offsets in runs still fit.
		std::replace(line.begin(), line.end(), '\n', ' ');
		BTextView::InsertText(line.c_str(), length, offset, runs);
		fOwner->TextChanged();
	}

	void DeleteText(int32 from, int32 to) override
	{
		BTextView::DeleteText(from, to);
		fOwner->TextChanged();
	}

private:
	BTextControl* fOwner;
	bool fFocused = false;
};

BTextControl::BTextControl(BRect frame, const char* name, const char* label,
                           const char* initialText, BMessage* message, uint32 resizingMode,
                           uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags & ~B_NAVIGABLE)
{
	// The classic field is as high as its font needs, whatever frame it was given.
	float w = 0, h = 0;
	GetPreferredSize(&w, &h);
	if (Bounds().Height() < h)
		ResizeTo(Bounds().Width(), h);
	// Without a label the divider stays 0 and the field takes the whole width; with one, a 200
	// wide control puts it at 100.
	if (label != nullptr)
		fDivider = std::floor(Bounds().Width() / 2);
	fText = new InputView(this, FieldFrame().InsetByCopy(3, 3));
	if (!(flags & B_NAVIGABLE))
		fText->SetFlags(fText->Flags() & ~B_NAVIGABLE);
	AddChild(fText);
	// InputView reports this text as a change too, so the flag is cleared below; otherwise the
	// first loss of focus would invoke without an edit by the user.
	fText->SetText(initialText);
	LayOutText();
	fChangedSinceInvoke = false;
}

BTextControl::~BTextControl()
{
	delete fModificationMessage;
}

BRect BTextControl::FieldFrame() const
{
	BRect b = Bounds();
	return BRect(b.left + fDivider, b.top, b.right, b.bottom);
}

// The inset of 3 leaves room for the sunken frame and the focus line that Draw strokes at an inset
// of 2. The text rectangle is then centred vertically: a field height of 17 and a line height of
// 14 give a top of 2.
void BTextControl::LayOutText()
{
	// fText is null until the constructor has made the input view.
	if (fText == nullptr)
		return;
	BRect field = FieldFrame().InsetByCopy(3, 3);
	fText->MoveTo(field.LeftTop());
	fText->ResizeTo(std::max(1.0f, field.Width()), std::max(1.0f, field.Height()));
	font_height fh;
	fText->GetFontHeight(&fh);
	float lineHeight = std::ceil(fh.ascent) + std::ceil(fh.descent) + std::ceil(fh.leading);
	float top = std::floor((field.Height() + 1 - lineHeight) / 2);
	fText->SetTextRect(BRect(1, top, std::max(1.0f, field.Width() - 1), field.Height()));
}

void BTextControl::AttachedToWindow()
{
	BControl::AttachedToWindow();
	fText->SetViewColor(IsEnabled() ? ControlLook::kDocument : ControlLook::Tint(ViewColor(), 30));
	fText->SetLowColor(fText->ViewColor());
}

void BTextControl::Draw(BRect)
{
	rgb_color textColor = HighColor();
	BRect field = FieldFrame();
	if (Label() != nullptr && fDivider > 0) {
		BFont font;
		GetFont(&font);
		std::string label = ControlLook::TruncateEnd(font, Label(), fDivider - 4);
		float x = 2;
		if (fLabelAlign == B_ALIGN_RIGHT)
			x = fDivider - 4 - StringWidth(label.c_str());
		else if (fLabelAlign == B_ALIGN_CENTER)
			x = std::floor((fDivider - StringWidth(label.c_str())) / 2);
		SetHighColor(LabelColor());
		SetDrawingMode(B_OP_OVER);
		DrawString(label.c_str(), BPoint(x, ControlLook::CenteredBaseline(font, Bounds())));
		SetDrawingMode(B_OP_COPY);
	}
	// The field: a sunken frame, a white margin, blue while it has the focus.
	ControlLook::DrawSunkenFrame(this, field);
	bool focused = fText->IsFocus() && Window() != nullptr && Window()->IsActive();
	SetHighColor(focused ? ControlLook::kFocus : fText->ViewColor());
	StrokeRect(field.InsetByCopy(2, 2));
	SetHighColor(textColor);
}

void BTextControl::MouseDown(BPoint where)
{
	if (IsEnabled() && FieldFrame().Contains(where))
		fText->MakeFocus(true);
}

void BTextControl::MakeFocus(bool focus)
{
	// The control's focus is its text view's.
	fText->MakeFocus(focus);
}

void BTextControl::FrameResized(float width, float height)
{
	LayOutText();
	Invalidate();
	BControl::FrameResized(width, height);
}

void BTextControl::WindowActivated(bool active)
{
	Invalidate();
	BControl::WindowActivated(active);
}

void BTextControl::GetPreferredSize(float* width, float* height)
{
	font_height fh;
	GetFontHeight(&fh);
	if (width != nullptr)
		*width = std::max(Bounds().Width(), fDivider + 40);
	if (height != nullptr)
		*height = std::ceil(fh.ascent) + std::ceil(fh.descent) + 5;
}

void BTextControl::SetEnabled(bool enabled)
{
	if (enabled == IsEnabled())
		return;
	BControl::SetEnabled(enabled);
	// The control itself never takes the focus; its text view does when enabled.
	SetFlags(Flags() & ~B_NAVIGABLE);
	if (!enabled && fText->IsFocus())
		fText->MakeFocus(false);
	fText->MakeEditable(enabled);
	fText->MakeSelectable(enabled);
	fText->SetViewColor(enabled ? ControlLook::kDocument : ControlLook::Tint(ViewColor(), 30));
	fText->SetLowColor(fText->ViewColor());
	rgb_color color = enabled ? ControlLook::kText : ControlLook::kDisabledText;
	fText->SetFontAndColor(nullptr, 0, &color);
	fText->Invalidate();
	Invalidate();
}

void BTextControl::SetLabel(const char* label)
{
	BControl::SetLabel(label);
	Invalidate();
}

// The text view reports these changes as well, so a modification message can go out, but clearing
// the flag keeps the new text from counting as a user's change when the focus leaves.
void BTextControl::SetText(const char* text)
{
	fText->SetText(text);
	fChangedSinceInvoke = false;
}

const char* BTextControl::Text() const
{
	return fText->Text();
}

BTextView* BTextControl::TextView() const
{
	return fText;
}

void BTextControl::SetDivider(float position)
{
	fDivider = std::max(0.0f, std::floor(position));
	LayOutText();
	Invalidate();
}

void BTextControl::SetAlignment(alignment label, alignment text)
{
	fLabelAlign = label;
	fText->SetAlignment(text);
	Invalidate();
}

void BTextControl::GetAlignment(alignment* label, alignment* text) const
{
	if (label != nullptr)
		*label = fLabelAlign;
	if (text != nullptr)
		*text = fText->Alignment();
}

// The control owns the message: the old one is deleted here and the last one in the destructor.
// Setting the same pointer again must return early, or it would be deleted and kept.
void BTextControl::SetModificationMessage(BMessage* message)
{
	if (message == fModificationMessage)
		return;
	delete fModificationMessage;
	fModificationMessage = message;
}

void BTextControl::TextChanged()
{
	fChangedSinceInvoke = true;
	if (fModificationMessage != nullptr && Window() != nullptr)
		Invoke(fModificationMessage);
}

// Enter commits even unchanged text; a loss of focus commits only after a change. The flag is
// cleared before Invoke, so Enter followed by leaving the field invokes once.
void BTextControl::Committed(bool fromEnter)
{
	if (!fChangedSinceInvoke && !fromEnter)
		return;
	fChangedSinceInvoke = false;
	if (Message() != nullptr)
		Invoke();
}
