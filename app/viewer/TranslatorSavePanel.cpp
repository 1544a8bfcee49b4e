/*
 * Extends the stock save panel by shifting its controls to make room for a format menu and a
 * settings button. Construction does this once, under the window's lock, and looks the stock
 * controls up by name; if a needed one is missing, the menu and the button are left out. Choosing
 * a format sends a message to this handler in the window's thread, which rebuilds the panel's save
 * message with the translator, format and MIME type. The marked menu item is the record of the
 * choice, and both the save message and the settings window read it.
 */
#include "TranslatorSavePanel.h"

#include "InfoAlert.h"
#include "TranslatorSettingsWindow.h"
#include "TranslatorMenuItem.h"

#include <OutputFormat.h>

#include <AppDefs.h>
#include <Button.h>
#include <Font.h>
#include <MenuField.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <TranslatorFormats.h>
#include <TranslatorRoster.h>
#include <View.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const float kPanelShift = 10;
const BRect kSettingsExtent(0, 0, 239, 239);

BView* Find(BView* background, const char* name)
{
	return background->FindView(name);
}

} // namespace

TranslatorSavePanel::TranslatorSavePanel(const char* name, BMessenger* target, entry_ref* directory,
                                         uint32 nodeFlavors, bool multipleSelection,
                                         BMessage* message, BRefFilter* filter, bool modal,
                                         bool hideWhenDone)
    : BFilePanel(B_SAVE_PANEL, target, directory, nodeFlavors, multipleSelection, message, filter,
                 modal, hideWhenDone),
      BHandler(name), fSaveCode(message != nullptr ? message->what : (uint32)B_SAVE_REQUESTED)
{
	BWindow* window = Window();
	if (window == nullptr)
		return;
	BuildPanel(window);
	// The window runs, hidden, from now on: until it runs its lock stays with the thread that
	// made it, and the viewer's own thread destroys the panel.
	window->Hide();
	window->Show();
}

// The order of the steps matters: the menu must exist before its field and before the save message
// reads the marked item, and LimitSize measures the settings button.
void TranslatorSavePanel::BuildPanel(BWindow* window)
{
	if (!window->Lock())
		return;
	window->SetTitle("Quernix: Save Image");
	BView* background = window->ChildAt(0);
	if (background != nullptr)
		ArrangePanelControls(background);
	// A message target must belong to a looper, so the handler joins the window before the button
	// and the menu items are aimed at it.
	window->AddHandler(this);
	// The later steps use these controls without a null test.
	if (background == nullptr || Find(background, "cancel button") == nullptr ||
	    Find(background, "text view") == nullptr || Find(background, "HScrollBar") == nullptr) {
		printf("Couldn't find necessary controls.\n");
		window->Unlock();
		return;
	}
	AddSettingsButton(background);
	BuildMenu();
	AddFormatField(background);
	UpdateSaveMessage();
	LimitSize(background);
	window->Unlock();
}

// BHandler is destroyed before BFilePanel, so the handler leaves the window, under its lock, while
// both still exist.
TranslatorSavePanel::~TranslatorSavePanel()
{
	BWindow* window = Window();
	if (window != nullptr && window->Lock()) {
		window->RemoveHandler(this);
		window->Unlock();
	}
}

void TranslatorSavePanel::ArrangePanelControls(BView* background)
{
	if (BView* view = Find(background, "PoseView"))
		view->ResizeBy(0, -kPanelShift);
	for (const char* name : {"cancel button", "default button", "HScrollBar", "CountVw"}) {
		if (BView* view = Find(background, name))
			view->MoveBy(0, -kPanelShift);
	}
	if (BView* view = Find(background, "VScrollBar"))
		view->ResizeBy(0, -kPanelShift);
	if (BView* view = Find(background, "text view"))
		view->MoveBy(0, kPanelShift);
}

void TranslatorSavePanel::AddSettingsButton(BView* background)
{
	BRect frame = Find(background, "cancel button")->Frame();
	float width = std::max(75.0f, be_plain_font->StringWidth("Settings...") + 20);
	frame.right = frame.left - 10;
	frame.left = frame.right - width;
	BButton* button =
	    new BButton(frame, "Settings", "Settings...", new BMessage(kSavePanelSettings),
	                B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW | B_NAVIGABLE);
	background->AddChild(button);
	button->SetTarget(this);
}

void TranslatorSavePanel::BuildMenu()
{
	fFormatMenu = new BPopUpMenu("FormatPopUpMenu", true, true, B_ITEMS_IN_COLUMN);
	// A translator contributes its first picture format other than the native one.
	translator_id last = -1;
	for (const OutputFormat& format : AllOutputFormats(BTranslatorRoster::Default())) {
		// A run of formats from one translator yields one item; comparing with the last id is
		// enough only while a translator's formats come one after another.
		if (format.translator == last || format.group != B_TRANSLATOR_BITMAP ||
		    format.type == B_TRANSLATOR_BITMAP)
			continue;
		last = format.translator;
		auto* item =
		    new TranslatorMenuItem(format.name.c_str(), new BMessage(kSavePanelFormatChosen),
		                           format.translator, format.type, format.mime.c_str());
		item->SetTarget(this);
		fFormatMenu->AddItem(item);
	}
	// With a format marked from the start, the save message names one even if the user never opens
	// the menu.
	if (BMenuItem* first = fFormatMenu->ItemAt(0))
		first->SetMarked(true);
}

void TranslatorSavePanel::AddFormatField(BView* background)
{
	BRect text = Find(background, "text view")->Frame();
	// The scroll bar has already been raised by 10, so a bottom edge that was at 200 puts the
	// field's top at 195.
	float top = Find(background, "HScrollBar")->Frame().bottom + 5;
	fFormatField = new BMenuField(BRect(text.left, top, text.right, top + 10), "FormatMenuField",
	                              "Format:", fFormatMenu, B_FOLLOW_LEFT | B_FOLLOW_BOTTOM,
	                              B_WILL_DRAW | B_NAVIGABLE);
	background->AddChild(fFormatField);
	fFormatField->SetDivider(be_plain_font->StringWidth("Format:") + 7);
}

void TranslatorSavePanel::LimitSize(BView* background)
{
	BWindow* window = Window();
	BRect bounds = window->Bounds();
	// The distance from the settings button to the right edge, a gap of 10 and the text view's
	// right edge: 500 - 215 + 10 + 230 gives 525, so a window 500 wide grows to 525.
	float width = (bounds.right - Find(background, "Settings")->Frame().left) + 10 +
	              Find(background, "text view")->Frame().right;
	window->SetSizeLimits(width, 10000, 250, 10000);
	if (width > std::ceil(bounds.Width()) + 1)
		window->ResizeTo(width, 300);
}

TranslatorMenuItem* TranslatorSavePanel::GetCurrentMenuItem()
{
	// Null when BuildPanel stopped before making the menu.
	if (fFormatMenu == nullptr)
		return nullptr;
	return dynamic_cast<TranslatorMenuItem*>(fFormatMenu->FindMarked());
}

void TranslatorSavePanel::UpdateSaveMessage()
{
	// Built afresh from the saved code each time, so no fields of an earlier choice remain.
	BMessage message(fSaveCode);
	if (TranslatorMenuItem* item = GetCurrentMenuItem()) {
		translator_id translator = item->Translator();
		// The id travels as raw bytes, so a receiver has to ask for B_RAW_TYPE.
		message.AddData("translator_id", B_RAW_TYPE, &translator, sizeof(translator), true);
		message.AddInt32("translator_format", (int32)item->Format());
		message.AddString("translator_mime", item->Mime());
	}
	SetMessage(&message);
}

void TranslatorSavePanel::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kSavePanelFormatChosen:
		UpdateSaveMessage();
		break;
	case kSavePanelSettings:
		TranslatorSettings();
		break;
	default:
		BHandler::MessageReceived(message);
		break;
	}
}

void TranslatorSavePanel::TranslatorSettings()
{
	TranslatorMenuItem* item = GetCurrentMenuItem();
	if (item == nullptr)
		return;
	ShowTranslatorSettings(item->Translator(), kSettingsExtent, B_NOT_ZOOMABLE | B_NOT_RESIZABLE,
	                       BPoint(100, 100), &fConfigMessenger);
}
