/*
 * Checks folder listing, lookup and creation through BDirectory, plus the free function
 * create_directory. Most tests lay out files, folders and links in a fresh temporary folder, act
 * on them through the kit and compare the outcome with exact paths, error codes or what
 * std::filesystem sees. Links matter throughout: the same entry is reported as itself or as its
 * target depending on the traverse argument.
 */
#include <Directory.h>
#include <Entry.h>
#include <EntryRef.h>
#include <File.h>
#include <Path.h>
#include <SymLink.h>

#include <gtest/gtest.h>

#include "TempFolder.h"

#include <filesystem>
#include <map>
#include <set>
#include <sys/stat.h>

TEST(DirectoryTest, ListsEntriesWithLinksTraversed)
{
	TempFolder folder;
	folder.Write("pictures/a.png", "a");
	folder.Write("pictures/sub/b.png", "b");
	folder.Write("elsewhere/c.png", "c");
	std::filesystem::create_directory(folder / "elsewhere/folder");
	// The targets lie outside the listed folder, so a traversed entry has a different path from
	// its link and the two passes cannot be confused.
	std::filesystem::create_symlink(folder / "elsewhere/c.png", folder / "pictures/link-to-file");
	std::filesystem::create_symlink(folder / "elsewhere/folder", folder / "pictures/link-to-dir");

	BDirectory dir((folder / "pictures").c_str());
	ASSERT_EQ(dir.InitCheck(), B_OK);
	// Counts a.png, sub and the two links; b.png sits one level down and is left out, as are "."
	// and "..".
	EXPECT_EQ(dir.CountEntries(), 4);

	for (bool traverse : {false, true}) {
		std::map<std::string, std::string> seen; // entry path to its kind
		BEntry entry;
		// The second pass would find nothing without this, as the first one reads to the end.
		ASSERT_EQ(dir.Rewind(), B_OK);
		while (dir.GetNextEntry(&entry, traverse) == B_OK) {
			std::string kind = entry.IsDirectory() ? "dir" : entry.IsFile() ? "file" : "link";
			seen[entry.PathString()] = kind;
		}
		// The call that ends the listing also unsets the entry, so it does not keep the last one
		// found.
		EXPECT_EQ(entry.InitCheck(), B_NO_INIT);
		// The size is checked before the lookups because operator[] adds a missing key. A wrong
		// path then shows up as an empty kind.
		ASSERT_EQ(seen.size(), 4u);
		EXPECT_EQ(seen[folder / "pictures/a.png"], "file");
		EXPECT_EQ(seen[folder / "pictures/sub"], "dir");
		if (traverse) {
			EXPECT_EQ(seen[folder / "elsewhere/c.png"], "file");
			EXPECT_EQ(seen[folder / "elsewhere/folder"], "dir");
		} else {
			EXPECT_EQ(seen[folder / "pictures/link-to-file"], "link");
			EXPECT_EQ(seen[folder / "pictures/link-to-dir"], "link");
		}
	}
}

TEST(DirectoryTest, RefsOfTheListingLeadBackToTheEntries)
{
	TempFolder folder;
	folder.Write("list/one", "1");
	folder.Write("list/two", "2");
	BDirectory dir((folder / "list").c_str());
	std::set<std::string> paths;
	entry_ref ref;
	while (dir.GetNextRef(&ref) == B_OK)
		paths.insert(BPath(&ref).Path());
	EXPECT_EQ(paths, (std::set<std::string>{folder / "list/one", folder / "list/two"}));
}

TEST(DirectoryTest, FindsAndContains)
{
	TempFolder folder;
	folder.Write("a/file", "x");
	std::filesystem::create_directory(folder / "a/sub");
	std::filesystem::create_symlink("file", folder / "a/link");
	BDirectory dir((folder / "a").c_str());

	EXPECT_TRUE(dir.Contains("file"));
	EXPECT_TRUE(dir.Contains("file", B_FILE_NODE));
	EXPECT_FALSE(dir.Contains("file", B_DIRECTORY_NODE));
	EXPECT_TRUE(dir.Contains("sub", B_DIRECTORY_NODE));
	// The link counts as a link here, although it points to a regular file.
	EXPECT_TRUE(dir.Contains("link", B_SYMLINK_NODE));
	EXPECT_FALSE(dir.Contains("missing"));

	BEntry inside((folder / "a/sub").c_str());
	BEntry outside(folder.Path().c_str());
	EXPECT_TRUE(dir.Contains(&inside));
	EXPECT_FALSE(dir.Contains(&outside));

	BEntry found;
	EXPECT_EQ(dir.FindEntry("link", &found, true), B_OK);
	EXPECT_EQ(std::string(found.PathString()), folder / "a/file");
	EXPECT_EQ(dir.FindEntry("missing", &found), B_ENTRY_NOT_FOUND);
	// The entry held a/file from the search before; a failed search must clear it.
	EXPECT_EQ(found.InitCheck(), B_NO_INIT);

	BEntry self;
	ASSERT_EQ(dir.GetEntry(&self), B_OK);
	EXPECT_EQ(std::string(self.PathString()), folder / "a");
}

TEST(DirectoryTest, RefusesWhatIsNoFolder)
{
	TempFolder folder;
	std::string file = folder.Write("file", "x");
	EXPECT_EQ(BDirectory(file.c_str()).InitCheck(), B_NOT_A_DIRECTORY);
	EXPECT_EQ(BDirectory((folder / "missing").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
}

TEST(DirectoryTest, CreatesFilesFoldersAndLinks)
{
	TempFolder folder;
	BDirectory dir(folder.Path().c_str());

	BDirectory made;
	ASSERT_EQ(dir.CreateDirectory("Quernix", &made), B_OK);
	EXPECT_EQ(made.InitCheck(), B_OK);
	EXPECT_EQ(dir.CreateDirectory("Quernix", nullptr), B_FILE_EXISTS);

	// An existing file is emptied unless failIfExists is set.
	folder.Write("Quernix/config", "old contents");
	BFile file;
	EXPECT_EQ(dir.CreateFile("Quernix/config", &file, true), B_FILE_EXISTS);
	// "old contents" is 12 bytes, so the refused creation left the file untouched.
	EXPECT_EQ(std::filesystem::file_size(folder / "Quernix/config"), 12u);
	ASSERT_EQ(dir.CreateFile("Quernix/config", &file, false), B_OK);
	EXPECT_TRUE(file.IsWritable());
	EXPECT_EQ(std::filesystem::file_size(folder / "Quernix/config"), 0u);
	EXPECT_EQ(dir.CreateFile("Quernix", nullptr), B_IS_A_DIRECTORY);

	BSymLink link;
	ASSERT_EQ(dir.CreateSymLink("link", "Quernix/config", &link), B_OK);
	char target[B_PATH_NAME_LENGTH];
	// The result is the target's length without a NUL, 7 + 1 + 6 = 14, while the string comparison
	// below needs the buffer to be terminated.
	EXPECT_EQ(link.ReadLink(target, sizeof(target)), 14);
	EXPECT_STREQ(target, "Quernix/config");
	EXPECT_FALSE(link.IsAbsolute());
	EXPECT_EQ(dir.CreateSymLink("link", "elsewhere", nullptr), B_FILE_EXISTS);
}

TEST(DirectoryTest, CreateDirectoryMakesEveryLevel)
{
	TempFolder folder;
	// The mask is applied to the requested mode: 0755 passes 022 unchanged, but a mask of 077
	// would leave 0700 and fail the mode check below.
	umask(022);
	std::string deep = folder / "a/b/c/d";
	ASSERT_EQ(create_directory(deep.c_str(), 0755), B_OK);
	EXPECT_TRUE(std::filesystem::is_directory(deep));
	// An existing folder counts as success here, unlike BDirectory::CreateDirectory, which reports
	// B_FILE_EXISTS.
	EXPECT_EQ(create_directory(deep.c_str(), 0755), B_OK);

	struct stat st;
	// Looks at a middle level, to show that the mode is given to the parents made on the way and
	// not just to the last folder.
	ASSERT_EQ(stat((folder / "a/b").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0755u);

	folder.Write("file", "x");
	EXPECT_EQ(create_directory((folder / "file/below").c_str(), 0755), B_NOT_A_DIRECTORY);
	EXPECT_EQ(create_directory((folder / "file").c_str(), 0755), B_NOT_A_DIRECTORY);
}
