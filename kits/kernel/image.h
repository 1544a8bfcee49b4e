// Add-on images: shared libraries loaded at run time.
#pragma once

#include <SupportDefs.h>

typedef int32 image_id;

enum {
	B_SYMBOL_TYPE_DATA = 0x1,
	B_SYMBOL_TYPE_TEXT = 0x2,
	B_SYMBOL_TYPE_ANY = 0x5,
};

// The image id, or B_ENTRY_NOT_FOUND / B_NOT_AN_EXECUTABLE / B_MISSING_LIBRARY / B_ERROR.
image_id load_add_on(const char* path);
status_t unload_add_on(image_id image);
// B_OK with *location set, or B_BAD_IMAGE_ID, or B_ENTRY_NOT_FOUND for a missing symbol.
status_t get_image_symbol(image_id image, const char* name, int32 symbolType, void** location);
// The text of the last loading error of this thread, for diagnostics.
const char* last_add_on_error();
