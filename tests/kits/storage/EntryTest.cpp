/*
 * Checks how BEntry names a place in the file system, whether or not something exists there, and
 * how it converts to and from entry_ref and BPath. An entry needs an existing parent folder but
 * not an existing leaf, so InitCheck and Exists answer different questions. The tests also follow
 * one entry object through renames, moves and removal, where it has to keep up with its new
 * location.
 */
#include <Directory.h>
#include <Entry.h>
#include <EntryRef.h>
#include <Path.h>

#include <gtest/gtest.h>

#include "TempFolder.h"

#include <filesystem>
#include <sys/stat.h>

TEST(EntryTest, AbstractEntriesNeedAnExistingFolder)
{
	TempFolder folder;
	BEntry missing((folder / "not-yet").c_str());
	EXPECT_EQ(missing.InitCheck(), B_OK);
	EXPECT_FALSE(missing.Exists());
	BEntry orphan((folder / "no-folder/file").c_str());
	EXPECT_EQ(orphan.InitCheck(), B_ENTRY_NOT_FOUND);

	folder.Write("file", "x");
	BEntry belowFile((folder / "file/child").c_str());
	EXPECT_EQ(belowFile.InitCheck(), B_NOT_A_DIRECTORY);
}

TEST(EntryTest, KindsWithAndWithoutTraversal)
{
	TempFolder folder;
	folder.Write("file", "data");
	std::filesystem::create_directory(folder / "dir");
	std::filesystem::create_symlink("file", folder / "link");
	std::filesystem::create_symlink("dangling-target", folder / "dangling");

	struct Case {
		const char* leaf;
		bool traverse;
		bool file, directory, link, exists;
		const char* name;
	};
	// With traversal the name is that of the target, so "link" becomes "file". The dangling link
	// still initialises when traversed, because the folder of its target exists, but then nothing
	// exists under the name "dangling-target" and all the kinds are false.
	const Case cases[] = {
	    {"file", false, true, false, false, true, "file"},
	    {"dir", false, false, true, false, true, "dir"},
	    {"link", false, false, false, true, true, "link"},
	    {"link", true, true, false, false, true, "file"},
	    {"dangling", false, false, false, true, true, "dangling"},
	    {"dangling", true, false, false, false, false, "dangling-target"},
	};
	for (const Case& c : cases) {
		BEntry entry((folder / c.leaf).c_str(), c.traverse);
		ASSERT_EQ(entry.InitCheck(), B_OK) << c.leaf;
		EXPECT_EQ(entry.IsFile(), c.file) << c.leaf << " " << c.traverse;
		EXPECT_EQ(entry.IsDirectory(), c.directory) << c.leaf << " " << c.traverse;
		EXPECT_EQ(entry.IsSymLink(), c.link) << c.leaf << " " << c.traverse;
		EXPECT_EQ(entry.Exists(), c.exists) << c.leaf << " " << c.traverse;
		char name[B_FILE_NAME_LENGTH];
		ASSERT_EQ(entry.GetName(name), B_OK);
		EXPECT_STREQ(name, c.name);
	}
}

TEST(EntryTest, LinkCycleIsRefused)
{
	TempFolder folder;
	std::filesystem::create_symlink("b", folder / "a");
	std::filesystem::create_symlink("a", folder / "b");
	// Traversal is what runs into the cycle: a leads to b and b back to a, so no final target is
	// ever reached.
	BEntry entry((folder / "a").c_str(), true);
	EXPECT_EQ(entry.InitCheck(), B_LINK_LIMIT);
}

TEST(EntryTest, RefsAndPathsRoundTrip)
{
	TempFolder folder;
	std::string file = folder.Write("sub/picture.png", "x");
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(file.c_str(), &ref), B_OK);
	EXPECT_STREQ(ref.name, "picture.png");

	BEntry entry(&ref);
	ASSERT_EQ(entry.InitCheck(), B_OK);
	BPath path;
	ASSERT_EQ(entry.GetPath(&path), B_OK);
	EXPECT_EQ(std::string(path.Path()), file);
	EXPECT_EQ(std::string(BPath(&ref).Path()), file);

	entry_ref again;
	ASSERT_EQ(entry.GetRef(&again), B_OK);
	EXPECT_TRUE(again == ref);

	// A ref stays good while its folder does, even for an entry that is gone.
	std::filesystem::remove(file);
	// The ref holds the folder's device and inode and a leaf name, nothing of the file itself, so
	// it leads to a valid entry for which Exists is false.
	EXPECT_EQ(BEntry(&ref).InitCheck(), B_OK);
	EXPECT_FALSE(BEntry(&ref).Exists());
}

TEST(EntryTest, ParentsOfEntries)
{
	TempFolder folder;
	std::string file = folder.Write("sub/file", "x");
	BEntry entry(file.c_str());
	BEntry parent;
	ASSERT_EQ(entry.GetParent(&parent), B_OK);
	EXPECT_EQ(std::string(parent.PathString()), folder / "sub");
	BDirectory dir;
	ASSERT_EQ(entry.GetParent(&dir), B_OK);
	EXPECT_TRUE(dir.Contains("file"));

	BEntry root("/");
	// The root has no parent, and that is reported as a missing entry instead of returning the
	// root itself.
	EXPECT_EQ(root.GetParent(&parent), B_ENTRY_NOT_FOUND);
}

TEST(EntryTest, RenameMoveAndRemove)
{
	TempFolder folder;
	folder.Write("a", "first");
	folder.Write("b", "second");
	std::filesystem::create_directory(folder / "dir");

	BEntry entry((folder / "a").c_str());
	// Without the second argument an existing target is not replaced, and the source has to stay
	// where it was.
	EXPECT_EQ(entry.Rename("b"), B_FILE_EXISTS);
	EXPECT_TRUE(std::filesystem::exists(folder / "a"));
	ASSERT_EQ(entry.Rename("c"), B_OK);
	EXPECT_EQ(std::string(entry.PathString()), folder / "c");
	EXPECT_FALSE(std::filesystem::exists(folder / "a"));

	// Passing true replaces b. Reading "first" from it proves that the contents of the old a
	// arrived there.
	ASSERT_EQ(entry.Rename("b", true), B_OK);
	std::ifstream replaced(folder / "b");
	std::string text;
	replaced >> text;
	EXPECT_EQ(text, "first");

	BDirectory dir((folder / "dir").c_str());
	// No name is given, so the entry keeps its current leaf, b. The next move stays in the same
	// folder and only changes the name.
	ASSERT_EQ(entry.MoveTo(&dir), B_OK);
	EXPECT_TRUE(std::filesystem::exists(folder / "dir/b"));
	ASSERT_EQ(entry.MoveTo(&dir, "renamed"), B_OK);
	EXPECT_TRUE(std::filesystem::exists(folder / "dir/renamed"));

	ASSERT_EQ(entry.Remove(), B_OK);
	EXPECT_FALSE(entry.Exists());
	BEntry dirEntry((folder / "dir").c_str());
	// The folder is empty by now, as its one entry was removed above.
	EXPECT_EQ(dirEntry.Remove(), B_OK);
	EXPECT_EQ(dirEntry.Remove(), B_ENTRY_NOT_FOUND);
}

TEST(EntryTest, RefsMadeOutsideTheKit)
{
	// As the application kit makes them: the folder's device and inode by stat, and a name.
	TempFolder folder;
	std::filesystem::create_directories(folder / "seen-by-nobody/below");
	std::filesystem::create_directories(folder / "elsewhere");
	// Builds a ref from stat alone, so the kit is not told the folder's path along the way.
	auto refFor = [](const std::string& dir, const char* name) {
		struct stat st;
		EXPECT_EQ(stat(dir.c_str(), &st), 0);
		return entry_ref(st.st_dev, st.st_ino, name);
	};
	entry_ref inWorkingFolder = refFor(folder / "seen-by-nobody", "below");
	entry_ref unknown = refFor(folder / "elsewhere", "file");

	std::string previous = std::filesystem::current_path();
	// Puts the ref's folder directly above the working folder, which gives the kit a way to find a
	// path for a bare device and inode.
	std::filesystem::current_path(folder / "seen-by-nobody/below");
	BPath path(&inWorkingFolder);
	// Restored before the assertions, since a failing ASSERT returns at once and would leave later
	// tests in the wrong working folder.
	std::filesystem::current_path(previous);
	ASSERT_EQ(path.InitCheck(), B_OK);
	EXPECT_EQ(std::string(path.Path()),
	          std::filesystem::canonical(folder / "seen-by-nobody/below").string());
	// This folder exists as well, but it is not above the working folder and its path was not
	// given to the kit here, so the ref cannot be resolved.
	EXPECT_EQ(BEntry(&unknown).InitCheck(), B_ENTRY_NOT_FOUND);
}
