/*
 * Hosts the feedback view, passes the two button messages on to it and keeps the window's position
 * in the preferences, so gPrefs must exist before the window is made.
 */
#include "FeedbackWindow.h"

#include "FeedbackView.h"
#include "MessageCodes.h"
#include "WindowPlacement.h"

#include <PrefsStorage.h>

#include <Application.h>
#include <Message.h>

FeedbackWindow::FeedbackWindow()
    : BWindow(BRect(0, 0, 310, 290), "Feedback", B_TITLED_WINDOW, B_NOT_ZOOMABLE | B_NOT_RESIZABLE,
              B_CURRENT_WORKSPACE)
{
	fView = new FeedbackView(Bounds());
	AddChild(fView);
	gPrefs->FeedbackWindowTopLeft = PlaceOnScreen(this, gPrefs->FeedbackWindowTopLeft);
	// Ten seconds, in microseconds: the longest the view keeps Send blocked after a mail.
	SetPulseRate(10000000);
	Show();
}

FeedbackWindow::~FeedbackWindow()
{
	RemoveChild(fView);
	delete fView;
}

void FeedbackWindow::MessageReceived(BMessage* message)
{
	// Only these two codes are forwarded: a view passes what it does not handle on to its window,
	// so forwarding everything would send such messages round in circles.
	if (message->what == kFeedbackClear || message->what == kFeedbackSend)
		fView->MessageReceived(message);
	else
		BWindow::MessageReceived(message);
}

void FeedbackWindow::Quit()
{
	// The position is read first, because BWindow::Quit destroys the window.
	gPrefs->FeedbackWindowTopLeft = Frame().LeftTop();
	if (be_app != nullptr)
		be_app->PostMessage(kFeedbackWindowClosed);
	BWindow::Quit();
}
