/*
 * Runs a pop-up menu either on the calling thread or on a detached one, with fAsyncRunning
 * admitting a single asynchronous run at a time.
 */
#include "PopUpMenu.h"

#include <MenuItem.h>
#include <OS.h>

#include <thread>

BPopUpMenu::BPopUpMenu(const char* name, bool radioMode, bool labelFromMarked, menu_layout layout)
    : BMenu(name, layout)
{
	SetRadioMode(radioMode);
	if (labelFromMarked)
		SetLabelFromMarked(true);
}

BPopUpMenu::~BPopUpMenu()
{
	// An asynchronous tracking still using the menu is finished first.
	while (fAsyncRunning && !fAutoDestruct)
		snooze(5000);
}

BMenuItem* BPopUpMenu::Go(BPoint where, bool deliversMessage, bool openAnyway, bool async)
{
	return Go(where, deliversMessage, openAnyway, BRect(), async);
}

BMenuItem* BPopUpMenu::Go(BPoint where, bool deliversMessage, bool openAnyway, BRect clickToOpen,
                          bool async)
{
	if (!async) {
		BMenuItem* chosen = Track(where, openAnyway, clickToOpen);
		if (chosen != nullptr && deliversMessage)
			chosen->Invoke();
		return chosen;
	}
	if (fAsyncRunning.exchange(true))
		return nullptr;
	// The chosen item is invoked whatever deliversMessage says, since the caller has already
	// received null.
	std::thread([this, where, openAnyway, clickToOpen] {
		BMenuItem* chosen = Track(where, openAnyway, clickToOpen);
		if (chosen != nullptr)
			chosen->Invoke();
		// Read before fAsyncRunning is cleared, because a waiting destructor may then go on and
		// free the object.
		bool destruct = fAutoDestruct;
		fAsyncRunning = false;
		if (destruct)
			delete this;
	}).detach();
	return nullptr;
}
