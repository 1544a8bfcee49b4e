/*
 * Rebuilds archived bitmaps from a file's 'BBMP' resources as new BBitmap objects, and supplies
 * the path of the program file that carries them.
 */
#include "ResourceBitmaps.h"

#include "AppGlobals.h"
#include "InfoAlert.h"

#include <Bitmap.h>
#include <File.h>
#include <Message.h>
#include <Resources.h>

#include <cstdlib>
#include <cstring>
#include <string>

void GetBitmapFromResources(BBitmap*& bitmap, int32 id, char* path)
{
	BFile file(path, B_READ_ONLY);
	BResources resources;
	if (file.InitCheck() != B_OK || resources.SetTo(&file) != B_OK)
		ShowInfoAlert("Error while reading resource from file.");
	if (!resources.HasResource('BBMP', id))
		ShowInfoAlert("Could not find specified resource.");
	size_t size = 0;
	const void* data = resources.LoadResource('BBMP', id, &size);
	if (data == nullptr || size == 0) {
		ShowInfoAlert("Error while inflating bitmap.");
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
	// Assigned only once the bitmap has passed its check, so a caller that starts with null can
	// test for null afterwards.
	bitmap = made;
}

char* AppFilePath()
{
	// A null part counts as empty.
	std::string path =
	    std::string(gAppPath != nullptr ? gAppPath : "") + (gAppLeaf != nullptr ? gAppLeaf : "");
	return strdup(path.c_str());
}
