/*
 * Creates the about view, centres the window and shows it, and tells the application when it
 * closes.
 */
#include "MyAboutWindow.h"

#include "MessageCodes.h"
#include "MyAboutView.h"

#include <Application.h>
#include <Screen.h>

MyAboutWindow::MyAboutWindow()
    : BWindow(BRect(0, 0, 299, 224), "About Quernix", B_FLOATING_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
              B_NOT_ZOOMABLE | B_NOT_RESIZABLE, B_CURRENT_WORKSPACE)
{
	fView = new MyAboutView(Bounds());
	AddChild(fView);
	BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
	// Subtracts half the window's size from the screen's middle: on a 1024 by 768 screen the
	// corner lands at 361.5, 271.5.
	MoveTo((screen.right - screen.left) * 0.5f - 150, (screen.bottom - screen.top) * 0.5f - 112);
	// A tenth of a second, so the text rolls about ten pixels a second.
	SetPulseRate(100000);
	Show();
}

MyAboutWindow::~MyAboutWindow()
{
	// Detached first, or BWindow's destructor would delete the view a second time.
	RemoveChild(fView);
	delete fView;
}

void MyAboutWindow::MessageReceived(BMessage* message)
{
	BWindow::MessageReceived(message);
}

void MyAboutWindow::Quit()
{
	if (be_app != nullptr)
		be_app->PostMessage(kAboutWindowClosed);
	BWindow::Quit();
}
