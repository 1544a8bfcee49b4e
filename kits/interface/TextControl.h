// A labelled one-line text field: the label left of the divider, a text view right of it in a
// sunken frame. It invokes when Enter is pressed or the focus leaves after a change, and sends its
// modification message on every change.
#pragma once

#include <Control.h>

class BTextView;

class BTextControl : public BControl {
public:
	BTextControl(BRect frame, const char* name, const char* label, const char* initialText,
	             BMessage* message, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	             uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BTextControl() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MakeFocus(bool focus = true) override;
	void FrameResized(float width, float height) override;
	void WindowActivated(bool active) override;
	void GetPreferredSize(float* width, float* height) override;
	void SetEnabled(bool enabled) override;
	void SetLabel(const char* label) override;

	virtual void SetText(const char* text);
	const char* Text() const;
	BTextView* TextView() const;

	virtual void SetDivider(float position);
	float Divider() const { return fDivider; }
	virtual void SetAlignment(alignment label, alignment text);
	void GetAlignment(alignment* label, alignment* text) const;
	virtual void SetModificationMessage(BMessage* message);
	BMessage* ModificationMessage() const { return fModificationMessage; }

private:
	class InputView;
	friend class InputView;

	BRect FieldFrame() const;
	void LayOutText();
	void TextChanged();
	void Committed(bool fromEnter);

	InputView* fText = nullptr;
	BMessage* fModificationMessage = nullptr;
	float fDivider = 0;
	alignment fLabelAlign = B_ALIGN_LEFT;
	bool fChangedSinceInvoke = false;
};
