/*
 * Checks how find_directory turns environment variables, built-in defaults and the user-dirs.dirs
 * file into paths, and when it creates a folder or returns an error. Each test sets the variables
 * it depends on through ScopedEnv before its first look-up, so the expected paths do not hang on
 * the account that runs the tests.
 */
#include <FindDirectory.h>
#include <Path.h>

#include <gtest/gtest.h>

#include "TempFolder.h"

#include <cstdlib>
#include <filesystem>

namespace {

// A failed look-up is recorded but does not stop the test; a null path becomes an empty string, so
// the caller's comparison fails instead of crashing.
std::string Find(directory_which which)
{
	BPath path;
	EXPECT_EQ(find_directory(which, &path), B_OK);
	return path.Path() != nullptr ? path.Path() : "";
}

} // namespace

TEST(FindDirectoryTest, BaseFoldersFollowTheEnvironment)
{
	ScopedEnv home("HOME", "/home/someone");
	{
		ScopedEnv config("XDG_CONFIG_HOME", "/elsewhere/config");
		// The trailing slash must be gone from the result.
		ScopedEnv data("XDG_DATA_HOME", "/elsewhere/data/");
		ScopedEnv cache("XDG_CACHE_HOME", "/elsewhere/cache");
		ScopedEnv temp("TMPDIR", "/scratch");
		EXPECT_EQ(Find(B_USER_SETTINGS_DIRECTORY), "/elsewhere/config");
		EXPECT_EQ(Find(B_USER_DATA_DIRECTORY), "/elsewhere/data");
		EXPECT_EQ(Find(B_USER_CACHE_DIRECTORY), "/elsewhere/cache");
		EXPECT_EQ(Find(B_SYSTEM_TEMP_DIRECTORY), "/scratch");
		// The trash has no variable here: it follows the data folder.
		EXPECT_EQ(Find(B_TRASH_DIRECTORY), "/elsewhere/data/Trash/files");
	}
	// Unset, or relative (which the base directory rules say to ignore): the defaults.
	ScopedEnv config("XDG_CONFIG_HOME", "relative/config");
	ScopedEnv data("XDG_DATA_HOME", nullptr);
	ScopedEnv cache("XDG_CACHE_HOME", nullptr);
	ScopedEnv temp("TMPDIR", nullptr);
	EXPECT_EQ(Find(B_USER_DIRECTORY), "/home/someone");
	EXPECT_EQ(Find(B_USER_SETTINGS_DIRECTORY), "/home/someone/.config");
	EXPECT_EQ(Find(B_USER_DATA_DIRECTORY), "/home/someone/.local/share");
	EXPECT_EQ(Find(B_USER_CACHE_DIRECTORY), "/home/someone/.cache");
	EXPECT_EQ(Find(B_SYSTEM_TEMP_DIRECTORY), "/tmp");
	EXPECT_EQ(Find(B_DESKTOP_DIRECTORY), "/home/someone/Desktop");
}

TEST(FindDirectoryTest, DesktopFromUserDirs)
{
	TempFolder folder;
	ScopedEnv home("HOME", folder.Path().c_str());
	ScopedEnv config("XDG_CONFIG_HOME", nullptr);
	// With XDG_CONFIG_HOME unset, the settings folder is .config beneath HOME, so that is where
	// this file must lie. The $HOME inside it must expand to the same test folder.
	folder.Write(".config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
	                                       "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
	EXPECT_EQ(Find(B_DESKTOP_DIRECTORY), folder / "Schreibtisch");
}

TEST(FindDirectoryTest, CreatesOnRequest)
{
	TempFolder folder;
	ScopedEnv config("XDG_CONFIG_HOME", (folder / "new/config").c_str());
	BPath path;
	// Without the third argument the path is only reported. With true, both missing levels, "new"
	// and "config", are made.
	ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path), B_OK);
	EXPECT_FALSE(std::filesystem::exists(path.Path()));
	ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path, true), B_OK);
	EXPECT_TRUE(std::filesystem::is_directory(path.Path()));

	char buffer[8];
	// Eight bytes cannot hold the path, whose ending "/new/config" alone is longer.
	EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, -1, false, buffer, sizeof(buffer)),
	          B_BUFFER_OVERFLOW);
	EXPECT_EQ(find_directory(static_cast<directory_which>(12345), &path), B_BAD_VALUE);
}
