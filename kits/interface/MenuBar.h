// The row of menus across the top of a window. Clicking a title opens its menu below it; the
// items' shortcuts are registered with the window.
#pragma once

#include <Menu.h>

#include <atomic>
#include <thread>

enum menu_bar_border { B_BORDER_FRAME, B_BORDER_CONTENTS, B_BORDER_EACH_ITEM };

class BMenuBar : public BMenu {
public:
	BMenuBar(BRect frame, const char* name,
	         uint32 resizingMode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
	         menu_layout layout = B_ITEMS_IN_ROW, bool resizeToFit = true);
	~BMenuBar() override;

	void AttachedToWindow() override;
	void DetachedFromWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void FrameResized(float width, float height) override;

	void SetBorder(menu_bar_border border) { fBorder = border; }
	menu_bar_border Border() const { return fBorder; }
	bool IsTracking() const { return fTracking; }
	// Opens the menu at menuIndex from the keyboard (F10, Alt and its letter): its first item
	// highlighted, the arrows, Enter and Escape in charge until an item is chosen or it closes.
	void StartMenuBar(int32 menuIndex);
	// The menu whose title starts with letter (either case), or -1.
	int32 IndexOfMnemonic(char letter) const;

protected:
	BWindow* ShortcutWindow() const override;

private:
	void RegisterShortcuts(BMenu* menu);
	void StartTracking(int32 index, bool fromKeyboard);
	void TrackFrom(int32 index, bool fromKeyboard);

	menu_bar_border fBorder = B_BORDER_FRAME;
	std::thread fTrackThread;
	std::atomic<bool> fTracking{false};
};
