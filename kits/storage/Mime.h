// Icon sizes and verbs of the file-type layer.
#pragma once

#include <StorageDefs.h>

enum icon_size {
	B_LARGE_ICON = 32,
	B_MINI_ICON = 16,
};

enum app_verb {
	B_OPEN = 0,
};

// The attributes that hold a file's type, icons and preferred program.
#define B_FILE_TYPE_ATTR "BEOS:TYPE"
#define B_LARGE_ICON_ATTR "BEOS:L:STD_ICON"
#define B_MINI_ICON_ATTR "BEOS:M:STD_ICON"
#define B_PREFERRED_APP_ATTR "BEOS:PREF_APP"
#define B_APP_SIGNATURE_ATTR "BEOS:APP_SIG"
// The freedesktop attribute desktop tools read for a file's type (plain text, without "user.").
#define B_XDG_MIME_TYPE_ATTR "mime_type"

// The type of a file whose contents are not known (drags that ask for a file use it too).
#define B_FILE_MIME_TYPE "application/octet-stream"
