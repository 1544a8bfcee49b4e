/*
 * Builds the form's controls in the constructor and turns their contents into a mail when the Send
 * button's message arrives. The buttons are given no target, so their messages go to the window,
 * which hands them to MessageReceived here and so to Clear or Send. An accepted mail raises
 * fMessagesSent, has the count strip repainted and sets fSendBlocked, which holds further mails
 * back until the next Pulse. Positions are reckoned from the frame but used as view coordinates;
 * the two agree as long as the view sits at its parent's origin, where the window puts it.
 */
#include "FeedbackView.h"

#include "MessageScrollView.h"

#include <PrefsStorage.h>

#include <Alert.h>
#include <Box.h>
#include <Button.h>
#include <CheckBox.h>
#include <Font.h>
#include <MailMessage.h>
#include <Message.h>
#include <RadioButton.h>
#include <StringView.h>
#include <TextControl.h>
#include <TextView.h>

#include <cstdio>
#include <string>

namespace {

// The label takes the first divider pixels of the field. maxBytes limits bytes, not characters: an
// accented letter takes two in UTF-8. The fields share one view name, so they are told apart by
// the pointers the class keeps.
BTextControl* MakeField(BRect frame, const char* label, int32 maxBytes, float divider)
{
	auto* field = new BTextControl(frame, "outputPath", label, "", nullptr);
	field->TextView()->SetMaxBytes(maxBytes);
	field->SetDivider(divider);
	return field;
}

// A text field's text, or "????" when it is empty.
std::string OrUnknown(const BTextControl* field)
{
	const char* text = field->Text();
	return text != nullptr && *text != '\0' ? text : "????";
}

} // namespace

FeedbackView::FeedbackView(BRect frame)
    : BView(frame, "FeedbackView", B_FOLLOW_ALL, B_WILL_DRAW | B_PULSE_NEEDED)
{
	SetViewColor(216, 216, 216);
	fBox = new BBox(BRect(frame.left + 10, frame.top + 10, frame.right - 10, frame.bottom - 39),
	                nullptr, B_FOLLOW_LEFT | B_FOLLOW_TOP,
	                B_WILL_DRAW | B_NAVIGABLE_JUMP | B_FRAME_EVENTS, B_FANCY_BORDER);
	AddChild(fBox);

	// Both radio buttons need the same parent: turning one on turns its siblings off, and Send
	// reads fHelpRadio alone.
	fHelpRadio = new BRadioButton(BRect(10, 5, 125, 20), "help", "Request help", nullptr);
	fHelpRadio->SetValue(B_CONTROL_ON);
	fBox->AddChild(fHelpRadio);
	fSuggestRadio =
	    new BRadioButton(BRect(130, 5, 285, 20), "suggest", "Send suggestions/comments", nullptr);
	fBox->AddChild(fSuggestRadio);
	fNameField = MakeField(BRect(7, 30, 280, 50), "Name (optional)", 60, 85);
	fBox->AddChild(fNameField);
	fSubjectField = MakeField(BRect(7, 55, 280, 65), "Subject (optional)", 100, 86);
	fBox->AddChild(fSubjectField);
	fMessageTitle = new BStringView(BRect(7, 75, 280, 93), "MessageTitle", "Enter message below");
	fMessageTitle->SetHighColor(0, 0, 0);
	fMessageTitle->SetFontSize(10);
	fBox->AddChild(fMessageTitle);

	fMessageText = new BTextView(BRect(10, 95, 265, 205), "MessageToSend", BRect(5, 5, 255, 110),
	                             B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	fMessageText->SetDoesUndo(true);
	fMessageText->SetWordWrap(true);
	fMessageText->SetStylable(true);
	fMessageText->MakeEditable(true);
	fMessageText->MakeSelectable(true);
	fMessageText->SetViewColor(255, 255, 255);
	fScrollView =
	    new MessageScrollView("MessageScrollBar", fMessageText, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0,
	                          true, true, B_FANCY_BORDER);
	fBox->AddChild(fScrollView);

	fNoResponseBox =
	    new BCheckBox(BRect(7, 221, 280, 238), "WantAResponse",
	                  "Check here if you do not want any kind of a response.", nullptr);
	fNoResponseBox->ResizeToPreferred();
	fBox->AddChild(fNoResponseBox);

	fClearButton = new BButton(
	    BRect(frame.right - 167, frame.bottom - 30, frame.right - 117, frame.bottom - 5),
	    "ClearButton", "Clear", new BMessage(kFeedbackClear));
	fClearButton->ResizeToPreferred();
	AddChild(fClearButton);
	fSendButton =
	    new BButton(BRect(frame.right - 84, frame.bottom - 30, frame.right - 14, frame.bottom - 10),
	                "SendButton", "Send", new BMessage(kFeedbackSend));
	fSendButton->ResizeToPreferred();
	AddChild(fSendButton);
}

BRect FeedbackView::CountStrip() const
{
	// In a frame of 0, 0, 310, 290 the strip runs from 10, 270 to 100, 280, clear of the box,
	// which ends at 251.
	BRect f = Frame();
	return BRect(f.left + 10, f.bottom - 20, f.left + 100, f.bottom - 10);
}

void FeedbackView::Draw(BRect update)
{
	BRect f = Frame();
	if (fMessagesSent == 0) {
		rgb_color previous = HighColor();
		SetHighColor(216, 216, 216);
		FillRect(CountStrip());
		SetHighColor(previous);
	} else {
		char text[64];
		if (fMessagesSent == 1)
			snprintf(text, sizeof(text), "1 message sent");
		else
			snprintf(text, sizeof(text), "%ld messages sent ", (long)fMessagesSent);
		BFont previous;
		GetFont(&previous);
		BFont plain(be_plain_font);
		plain.SetSize(10);
		SetFont(&plain);
		SetHighColor(0, 0, 0);
		// The baseline, 277 in a view 290 high, lies inside CountStrip, so invalidating the strip
		// in Send reaches the text.
		DrawString(text, BPoint(f.left + 10, f.bottom - 13));
		SetFont(&previous);
	}
	BView::Draw(update);
}

void FeedbackView::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kFeedbackClear:
		Clear();
		break;
	case kFeedbackSend:
		Send();
		break;
	default:
		BView::MessageReceived(message);
	}
}

void FeedbackView::Pulse()
{
	// Pulses keep their own rhythm, so a block lasts for whatever is left of the current interval,
	// not for a full one.
	if (!fSendBlocked)
		return;
	fSendBlocked = false;
	fSendButton->SetEnabled(true);
}

void FeedbackView::Clear()
{
	// The radio buttons, the check box and the count keep their state.
	fNameField->SetText("");
	fSubjectField->SetText("");
	fMessageText->SetText("");
}

void FeedbackView::Send()
{
	if (fSendBlocked)
		return;
	// An empty message sends nothing and says nothing.
	if (fMessageText->TextLength() == 0)
		return;
	BMailMessage mail;
	mail.AddHeaderField("To: ", gPrefs->SupportMailAddress, false);
	mail.AddHeaderField(
	    "Subject: ", fHelpRadio->Value() != 0 ? "QX Help Request" : "QX Suggestion/comment", false);
	const std::string pieces[] = {
	    "From: \t\t" + OrUnknown(fNameField) + "\n",
	    "Subject: \t\t" + OrUnknown(fSubjectField) + "\n",
	    std::string("Respond: \t\t") + (fNoResponseBox->Value() != 0 ? "no" : "yes") + "\n",
	    std::string("\n") + fMessageText->Text(),
	};
	for (const std::string& piece : pieces)
		mail.AddContent(piece.c_str(), (int32)piece.size());
	// Go with an invoker, even a null one, returns at once, so the form stays usable behind the
	// alert and Send stays enabled.
	if (mail.Send(true, true) != B_OK) {
		// A refused mail is not counted: the user learns why and may send it again.
		std::string text = std::string("The message could not be sent.\n\n") + mail.ErrorText();
		(new BAlert(nullptr, text.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL,
		            B_WARNING_ALERT))
		    ->Go(nullptr);
		return;
	}
	fMessagesSent++;
	Invalidate(CountStrip());
	// The flag is needed beside the disabled button: a second click may already have queued its
	// message, and Send drops that one by the flag.
	fSendBlocked = true;
	fSendButton->SetEnabled(false);
}
