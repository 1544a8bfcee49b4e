// A menu: a column (or row) of items. A menu shows in a window of its own while the user tracks
// it; the menu bar and the menu field show their root menu in place.
#pragma once

#include <Font.h>
#include <Messenger.h>
#include <View.h>

#include <vector>

class BMenuItem;
class BWindow;

enum menu_layout { B_ITEMS_IN_ROW = 0, B_ITEMS_IN_COLUMN, B_ITEMS_IN_MATRIX };

namespace BPrivate {
class MenuTracker;
}

class BMenu : public BView {
public:
	explicit BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
	~BMenu() override;

	void AttachedToWindow() override;
	void DetachedFromWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void GetPreferredSize(float* width, float* height) override;

	bool AddItem(BMenuItem* item);
	bool AddItem(BMenuItem* item, int32 index);
	bool AddItem(BMenu* submenu);
	bool AddItem(BMenu* submenu, int32 index);
	bool AddSeparatorItem();
	bool RemoveItem(BMenuItem* item);
	BMenuItem* RemoveItem(int32 index);
	bool RemoveItems(int32 index, int32 count, bool deleteItems = false);
	bool RemoveItem(BMenu* submenu);

	BMenuItem* ItemAt(int32 index) const;
	BMenu* SubmenuAt(int32 index) const;
	int32 CountItems() const { return (int32)fItems.size(); }
	int32 IndexOf(BMenuItem* item) const;
	int32 IndexOf(BMenu* submenu) const;
	// Searched in submenus too.
	BMenuItem* FindItem(const char* label) const;
	BMenuItem* FindItem(uint32 command) const;
	BMenuItem* FindMarked() const;
	int32 FindMarkedIndex() const;

	virtual status_t SetTargetForItems(BHandler* target);
	virtual status_t SetTargetForItems(BMessenger messenger);
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;
	// At most one item marked; choosing an item marks it.
	virtual void SetRadioMode(bool on);
	bool IsRadioMode() const { return fRadioMode; }
	// The superitem shows the marked item's label; implies radio mode.
	virtual void SetLabelFromMarked(bool on);
	bool IsLabelFromMarked() const { return fLabelFromMarked; }

	BMenu* Supermenu() const;
	BMenuItem* Superitem() const { return fSuperitem; }
	menu_layout Layout() const { return fLayout; }

	// The item under a point of the menu's own coordinates, -1 for none.
	int32 ItemIndexAt(BPoint where) const;
	const BFont& MenuFont() const { return fFont; }
	// The menu's frame in screen coordinates, while it is shown.
	BRect ScreenFrame() const;

	// Shows the menu at a screen point and tracks the pointer until an item is chosen or the
	// menu is dismissed; the chosen item (not yet invoked) or null. keepOpen keeps the menu up
	// when the button is released at once.
	BMenuItem* Track(BPoint screenWhere, bool keepOpen, BRect clickToOpen = BRect());

protected:
	// Called whenever an item's look changes; the menu bar and menu field redraw.
	virtual void ItemsChanged();
	// The frames of the items, in the menu's coordinates.
	virtual void LayOutItems();
	// The window whose shortcuts this menu's items use (the menu bar's), or null.
	virtual BWindow* ShortcutWindow() const;
	// Highlights the item at index (-1 for none).
	void SelectItemIndex(int32 index);
	int32 SelectedIndex() const { return fSelected; }
	bool IsTrackingNow() const;

private:
	friend class BMenuItem;
	friend class BMenuBar;
	friend class BMenuField;
	friend class BPopUpMenu;
	friend class BPrivate::MenuTracker;

	void ItemChanged(BMenuItem* item, bool sizeChanged);
	void ItemMarked(BMenuItem* item);

	std::vector<BMenuItem*> fItems;
	BMenuItem* fSuperitem = nullptr;
	BView* fLabelOwner = nullptr; // the menu field that shows this menu's label
	menu_layout fLayout;
	BFont fFont;
	int32 fSelected = -1;
	bool fEnabled = true;
	bool fRadioMode = false;
	bool fLabelFromMarked = false;
	bool fLayoutValid = false;
};
