// A menu that pops up at a point of the screen. Go tracks it and returns the chosen item, or,
// asynchronously, delivers the item's message when the user chooses one.
#pragma once

#include <Menu.h>

#include <atomic>

class BPopUpMenu : public BMenu {
public:
	explicit BPopUpMenu(const char* name, bool radioMode = true, bool labelFromMarked = true,
	                    menu_layout layout = B_ITEMS_IN_COLUMN);
	~BPopUpMenu() override;

	// Synchronous: returns the chosen item (null when none), the calling window keeps drawing
	// meanwhile. Asynchronous: returns null at once. deliversMessage invokes the chosen item;
	// openAnyway keeps the menu open when the button is released at once.
	BMenuItem* Go(BPoint where, bool deliversMessage = false, bool openAnyway = false,
	              bool async = false);
	BMenuItem* Go(BPoint where, bool deliversMessage, bool openAnyway, BRect clickToOpen,
	              bool async = false);

	// An asynchronous menu deletes itself when it closes.
	void SetAsyncAutoDestruct(bool state) { fAutoDestruct = state; }
	bool AsyncAutoDestruct() const { return fAutoDestruct; }

private:
	bool fAutoDestruct = false;
	std::atomic<bool> fAsyncRunning{false};
};
