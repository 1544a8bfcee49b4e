// The base of every control with a label and a value that invokes a message when the user changes
// it: buttons, check boxes, radio buttons, sliders, text fields, the colour control.
#pragma once

#include <Invoker.h>
#include <View.h>

#include <string>

enum { B_CONTROL_OFF = 0, B_CONTROL_ON = 1 };

class BControl : public BView, public BInvoker {
public:
	BControl(BRect frame, const char* name, const char* label, BMessage* message,
	         uint32 resizingMode, uint32 flags);
	~BControl() override;

	void AttachedToWindow() override;
	void MakeFocus(bool focused = true) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MouseDown(BPoint where) override;
	void MessageReceived(BMessage* message) override;
	void WindowActivated(bool active) override;

	virtual void SetLabel(const char* label);
	const char* Label() const { return fHasLabel ? fLabel.c_str() : nullptr; }

	virtual void SetValue(int32 value);
	int32 Value() const { return fValue; }
	void SetValueNoUpdate(int32 value) { fValue = value; }

	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const { return fEnabled; }

	void GetPreferredSize(float* width, float* height) override;
	void ResizeToPreferred() override;

	// Adds "when", "source" and "be:value" to the message sent.
	status_t Invoke(BMessage* message = nullptr) override;

protected:
	bool IsFocusChanging() const { return fFocusChanging; }
	bool IsTracking() const { return fTracking; }
	void SetTracking(bool state) { fTracking = state; }
	// The colour for the control's label text, greyed when disabled.
	rgb_color LabelColor() const;

private:
	std::string fLabel;
	bool fHasLabel = false;
	int32 fValue = B_CONTROL_OFF;
	bool fEnabled = true;
	bool fFocusChanging = false;
	bool fTracking = false;
};
