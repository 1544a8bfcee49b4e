/*
 * Opens the panel the settings record names, passes control messages to the view, and writes
 * position and controls back before the window goes.
 */
#include "PrefsWindow.h"

#include "MessageCodes.h"
#include "MyOutlineListView.h"
#include "PrefsCodes.h"
#include "PrefsPanels.h"
#include "PrefsView.h"
#include "WindowPlacement.h"
#include <PrefsStorage.h>

#include <Application.h>
#include <Message.h>

PrefsWindow::PrefsWindow()
    : BWindow(BRect(0, 0, 425, 250), "Preferences", B_TITLED_WINDOW,
              B_NOT_ZOOMABLE | B_NOT_RESIZABLE, B_CURRENT_WORKSPACE)
{
	fView = new PrefsView(Bounds());
	AddChild(fView);
	// An unknown panel number falls back to the first panel and is replaced in the record too,
	// because the same number selects the list row below.
	switch (gPrefs->LastPrefsPanel) {
	case kFileOutputPanel:
		fView->LoadFileOutputPanel();
		break;
	case kWindowPanel:
		fView->LoadWindowPanel();
		break;
	default:
		gPrefs->LastPrefsPanel = kFileInputPanel;
		fView->LoadFileInputPanel();
	}
	fView->CategoryList()->Select(gPrefs->LastPrefsPanel);
	gPrefs->PrefsWindowTopLeft = PlaceOnScreen(this, gPrefs->PrefsWindowTopLeft);
	Show();
}

PrefsWindow::~PrefsWindow()
{
	RemoveChild(fView);
	delete fView;
}

void PrefsWindow::MessageReceived(BMessage* message)
{
	if (message->what >= kPrefsCheckBox1 && message->what <= kPrefsLastCode)
		fView->MessageReceived(message);
	else
		BWindow::MessageReceived(message);
}

// Both stores must come before BWindow::Quit, which deletes the window and with it the view.
void PrefsWindow::Quit()
{
	gPrefs->PrefsWindowTopLeft = Frame().LeftTop();
	fView->SaveInfoAndClearWidgets();
	if (be_app != nullptr)
		be_app->PostMessage(kPrefsWindowClosed);
	BWindow::Quit();
}

void PrefsWindow::SaveCurrentPrefsPanel()
{
	// Callers may run in another thread; if locking fails, the record keeps its earlier values.
	if (!Lock())
		return;
	fView->SaveInfo();
	Unlock();
}
