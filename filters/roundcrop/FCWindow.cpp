/*
 * Hosts the view, saves the colour at each change and asks for a new swatch, and on quitting
 * stores the position before it leaves configWin.
 */
#include "FCWindow.h"

#include "FCView.h"
#include "RoundcropSettings.h"

#include <ConfigWindowLifetime.h>
#include <Message.h>

FCWindow::FCWindow(BRect frame, const char* title)
    : BWindow(frame, title, B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE)
{
	fView = new FCView(Bounds(), title);
	AddChild(fView);
	MoveTo(WINDOW_TOP_LEFT);
	// Before Show: the host holds the add-on's window lock until this returns.
	InvalidateSwatch();
	Show();
}

void FCWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kColorChanged:
		SavePrefs(fView);
		InvalidateSwatch();
		break;
	default:
		BWindow::MessageReceived(message);
	}
}

bool FCWindow::QuitRequested()
{
	WINDOW_TOP_LEFT = Frame().LeftTop();
	SavePrefs(fView);
	ForgetConfigWindow(windowopen, configWin);
	return true;
}

void FCWindow::InvalidateSwatch()
{
	// Window locks nest: in MessageReceived the window's thread already holds the lock, and this
	// pair only adds one level and takes it off again.
	if (!Lock())
		return;
	fView->Invalidate(FCView::SwatchFrame());
	Unlock();
}
