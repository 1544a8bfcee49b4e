// An entry of a menu (BMenuItem): a label, a message sent when it is chosen, an optional
// keyboard shortcut and mark, or a submenu. BSeparatorItem is the line between groups.
#pragma once

#include <Invoker.h>
#include <Rect.h>

#include <string>

class BMenu;

class BMenuItem : public BInvoker {
public:
	// A shortcut always includes the command key (Ctrl here); modifiers add Shift and the like.
	BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
	// An item that opens submenu; the item owns it and takes its name as label.
	explicit BMenuItem(BMenu* submenu, BMessage* message = nullptr);
	~BMenuItem() override;

	virtual void SetLabel(const char* label);
	const char* Label() const { return fLabel.c_str(); }
	virtual void SetEnabled(bool enabled);
	// False also when the menu it belongs to is disabled.
	bool IsEnabled() const;
	virtual void SetMarked(bool marked);
	bool IsMarked() const { return fMarked; }
	virtual void SetTrigger(char trigger) { fTrigger = trigger; }
	char Trigger() const { return fTrigger; }
	virtual void SetShortcut(char shortcut, uint32 modifiers);
	char Shortcut(uint32* modifiers = nullptr) const;

	BMenu* Submenu() const { return fSubmenu; }
	BMenu* Menu() const { return fMenu; }
	// The item's frame in its menu's coordinates.
	BRect Frame() const { return fFrame; }

	// Marks the item first when its menu is in radio mode; adds "when", "source" and "index".
	status_t Invoke(BMessage* message = nullptr) override;

	// "Ctrl+Shift+D" and the like; empty without a shortcut.
	std::string ShortcutText() const;

	// Size of label, mark and shortcut; the menu adds its margins.
	virtual void GetContentSize(float* width, float* height);
	// Draws the item into its menu.
	virtual void Draw();
	bool IsSelected() const;
	virtual bool IsSeparator() const { return false; }

private:
	friend class BMenu;
	friend class BMenuBar;
	void RegisterShortcut();
	void UnregisterShortcut();

	std::string fLabel;
	BMenu* fSubmenu = nullptr;
	BMenu* fMenu = nullptr;
	BRect fFrame;
	char fShortcut = 0;
	uint32 fModifiers = 0;
	char fTrigger = 0;
	bool fEnabled = true;
	bool fMarked = false;
	bool fShortcutRegistered = false;
};

class BSeparatorItem : public BMenuItem {
public:
	BSeparatorItem();
	~BSeparatorItem() override;

	void SetEnabled(bool enabled) override;
	void GetContentSize(float* width, float* height) override;
	void Draw() override;
	bool IsSeparator() const override { return true; }
};
