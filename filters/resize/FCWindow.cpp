/*
 * Hosts the view and has SavePrefs store its entries at each change and once more on quitting.
 */
#include "FCWindow.h"

#include "FCView.h"
#include "ResizeSettings.h"

#include <ConfigWindowLifetime.h>
#include <Message.h>

FCWindow::FCWindow(BRect frame, const char* title)
    : BWindow(frame, title, B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE)
{
	fView = new FCView(Bounds(), title);
	AddChild(fView);
	// The view's constructor has run LoadPrefs by now, so this is the saved position.
	MoveTo(WINDOW_TOP_LEFT);
	Show();
}

void FCWindow::MessageReceived(BMessage* message)
{
	if (message->what == kBoxChanged)
		SavePrefs(fView);
	else
		BWindow::MessageReceived(message);
}

bool FCWindow::QuitRequested()
{
	WINDOW_TOP_LEFT = Frame().LeftTop();
	SavePrefs(fView);
	ForgetConfigWindow(windowopen, configWin);
	return true;
}
