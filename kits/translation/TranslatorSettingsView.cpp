/*
 * Stacks the controls in one column and ties each setting's controls to it through a table of
 * bindings. A control's message carries only the number of its binding; on attachment the view
 * makes itself the target of the controls bound so far, and an arriving message is turned back
 * into a setting and a value that is written through fSettings. Controls therefore belong in the
 * view before it is attached to a window, and fSettings has to outlive the view.
 */
#include "TranslatorSettingsView.h"

#include "TranslatorSettings.h"

#include <CheckBox.h>
#include <Message.h>
#include <RadioButton.h>
#include <Slider.h>
#include <StringView.h>

#include <algorithm>

namespace {

const uint32 kSettingChanged = 'tset';
const float kMargin = 10;
const float kLineHeight = 20;

} // namespace

TranslatorSettingsView::TranslatorSettingsView(BRect frame, const char* title, const char* info,
                                               TranslatorSettings& settings)
    : BView(frame, "TranslatorSettings", B_FOLLOW_ALL, B_WILL_DRAW), fSettings(settings),
      fNextTop(kMargin)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	Add(new BStringView(BRect(0, 0, 1, kLineHeight - 1), "title", title), kLineHeight);
	if (info != nullptr && *info != '\0')
		Add(new BStringView(BRect(0, 0, 1, kLineHeight - 1), "info", info), kLineHeight + 6);
}

TranslatorSettingsView::~TranslatorSettingsView() = default;

void TranslatorSettingsView::Add(BView* view, float height)
{
	// BRect and ResizeTo() count inclusively, so a height of 20 is passed as 19. The title, at top
	// 10, covers 10 to 29; the next control starts at 10 + 20 + 4 = 34.
	float width = Bounds().Width() - 2 * kMargin;
	view->MoveTo(kMargin, fNextTop);
	view->ResizeTo(width, height - 1);
	AddChild(view);
	fNextTop += height + 4;
}

// Callers pass the size of fBindings before they append the control's own entry, so the number
// names the entry about to be added. Appending anything in between would tie the control to
// another setting.
BMessage* TranslatorSettingsView::ChangeMessage(int32 binding) const
{
	BMessage* message = new BMessage(kSettingChanged);
	message->AddInt32("binding", binding);
	return message;
}

void TranslatorSettingsView::AddCheckBox(int32 index, const char* name, const char* label)
{
	auto* box =
	    new BCheckBox(BRect(0, 0, 1, 1), name, label, ChangeMessage((int32)fBindings.size()));
	box->SetValue(fSettings.Value(index) != 0 ? B_CONTROL_ON : B_CONTROL_OFF);
	fBindings.push_back({index, box, -1});
	Add(box, kLineHeight);
}

void TranslatorSettingsView::AddKeepMetadataCheckBox(int32 index)
{
	AddCheckBox(index, "metadata", "Keep metadata and colour profile");
}

void TranslatorSettingsView::AddTurnUprightCheckBox(int32 index)
{
	AddCheckBox(index, "orientation", "Turn upright by EXIF orientation");
}

void TranslatorSettingsView::AddSlider(int32 index, const char* name, const char* label,
                                       int32 minimum, int32 maximum, const char* minimumLabel,
                                       const char* maximumLabel)
{
	auto* slider = new BSlider(BRect(0, 0, 1, 1), name, label,
	                           ChangeMessage((int32)fBindings.size()), minimum, maximum);
	slider->SetLimitLabels(minimumLabel, maximumLabel);
	slider->SetValue(fSettings.Value(index));
	fBindings.push_back({index, slider, -1});
	Add(slider, 3 * kLineHeight);
}

void TranslatorSettingsView::AddChoice(int32 index, const char* name, const char* label,
                                       const std::vector<const char*>& labels,
                                       const std::vector<int32>& values)
{
	// The buttons of one choice share a parent, so that turning one on turns the others off.
	BView* group = new BView(BRect(0, 0, 1, 1), name, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0);
	group->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	// One line for the label and one for each button: three labels make 80.
	float height = kLineHeight * (labels.size() + 1);
	// Added before its children, because Add() gives the group the width that their frames read
	// from Bounds().
	Add(group, height);
	group->AddChild(
	    new BStringView(BRect(0, 0, group->Bounds().Width(), kLineHeight - 1), "label", label));
	// A current value that is not among values leaves every button off.
	int32 current = fSettings.Value(index);
	for (size_t i = 0; i < labels.size() && i < values.size(); i++) {
		BRect frame(12, kLineHeight * (i + 1), group->Bounds().Width(), kLineHeight * (i + 2) - 1);
		auto* button =
		    new BRadioButton(frame, labels[i], labels[i], ChangeMessage((int32)fBindings.size()));
		button->SetValue(values[i] == current ? B_CONTROL_ON : B_CONTROL_OFF);
		// The value has to be zero or more: MessageReceived() takes a negative choice for a check
		// box or slider.
		fBindings.push_back({index, button, values[i]});
		group->AddChild(button);
	}
}

void TranslatorSettingsView::FinishLayout()
{
	// The view grows to fit its controls but keeps a proposed height that is larger.
	ResizeTo(Bounds().Width(), std::max(fNextTop + kMargin, Bounds().Height()));
}

void TranslatorSettingsView::AttachedToWindow()
{
	BView::AttachedToWindow();
	// A handler can be a message target only once it belongs to a looper, so this cannot be done
	// when the controls are made.
	for (const Binding& binding : fBindings)
		binding.control->SetTarget(this);
}

void TranslatorSettingsView::MessageReceived(BMessage* message)
{
	int32 index;
	if (message->what != kSettingChanged || message->FindInt32("binding", &index) != B_OK ||
	    index < 0 || index >= (int32)fBindings.size()) {
		BView::MessageReceived(message);
		return;
	}
	const Binding& binding = fBindings[index];
	if (binding.choice >= 0) {
		// Only a button that is on stands for the new value; a message from one that is off
		// changes nothing.
		if (binding.control->Value() == B_CONTROL_ON)
			fSettings.SetValue(binding.setting, binding.choice);
	} else {
		fSettings.SetValue(binding.setting, binding.control->Value());
	}
}
