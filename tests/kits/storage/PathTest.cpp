/*
 * Checks how BPath turns text into a clean absolute path, takes it apart again and refuses
 * unusable input. The text cases name folders that need not exist, since cleaning up works on the
 * characters alone. Two tests need a real TempFolder: one because a relative path depends on the
 * working folder, the other because links can only be resolved on disk.
 */
#include <Path.h>

#include <gtest/gtest.h>

#include "TempFolder.h"

#include <filesystem>

TEST(PathTest, NormalisesText)
{
	struct Case {
		const char* dir;
		const char* leaf;
		const char* expected;
	};
	// A ".." at the root has nowhere to go and is dropped: "/a/b/../../.." climbs from /a/b to /a,
	// to /, and stays there.
	const Case cases[] = {
	    {"/a/b", nullptr, "/a/b"},
	    {"/a//b/", nullptr, "/a/b"},
	    {"/a/./b/.", nullptr, "/a/b"},
	    {"/a/b/../c", nullptr, "/a/c"},
	    {"/a/b/../../..", nullptr, "/"},
	    {"/", nullptr, "/"},
	    {"//", nullptr, "/"},
	    {"/a", "b/c", "/a/b/c"},
	    {"/a", "../b", "/b"},
	    {"/a/", "./b//c/..", "/a/b"},
	};
	for (const Case& c : cases) {
		BPath path(c.dir, c.leaf);
		ASSERT_EQ(path.InitCheck(), B_OK) << c.dir;
		EXPECT_STREQ(path.Path(), c.expected) << c.dir << " + " << (c.leaf ? c.leaf : "");
	}
}

TEST(PathTest, RelativePathsStartAtTheWorkingFolder)
{
	TempFolder folder;
	std::string previous = std::filesystem::current_path();
	ASSERT_EQ(chdir(folder.Path().c_str()), 0);
	BPath path("x/../y");
	// Restored before the first assertion that could leave the test, or later tests would run from
	// a folder that TempFolder has deleted.
	std::filesystem::current_path(previous);
	ASSERT_EQ(path.InitCheck(), B_OK);
	EXPECT_EQ(std::string(path.Path()), folder / "y");
}

TEST(PathTest, LeafParentAndAppend)
{
	BPath path("/settings/Quernix");
	EXPECT_STREQ(path.Leaf(), "Quernix");
	ASSERT_EQ(path.Append("filters/Chromatune"), B_OK);
	EXPECT_STREQ(path.Path(), "/settings/Quernix/filters/Chromatune");
	EXPECT_EQ(path.Append("/absolute"), B_BAD_VALUE);

	BPath parent;
	ASSERT_EQ(path.GetParent(&parent), B_OK);
	EXPECT_STREQ(parent.Path(), "/settings/Quernix/filters");

	BPath root("/");
	EXPECT_STREQ(root.Leaf(), "");
	// A failed GetParent also clears its target: parent held a valid path until this call.
	EXPECT_EQ(root.GetParent(&parent), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(parent.InitCheck(), B_NO_INIT);
}

TEST(PathTest, RefusesWhatIsNoPath)
{
	BPath path;
	EXPECT_EQ(path.InitCheck(), B_NO_INIT);
	EXPECT_EQ(path.Path(), nullptr);
	EXPECT_EQ(path.SetTo(""), B_BAD_VALUE);
	EXPECT_EQ(path.SetTo("/a", "/b"), B_BAD_VALUE);
	std::string tooLong = "/" + std::string(B_PATH_NAME_LENGTH, 'x');
	EXPECT_EQ(path.SetTo(tooLong.c_str()), B_NAME_TOO_LONG);
}

TEST(PathTest, NormalizeResolvesLinks)
{
	TempFolder folder;
	std::filesystem::create_directory(folder / "real");
	std::filesystem::create_directory_symlink(folder / "real", folder / "link");
	BPath plain((folder / "link").c_str(), "file");
	EXPECT_EQ(std::string(plain.Path()), folder / "link/file");
	BPath resolved((folder / "link").c_str(), "file", true);
	// The temporary folder may itself lie behind a link, so the expected text starts from its
	// canonical form. "file" does not exist, and only the folder part gets resolved.
	std::string realFolder = std::filesystem::canonical(folder.Path());
	EXPECT_EQ(std::string(resolved.Path()), realFolder + "/real/file");
}
