/*
 * Hosts the view, saves the factors at each slider report or reset, and on quitting saves the
 * position too before it gives up its place in configWin.
 */
#include "FCWindow.h"

#include "ChromatuneSettings.h"
#include "FCView.h"

#include <ConfigWindowLifetime.h>
#include <Message.h>

#include <Slider.h>

FCWindow::FCWindow(BRect frame, const char* title)
    : BWindow(frame, title, B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE)
{
	fView = new FCView(Bounds(), title);
	AddChild(fView);
	MoveTo(WINDOW_TOP_LEFT);
	Show();
}

void FCWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kFactorChanged:
		SavePrefs(fView);
		break;
	case kNoChange:
		red_fac = green_fac = blue_fac = 256;
		// SetValue sends no message, so the reset has to call SavePrefs itself.
		fView->Red()->SetValue(256);
		fView->Green()->SetValue(256);
		fView->Blue()->SetValue(256);
		SavePrefs(fView);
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
