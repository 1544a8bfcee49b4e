// Output files appear under their name only when complete, and never replace one another
// unless asked to.
#include "EngineTestSupport.h"

#include <OutputFile.h>
#include <OutputPath.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A directory is read in no set order, so the names are sorted to let a test compare them with a
// fixed list. Hidden names are listed too, so a leftover file with a dot name would show.
std::vector<std::string> Listing(const std::string& folder)
{
	std::vector<std::string> names;
	for (const auto& entry : fs::directory_iterator(folder))
		names.push_back(entry.path().filename());
	std::sort(names.begin(), names.end());
	return names;
}

std::string Contents(const std::string& path)
{
	std::ifstream file(path);
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}

// The ASSERT macros need a void function, and a failure in here returns from this helper only: the
// calling test goes on.
void Write(OutputFile& file, const std::string& text)
{
	ASSERT_EQ(file.InitCheck(), B_OK);
	ASSERT_EQ(file.Write(text.data(), text.size()), (ssize_t)text.size());
}

TEST(OutputFile, NothingShowsUntilPlacedAndNothingStaysWhenDropped)
{
	TempFolder folder;
	{
		// The inner block ends the file's life without any placing call, so the second listing
		// sees what the destructor leaves behind.
		OutputFile file(folder.Path());
		Write(file, "half a picture");
		EXPECT_TRUE(Listing(folder.Path()).empty()) << "the file being written has no name";
	}
	EXPECT_TRUE(Listing(folder.Path()).empty()) << "a dropped file leaves nothing";
}

// Two outputs that found the same free name: the second one placed takes the next copy name.
TEST(OutputFile, SameNameTakenMeanwhileGivesTheNextCopyName)
{
	TempFolder folder;
	OutputName name;
	// All three files are placed with this same name, as if each had looked it up before any was
	// placed, so the clash can only be settled in PlaceNoReplace.
	name.path = name.unnumberedPath = folder.Path() + "beach.png";
	OutputFile first(folder.Path());
	OutputFile second(folder.Path());
	OutputFile third(folder.Path());
	Write(first, "one");
	Write(second, "two");
	Write(third, "three");
	std::string placed;
	ASSERT_EQ(first.PlaceNoReplace(name, &placed), B_OK);
	EXPECT_EQ(placed, folder.Path() + "beach.png");
	ASSERT_EQ(second.PlaceNoReplace(name, &placed), B_OK);
	EXPECT_EQ(placed, folder.Path() + "beach copy.png");
	ASSERT_EQ(third.PlaceNoReplace(name, &placed), B_OK);
	EXPECT_EQ(placed, folder.Path() + "beach copy 2.png");
	EXPECT_EQ(Contents(folder.Path() + "beach.png"), "one");
	EXPECT_EQ(Contents(folder.Path() + "beach copy.png"), "two");
	EXPECT_EQ(Contents(folder.Path() + "beach copy 2.png"), "three");
	EXPECT_EQ(Listing(folder.Path()).size(), 3u);
}

TEST(OutputFile, ReplacingSwapsTheWholeFileAtOnce)
{
	TempFolder folder;
	std::string path = folder.Path() + "picture.png";
	std::ofstream(path) << "an old and much longer file";
	OutputFile file(folder.Path());
	Write(file, "new");
	EXPECT_EQ(Contents(path), "an old and much longer file") << "untouched until placed";
	// The mode changes after the new content was written, so permissions remembered when the
	// OutputFile was made would not pass the last check.
	ASSERT_EQ(chmod(path.c_str(), 0600), 0);
	ASSERT_EQ(file.PlaceReplacing(path), B_OK);
	EXPECT_EQ(Contents(path), "new");
	EXPECT_EQ(Listing(folder.Path()), std::vector<std::string>{"picture.png"});
	struct stat st;
	ASSERT_EQ(stat(path.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0600u) << "a private picture stays private when replaced";
}

TEST(OutputFile, MissingFolderFails)
{
	TempFolder folder;
	// The constructor reports nothing itself; the failure has to be asked for with InitCheck.
	OutputFile file(folder.Path() + "nowhere/");
	EXPECT_NE(file.InitCheck(), B_OK);
}

} // namespace
