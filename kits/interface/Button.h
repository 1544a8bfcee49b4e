// A push button: a rounded, bevelled face with a centred label that invokes on release. The
// default button wears a heavier frame and answers Enter.
#pragma once

#include <Control.h>

class BButton : public BControl {
public:
	BButton(BRect frame, const char* name, const char* label, BMessage* message,
	        uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	        uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BButton() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void GetPreferredSize(float* width, float* height) override;
	status_t Invoke(BMessage* message = nullptr) override;

	// The frame grows by the default outline (3 pixels on each side) while the button is default.
	virtual void MakeDefault(bool state);
	bool IsDefault() const { return fDefault; }

	static constexpr float kDefaultInset = 3;

private:
	BRect FaceRect() const;

	bool fDefault = false;
};
