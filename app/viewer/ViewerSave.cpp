// Saving the viewer's current image through the save panel: the chosen translator writes it
// into a file that takes its name only once it is complete, so an error leaves nothing partial
// behind and an existing file is replaced in one step.
#include "ViewerView.h"

#include "InfoAlert.h"
#include "PlainFileName.h"
#include "TranslatorSavePanel.h"
#include "ViewerGlobals.h"

#include <OutputFile.h>
#include <PrefsStorage.h>

#include <Bitmap.h>
#include <BitmapStream.h>
#include <Entry.h>
#include <Message.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Path.h>
#include <TranslatorRoster.h>

#include <string>

void ViewerView::ShowSavePanel()
{
	if (fBitmap == nullptr) {
		ShowInfoAlert("No image to save.");
		return;
	}
	fSavePanel->SetPanelDirectory(SaveFolder().c_str());
	fSavePanel->Show();
}

// Where the user last saved a picture or, before the first save, beside the picture shown.
std::string ViewerView::SaveFolder() const
{
	std::string folder;
	if (gPrefs != nullptr)
		folder = gPrefs->Folders.Existing(PanelFolders::kSaveFolder);
	if (folder.empty()) {
		std::string picture = gCurrentImagePath;
		folder = NearestExistingFolder(picture.substr(0, picture.rfind('/') + 1));
	}
	return folder;
}

void ViewerView::SaveImage(BMessage* message)
{
	const void* data = nullptr;
	ssize_t size = 0;
	int32 format = 0;
	const char* mime = nullptr;
	entry_ref directory;
	const char* name = nullptr;
	if (message->FindData("translator_id", B_RAW_TYPE, &data, &size) != B_OK ||
	    size != (ssize_t)sizeof(translator_id) ||
	    message->FindInt32("translator_format", &format) != B_OK ||
	    message->FindString("translator_mime", &mime) != B_OK ||
	    message->FindRef("directory", &directory) != B_OK ||
	    message->FindString("name", &name) != B_OK || fBitmap == nullptr)
		return;
	translator_id translator = *(const translator_id*)data;

	BPath folder(&directory);
	if (folder.InitCheck() != B_OK || !IsPlainFileName(name)) {
		ShowInfoAlert("Could not create file.");
		return;
	}
	std::string folderPath = folder.Path();
	if (folderPath.empty() || folderPath.back() != '/')
		folderPath += '/';
	OutputFile file(folderPath);
	if (file.InitCheck() != B_OK) {
		ShowInfoAlert("Could not create file.");
		return;
	}
	status_t status;
	{
		BBitmapStream stream(fBitmap);
		BMessage metadata(fMetadata);
		status = BTranslatorRoster::Default()->Translate(translator, &stream, &metadata, &file,
		                                                 (uint32)format);
		if (stream.DetachBitmap(&fBitmap) != B_OK)
			fBitmap = nullptr;
	}
	if (status == B_OK) {
		BNode node(file.NodePath().c_str());
		BNodeInfo(&node).SetType(mime);
		status = file.PlaceReplacing(folderPath + name);
	}
	if (status == B_OK && gPrefs != nullptr)
		gPrefs->Folders.Set(PanelFolders::kSaveFolder, folder.Path());
	if (status != B_OK)
		ShowInfoAlert("Could not save the image.");
}
