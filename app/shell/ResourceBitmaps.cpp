#include "ResourceBitmaps.h"

#include "AppGlobals.h"

#include <Alert.h>
#include <Bitmap.h>
#include <File.h>
#include <Message.h>
#include <Resources.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Alerts of the loader do not hold up the caller: at start-up it runs before the window shows.
void ShowAlert(const char* text)
{
	BAlert* alert =
	    new BAlert(nullptr, text, "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
	alert->Go(nullptr);
}

} // namespace

void GetBitmapFromResources(BBitmap*& bitmap, int32 id, char* path)
{
	BFile file(path, B_READ_ONLY);
	BResources resources;
	if (file.InitCheck() != B_OK || resources.SetTo(&file) != B_OK)
		ShowAlert("Error while reading resource from file.");
	if (!resources.HasResource('BBMP', id))
		ShowAlert("Could not find specified resource.");
	size_t size = 0;
	const void* data = resources.LoadResource('BBMP', id, &size);
	if (data == nullptr || size == 0) {
		ShowAlert("Error while inflating bitmap.");
		return;
	}
	BMessage archive;
	if (archive.Unflatten(static_cast<const char*>(data), size) != B_OK)
		return;
	BBitmap* made = new BBitmap(&archive);
	if (made->InitCheck() != B_OK) {
		delete made;
		return;
	}
	bitmap = made;
}

char* AppFilePath()
{
	std::string path =
	    std::string(gAppPath != nullptr ? gAppPath : "") + (gAppLeaf != nullptr ? gAppLeaf : "");
	return strdup(path.c_str());
}
