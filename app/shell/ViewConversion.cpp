// Starting and cancelling a batch from the main window, and the output translator's settings.
#include "View.h"

#include "AppGlobals.h"
#include "ConversionObserver.h"
#include "FilterListView.h"
#include "ImageListView.h"
#include "InfoAlert.h"
#include "TranslatorSettingsWindow.h"

#include <BatchConverter.h>
#include <ConversionGlobals.h>
#include <MemoryBudget.h>
#include <OutputFormat.h>
#include <PrefsStorage.h>

#include <Button.h>
#include <Directory.h>
#include <ListItem.h>
#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Screen.h>
#include <StatusBar.h>
#include <TranslatorRoster.h>
#include <Window.h>

#include <cstdio>
#include <cstring>

namespace {

// The last translator settings window, closed when the next one opens.
BMessenger sTranslatorWindow;

} // namespace

// Gathers all the batch needs from the lists, the format menu and the settings record into one
// BatchSettings for the converter. The progress display is set up first, so a failed Start has to
// put the button and the status text back.
void View::DoConversion()
{
	// What is typed in the preferences window counts, even before its panel is left.
	SaveShownPrefsPanel();
	fConvertButton->SetLabel("Cancel");
	int32 size = fImageList->CountItems();
	char text[64];
	snprintf(text, sizeof(text), "0 of %d completed", (int)size);
	// Reset clears the texts and the range, so it comes before the calls that fill them.
	fStatusBar->Reset();
	fStatusBar->SetText(text);
	fStatusBar->SetTrailingText("elapsed time: 0:0");
	fStatusBar->SetMaxValue(size);

	BatchSettings settings;
	for (int32 i = 0; i < size; i++) {
		// A row that is not a BStringItem gives null here and adds no input.
		auto* item = dynamic_cast<BStringItem*>(fImageList->ItemAt(i));
		if (item != nullptr)
			settings.inputs.push_back(item->Text());
	}
	for (int32 i = 0; i < fActiveList->CountItems(); i++) {
		auto* item = dynamic_cast<BStringItem*>(fActiveList->ItemAt(i));
		if (item != nullptr)
			settings.filters.push_back(item->Text());
	}
	// With no marked item, or a label that does not resolve, the type and MIME type of the earlier
	// choice stay in force.
	BMenuItem* marked = fFormatField->Menu()->FindMarked();
	OutputFormat format;
	if (marked != nullptr && ResolveFormat(fRoster, marked->Label(), &format)) {
		fSettings.OutputGraphicType = format.type;
		fOutputMime = format.mime;
	}
	settings.outputType = fSettings.OutputGraphicType;
	settings.outputMime = fOutputMime;

	NamingRules& naming = settings.naming;
	naming.saveInOriginalFolder = gPrefs->SaveInOriginalFolder.value;
	naming.maintainDirStructure = gPrefs->MaintainDirStructure.value;
	naming.changeBaseName = gPrefs->ChangeBaseName.value;
	naming.changeExtension = gPrefs->ChangeExtentionName.value;
	naming.overwrite = gPrefs->OverWriteFiles.value;
	// A text pointer that is null becomes an empty string.
	naming.baseName =
	    gPrefs->ChangeBaseNameText.text != nullptr ? gPrefs->ChangeBaseNameText.text : "";
	naming.extension =
	    gPrefs->ChangeExtentionNameText.text != nullptr ? gPrefs->ChangeExtentionNameText.text : "";
	naming.outputFolder = fSettings.OutputDirectoryPath;
	settings.generateIcons = gPrefs->GenerateFileIcon.value;
	settings.listMode = gPrefs->DeleteImageList.value;
	settings.roster = fRoster;
	settings.memoryBudget = MemoryBudget::DefaultSize();
	// The observer gets the same list mode as the converter, and gets it before the batch starts.
	fObserver->SetListMode(settings.listMode);

	ConversionFailure failure;
	if (fConverter->Start(settings, fObserver.get(), nullptr, &failure) != B_OK) {
		fConvertButton->SetLabel("Convert");
		gConversionInProgress = false;
		// One message for a batch that could write no file at all.
		std::string text = failure.Failed() ? failure.Text() : "Could not start the conversion.";
		printf("%s\n", text.c_str());
		fflush(stdout);
		fStatusBar->SetText(text.c_str());
	}
}

// Stops the converter before asking it which files were not converted. The window also calls this
// when it closes during a batch.
void View::CancelConversion()
{
	fConverter->Cancel();
	fConvertButton->SetLabel("Convert");
	// From here on Pulse shows the number of listed images instead of the batch's progress.
	gConversionInProgress = false;
	fStatusBar->Reset();
	fStatusBar->SetText("canceled");
	// The files the cancel caught in the middle, and those that failed, are listed again.
	fObserver->ReturnItems(fConverter->NotConverted());
}

void View::TranslatorSettings()
{
	BMenuItem* marked = fFormatField->Menu()->FindMarked();
	OutputFormat format;
	// The null test has to come first, since the label is read from the marked item; format is
	// used only after ResolveFormat succeeds.
	if (marked == nullptr || !ResolveFormat(fRoster, marked->Label(), &format)) {
		ShowInfoAlert(strerror(B_BAD_VALUE));
		return;
	}
	// Half of the 240-pixel window is 120, which centres it: a screen frame 1279 wide and 1023
	// high gives the corner (519.5, 391.5).
	BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
	ShowTranslatorSettings(format.translator, BRect(0, 0, 239, 239),
	                       B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_CLOSE_ON_ESCAPE,
	                       BPoint(screen.Width() * 0.5f - 120, screen.Height() * 0.5f - 120),
	                       &sTranslatorWindow);
}
