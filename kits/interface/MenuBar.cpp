#include "MenuBar.h"

#include <ControlLook.h>
#include <MenuItem.h>
#include <Window.h>

#include <cctype>

namespace BPrivate {
// keyIndex: the menu opened from the keyboard, or -1 for a press on the bar.
BMenuItem* TrackMenuBar(BMenuBar* bar, int32 keyIndex);
void CancelMenuTracking();
void NoteMenuButton(bool down, BPoint screen);
void NoteMenuKey(char key);
} // namespace BPrivate

BMenuBar::BMenuBar(BRect frame, const char* name, uint32 resizingMode, menu_layout layout,
                   bool resizeToFit)
    : BMenu(name, layout)
{
	MoveTo(frame.LeftTop());
	ResizeTo(frame.Width(), frame.Height());
	SetResizingMode(resizingMode);
	(void)resizeToFit;
}

BMenuBar::~BMenuBar()
{
	if (fTracking)
		BPrivate::CancelMenuTracking();
	if (fTrackThread.joinable())
		fTrackThread.join();
}

void BMenuBar::AttachedToWindow()
{
	BMenu::AttachedToWindow();
	if (Window()->KeyMenuBar() == nullptr)
		Window()->SetKeyMenuBar(this);
	RegisterShortcuts(this);
}

void BMenuBar::DetachedFromWindow()
{
	if (Window() != nullptr && Window()->KeyMenuBar() == this)
		Window()->SetKeyMenuBar(nullptr);
	BMenu::DetachedFromWindow();
}

void BMenuBar::RegisterShortcuts(BMenu* menu)
{
	for (int32 i = 0; BMenuItem* item = menu->ItemAt(i); i++) {
		item->RegisterShortcut();
		if (item->Submenu() != nullptr)
			RegisterShortcuts(item->Submenu());
	}
}

BWindow* BMenuBar::ShortcutWindow() const
{
	return Window();
}

void BMenuBar::Draw(BRect updateRect)
{
	BRect b = Bounds();
	ControlLook::DrawBevel(this, b, true);
	BMenu::Draw(updateRect);
	SetHighColor(ControlLook::kShadow);
	StrokeLine(b.LeftBottom(), b.RightBottom());
}

void BMenuBar::FrameResized(float width, float height)
{
	LayOutItems();
	Invalidate();
	BMenu::FrameResized(width, height);
}

void BMenuBar::MouseDown(BPoint where)
{
	if (fTracking) {
		// A press anywhere in the window while the menus are open.
		BMenu::MouseDown(where);
		return;
	}
	StartTracking(ItemIndexAt(where), false);
}

void BMenuBar::StartMenuBar(int32 menuIndex)
{
	if (!fTracking)
		StartTracking(menuIndex, true);
}

int32 BMenuBar::IndexOfMnemonic(char letter) const
{
	for (int32 i = 0; i < CountItems(); i++) {
		const char* label = ItemAt(i)->Label();
		if (label != nullptr && tolower((uint8)label[0]) == tolower((uint8)letter) &&
		    ItemAt(i)->IsEnabled())
			return i;
	}
	return -1;
}

void BMenuBar::StartTracking(int32 index, bool fromKeyboard)
{
	if (index < 0 || index >= CountItems() || !IsEnabled())
		return;
	if (fTrackThread.joinable())
		fTrackThread.join();
	fTracking = true;
	if (Window() != nullptr)
		Window()->MenusBeginning();
	// While tracking, the bar hears every press and key of its window: a click elsewhere in
	// it or Escape closes the menus.
	SetEventMask(B_POINTER_EVENTS | B_KEYBOARD_EVENTS);
	// The menus are tracked by a thread of their own, so that the window keeps drawing.
	fTrackThread = std::thread([this, index, fromKeyboard] { TrackFrom(index, fromKeyboard); });
}

void BMenuBar::TrackFrom(int32 index, bool fromKeyboard)
{
	BMenuItem* chosen = BPrivate::TrackMenuBar(this, fromKeyboard ? index : -1);
	if (chosen != nullptr)
		chosen->Invoke();
	if (Window() != nullptr && LockLooperWithTimeout(200000) == B_OK) {
		SetEventMask(0);
		Window()->MenusEnded();
		UnlockLooper();
	}
	fTracking = false;
}

void BMenuBar::KeyDown(const char* bytes, int32 numBytes)
{
	if (fTracking) {
		if (numBytes == 1)
			BPrivate::NoteMenuKey(bytes[0]);
		return;
	}
	BMenu::KeyDown(bytes, numBytes);
}
