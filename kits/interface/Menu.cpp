/*
 * Lays out, draws and tracks menus. MenuTracker::Run() is the centre: Track() and TrackMenuBar()
 * each build a tracker on the calling thread, and it blocks there, polling the pointer about every
 * 10 ms and opening or closing submenus until an item is chosen or the menus are dismissed. The
 * stack of open menus belongs to that thread, which locks a menu's window before touching what it
 * shows. Window threads reach the tracker only through the static current pointer, the event
 * counters and key queue under a mutex, and the cancel flag. The chosen item is returned, not
 * invoked here. The BMenu methods keep the item list, highlight, marks and frames that the tracker
 * reads.
 */
#include "Menu.h"

#include <MenuBar.h>

#include <ControlLook.h>
#include <Looper.h>
#include <MenuItem.h>
#include <Message.h>
#include <OS.h>
#include <Screen.h>
#include <Window.h>

#include "WindowPrivate.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

constexpr float kMarkWidth = 14;
// Added to the height of every item that is not a separator. GetPreferredSize() and LayOutItems()
// must both apply it, or the items no longer fit the height that was asked for.
constexpr float kColumnItemExtra = 4;
constexpr bigtime_t kPollInterval = 10000;
constexpr bigtime_t kStickyTime = 350000; // a release this soon after opening keeps it open

// The borderless window a menu shows in while it is tracked.
class MenuWindow : public BWindow {
public:
	// owner: the window the menu belongs to, which the menu must stay above; the window
	// manager would otherwise stack it with whichever of our windows opened last.
	MenuWindow(BMenu* menu, BRect frame, const BWindow* owner)
	    : BWindow(frame, "menu", B_NO_BORDER_WINDOW_LOOK, B_FLOATING_ALL_WINDOW_FEEL,
	              B_NOT_MOVABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE |
	                  B_NOT_RESIZABLE | B_AVOID_FOCUS | B_WILL_ACCEPT_FIRST_CLICK),
	      fMenu(menu), fOwner(owner)
	{
		// The menu fills its window from the origin, so the frame chosen for the window is also
		// the menu's frame on the screen.
		fMenu->MoveTo(0, 0);
		fMenu->ResizeTo(frame.Width(), frame.Height());
		AddChild(fMenu);
		if (owner != nullptr)
			BPrivate::DisplayBackend::Default()->SetOwner(State()->nativeId,
			                                              owner->State()->nativeId);
	}

	const BWindow* Owner() const { return fOwner; }

	// Ends the window but not the menu. The menu is taken out first because a window deletes the
	// views it still holds, and this one belongs to its item or to the caller. Quit() destroys
	// this object, so nothing may follow it.
	void Close()
	{
		if (!Lock())
			return;
		if (fMenu->Window() == this)
			RemoveChild(fMenu);
		Quit();
	}

private:
	BMenu* fMenu;
	const BWindow* fOwner;
};

BRect ScreenFrame()
{
	BScreen screen(B_MAIN_SCREEN_ID);
	return screen.Frame();
}

// Places a rect of the given size at where, kept on the screen.
BRect PlaceOnScreen(BPoint where, float width, float height, float flipLeftTo = -1)
{
	// On overflow at the right the rect slides back, or flips to end at flipLeftTo when that is
	// not negative. With a screen right of 1023, x 1000 and width 200, it starts at 823; with
	// flipLeftTo 951 it starts at 751. The outer max lets the left and top edges win when the menu
	// is larger than the screen.
	BRect screen = ScreenFrame();
	BRect frame(where.x, where.y, where.x + width, where.y + height);
	if (frame.right > screen.right) {
		float left = flipLeftTo >= 0 ? flipLeftTo - width : screen.right - width;
		frame.OffsetTo(std::max(screen.left, left), frame.top);
	}
	if (frame.bottom > screen.bottom)
		frame.OffsetTo(frame.left, std::max(screen.top, screen.bottom - height));
	return frame;
}

} // namespace

namespace BPrivate {

// Follows the pointer over a stack of open menus until an item is chosen or the menus are
// dismissed. It polls the live pointer and also counts the presses and releases the menu
// views see, so that a quick click between two polls is not missed.
class MenuTracker {
public:
	// The root stays at fStack[0] for the tracker's whole life, so the other methods index it
	// without checking for an empty stack.
	MenuTracker(BMenu* root, BWindow* rootWindow, bool rootIsWindowMenu)
	{
		fStack.push_back(Open{root, rootWindow, rootIsWindowMenu});
	}

	~MenuTracker()
	{
		// Submenus go before the root. A menu bar's window is not ours to close, so there only the
		// highlight is cleared. The lock has a timeout so that a busy window cannot hang the
		// tracking thread.
		CloseAbove(0);
		if (fStack[0].ownWindow)
			static_cast<MenuWindow*>(fStack[0].window)->Close();
		else if (fStack[0].window->LockWithTimeout(200000) == B_OK) {
			fStack[0].menu->SelectItemIndex(-1);
			fStack[0].window->Unlock();
		}
	}

	static MenuTracker* Current() { return sCurrent.load(); }

	// Called on window threads. Counting, rather than keeping a flag, lets Run() see a press and
	// its release even when both fall between two polls.
	void NoteButton(bool down, BPoint screen)
	{
		std::lock_guard<std::mutex> lock(fEventLock);
		if (down)
			fPresses++;
		else {
			fReleases++;
			// Kept because the pointer may have moved on by the time Run() handles the release.
			fReleasePoint = screen;
		}
	}

	void NoteKey(char key)
	{
		std::lock_guard<std::mutex> lock(fEventLock);
		fKeys.push_back(key);
	}

	// keyIndex: the item of the root menu opened from the keyboard, or -1 when tracking starts
	// from a press.
	BMenuItem* Run(bool keepOpen, BRect clickToOpen, int32 keyIndex = -1)
	{
		MenuTracker* expected = nullptr;
		// Only one tracker may run at a time. If another is current, this one returns without
		// having changed it.
		if (!sCurrent.compare_exchange_strong(expected, this))
			return nullptr;
		// The window whose thread is running this loop, if there is one. Its own message loop
		// stands still meanwhile, so it is redrawn by hand at the end of each round.
		BWindow* pump = dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(nullptr)));
		bigtime_t start = system_time();
		// True once the menus stay open without the button being held.
		bool sticky = false;
		bool wasDown = true; // tracking starts from a press
		int32 seenPresses = 0, seenReleases = 0;
		// Far off the screen, so that the first poll counts as a move and highlights what is under
		// the pointer.
		BPoint lastWhere(-1e6, -1e6);
		BMenuItem* chosen = nullptr;
		if (keyIndex >= 0) {
			// Open until a key or a click closes it; the pointer leaves it be until it moves.
			sticky = true;
			wasDown = false;
			// Reading the pointer into lastWhere now keeps the first poll from looking like a move
			// and undoing the keyboard's highlight. On failure the index becomes -1 and nothing is
			// opened.
			uint32 buttons = 0;
			if (!PointerState(&lastWhere, &buttons))
				keyIndex = -1;
			OpenFromKeyboard(keyIndex);
		}
		while (!fCancelled) {
			BPoint where;
			uint32 buttons = 0;
			if (!PointerState(&where, &buttons))
				break;
			int32 presses, releases;
			BPoint releasePoint;
			std::vector<char> keys;
			{
				// Copy and let go: handling the events takes window locks, and a window thread may
				// be waiting for this mutex while it holds its own window.
				std::lock_guard<std::mutex> lock(fEventLock);
				presses = fPresses;
				releases = fReleases;
				releasePoint = fReleasePoint;
				keys.swap(fKeys);
			}
			bool done = false;
			for (char key : keys) {
				// A key press means the user has left the drag, so a later button release no
				// longer decides whether the menus stay open.
				sticky = true;
				if (HandleKey(key, &chosen)) {
					done = true;
					break;
				}
			}
			if (done)
				break;
			bool down = buttons != 0;
			// Polled changes and counted events are combined. For a click between two polls,
			// wasDown and down are both false but each count has grown by one, so pressed and
			// released are both true in the same round.
			bool pressed = (!wasDown && down) || presses > seenPresses;
			bool released = (wasDown && !down) || releases > seenReleases;
			if (releases > seenReleases)
				where = releasePoint;
			seenPresses = presses;
			seenReleases = releases;

			size_t depth = 0;
			int32 index = -1;
			bool over = HitTest(where, &depth, &index);
			BMenuItem* item = over ? fStack[depth].menu->ItemAt(index) : nullptr;
			// The pointer moves the highlight only when it moves, so that keys can too.
			if (where != lastWhere || pressed || released) {
				// Away from all menus, only the deepest one loses its highlight. The parents keep
				// theirs, which shows the path to the open submenu, and nothing closes.
				if (over)
					Hover(depth, index, item);
				else
					Hover(fStack.size() - 1, -1, nullptr);
				lastWhere = where;
			}

			if (pressed && !released && !over && !clickToOpen.Contains(where) && sticky)
				break;
			// A second click on the open title of a menu bar closes its menu.
			if (pressed && sticky && over && depth == 0 && !fStack[0].ownWindow &&
			    item != nullptr && item->Submenu() != nullptr && fStack.size() > 1 &&
			    fStack[1].menu == item->Submenu())
				break;
			if (released) {
				if (over && item != nullptr && item->Submenu() == nullptr && item->IsEnabled() &&
				    !item->IsSeparator()) {
					chosen = item;
					break;
				}
				// The first release decides the mode. One 200 ms after the start is below the 350
				// ms limit, so the menus become sticky; a later release outside both the menus and
				// clickToOpen ends the tracking.
				bool quick = system_time() - start < kStickyTime;
				if (!sticky && (keepOpen || quick || over || clickToOpen.Contains(where)))
					sticky = true;
				else if (!over && !clickToOpen.Contains(where))
					break;
				// A whole click seen in one round away from the menus dismisses them, even inside
				// clickToOpen.
				if (pressed && !over)
					break;
			} else if (pressed && !over && !clickToOpen.Contains(where))
				break;
			// A counted release can arrive while the polled buttons still read down. Taking the
			// button as up then keeps the next poll from reporting the same release again.
			wasDown = down && !(released && !pressed);
			if (pump != nullptr)
				pump->UpdateIfNeeded();
			snooze(kPollInterval);
		}
		// Cleared before the menus close, so events that arrive from here on are no longer noted
		// for this tracker.
		sCurrent.store(nullptr);
		return chosen;
	}

	// Only raises a flag. Run() notices it at the start of its next round and returns null, as no
	// item has been chosen.
	void Cancel() { fCancelled = true; }
	static void CancelCurrent()
	{
		if (MenuTracker* tracker = sCurrent.load())
			tracker->Cancel();
	}

private:
	// One level of open menus. ownWindow also says what window really is: the casts to MenuWindow
	// are valid only where it is true.
	struct Open {
		BMenu* menu;
		BWindow* window;
		bool ownWindow; // a menu window this tracker opened (and closes)
	};

	// Accepts null, so results of ItemAt() can be passed straight in.
	static bool Choosable(BMenuItem* item)
	{
		return item != nullptr && item->IsEnabled() && !item->IsSeparator();
	}

	// The next choosable item from index in direction step, wrapping; -1 for none.
	static int32 NextChoosable(BMenu* menu, int32 index, int32 step)
	{
		// Adding count * 2 keeps the left side of the modulo from going negative. With 5 items,
		// index 4 and step 1 give 15 % 5 = 0; index -1 and step -1 give 14 % 5 = 4, the last item.
		// The last round returns to index itself, so a lone choosable item is found again. An
		// empty menu gives -1.
		int32 count = menu->CountItems();
		for (int32 i = 1; i <= count; i++) {
			int32 at = ((index < 0 && step < 0 ? count : index) + step * i + count * 2) % count;
			if (index < 0 && step > 0)
				at = (i - 1) % count;
			if (Choosable(menu->ItemAt(at)))
				return at;
		}
		return -1;
	}

	// Gives -1 for no highlight and also when the window cannot be locked in time.
	int32 Selected(size_t depth)
	{
		Open& open = fStack[depth];
		int32 selected = -1;
		if (open.window->LockWithTimeout(200000) == B_OK) {
			selected = open.menu->SelectedIndex();
			open.window->Unlock();
		}
		return selected;
	}

	// Arrows move through the menus, Enter chooses, Escape closes; true when tracking ends.
	bool HandleKey(char key, BMenuItem** chosen)
	{
		// Keys act on the deepest open menu, wherever the pointer is.
		size_t deepest = fStack.size() - 1;
		BMenu* menu = fStack[deepest].menu;
		bool bar = !fStack[0].ownWindow && fStack[0].menu->Layout() == B_ITEMS_IN_ROW;
		int32 selected = Selected(deepest);
		switch (key) {
		case B_ESCAPE:
			// Under a bar, level 1 is the menu hanging from a title, so Escape at level 2 steps
			// back but at level 1 ends the tracking. For a pop-up, level 1 still steps back and
			// only level 0 ends it.
			if (deepest > (bar ? 1u : 0u)) {
				CloseAbove(deepest - 1);
				return false;
			}
			return true;
		case B_UP_ARROW:
		case B_DOWN_ARROW: {
			if (menu->Layout() == B_ITEMS_IN_ROW)
				return false;
			int32 next = NextChoosable(menu, selected, key == B_DOWN_ARROW ? 1 : -1);
			// The null item makes Hover() move the highlight without opening a submenu.
			if (next >= 0)
				Hover(deepest, next, nullptr);
			return false;
		}
		case B_RIGHT_ARROW: {
			BMenuItem* item = menu->ItemAt(selected);
			if (item != nullptr && item->Submenu() != nullptr && menu->Layout() != B_ITEMS_IN_ROW) {
				Hover(deepest, selected, item);
				// Hover() opens nothing for a disabled item or when a lock times out, so the new
				// level has to be checked before it is used.
				if (fStack.size() > deepest + 1)
					Hover(deepest + 1, NextChoosable(item->Submenu(), -1, 1), nullptr);
			} else if (bar)
				Hover(0, NextChoosable(fStack[0].menu, Selected(0), 1),
				      fStack[0].menu->ItemAt(NextChoosable(fStack[0].menu, Selected(0), 1)));
			return false;
		}
		case B_LEFT_ARROW:
			if (deepest > (bar ? 1u : 0u))
				CloseAbove(deepest - 1);
			else if (bar) {
				int32 previous = NextChoosable(fStack[0].menu, Selected(0), -1);
				Hover(0, previous, fStack[0].menu->ItemAt(previous));
			}
			return false;
		case B_ENTER:
		case B_SPACE: {
			BMenuItem* item = menu->ItemAt(selected);
			// An item with a submenu is not a choice, so Enter on it leaves the tracking running.
			if (Choosable(item) && item->Submenu() == nullptr) {
				*chosen = item;
				return true;
			}
			return false;
		}
		default:
			return false;
		}
	}

	// Highlights the root menu's item at index and, for a submenu, opens it with its first
	// choosable item highlighted.
	void OpenFromKeyboard(int32 index)
	{
		BMenuItem* item = fStack[0].menu->ItemAt(index);
		if (item == nullptr)
			return;
		Hover(0, index, item);
		if (fStack.size() > 1)
			Hover(1, NextChoosable(item->Submenu(), -1, 1), nullptr);
	}

	// Reads the pointer in screen coordinates. False means that the root's window cannot be locked
	// or no longer holds the menu, and Run() then gives up.
	bool PointerState(BPoint* where, uint32* buttons)
	{
		Open& root = fStack[0];
		if (root.window->LockWithTimeout(200000) != B_OK)
			return false;
		if (root.menu->Window() != root.window) {
			root.window->Unlock();
			return false;
		}
		BPoint local;
		// The last argument asks for the live state rather than that of mouse messages still in
		// the queue.
		root.menu->GetMouse(&local, buttons, false);
		*where = root.menu->ConvertToScreen(local);
		root.window->Unlock();
		return true;
	}

	// Searches from the deepest menu down to the root, because a submenu overlaps its parent. A
	// point inside a menu but between its items still counts as a hit, with index -1.
	bool HitTest(BPoint screen, size_t* depth, int32* index)
	{
		for (size_t i = fStack.size(); i-- > 0;) {
			Open& open = fStack[i];
			if (open.window->LockWithTimeout(200000) != B_OK)
				continue;
			BRect frame = open.menu->ScreenFrame();
			int32 at = -1;
			bool inside = frame.Contains(screen);
			if (inside)
				at = open.menu->ItemIndexAt(open.menu->ConvertFromScreen(screen));
			open.window->Unlock();
			if (inside) {
				*depth = i;
				*index = at;
				return true;
			}
		}
		return false;
	}

	// Closes the deeper menus first, then moves the highlight, then opens the submenu. That last
	// step can grow fStack and move its elements, so the reference open must not be used after it.
	void Hover(size_t depth, int32 index, BMenuItem* item)
	{
		Open& open = fStack[depth];
		// A submenu stays open while the pointer is on it or on its item.
		bool keepChild = depth + 1 < fStack.size() && item != nullptr &&
		                 item->Submenu() == fStack[depth + 1].menu;
		if (!keepChild)
			CloseAbove(depth);
		if (open.window->LockWithTimeout(200000) == B_OK) {
			if (open.menu->SelectedIndex() != index)
				open.menu->SelectItemIndex(index);
			open.window->Unlock();
		}
		if (!keepChild && item != nullptr && item->Submenu() != nullptr && item->IsEnabled())
			OpenSubmenu(depth, item);
	}

	void OpenSubmenu(size_t depth, BMenuItem* item)
	{
		Open& parent = fStack[depth];
		BMenu* submenu = item->Submenu();
		BRect itemFrame;
		if (parent.window->LockWithTimeout(200000) != B_OK)
			return;
		// Everything needed from the parent is read under its lock, which is released before the
		// submenu's window is created.
		itemFrame = parent.menu->ConvertToScreen(item->Frame());
		bool row = parent.menu->Layout() == B_ITEMS_IN_ROW;
		BRect parentFrame = parent.menu->ScreenFrame();
		parent.window->Unlock();
		float width = 0, height = 0;
		submenu->GetPreferredSize(&width, &height);
		// Below the bar for a row, otherwise beside the item with a slight overlap so the pointer
		// crosses no gap. When flipped, an item at left 300 and a width of 120 put the submenu
		// from 181 to 301.
		BPoint where = row ? BPoint(itemFrame.left, parentFrame.bottom + 1)
		                   : BPoint(itemFrame.right - 1, itemFrame.top - 1);
		BRect frame = PlaceOnScreen(where, width, height, row ? -1 : itemFrame.left + 1);
		submenu->fSelected = -1;
		const Open& root = fStack[0];
		// Every submenu gets the root's owner, not the menu window it opened from, so all levels
		// stay above the same window.
		const BWindow* owner =
		    root.ownWindow ? static_cast<MenuWindow*>(root.window)->Owner() : root.window;
		auto* window = new MenuWindow(submenu, frame, owner);
		window->Show();
		fStack.push_back(Open{submenu, window, true});
	}

	// Leaves the menu at depth itself open. Each entry is popped before its window closes, so the
	// stack holds no window that is already gone.
	void CloseAbove(size_t depth)
	{
		while (fStack.size() > depth + 1) {
			Open open = fStack.back();
			fStack.pop_back();
			static_cast<MenuWindow*>(open.window)->Close();
		}
	}

	std::vector<Open> fStack;
	// Guards the two counts, the keys and the release point. fStack is used by the tracking thread
	// alone and needs no lock.
	std::mutex fEventLock;
	int32 fPresses = 0;
	int32 fReleases = 0;
	std::vector<char> fKeys;
	BPoint fReleasePoint;
	std::atomic<bool> fCancelled{false};
	static std::atomic<MenuTracker*> sCurrent;
};

std::atomic<MenuTracker*> MenuTracker::sCurrent{nullptr};

} // namespace BPrivate

using BPrivate::MenuTracker;

BMenu::BMenu(const char* name, menu_layout layout)
    : BView(BRect(0, 0, 10, 10), name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW), fLayout(layout),
      fFont(*be_plain_font)
{
	SetViewColor(ControlLook::kPanel);
	SetLowColor(ControlLook::kPanel);
	SetFont(&fFont);
}

BMenu::~BMenu()
{
	// The menu owns its items. Each is cut loose before it is deleted, so its destructor finds no
	// menu to reach back into while this loop walks the list.
	for (BMenuItem* item : fItems) {
		item->fMenu = nullptr;
		delete item;
	}
	// The item that held this menu may live on and must not keep a pointer to it.
	if (fSuperitem != nullptr)
		fSuperitem->fSubmenu = nullptr;
}

void BMenu::AttachedToWindow()
{
	BView::AttachedToWindow();
	LayOutItems();
}

void BMenu::DetachedFromWindow()
{
	fSelected = -1;
	BView::DetachedFromWindow();
}

BRect BMenu::ScreenFrame() const
{
	return ConvertToScreen(Bounds());
}

// Either pointer may be null. In a column, labels 80 wide and shortcuts 30 wide without submenus
// give 14 + 2 + 80 + 24 + 30 + 10 = 160.
void BMenu::GetPreferredSize(float* width, float* height)
{
	float w = 0, h = 0;
	font_height fh;
	fFont.GetHeight(&fh);
	float textHeight = std::ceil(fh.ascent) + std::ceil(fh.descent);
	if (fLayout == B_ITEMS_IN_ROW) {
		for (BMenuItem* item : fItems) {
			float iw = 0, ih = 0;
			item->GetContentSize(&iw, &ih);
			w += iw + 16;
		}
		h = textHeight + 5;
	} else {
		float labels = 0, shortcuts = 0;
		bool submenus = false;
		for (BMenuItem* item : fItems) {
			float iw = 0, ih = 0;
			item->GetContentSize(&iw, &ih);
			labels = std::max(labels, iw);
			std::string shortcut = item->ShortcutText();
			if (!shortcut.empty())
				shortcuts = std::max(shortcuts, std::ceil(fFont.StringWidth(shortcut.c_str())));
			submenus = submenus || item->Submenu() != nullptr;
			h += ih + (item->IsSeparator() ? 0 : kColumnItemExtra);
		}
		w = kMarkWidth + 2 + labels + (shortcuts > 0 ? 24 + shortcuts : 0) + (submenus ? 18 : 0) +
		    10;
		w = std::max(w, 50.0f);
		h += 3;
	}
	if (width != nullptr)
		*width = std::ceil(w);
	// The lower limit leaves an empty menu tall enough for one line of text.
	if (height != nullptr)
		*height = std::max(std::ceil(h), textHeight + 4);
}

// Frames include their right and bottom edges. In a row, a content width of 40 from x = 2 gives 2
// to 57, and the next item starts at 58.
void BMenu::LayOutItems()
{
	BRect b = Bounds();
	if (fLayout == B_ITEMS_IN_ROW) {
		float x = b.left + 2;
		for (BMenuItem* item : fItems) {
			float iw = 0, ih = 0;
			item->GetContentSize(&iw, &ih);
			item->fFrame = BRect(x, b.top + 1, x + iw + 15, b.bottom - 1);
			x += iw + 16;
		}
	} else {
		float pw = 0, ph = 0;
		GetPreferredSize(&pw, &ph);
		// The preferred width counts too, so the items get their full width even while the view is
		// still smaller.
		float right = std::max(b.right, b.left + pw) - 1;
		float y = b.top + 1;
		for (BMenuItem* item : fItems) {
			float iw = 0, ih = 0;
			item->GetContentSize(&iw, &ih);
			float height = ih + (item->IsSeparator() ? 0 : kColumnItemExtra);
			item->fFrame = BRect(b.left + 1, y, right, y + height - 1);
			y += height;
		}
	}
	fLayoutValid = true;
}

void BMenu::Draw(BRect updateRect)
{
	// RemoveItem() only marks the layout as stale, so it is made good here before the frames are
	// used.
	if (!fLayoutValid)
		LayOutItems();
	if (fLayout != B_ITEMS_IN_ROW) {
		BRect b = Bounds();
		ControlLook::DrawBevel(this, b, true);
	}
	for (BMenuItem* item : fItems)
		if (item->fFrame.Intersects(updateRect))
			item->Draw();
}

int32 BMenu::ItemIndexAt(BPoint where) const
{
	for (size_t i = 0; i < fItems.size(); i++)
		if (fItems[i]->fFrame.Contains(where))
			return (int32)i;
	return -1;
}

// Index -1 clears the highlight. Without a window only the number is stored; otherwise just the
// old and new items are redrawn, and the caller must hold the window's lock.
void BMenu::SelectItemIndex(int32 index)
{
	if (index == fSelected)
		return;
	BMenuItem* old = ItemAt(fSelected);
	fSelected = index;
	if (Window() == nullptr)
		return;
	if (old != nullptr)
		Invalidate(old->fFrame);
	if (BMenuItem* item = ItemAt(index))
		Invalidate(item->fFrame);
}

// True while any menu is tracked, not just this one.
bool BMenu::IsTrackingNow() const
{
	return MenuTracker::Current() != nullptr;
}

void BMenu::MouseDown(BPoint where)
{
	// The view decides nothing itself; it reports the event, and Run() works out what was hit.
	if (MenuTracker* tracker = MenuTracker::Current())
		tracker->NoteButton(true, ConvertToScreen(where));
}

void BMenu::MouseUp(BPoint where)
{
	if (MenuTracker* tracker = MenuTracker::Current())
		tracker->NoteButton(false, ConvertToScreen(where));
}

// Blocks until the tracking ends and returns the chosen item, or null if none was chosen, the menu
// is empty or another menu is being tracked.
BMenuItem* BMenu::Track(BPoint screenWhere, bool keepOpen, BRect clickToOpen)
{
	if (MenuTracker::Current() != nullptr || CountItems() == 0)
		return nullptr;
	float width = 0, height = 0;
	GetPreferredSize(&width, &height);
	fSelected = -1;
	// A menu field's menu belongs to the field's window; a pop-up to the window that tracks it.
	const BWindow* owner = ShortcutWindow();
	if (owner == nullptr)
		owner = dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(nullptr)));
	auto* window = new MenuWindow(this, PlaceOnScreen(screenWhere, width, height), owner);
	window->Show();
	// Handing over true gives the window to the tracker, whose destructor closes it when this
	// method returns.
	MenuTracker tracker(this, window, true);
	return tracker.Run(keepOpen, clickToOpen);
}

// Items.

bool BMenu::AddItem(BMenuItem* item)
{
	return AddItem(item, CountItems());
}

bool BMenu::AddItem(BMenuItem* item, int32 index)
{
	// An item can be in one menu at a time. An index equal to the count appends.
	if (item == nullptr || index < 0 || index > CountItems() || item->fMenu != nullptr)
		return false;
	fItems.insert(fItems.begin() + index, item);
	item->fMenu = this;
	// The highlight stays with its item: inserting at 1 moves a selected 2 to 3.
	if (fSelected >= index)
		fSelected++;
	item->RegisterShortcut();
	// A submenu filled before it was added had no supermenu through which ShortcutWindow() could
	// find a window. Now that the path exists, its items register their shortcuts again.
	if (item->Submenu() != nullptr)
		for (BMenuItem* sub : item->Submenu()->fItems)
			sub->RegisterShortcut();
	if (fRadioMode && item->IsMarked())
		ItemMarked(item);
	ItemChanged(item, true);
	return true;
}

bool BMenu::AddItem(BMenu* submenu)
{
	return AddItem(submenu, CountItems());
}

bool BMenu::AddItem(BMenu* submenu, int32 index)
{
	if (submenu == nullptr)
		return false;
	auto* item = new BMenuItem(submenu);
	// On failure the submenu stays with the caller, so both links are cut before the temporary
	// item is deleted.
	if (!AddItem(item, index)) {
		item->fSubmenu = nullptr;
		submenu->fSuperitem = nullptr;
		delete item;
		return false;
	}
	return true;
}

bool BMenu::AddSeparatorItem()
{
	return AddItem(new BSeparatorItem());
}

// The caller owns the returned item. The shortcut is unregistered while the item still knows its
// menu, and the highlight is dropped or moved down by one to follow its item.
BMenuItem* BMenu::RemoveItem(int32 index)
{
	BMenuItem* item = ItemAt(index);
	if (item == nullptr)
		return nullptr;
	item->UnregisterShortcut();
	fItems.erase(fItems.begin() + index);
	item->fMenu = nullptr;
	if (fSelected == index)
		fSelected = -1;
	else if (fSelected > index)
		fSelected--;
	ItemsChanged();
	fLayoutValid = false;
	if (Window() != nullptr)
		Invalidate();
	return item;
}

bool BMenu::RemoveItem(BMenuItem* item)
{
	return RemoveItem(IndexOf(item)) != nullptr;
}

bool BMenu::RemoveItem(BMenu* submenu)
{
	int32 index = IndexOf(submenu);
	BMenuItem* item = RemoveItem(index);
	if (item == nullptr)
		return false;
	// The submenu goes back to the caller; its item is freed.
	item->fSubmenu = nullptr;
	submenu->fSuperitem = nullptr;
	delete item;
	return true;
}

bool BMenu::RemoveItems(int32 index, int32 count, bool deleteItems)
{
	if (index < 0 || count < 0 || index + count > CountItems())
		return false;
	for (int32 i = 0; i < count; i++) {
		// The same index each time, because the following items move down to fill the gap.
		BMenuItem* item = RemoveItem(index);
		if (deleteItems)
			delete item;
	}
	return true;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	return fItems[index];
}

BMenu* BMenu::SubmenuAt(int32 index) const
{
	BMenuItem* item = ItemAt(index);
	return item != nullptr ? item->Submenu() : nullptr;
}

int32 BMenu::IndexOf(BMenuItem* item) const
{
	auto it = std::find(fItems.begin(), fItems.end(), item);
	return it == fItems.end() ? -1 : (int32)(it - fItems.begin());
}

int32 BMenu::IndexOf(BMenu* submenu) const
{
	for (size_t i = 0; i < fItems.size(); i++)
		if (fItems[i]->Submenu() == submenu)
			return (int32)i;
	return -1;
}

// Searches depth first: an item is compared before its own submenu, and the first match in menu
// order wins.
BMenuItem* BMenu::FindItem(const char* label) const
{
	if (label == nullptr)
		return nullptr;
	for (BMenuItem* item : fItems) {
		if (strcmp(item->Label(), label) == 0 && !item->IsSeparator())
			return item;
		if (item->Submenu() != nullptr)
			if (BMenuItem* found = item->Submenu()->FindItem(label))
				return found;
	}
	return nullptr;
}

BMenuItem* BMenu::FindItem(uint32 command) const
{
	for (BMenuItem* item : fItems) {
		if (item->Message() != nullptr && item->Command() == command)
			return item;
		if (item->Submenu() != nullptr)
			if (BMenuItem* found = item->Submenu()->FindItem(command))
				return found;
	}
	return nullptr;
}

BMenuItem* BMenu::FindMarked() const
{
	for (BMenuItem* item : fItems)
		if (item->IsMarked())
			return item;
	return nullptr;
}

int32 BMenu::FindMarkedIndex() const
{
	// With nothing marked this looks for null, which AddItem() keeps out of the list, so the
	// answer is -1.
	return IndexOf(FindMarked());
}

// Tries every item even after a failure and returns the last error. Items inside submenus are not
// touched.
status_t BMenu::SetTargetForItems(BHandler* target)
{
	status_t result = B_OK;
	for (BMenuItem* item : fItems) {
		status_t status = item->SetTarget(target);
		if (status != B_OK)
			result = status;
	}
	return result;
}

status_t BMenu::SetTargetForItems(BMessenger messenger)
{
	for (BMenuItem* item : fItems)
		item->SetTarget(messenger);
	return B_OK;
}

void BMenu::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	// Stored before the superitem is told, so that a call back from there with the same value
	// returns at once.
	fEnabled = enabled;
	if (fSuperitem != nullptr && fSuperitem->fEnabled != enabled)
		fSuperitem->SetEnabled(enabled);
	ItemsChanged();
	if (Window() != nullptr)
		Invalidate();
}

// A menu counts as enabled only if all the menus above it are as well.
bool BMenu::IsEnabled() const
{
	if (!fEnabled)
		return false;
	BMenu* super = Supermenu();
	return super == nullptr || super->IsEnabled();
}

// Taking the label from the marked item relies on there being a single mark, so leaving radio mode
// ends that too.
void BMenu::SetRadioMode(bool on)
{
	fRadioMode = on;
	if (!on)
		fLabelFromMarked = false;
}

void BMenu::SetLabelFromMarked(bool on)
{
	fLabelFromMarked = on;
	if (on) {
		fRadioMode = true;
		if (BMenuItem* marked = FindMarked())
			ItemMarked(marked);
	}
}

BMenu* BMenu::Supermenu() const
{
	return fSuperitem != nullptr ? fSuperitem->Menu() : nullptr;
}

// Climbs through the supermenus until one has a label owner; null when none has.
BWindow* BMenu::ShortcutWindow() const
{
	if (fLabelOwner != nullptr)
		return fLabelOwner->Window();
	if (BMenu* super = Supermenu())
		return super->ShortcutWindow();
	return nullptr;
}

// Passes the change up the chain so that a control showing a menu's label is redrawn. If its
// window stays locked for 100 ms, the redraw is skipped rather than risk a deadlock.
void BMenu::ItemsChanged()
{
	if (fLabelOwner != nullptr && fLabelOwner->Window() != nullptr &&
	    fLabelOwner->LockLooperWithTimeout(100000) == B_OK) {
		fLabelOwner->Invalidate();
		fLabelOwner->UnlockLooper();
	}
	if (BMenu* super = Supermenu())
		super->ItemsChanged();
}

void BMenu::ItemChanged(BMenuItem* item, bool sizeChanged)
{
	if (sizeChanged)
		fLayoutValid = false;
	if (Window() != nullptr) {
		if (sizeChanged) {
			// An attached menu is laid out at once. A detached one waits for AttachedToWindow().
			LayOutItems();
			Invalidate();
		} else
			Invalidate(item->fFrame);
	}
	ItemsChanged();
}

void BMenu::ItemMarked(BMenuItem* item)
{
	if (item->IsMarked() && fRadioMode) {
		for (BMenuItem* other : fItems) {
			if (other != item && other->fMarked) {
				// Written directly, so clearing the other marks does not come back through this
				// method.
				other->fMarked = false;
				if (Window() != nullptr)
					Invalidate(other->fFrame);
			}
		}
	}
	if (fLabelFromMarked && item->IsMarked() && fSuperitem != nullptr)
		fSuperitem->SetLabel(item->Label());
	if (Window() != nullptr)
		Invalidate(item->fFrame);
	ItemsChanged();
}

namespace BPrivate {

// The menu bar's tracking: the bar stays in its window as the root of the menu stack.
BMenuItem* TrackMenuBar(BMenuBar* bar, int32 keyIndex)
{
	BWindow* window = bar->Window();
	if (window == nullptr)
		return nullptr;
	BRect barFrame;
	// If the lock fails, barFrame keeps its default empty value and no point counts as being on
	// the bar.
	if (window->LockWithTimeout(200000) == B_OK) {
		barFrame = bar->ScreenFrame();
		window->Unlock();
	}
	MenuTracker tracker(bar, window, false);
	return tracker.Run(false, barFrame, keyIndex);
}

} // namespace BPrivate

namespace BPrivate {
void CancelMenuTracking()
{
	MenuTracker::CancelCurrent();
}

// Presses and releases that views outside the menus see while a menu is tracked.
void NoteMenuButton(bool down, BPoint screen)
{
	if (MenuTracker* tracker = MenuTracker::Current())
		tracker->NoteButton(down, screen);
}

// Keys typed while a menu is tracked.
void NoteMenuKey(char key)
{
	if (MenuTracker* tracker = MenuTracker::Current())
		tracker->NoteKey(key);
}

// A key that reached a window: an open menu takes it, whichever view has the focus.
bool TakeMenuKey(const char* bytes, int32 length)
{
	MenuTracker* tracker = MenuTracker::Current();
	if (tracker == nullptr)
		return false;
	// Only single-byte keys are passed on. Longer ones are swallowed, so that typing does not
	// reach the focused view behind an open menu.
	if (length == 1)
		tracker->NoteKey(bytes[0]);
	return true;
}
} // namespace BPrivate
