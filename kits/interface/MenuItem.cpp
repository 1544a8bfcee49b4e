/*
 * Holds an item's label, state and shortcut, paints it into its menu's view and sends its message
 * when chosen. An item is no view itself: it borrows the menu's font, colours and drawing state,
 * and reports changes back so that the menu can lay out or redraw. Shortcuts reach a window only
 * through the menu, so an item without one keeps its shortcut unregistered until RegisterShortcut
 * is called again. Separators are items that stay disabled and draw a line.
 */
#include "MenuItem.h"

#include <ControlLook.h>
#include <Font.h>
#include <Menu.h>
#include <MenuBar.h>
#include <Message.h>
#include <Window.h>

#include <cctype>
#include <cmath>

namespace {
// The left margin of items in a column, kept free for the check mark whether or not there is one,
// so that labels line up.
constexpr float kMarkWidth = 14;
constexpr float kShortcutGap = 24;
} // namespace

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
    : BInvoker(message, nullptr, nullptr), fLabel(label != nullptr ? label : "")
{
	SetShortcut(shortcut, modifiers);
}

// Takes ownership of the submenu, which the destructor deletes, and links it back to this item.
// The label is copied from the submenu's name once; later changes go through SetLabel.
BMenuItem::BMenuItem(BMenu* submenu, BMessage* message)
    : BInvoker(message, nullptr, nullptr), fSubmenu(submenu)
{
	if (fSubmenu != nullptr) {
		fLabel = fSubmenu->Name() != nullptr ? fSubmenu->Name() : "";
		fSubmenu->fSuperitem = this;
	}
}

BMenuItem::~BMenuItem()
{
	UnregisterShortcut();
	if (fSubmenu != nullptr) {
		// Cleared first, so that the submenu's destructor finds no link to an item already being
		// destroyed.
		fSubmenu->fSuperitem = nullptr;
		delete fSubmenu;
	}
}

void BMenuItem::SetLabel(const char* label)
{
	fLabel = label != nullptr ? label : "";
	// True means the size may have changed too; SetEnabled passes false because only the look
	// does.
	if (fMenu != nullptr)
		fMenu->ItemChanged(this, true);
}

void BMenuItem::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	if (fSubmenu != nullptr)
		fSubmenu->SetEnabled(enabled);
	if (fMenu != nullptr)
		fMenu->ItemChanged(this, false);
}

// A disabled menu disables its items without touching their own flags, so each returns to its own
// state when the menu is enabled again.
bool BMenuItem::IsEnabled() const
{
	if (!fEnabled)
		return false;
	return fMenu == nullptr || fMenu->IsEnabled();
}

void BMenuItem::SetMarked(bool marked)
{
	if (marked == fMarked)
		return;
	fMarked = marked;
	// The menu hears of unmarking as well as marking, but not of calls that change nothing.
	if (fMenu != nullptr)
		fMenu->ItemMarked(this);
}

void BMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
	// Must come before the fields change, because the old key and modifiers are what the window's
	// entry is removed by.
	UnregisterShortcut();
	fShortcut = shortcut;
	// The command key is always added: 'S' with B_SHIFT_KEY is kept as shift and command. Without
	// a key the modifiers are dropped.
	fModifiers = shortcut != 0 ? (modifiers | B_COMMAND_KEY) : 0;
	RegisterShortcut();
	if (fMenu != nullptr)
		fMenu->ItemChanged(this, true);
}

char BMenuItem::Shortcut(uint32* modifiers) const
{
	if (modifiers != nullptr)
		*modifiers = fModifiers;
	return fShortcut;
}

// May be called repeatedly: the flag prevents a second entry, and stays false when there is no
// menu or window yet, so a later call can succeed. The menu bar does this for all its items on
// attaching.
void BMenuItem::RegisterShortcut()
{
	if (fShortcut == 0 || fShortcutRegistered || fMenu == nullptr)
		return;
	BWindow* window = fMenu->ShortcutWindow();
	if (window == nullptr)
		return;
	// Lower case makes 'S' and 's' the same shortcut; removal has to fold the key in the same way.
	window->AddShortcut((uint32)tolower((unsigned char)fShortcut), fModifiers, this);
	fShortcutRegistered = true;
}

void BMenuItem::UnregisterShortcut()
{
	if (!fShortcutRegistered)
		return;
	fShortcutRegistered = false;
	BWindow* window = fMenu != nullptr ? fMenu->ShortcutWindow() : nullptr;
	if (window != nullptr)
		window->RemoveShortcut((uint32)tolower((unsigned char)fShortcut), fModifiers);
}

// The command key is written as Ctrl and the option key as Alt, in a fixed order: 'n' with command
// and shift gives "Ctrl+Shift+N".
std::string BMenuItem::ShortcutText() const
{
	if (fShortcut == 0)
		return std::string();
	std::string text;
	if (fModifiers & B_COMMAND_KEY)
		text += "Ctrl+";
	if (fModifiers & B_OPTION_KEY)
		text += "Alt+";
	if (fModifiers & B_SHIFT_KEY)
		text += "Shift+";
	text += (char)toupper((unsigned char)fShortcut);
	return text;
}

status_t BMenuItem::Invoke(BMessage* message)
{
	if (!IsEnabled())
		return B_NOT_ALLOWED;
	// Marked before the message goes out, so a receiver that looks at the menu finds the new
	// choice.
	if (fMenu != nullptr && fMenu->IsRadioMode())
		SetMarked(true);
	BMessage copy;
	if (!MakeInvocation(message, this, &copy))
		return B_BAD_VALUE;
	// Added to the copy, so the item's own message doesn't gather an index at each call. It is -1
	// without a menu.
	copy.AddInt32("index", fMenu != nullptr ? fMenu->IndexOf(this) : -1);
	// Items without a target of their own go to their menu's window.
	if (!Messenger().IsValid() && fMenu != nullptr) {
		if (BWindow* window = fMenu->ShortcutWindow())
			return BMessenger(window).SendMessage(&copy, HandlerForReply());
	}
	return BInvoker::Invoke(&copy);
}

bool BMenuItem::IsSelected() const
{
	// Worked out from the menu's index at each call, so there is no flag here to keep in step.
	return fMenu != nullptr && fMenu->fSelected == fMenu->IndexOf(const_cast<BMenuItem*>(this));
}

// The bare label, rounded up to whole units; margins, check mark, shortcut and arrow are not
// included.
void BMenuItem::GetContentSize(float* width, float* height)
{
	const BFont& font = fMenu != nullptr ? fMenu->MenuFont() : *be_plain_font;
	font_height fh;
	font.GetHeight(&fh);
	if (width != nullptr)
		*width = std::ceil(font.StringWidth(fLabel.c_str()));
	if (height != nullptr)
		*height = std::ceil(fh.ascent) + std::ceil(fh.descent);
}

void BMenuItem::Draw()
{
	BMenu* menu = fMenu;
	if (menu == nullptr)
		return;
	const BFont& font = menu->MenuFont();
	font_height fh;
	font.GetHeight(&fh);
	BRect frame = fFrame;
	// A disabled item is never highlighted, even when it is the selected one.
	bool selected = IsSelected() && IsEnabled();
	bool row = menu->Layout() == B_ITEMS_IN_ROW;
	// The whole frame is filled each time, which also wipes out an earlier highlight or mark.
	menu->SetHighColor(selected ? ControlLook::Tint(menu->ViewColor(), -28) : menu->ViewColor());
	menu->FillRect(frame);
	if (selected && row) {
		menu->SetHighColor(ControlLook::kShadow);
		menu->StrokeRect(frame);
	}
	float baseline = ControlLook::CenteredBaseline(font, frame);
	// In a column the text starts 14 + 2 = 16 from the left; a row has no marks and needs just 8.
	float textLeft = frame.left + (row ? 8 : kMarkWidth + 2);
	menu->SetFont(&font);
	menu->SetDrawingMode(B_OP_OVER);
	menu->SetHighColor(IsEnabled() ? ControlLook::kText : ControlLook::kDisabledText);
	menu->DrawString(fLabel.c_str(), BPoint(textLeft, baseline));
	if (!row) {
		std::string shortcut = ShortcutText();
		if (!shortcut.empty()) {
			// The shortcut ends 18 from the right beside a submenu's arrow, which begins at 14,
			// and otherwise 8.
			float right = frame.right - (fSubmenu != nullptr ? 18 : 8);
			menu->DrawString(shortcut.c_str(),
			                 BPoint(right - font.StringWidth(shortcut.c_str()), baseline));
		}
	}
	menu->SetDrawingMode(B_OP_COPY);
	if (fMarked && !row) {
		// A check mark in the left margin.
		float cy = std::floor((frame.top + frame.bottom) / 2);
		// The strokes run from 3 to 11, inside the margin of 14.
		float x = frame.left + 3;
		menu->SetHighColor(IsEnabled() ? ControlLook::kText : ControlLook::kDisabledText);
		menu->SetPenSize(2);
		menu->StrokeLine(BPoint(x, cy), BPoint(x + 3, cy + 3));
		menu->StrokeLine(BPoint(x + 3, cy + 3), BPoint(x + 8, cy - 4));
		// The pen belongs to the menu's view, so a thick one left behind would show in the items
		// drawn next.
		menu->SetPenSize(1);
	}
	if (fSubmenu != nullptr && !row)
		ControlLook::DrawArrow(menu,
		                       BRect(frame.right - 14, frame.top, frame.right - 4, frame.bottom), 1,
		                       IsEnabled());
}

BSeparatorItem::BSeparatorItem() : BMenuItem("", nullptr)
{
	// Calls the base version by name, since this class's own SetEnabled does nothing. Being
	// disabled is what makes Invoke refuse a separator.
	BMenuItem::SetEnabled(false);
}

BSeparatorItem::~BSeparatorItem() = default;

void BSeparatorItem::SetEnabled(bool)
{
	// A separator is never chosen.
}

void BSeparatorItem::GetContentSize(float* width, float* height)
{
	if (width != nullptr)
		*width = 0;
	if (height != nullptr)
		*height = 4;
}

void BSeparatorItem::Draw()
{
	BMenu* menu = Menu();
	if (menu == nullptr)
		return;
	BRect frame = Frame();
	menu->SetHighColor(menu->ViewColor());
	menu->FillRect(frame);
	// A dark line with a light one just below looks like a groove: a frame from 10 to 14 gets them
	// at 12 and 13.
	float y = std::floor((frame.top + frame.bottom) / 2);
	menu->SetHighColor(ControlLook::kShadow);
	menu->StrokeLine(BPoint(frame.left + 2, y), BPoint(frame.right - 2, y));
	menu->SetHighColor(ControlLook::kLight);
	menu->StrokeLine(BPoint(frame.left + 2, y + 1), BPoint(frame.right - 2, y + 1));
}
