/*
 * Turns a directory_which constant into a path, using the environment, the user's home folder and
 * the desktop's user-dirs.dirs file. FolderFor() picks the rule for a constant and yields an empty
 * string for an unknown one, which find_directory() reports as B_BAD_VALUE. Nothing is cached
 * here, so a change to the environment shows in the next call. The buffer form runs the BPath form
 * and copies its result.
 */
#include "FindDirectory.h"

#include "StoragePrivate.h"

#include <Directory.h>
#include <Path.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

using namespace BPrivate::Storage;

namespace {

// Only absolute values count: the base directory rules say relative ones are to be ignored.
const char* AbsoluteEnv(const char* name)
{
	const char* value = getenv(name);
	return value != nullptr && value[0] == '/' ? value : nullptr;
}

// HOME wins over the password database; the root folder is the last resort when neither gives an
// absolute path.
std::string HomeFolder()
{
	if (const char* home = AbsoluteEnv("HOME"))
		return NormalizePath(home);
	if (struct passwd* entry = getpwuid(getuid())) {
		if (entry->pw_dir != nullptr && entry->pw_dir[0] == '/')
			return NormalizePath(entry->pw_dir);
	}
	return "/";
}

// With XDG_DATA_HOME unset or relative and HOME=/home/user, the fallback .local/share gives
// /home/user/.local/share.
std::string BaseFolder(const char* variable, const char* fallback)
{
	if (const char* value = AbsoluteEnv(variable))
		return NormalizePath(value);
	return JoinPath(HomeFolder(), fallback);
}

// A folder of the desktop's user-dirs.dirs, as xdg-user-dir gives it: a line such as
// XDG_DESKTOP_DIR="$HOME/Desktop" or with an absolute path; else fallback in the home folder.
std::string UserDirsFolder(const char* name, const char* fallback)
{
	std::string home = HomeFolder();
	std::string file = JoinPath(BaseFolder("XDG_CONFIG_HOME", ".config"), "user-dirs.dirs");
	if (FILE* dirs = fopen(file.c_str(), "r")) {
		char line[B_PATH_NAME_LENGTH];
		std::string found;
		// The key takes in the opening quote, so the value starts right after it and runs to the
		// next quote.
		std::string key = std::string("XDG_") + name + "_DIR=\"";
		while (fgets(line, sizeof(line), dirs) != nullptr) {
			if (strncmp(line, key.c_str(), key.size()) != 0)
				continue;
			std::string value = line + key.size();
			size_t quote = value.find('"');
			if (quote == std::string::npos)
				continue;
			value.erase(quote);
			// "$HOME" is five characters long: with home /home/user, "$HOME/Desktop" becomes
			// /home/user plus "/Desktop". A later matching line replaces an earlier one, and a
			// relative value is passed over.
			if (value.compare(0, 5, "$HOME") == 0)
				found = home + value.substr(5);
			else if (!value.empty() && value[0] == '/')
				found = value;
		}
		fclose(dirs);
		if (!found.empty())
			return NormalizePath(found.c_str());
	}
	return JoinPath(home, fallback);
}

std::string FolderFor(directory_which which)
{
	switch (which) {
	case B_DESKTOP_DIRECTORY:
		return UserDirsFolder("DESKTOP", "Desktop");
	case B_TRASH_DIRECTORY:
		return JoinPath(BaseFolder("XDG_DATA_HOME", ".local/share"), "Trash/files");
	case B_SYSTEM_DIRECTORY:
		return "/usr";
	case B_SYSTEM_TEMP_DIRECTORY:
		if (const char* temp = AbsoluteEnv("TMPDIR"))
			return NormalizePath(temp);
		return "/tmp";
	case B_USER_DIRECTORY:
		return HomeFolder();
	case B_USER_CONFIG_DIRECTORY:
	case B_USER_SETTINGS_DIRECTORY:
		return BaseFolder("XDG_CONFIG_HOME", ".config");
	case B_USER_ADDONS_DIRECTORY:
		return JoinPath(BaseFolder("XDG_DATA_HOME", ".local/share"), "Quernix/add-ons");
	case B_USER_DATA_DIRECTORY:
		return BaseFolder("XDG_DATA_HOME", ".local/share");
	case B_USER_CACHE_DIRECTORY:
		return BaseFolder("XDG_CACHE_HOME", ".cache");
	case B_USER_PICTURES_DIRECTORY:
		return UserDirsFolder("PICTURES", "Pictures");
	}
	return std::string();
}

} // namespace

status_t find_directory(directory_which which, BPath* path, bool createIt, BVolume* /*volume*/)
{
	if (path == nullptr)
		return B_BAD_VALUE;
	std::string folder = FolderFor(which);
	if (folder.empty()) {
		path->Unset();
		return B_BAD_VALUE;
	}
	if (createIt) {
		// The base directory rules ask for folders only the user can enter.
		status_t status = create_directory(folder.c_str(), 0700);
		if (status != B_OK) {
			path->Unset();
			return status;
		}
	}
	// Without createIt, nothing in this function tests whether the folder exists.
	return path->SetTo(folder.c_str());
}

status_t find_directory(directory_which which, dev_t /*device*/, bool createIt, char* returnedPath,
                        int32 length)
{
	if (returnedPath == nullptr || length <= 0)
		return B_BAD_VALUE;
	BPath path;
	status_t status = find_directory(which, &path, createIt);
	if (status != B_OK)
		return status;
	// The >= keeps room for the final null: "/tmp" needs a length of 5. With createIt the folder
	// has already been made by the time this fails.
	if (strlen(path.Path()) >= static_cast<size_t>(length))
		return B_BUFFER_OVERFLOW;
	strcpy(returnedPath, path.Path());
	return B_OK;
}
