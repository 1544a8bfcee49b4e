// The feedback window on the headless screen, its mail received by a real SMTP server on
// loopback through Debian's msmtp as the sendmail program: the body lines as the form fills
// them, the count strip and the blocked Send, Clear, and a refused mail reported, not counted.
#include "../../support/SmtpPeer.h"
#include "MainWindowHarness.h"

#include "FeedbackView.h"
#include "FeedbackWindow.h"

#include <Button.h>
#include <CheckBox.h>
#include <RadioButton.h>
#include <TextControl.h>

using namespace harness;

namespace {

// Adds to the running program an SMTP peer on loopback and a sendmail that hands its mail to that
// peer. A test asks the main window for the feedback window, fills or clicks it, then compares
// what the peer received through Body with what the form held. Views are touched inside InWindow,
// which holds the window's lock; clicks and idle waits stay outside it, so that the window's own
// thread can take the lock and handle them.
class FeedbackWindowTest : public MainWindowTest {
protected:
	void SetUp() override
	{
		MainWindowTest::SetUp();
		fMailFolder = TempFolder("feedback");
		// Copied before UseMsmtpAsSendmail runs, so that TearDown can put the search path back; a
		// PATH that was unset comes back as /usr/bin:/bin.
		fPath = getenv("PATH") != nullptr ? getenv("PATH") : "/usr/bin:/bin";
		fPeer = std::make_unique<SmtpPeer>(fMailFolder);
		ASSERT_GT(fPeer->Port(), 0);
		// The program is a thread of this process, so a changed environment reaches it although it
		// has already started.
		ASSERT_TRUE(UseMsmtpAsSendmail(fMailFolder + "/bin", fPeer->Port()));
	}
	void TearDown() override
	{
		// Joins the application thread first, so the peer, the PATH and the mail folder go away
		// only after the program has ended its run.
		MainWindowTest::TearDown();
		fPeer.reset();
		setenv("PATH", fPath.c_str(), 1);
		RemoveTree(fMailFolder);
	}

	// Returns null when the window does not appear in time, so callers assert on the result before
	// using it.
	FeedbackWindow* OpenFeedback()
	{
		Post(kSendFeedback);
		FeedbackWindow* window = nullptr;
		// Post settles only the main window and the application; the new window is looked for
		// separately in the window list.
		WaitUntil([&] {
			window = FindWindow();
			return window != nullptr;
		});
		if (window != nullptr) {
			EXPECT_TRUE(HeadlessScreen::WaitForIdle(window));
		}
		return window;
	}

	FeedbackWindow* FindWindow()
	{
		for (int32 i = 0; i < BWindow::CountWindows(); i++)
			if (auto* window = dynamic_cast<FeedbackWindow*>(BWindow::WindowAt(i)))
				return window;
		return nullptr;
	}

	// An ASSERT inside work leaves only the lambda, so Unlock still runs. If the lock fails, work
	// is skipped and the failure is recorded, but the calling test goes on.
	void InWindow(FeedbackWindow* window, const std::function<void(FeedbackView*)>& work)
	{
		ASSERT_TRUE(window->Lock());
		work(window->View());
		window->Unlock();
	}

	// Clicks through the screen's pointer instead of invoking the button, so a disabled Send is
	// really put to the test. The point is taken under the lock and clicked after its release.
	void ClickSend(FeedbackWindow* window)
	{
		BPoint where;
		InWindow(window, [&](FeedbackView* view) {
			BButton* send = view->SendButton();
			where = send->ConvertToScreen(BPoint(10, send->Bounds().Height() / 2));
		});
		HeadlessScreen::Click(where);
		ASSERT_TRUE(HeadlessScreen::WaitForIdle(window));
	}

	// Fetches mail n, where 1 is the first, and leaves its raw text in fLastRaw for the header
	// checks; call it before reading that field.
	std::string Body(int n)
	{
		std::string raw, body, envelope;
		EXPECT_TRUE(fPeer->Received(n, &raw, &body, &envelope));
		fLastRaw = raw;
		return body;
	}

	std::string fMailFolder;
	std::string fPath;
	std::string fLastRaw;
	std::unique_ptr<SmtpPeer> fPeer;
};

TEST_F(FeedbackWindowTest, EmptyOptionalFieldsAndTheCountStrip)
{
	FeedbackWindow* window = OpenFeedback();
	ASSERT_NE(window, nullptr);
	EXPECT_EQ(OpenFeedback(), window) << "one feedback window";
	// An empty message sends nothing.
	ClickSend(window);
	InWindow(window, [](FeedbackView* view) { EXPECT_EQ(view->MessagesSent(), 0); });

	InWindow(window, [](FeedbackView* view) { view->MessageText()->MakeFocus(true); });
	// Keys go to the focused view, which is why the message text takes the focus first.
	HeadlessScreen::TypeText("The picture turns green.");
	ASSERT_TRUE(HeadlessScreen::WaitForIdle(window));
	ClickSend(window);
	// Empty name and subject fields are sent as four question marks, and an unticked box gives
	// "Respond: yes".
	EXPECT_EQ(Body(1), "From: \t\t????\nSubject: \t\t????\nRespond: \t\tyes\n\nThe picture turns "
	                   "green.\n");
	// The mail's own Subject header comes from the kind of request, not from the form's subject
	// field, which appears only in the body. The line ends on both sides make the whole header
	// line count.
	EXPECT_NE(fLastRaw.find("\r\nSubject: QX Help Request\r\n"), std::string::npos) << fLastRaw;
	EXPECT_NE(fLastRaw.find("\r\nTo: support@quernix.example\r\n"), std::string::npos);

	InWindow(window, [](FeedbackView* view) {
		EXPECT_EQ(view->MessagesSent(), 1);
		EXPECT_FALSE(view->SendButton()->IsEnabled()) << "until the next pulse";
	});
	// The strip shows black text now.
	bool dark = false;
	// Looks for one pixel whose red is below 100 and stops at the first, which shows that text was
	// drawn without depending on its font.
	InWindow(window, [&](FeedbackView* view) {
		BRect strip = view->CountStrip();
		for (float x = strip.left; x <= strip.right && !dark; x++)
			for (float y = strip.top; y <= strip.bottom && !dark; y++)
				dark = HeadlessScreen::PixelAt(window, BPoint(x, y)).red < 100;
	});
	EXPECT_TRUE(dark) << "\"1 message sent\"";
	// Send is still disabled here, so this click must leave the count at 1.
	ClickSend(window);
	InWindow(window, [](FeedbackView* view) { EXPECT_EQ(view->MessagesSent(), 1); });
	InWindow(window, [](FeedbackView* view) {
		view->Pulse();
		EXPECT_TRUE(view->SendButton()->IsEnabled());
	});
	HeadlessScreen::RequestClose(window);
	EXPECT_TRUE(WaitUntil([&] { return FindWindow() == nullptr; }));
}

TEST_F(FeedbackWindowTest, SuggestionWithoutResponseAndALongMessage)
{
	FeedbackWindow* window = OpenFeedback();
	ASSERT_NE(window, nullptr);
	std::string text;
	// 200 times ten digits give 2000 characters without a line break, so a cut or an inserted wrap
	// would show in the body.
	for (int i = 0; i < 200; i++)
		text += "0123456789";
	InWindow(window, [&](FeedbackView* view) {
		view->SuggestRadio()->SetValue(B_CONTROL_ON);
		view->HelpRadio()->SetValue(B_CONTROL_OFF);
		view->NoResponseBox()->SetValue(B_CONTROL_ON);
		view->NameField()->SetText("Ann Example");
		view->SubjectField()->SetText("Wishes");
		view->MessageText()->SetText(text.c_str());
	});
	ClickSend(window);
	EXPECT_EQ(Body(1),
	          "From: \t\tAnn Example\nSubject: \t\tWishes\nRespond: \t\tno\n\n" + text + "\n")
	    << "the 2 000 characters whole";
	// The header follows the radio button; "Wishes" stays in the body.
	EXPECT_NE(fLastRaw.find("\r\nSubject: QX Suggestion/comment\r\n"), std::string::npos);

	// Clear empties the texts and keeps the kind and the box.
	window->PostMessage(kFeedbackClear);
	ASSERT_TRUE(HeadlessScreen::WaitForIdle(window));
	InWindow(window, [](FeedbackView* view) {
		EXPECT_STREQ(view->NameField()->Text(), "");
		EXPECT_STREQ(view->SubjectField()->Text(), "");
		EXPECT_STREQ(view->MessageText()->Text(), "");
		EXPECT_NE(view->SuggestRadio()->Value(), 0);
		EXPECT_NE(view->NoResponseBox()->Value(), 0);
	});
}

TEST_F(FeedbackWindowTest, RefusedMailIsReportedAndNotCounted)
{
	// The peer refuses this recipient with a 550 reply, the number looked for in the alert below.
	Locked([] { strNEWcpy(&gPrefs->SupportMailAddress, "refuse@quernix.example"); });
	FeedbackWindow* window = OpenFeedback();
	ASSERT_NE(window, nullptr);
	InWindow(window, [](FeedbackView* view) { view->MessageText()->SetText("Hello"); });
	ClickSend(window);
	EXPECT_TRUE(WaitUntil([&] { return !AlertTexts().empty(); }));
	std::vector<std::string> alerts = AlertTexts();
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_NE(alerts[0].find("550"), std::string::npos) << alerts[0];
	InWindow(window, [](FeedbackView* view) {
		EXPECT_EQ(view->MessagesSent(), 0);
		// A failed send leaves the button enabled, so the user can try again without waiting for a
		// pulse.
		EXPECT_TRUE(view->SendButton()->IsEnabled());
	});
	CloseAlerts();
}

} // namespace
