// The pictures the program file carries as 'BBMP' resources: archived bitmaps, read back into new
// bitmaps for the about window, the folder reader's indicator and the list-file icons.
#pragma once

#include <SupportDefs.h>

class BBitmap;

// The resource ids of the program's bitmaps.
enum {
	kOstrelLogoBitmap = 50,
	kBarberPoleBitmap = 51,
	kImageListSmallIcon = 52,
	kImageListLargeIcon = 53,
	kFilterListSmallIcon = 54,
	kFilterListLargeIcon = 55,
};

// Loads 'BBMP' resource id of the file at path into a new bitmap in bitmap (the caller's). Each
// failure shows its alert and the later steps still run; bitmap keeps its value when no bitmap
// could be made.
void GetBitmapFromResources(BBitmap*& bitmap, int32 id, char* path);

// The program file's own path, gAppPath followed by gAppLeaf (a new string, freed with free()).
char* AppFilePath();
