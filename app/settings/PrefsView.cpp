#include "PrefsView.h"

#include "MyOutlineListView.h"
#include "PrefsCodes.h"
#include "PrefsPanels.h"

#include <PrefsStorage.h>

#include <Box.h>
#include <CheckBox.h>
#include <ListItem.h>
#include <Message.h>
#include <TextControl.h>
#include <TextView.h>

#include <cstdio>
#include <cstring>
#include <vector>

PrefsView::PrefsView(BRect frame) : BView(frame, "PrefsView", B_FOLLOW_ALL, B_WILL_DRAW)
{
	SetViewColor(216, 216, 216);
	const uint32 boxFlags = B_WILL_DRAW | B_NAVIGABLE_JUMP | B_FRAME_EVENTS;
	fCategoryBox = new BBox(BRect(10, 11, 115, frame.bottom - 10), nullptr,
	                        B_FOLLOW_LEFT | B_FOLLOW_TOP, boxFlags, B_FANCY_BORDER);
	AddChild(fCategoryBox);
	fCategoryList = new MyOutlineListView(BRect(2, 2, 103, frame.bottom - 23), "Category List",
	                                      B_SINGLE_SELECTION_LIST, B_FOLLOW_LEFT | B_FOLLOW_TOP,
	                                      B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
	fCategoryBox->AddChild(fCategoryList);
	fRootItem = new BStringItem("Preferences");
	fCategoryList->AddItem(fRootItem);
	// Each goes in as the first child: the list reads File Input, File Output, Window.
	for (int32 panel : {kWindowPanel, kFileOutputPanel, kFileInputPanel})
		fCategoryList->AddUnder(new BStringItem(PanelName(panel)), fRootItem);

	fPanelBox = new BBox(BRect(125, frame.top + 5, frame.right - 10, frame.bottom - 10), nullptr,
	                     B_FOLLOW_LEFT | B_FOLLOW_TOP, boxFlags, B_FANCY_BORDER);
	fPanelBox->SetLabel("temp");
	AddChild(fPanelBox);
}

// The list owns its items (the list view does not free them).
PrefsView::~PrefsView()
{
	if (fCategoryList == nullptr)
		return;
	// Emptied first: the list looks at its items' selection while it lets them go.
	std::vector<BListItem*> items;
	for (int32 i = 0; i < fCategoryList->FullListCountItems(); i++)
		items.push_back(fCategoryList->FullListItemAt(i));
	fCategoryList->MakeEmpty();
	for (BListItem* item : items)
		delete item;
}

void PrefsView::LoadFileInputPanel()
{
	LoadPanel(kFileInputPanel);
}

void PrefsView::LoadFileOutputPanel()
{
	LoadPanel(kFileOutputPanel);
}

void PrefsView::LoadWindowPanel()
{
	LoadPanel(kWindowPanel);
}

void PrefsView::SaveFileInputPanel()
{
	SavePanel(kFileInputPanel);
}

void PrefsView::SaveFileOutputPanel()
{
	SavePanel(kFileOutputPanel);
}

void PrefsView::SaveWindowPanel()
{
	SavePanel(kWindowPanel);
}

void PrefsView::SaveInfo()
{
	switch (gPrefs->LastPrefsPanel) {
	case kFileInputPanel:
		SaveFileInputPanel();
		break;
	case kFileOutputPanel:
		SaveFileOutputPanel();
		break;
	case kWindowPanel:
		SaveWindowPanel();
		break;
	}
}

void PrefsView::SaveInfoAndClearWidgets()
{
	SaveInfo();
	while (BView* child = fPanelBox->ChildAt(0)) {
		fPanelBox->RemoveChild(child);
		delete child;
	}
	for (BCheckBox*& box : fCheckBox)
		box = nullptr;
	for (BTextControl*& field : fTextControl)
		field = nullptr;
}

void PrefsView::LoadPanel(int32 panel)
{
	SaveInfoAndClearWidgets();
	char name[32];
	for (const PrefsControl& control : PanelControls(panel)) {
		if (control.text != nullptr) {
			PrefsText& entry = gPrefs->*control.text;
			snprintf(name, sizeof(name), "TextControl%d", (int)control.number);
			// The record's frames are taller than a line: from a flat frame the field takes
			// the height of its font, so that the two naming fields do not overlap.
			BRect frame(entry.frame.left, entry.frame.top, entry.frame.right, entry.frame.top);
			auto* field = new BTextControl(frame, name, nullptr, entry.text, nullptr, B_FOLLOW_NONE,
			                               B_WILL_DRAW | B_NAVIGABLE);
			field->SetDivider(0);
			field->TextView()->SetMaxBytes(entry.maxBytes);
			TextControl(control.number) = field;
			fPanelBox->AddChild(field);
			continue;
		}
		PrefsOption& entry = gPrefs->*control.option;
		snprintf(name, sizeof(name), "CheckBox%d", (int)control.number);
		auto* box = new BCheckBox(entry.frame, name, entry.label,
		                          new BMessage(kPrefsCheckBox1 + control.number - 1),
		                          B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
		box->SetValue(entry.value ? B_CONTROL_ON : B_CONTROL_OFF);
		box->ResizeToPreferred();
		CheckBox(control.number) = box;
		fPanelBox->AddChild(box);
	}
	// A text field is greyed while the check box that asks for it is off.
	for (const PrefsControl& control : PanelControls(panel)) {
		if (control.enables != 0 && TextControl(control.enables) != nullptr)
			TextControl(control.enables)->SetEnabled((gPrefs->*control.option).value);
	}
	fPanelBox->SetLabel(PanelName(panel));
	gPrefs->LastPrefsPanel = panel;
}

// A panel's controls may already be gone (the window is closing): those keep their entries.
void PrefsView::SavePanel(int32 panel)
{
	for (const PrefsControl& control : PanelControls(panel)) {
		if (control.text != nullptr) {
			if (BTextControl* field = TextControl(control.number))
				strNEWcpy(&(gPrefs->*control.text).text, field->Text());
		} else if (BCheckBox* box = CheckBox(control.number)) {
			(gPrefs->*control.option).value = box->Value() != 0;
		}
	}
}

void PrefsView::CheckBoxToggled(int32 number)
{
	BCheckBox* box = CheckBox(number);
	if (box == nullptr)
		return;
	bool on = box->Value() != 0;
	for (const PrefsControl& control : PanelControls(gPrefs->LastPrefsPanel)) {
		if (control.text != nullptr || control.number != number)
			continue;
		// The naming options are stored with their texts, when the panel is.
		if (control.enables != 0) {
			if (BTextControl* field = TextControl(control.enables))
				field->SetEnabled(on);
		} else {
			(gPrefs->*control.option).value = on;
		}
	}
}

void PrefsView::CategoryClicked()
{
	auto* item =
	    dynamic_cast<BStringItem*>(fCategoryList->ItemAt(fCategoryList->CurrentSelection(0)));
	if (item == nullptr || fCategoryList->Superitem(item) == nullptr)
		return;
	if (strcmp(item->Text(), "File Input") == 0)
		LoadFileInputPanel();
	else if (strcmp(item->Text(), "File Output") == 0)
		LoadFileOutputPanel();
	else if (strcmp(item->Text(), "Window") == 0)
		LoadWindowPanel();
}

void PrefsView::MessageReceived(BMessage* message)
{
	if (message->what == kPrefsCategoryClicked) {
		CategoryClicked();
	} else if (message->what >= kPrefsCheckBox1 && message->what <= kPrefsCheckBox6) {
		CheckBoxToggled((int32)(message->what - kPrefsCheckBox1 + 1));
	} else if (message->what > kPrefsCheckBox6 && message->what <= kPrefsLastCode) {
		// Accepted and ignored.
	} else {
		BView::MessageReceived(message);
	}
}
