// The feedback window: a help request or a suggestion, mailed to the support address.
#pragma once

#include <Window.h>

class FeedbackView;

class FeedbackWindow : public BWindow {
public:
	FeedbackWindow();
	~FeedbackWindow() override;

	void MessageReceived(BMessage* message) override;
	void Quit() override;

	FeedbackView* View() const { return fView; }

private:
	FeedbackView* fView = nullptr;
};
