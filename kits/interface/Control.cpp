/*
 * Keeps the label, value, enabled and focus state shared by controls, and sends their message. The
 * setters redraw only when something really changes, and they send nothing; input handlers set the
 * value and then call Invoke. Attaching to a window supplies the panel colour and a fallback
 * target.
 */
#include "Control.h"

#include "ViewPrivate.h"

#include <ControlLook.h>
#include <Message.h>
#include <Window.h>

#include <cmath>

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
                   uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), BInvoker(message, nullptr, nullptr)
{
	if (label != nullptr) {
		fLabel = label;
		// Kept apart from the text so that Label() can return null for no label and "" for an
		// empty one.
		fHasLabel = true;
	}
	SetViewColor(ControlLook::kPanel);
	SetLowColor(ControlLook::kPanel);
	SetFont(be_plain_font);
}

BControl::~BControl() = default;

void BControl::AttachedToWindow()
{
	// Controls take the colour of the panel they sit on.
	if (Parent() != nullptr) {
		rgb_color parent = Parent()->ViewColor();
		if (parent != B_TRANSPARENT_COLOR) {
			SetViewColor(parent);
			SetLowColor(parent);
		}
	}
	// The window is only a fallback: a valid target set before attaching is kept.
	if (!Messenger().IsValid() && Window() != nullptr)
		SetTarget(Window());
	BView::AttachedToWindow();
}

void BControl::MakeFocus(bool focused)
{
	// Lets a subclass tell, through IsFocusChanging, that it is being called in the middle of a
	// focus change.
	fFocusChanging = true;
	BView::MakeFocus(focused);
	Invalidate();
	fFocusChanging = false;
}

void BControl::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER) && IsEnabled()) {
		// The value changes before the message is built, so the receiver sees the new state. A
		// disabled control passes the key on to BView.
		SetValue(Value() == B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
		Invoke();
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

void BControl::MouseDown(BPoint where)
{
	BView::MouseDown(where);
}

void BControl::MessageReceived(BMessage* message)
{
	BView::MessageReceived(message);
}

void BControl::WindowActivated(bool active)
{
	// The focus mark depends on the window being active, so the focused control must redraw when
	// that changes.
	if (IsFocus())
		Invalidate();
	BView::WindowActivated(active);
}

void BControl::SetLabel(const char* label)
{
	std::string text = label != nullptr ? label : "";
	if (fHasLabel == (label != nullptr) && fLabel == text)
		return;
	fLabel = text;
	fHasLabel = label != nullptr;
	Invalidate();
}

void BControl::SetValue(int32 value)
{
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
}

void BControl::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	// A disabled control leaves the keyboard navigation.
	BPrivate::SetNavigable(this, enabled);
	Invalidate();
}

void BControl::GetPreferredSize(float* width, float* height)
{
	font_height fh;
	GetFontHeight(&fh);
	if (width != nullptr)
		*width = StringWidth(fLabel.c_str()) + 8;
	if (height != nullptr)
		*height = std::ceil(fh.ascent + fh.descent) + 4;
}

void BControl::ResizeToPreferred()
{
	float w = 0, h = 0;
	// A virtual call, so a subclass's own size is used.
	GetPreferredSize(&w, &h);
	ResizeTo(w, h);
}

status_t BControl::Invoke(BMessage* message)
{
	// The value is added to a local message, which leaves the caller's message without the extra
	// field.
	BMessage copy;
	if (!MakeInvocation(message, this, &copy))
		return B_BAD_VALUE;
	copy.AddInt32("be:value", fValue);
	return BInvoker::Invoke(&copy);
}

rgb_color BControl::LabelColor() const
{
	return fEnabled ? ControlLook::kText : ControlLook::kDisabledText;
}
