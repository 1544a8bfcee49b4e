// The well-known folders, after the freedesktop base directories.
#pragma once

#include <SupportDefs.h>

class BPath;
class BVolume;

enum directory_which {
	B_DESKTOP_DIRECTORY = 0, // $XDG_DESKTOP_DIR, default ~/Desktop
	B_TRASH_DIRECTORY,       // $XDG_DATA_HOME/Trash/files

	B_SYSTEM_DIRECTORY = 1000,
	B_SYSTEM_TEMP_DIRECTORY, // $TMPDIR, default /tmp

	B_USER_DIRECTORY = 3000,   // $HOME
	B_USER_CONFIG_DIRECTORY,   // $XDG_CONFIG_HOME, default ~/.config
	B_USER_ADDONS_DIRECTORY,   // $XDG_DATA_HOME/Quernix/add-ons
	B_USER_SETTINGS_DIRECTORY, // $XDG_CONFIG_HOME, default ~/.config
	B_USER_DATA_DIRECTORY,     // $XDG_DATA_HOME, default ~/.local/share
	B_USER_CACHE_DIRECTORY,    // $XDG_CACHE_HOME, default ~/.cache
	B_USER_PICTURES_DIRECTORY, // the desktop's pictures folder, default ~/Pictures
};

// With createIt, the folder is made (with its missing parents) when absent.
status_t find_directory(directory_which which, BPath* path, bool createIt = false,
                        BVolume* volume = nullptr);
// The C form: the path into a buffer of length bytes; device is ignored.
status_t find_directory(directory_which which, dev_t device, bool createIt, char* returnedPath,
                        int32 length);
