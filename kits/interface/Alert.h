// A small modal window with an icon, a text and up to three buttons. Go waits for a button and
// returns its index (the calling window keeps drawing meanwhile), or reports it later through an
// invoker's message ("which").
#pragma once

#include <Window.h>

#include <OS.h>

class BButton;
class BInvoker;
class BTextView;

enum alert_type {
	B_EMPTY_ALERT = 0,
	B_INFO_ALERT,
	B_IDEA_ALERT,
	B_WARNING_ALERT,
	B_STOP_ALERT,
};

enum button_width {
	B_WIDTH_AS_USUAL,
	B_WIDTH_FIXED,
	B_WIDTH_FROM_WIDEST,
	B_WIDTH_FROM_LABEL,
};

enum button_spacing {
	B_EVEN_SPACING,
	B_OFFSET_SPACING,
};

class BAlert : public BWindow {
public:
	BAlert(const char* title, const char* text, const char* button0, const char* button1 = nullptr,
	       const char* button2 = nullptr, button_width width = B_WIDTH_AS_USUAL,
	       alert_type type = B_INFO_ALERT);
	BAlert(const char* title, const char* text, const char* button0, const char* button1,
	       const char* button2, button_width width, button_spacing spacing,
	       alert_type type = B_INFO_ALERT);
	~BAlert() override;

	void MessageReceived(BMessage* message) override;
	void DispatchMessage(BMessage* message, BHandler* handler) override;
	bool QuitRequested() override;

	// Pressing key activates the button; Escape works for the cancel button without being set.
	void SetShortcut(int32 index, char key);
	char Shortcut(int32 index) const;

	// Shows the alert and waits; the index of the button pressed. The alert is gone afterwards.
	int32 Go();
	// Shows the alert and returns; the invoker's message goes out with "which" when a button is
	// pressed (nothing is sent with a null invoker).
	status_t Go(BInvoker* invoker);

	BButton* ButtonAt(int32 index) const;
	BTextView* TextView() const { return fText; }
	alert_type Type() const { return fType; }
	int32 CountButtons() const { return fButtonCount; }

private:
	class IconView;

	void Build(const char* text, const char* labels[3], button_width width, button_spacing spacing);
	int32 CancelIndex() const;
	void Press(int32 index);

	alert_type fType;
	BTextView* fText = nullptr;
	BButton* fButtons[3] = {nullptr, nullptr, nullptr};
	char fShortcuts[3] = {0, 0, 0};
	int32 fButtonCount = 0;
	sem_id fSemaphore = -1;
	int32* fResult = nullptr;
	BInvoker* fInvoker = nullptr;
	bool fDone = false;
};
