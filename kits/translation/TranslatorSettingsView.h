// The base of the translators' configuration views: a title, a line about the translator, and
// one control per setting (a check box, a slider or a group of radio buttons), stacked from the
// top. Every change is saved into the translator's TranslatorSettings at once, so the next
// translation uses it.
#pragma once

#include <View.h>

#include <vector>

class BControl;
class TranslatorSettings;

class TranslatorSettingsView : public BView {
public:
	// frame is the caller's proposed extent; the view keeps its width and sets its own height.
	TranslatorSettingsView(BRect frame, const char* title, const char* info,
	                       TranslatorSettings& settings);
	~TranslatorSettingsView() override;

	void AttachedToWindow() override;
	void MessageReceived(BMessage* message) override;

	// Controls for setting number index of the settings.
	void AddCheckBox(int32 index, const char* name, const char* label);
	void AddSlider(int32 index, const char* name, const char* label, int32 minimum, int32 maximum,
	               const char* minimumLabel, const char* maximumLabel);
	// One radio button per label; the button i stands for the value values[i].
	void AddChoice(int32 index, const char* name, const char* label,
	               const std::vector<const char*>& labels, const std::vector<int32>& values);

	// The check box of a writer's "metadata/keep" setting, worded alike in every translator.
	void AddKeepMetadataCheckBox(int32 index);
	// The check box of a reader's setting to turn pictures upright by their EXIF orientation.
	void AddTurnUprightCheckBox(int32 index);

	// Resizes the view to hold its controls; call after the last Add.
	void FinishLayout();

private:
	struct Binding {
		int32 setting;
		BControl* control;
		int32 choice; // the value a radio button stands for, or -1
	};

	BMessage* ChangeMessage(int32 binding) const;
	void Add(BView* view, float height);

	TranslatorSettings& fSettings;
	std::vector<Binding> fBindings;
	float fNextTop = 0;
};
