// The main view's side of the settings file: loading into the record and the view, and saving
// with the window position and the output format marked in the menu.
#include "View.h"

#include <OutputFile.h>
#include <OutputFormat.h>
#include <PrefsStorage.h>
#include <SettingsFile.h>
#include <TemporaryFiles.h>

#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Window.h>

bool View::LoadPrefs()
{
	bool loaded = SettingsFile::Load(gPrefs, &fSettings);
	// What a batch cut short left in the output folder, when the file system took no unnamed
	// temporary files.
	if (fSettings.OutputDirectoryPath != nullptr)
		TemporaryFiles::RemoveLeftovers(fSettings.OutputDirectoryPath, OutputFile::kTemporaryStem);
	return loaded;
}

void View::SavePrefs()
{
	if (gPrefs->SaveWinPosition.value && Window() != nullptr)
		gPrefs->MainWindowTopLeft = Window()->Frame().LeftTop();
	SaveShownPrefsPanel();
	BMenuItem* marked = fFormatField != nullptr ? fFormatField->Menu()->FindMarked() : nullptr;
	if (marked != nullptr) {
		OutputFormat format;
		if (ResolveFormat(fRoster, marked->Label(), &format))
			fSettings.OutputGraphicType = format.type;
	}
	SettingsFile::Save(*gPrefs, fSettings);
}
