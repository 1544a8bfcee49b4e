// The feedback form: the kind of message, an optional name and subject, the message itself and
// whether an answer is wanted; Send mails it to the support address, Clear empties the texts.
// The strip below the form counts the messages sent while the window is open.
#pragma once

#include <View.h>

class BBox;
class BButton;
class BCheckBox;
class BRadioButton;
class BStringView;
class BTextControl;
class BTextView;
class MessageScrollView;

enum {
	kFeedbackClear = 136,
	kFeedbackSend = 137,
};

class FeedbackView : public BView {
public:
	explicit FeedbackView(BRect frame);

	void Draw(BRect update) override;
	void MessageReceived(BMessage* message) override;
	void Pulse() override;

	int32 MessagesSent() const { return fMessagesSent; }
	BRadioButton* HelpRadio() const { return fHelpRadio; }
	BRadioButton* SuggestRadio() const { return fSuggestRadio; }
	BTextControl* NameField() const { return fNameField; }
	BTextControl* SubjectField() const { return fSubjectField; }
	BTextView* MessageText() const { return fMessageText; }
	BCheckBox* NoResponseBox() const { return fNoResponseBox; }
	BButton* SendButton() const { return fSendButton; }
	// The strip that shows the count, in view coordinates.
	BRect CountStrip() const;

private:
	void Clear();
	void Send();

	BBox* fBox = nullptr;
	BRadioButton* fHelpRadio = nullptr;
	BRadioButton* fSuggestRadio = nullptr;
	BTextControl* fNameField = nullptr;
	BTextControl* fSubjectField = nullptr;
	BStringView* fMessageTitle = nullptr;
	BTextView* fMessageText = nullptr;
	MessageScrollView* fScrollView = nullptr;
	BCheckBox* fNoResponseBox = nullptr;
	BButton* fClearButton = nullptr;
	BButton* fSendButton = nullptr;
	int32 fMessagesSent = 0;
	bool fSendBlocked = false;
};
