/*
 * Opens a window around a translator's own configuration view, replacing the window shown before
 * it.
 */
#include "TranslatorSettingsWindow.h"

#include "InfoAlert.h"

#include <Looper.h>
#include <TranslatorRoster.h>
#include <View.h>
#include <Window.h>

#include <cstring>

void ShowTranslatorSettings(translator_id translator, BRect frame, uint32 flags, BPoint where,
                            BMessenger* shown)
{
	BView* view = nullptr;
	status_t status =
	    BTranslatorRoster::Default()->MakeConfigurationView(translator, nullptr, &view, &frame);
	if (status != B_OK || view == nullptr) {
		delete view;
		ShowInfoAlert(strerror(status != B_OK ? status : B_ERROR));
		return;
	}
	BLooper* looper = nullptr;
	// Quit() needs the looper locked by its caller. For a window it also removes the lock and
	// deletes the object, so no unlock follows.
	if (shown->Target(&looper), looper != nullptr && shown->LockTarget())
		looper->Quit();
	BWindow* window = new BWindow(frame, "Translator Settings", B_TITLED_WINDOW, flags);
	view->MoveTo(0, 0);
	view->ResizeTo(frame.Width(), frame.Height());
	window->AddChild(view);
	window->MoveTo(where);
	window->Show();
	*shown = BMessenger(window);
}
