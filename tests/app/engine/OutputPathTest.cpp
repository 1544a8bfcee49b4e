// The output path and name rules, on a folder tree of the test's own.
#include <FormatExtension.h>
#include <OutputPath.h>
#include <PrefsStorage.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Each test works on its own fresh tree: pics/ for inputs, out/ for outputs. gtest makes a new
// fixture object for each test, and TearDown removes the tree with whatever was made in it.
class OutputPathTest : public testing::Test {
protected:
	void SetUp() override
	{
		// mkdtemp writes the chosen letters over the X's, so this has to be a writable array and
		// not a pointer to a literal.
		char folder[] = "/tmp/quernix-names-XXXXXX";
		ASSERT_NE(mkdtemp(folder), nullptr);
		// The closing slash matters: the tests make their paths by appending to fRoot directly.
		fRoot = std::string(folder) + "/";
		fs::create_directories(fRoot + "pics");
		fs::create_directories(fRoot + "out");
	}
	void TearDown() override { fs::remove_all(fRoot); }

	// The common settings of the worked examples: O = root/out/, C = root/, B = holiday,
	// X = jpg, w = 2, n = 7.
	NamingRules Rules(bool original, bool structure, bool base, bool extension) const
	{
		NamingRules rules;
		rules.saveInOriginalFolder = original;
		rules.maintainDirStructure = structure;
		rules.changeBaseName = base;
		rules.changeExtension = extension;
		// With overwriting on, a name that is already taken is returned as it is. Tests of the
		// copy names turn this off.
		rules.overwrite = true;
		rules.baseName = "holiday";
		rules.extension = "jpg";
		rules.outputFolder = fRoot + "out/";
		return rules;
	}
	// Gives the path for one input. A failure is noted with EXPECT, so that a path still comes
	// back for the caller to compare. An empty commonRoot stands for fRoot, because a default
	// argument cannot name a member.
	std::string Path(const NamingRules& rules, const std::string& input, int32 number = 7,
	                 int32 width = 2, std::string commonRoot = "") const
	{
		OutputName name;
		if (commonRoot.empty())
			commonRoot = fRoot;
		EXPECT_EQ(MakeOutputPath(rules, input.c_str(), number, width, commonRoot.c_str(), &name),
		          B_OK);
		return name.path;
	}
	// The stream is a temporary and closes at the end of the statement, so the file is complete on
	// disk before the caller goes on.
	void Touch(const std::string& path) { std::ofstream(path) << "x"; }

	std::string fRoot;
};

TEST_F(OutputPathTest, WorkedExamples)
{
	// The number 7 in width 2 gives "07", put right behind the base name: holiday07. A name made
	// from a base name does not inherit the input's extension, so without the extension rule it
	// ends there, while a kept name keeps its .bmp.
	struct Case {
		bool original, structure, base, extension;
		const char* expected; // relative to the root
	} cases[] = {
	    {false, false, false, false, "out/beach.bmp"},
	    {false, false, false, true, "out/beach.jpg"},
	    {false, false, true, false, "out/holiday07"},
	    {false, false, true, true, "out/holiday07.jpg"},
	    {false, true, false, true, "out/pics/beach.jpg"},
	    {false, true, true, true, "out/pics/holiday07.jpg"},
	    {true, false, false, true, "pics/beach.jpg"},
	    {true, true, false, true, "pics/beach.jpg"},
	    {true, false, true, false, "pics/holiday07"},
	    {true, true, true, false, "pics/holiday07"},
	    {true, false, false, false, "pics/beach.bmp"},
	    {true, true, false, false, "pics/beach.bmp"},
	};
	for (const Case& c : cases) {
		NamingRules rules = Rules(c.original, c.structure, c.base, c.extension);
		// No beach.bmp is ever made in this test: the path follows from the texts and the rules,
		// and the input need not exist.
		EXPECT_EQ(Path(rules, fRoot + "pics/beach.bmp"), fRoot + c.expected)
		    << c.original << c.structure << c.base << c.extension;
		// Only the structure rule in an output folder makes folders.
		EXPECT_EQ(fs::exists(fRoot + "out/pics"), !c.original && c.structure) << c.expected;
		// Cleared after each case, or the check above would find the folder that an earlier case
		// made.
		fs::remove_all(fRoot + "out/pics");
	}
}

TEST_F(OutputPathTest, MoreNamingCases)
{
	// The folder has a dot and the file in it has none. Looking for the extension must not go back
	// past the last slash, or my.pics/notes would turn into my.jpg.
	fs::create_directories(fRoot + "my.pics");
	// An extension starts at the last dot of the leaf: a.b.c gives a.b.jpg, and .hidden is all
	// extension, which leaves only .jpg. An empty new extension still leaves the dot, as in
	// "beach.".
	struct Case {
		const char* input;
		bool original, base, extension;
		const char* baseName;
		const char* extensionText;
		// The width is a minimum: 7 in width 2 is filled up to 07 and 0 in width 7 to 0000000, but
		// 123 in width 2 is written whole. An empty base name leaves the number alone as the name.
		int32 number, width;
		const char* expected;
	} cases[] = {
	    {"pics/notes", false, false, true, "holiday", "jpg", 7, 2, "out/notes.jpg"},
	    {"my.pics/notes", true, false, true, "holiday", "jpg", 7, 2, "my.pics/notes.jpg"},
	    {"pics/.hidden", false, false, true, "holiday", "jpg", 7, 2, "out/.jpg"},
	    {"pics/a.b.c", false, false, true, "holiday", "jpg", 7, 2, "out/a.b.jpg"},
	    {"pics/beach.bmp", false, true, false, "holiday", "jpg", 123, 2, "out/holiday123"},
	    {"pics/beach.bmp", false, true, true, "", "jpg", 7, 2, "out/07.jpg"},
	    {"pics/beach.bmp", false, false, true, "holiday", "", 7, 2, "out/beach."},
	    {"pics/beach.bmp", false, true, true, "img", "png", 0, 7, "out/img0000000.png"},
	};
	for (const Case& c : cases) {
		NamingRules rules = Rules(c.original, false, c.base, c.extension);
		rules.baseName = c.baseName;
		rules.extension = c.extensionText;
		EXPECT_EQ(Path(rules, fRoot + c.input, c.number, c.width), fRoot + c.expected) << c.input;
	}
}

TEST_F(OutputPathTest, RelativeFolders)
{
	// The comparison goes by characters and not by folder names: /boot/home/alps/x/ and
	// /boot/home/alpha/ part at index 14, inside "alps", so the relative folder is "s/x/". An
	// input directly in the common root, or in the root folder, gives an empty text and not a null
	// pointer.
	struct Case {
		const char* input;
		const char* commonRoot;
		const char* relative;
	} cases[] = {
	    {"/boot/home/pics/2001/may/a.gif", "/boot/home/", "pics/2001/may/"},
	    {"/boot/a.gif", "/boot/home/", "boot/"},
	    {"/boot/home/alps/x/a.gif", "/boot/home/alpha/", "s/x/"},
	    {"/boot/home/a.gif", "/boot/home/", ""},
	    {"/a.gif", "/boot/home/", ""},
	};
	for (const Case& c : cases) {
		// MaintainStructure sets the pointer to a string that the caller owns and releases with
		// free, the empty one included.
		char* relative = nullptr;
		MaintainStructure(&relative, c.input, c.commonRoot);
		ASSERT_NE(relative, nullptr);
		EXPECT_STREQ(relative, c.relative) << c.input;
		free(relative);
	}
	// The levels are made below the output folder.
	NamingRules rules = Rules(false, true, false, false);
	fs::create_directories(fRoot + "pics/2001/may");
	EXPECT_EQ(Path(rules, fRoot + "pics/2001/may/a.gif"), fRoot + "out/pics/2001/may/a.gif");
	EXPECT_TRUE(fs::is_directory(fRoot + "out/pics/2001/may"));
}

TEST_F(OutputPathTest, DuplicateNames)
{
	// MakeOutputPath only chooses a name and does not create the file, so each Touch below takes
	// the name just offered to force the next one. The first copy has no number; counting starts
	// with "copy 2".
	NamingRules rules = Rules(false, false, false, false);
	rules.overwrite = false;
	std::string input = fRoot + "pics/beach.bmp";
	Touch(input);
	EXPECT_EQ(Path(rules, input), fRoot + "out/beach.bmp");
	Touch(fRoot + "out/beach.bmp");
	EXPECT_EQ(Path(rules, input), fRoot + "out/beach copy.bmp");
	Touch(fRoot + "out/beach copy.bmp");
	EXPECT_EQ(Path(rules, input), fRoot + "out/beach copy 2.bmp");
	Touch(fRoot + "out/beach copy 2.bmp");
	EXPECT_EQ(Path(rules, input), fRoot + "out/beach copy 3.bmp");

	// The input itself is taken: a copy beside it, the input stays.
	NamingRules original = Rules(true, false, false, false);
	// The input was touched above, so its own name counts as taken here.
	original.overwrite = false;
	EXPECT_EQ(Path(original, input), fRoot + "pics/beach copy.bmp");
	original.overwrite = true;
	EXPECT_EQ(Path(original, input), input);

	// Without an extension.
	rules.changeBaseName = true;
	// The rules still forbid overwriting and now give holiday07. With no dot to put the text
	// before, " copy" goes to the end of the name.
	Touch(fRoot + "out/holiday07");
	EXPECT_EQ(Path(rules, input), fRoot + "out/holiday07 copy");

	// A free path also comes back as a string of its own, so the result is to be freed whether or
	// not the name was changed.
	char* free1 = MaintainDuplicate((fRoot + "out/none.bmp").c_str(), 1, 0);
	EXPECT_EQ(std::string(free1), fRoot + "out/none.bmp");
	free(free1);
	// "beach copy" and "beach copy 2" were both touched above, which makes 3 the first free
	// number.
	char* taken = MaintainDuplicate((fRoot + "out/beach.bmp").c_str(), 1, 0);
	EXPECT_EQ(std::string(taken), fRoot + "out/beach copy 3.bmp");
	free(taken);
}

TEST_F(OutputPathTest, PathsBeyondTheBuffersAreRefused)
{
	NamingRules rules = Rules(false, false, true, true);
	OutputName name;
	// The base name alone is made too long here, while the folders stay short.
	rules.baseName = std::string(600, 'b');
	EXPECT_EQ(MakeOutputPath(rules, (fRoot + "pics/a.bmp").c_str(), 1, 1, fRoot.c_str(), &name),
	          B_NAME_TOO_LONG);
	rules = Rules(false, true, false, false);
	std::string deep = "/";
	// Each round adds 7 characters to the first slash, so the loop stops at 1 + 186 * 7 = 1303.
	// With "/" as the common root, the structure rule carries all of these levels over below the
	// output folder.
	while (deep.size() < 1300)
		deep += "folder/";
	EXPECT_EQ(MakeOutputPath(rules, (deep + "a.bmp").c_str(), 1, 1, "/", &name), B_NAME_TOO_LONG);
}

// The desktop reads the extension: an output in another format than its input's takes its
// format's extension, unless the rules name the extension or the name is made from a base name.
TEST_F(OutputPathTest, AChangedFormatChangesTheExtension)
{
	// What counts is the format and not the spelling: image/jpg and image/jpeg are one format, so
	// beach.jpg and beach.jpeg keep their names. An output type without a known extension leaves
	// the name alone. The extension rule wins even where it does not fit, as in a WebP output
	// named a.jpg.
	struct Case {
		const char* leaf;
		const char* inputMime;
		const char* outputMime;
		bool base;
		bool extension;
		const char* expected;
	} cases[] = {
	    {"beach.png", "image/png", "image/jpeg", false, false, "out/beach.jpg"},
	    {"beach.jpeg", "image/jpeg", "image/jpeg", false, false, "out/beach.jpeg"},
	    {"beach.jpg", "image/jpg", "image/jpeg", false, false, "out/beach.jpg"},
	    {"scan.TIFF", "image/tiff", "image/png", false, false, "out/scan.png"},
	    {"notes", "image/bmp", "image/webp", false, false, "out/notes.webp"},
	    {"a.b.gif", "image/gif", "image/x-portable-pixmap", false, false, "out/a.b.ppm"},
	    {"a.png", "image/png", "image/x-targa", false, false, "out/a.tga"},
	    {"a.png", "image/png", "image/avif", false, false, "out/a.avif"},
	    {"a.png", "image/png", "image/jp2", false, false, "out/a.jp2"},
	    {"a.png", "image/png", "image/tiff", false, false, "out/a.tif"},
	    {"a.png", "image/png", "image/gif", false, false, "out/a.gif"},
	    {"a.png", "image/png", "image/bmp", false, false, "out/a.bmp"},
	    {"a.png", "image/png", "image/jpeg", false, true, "out/a.jpg"}, // X = jpg asked for
	    {"a.png", "image/png", "image/webp", false, true, "out/a.jpg"},
	    {"a.png", "image/png", "image/webp", true, false, "out/holiday07"},
	    {"a.png", "image/png", "application/x-unknown", false, false, "out/a.png"},
	};
	for (const Case& c : cases) {
		NamingRules rules = Rules(false, false, c.base, c.extension);
		OutputName name;
		std::string input = fRoot + "pics/" + c.leaf;
		ASSERT_EQ(MakeOutputPath(rules, input.c_str(), 7, 2, fRoot.c_str(), &name,
		                         ChangedExtension(c.inputMime, c.outputMime)),
		          B_OK);
		EXPECT_EQ(name.path, fRoot + c.expected) << c.leaf << " " << c.outputMime;
	}
	// In place, a picture of another format no longer takes the original's name.
	NamingRules rules = Rules(true, false, false, false);
	OutputName name;
	std::string input = fRoot + "pics/beach.png";
	// The number 0 and the width 1 leave no trace in the name, because the base name is kept.
	ASSERT_EQ(MakeOutputPath(rules, input.c_str(), 0, 1, fRoot.c_str(), &name,
	                         ChangedExtension("image/png", "image/jpeg")),
	          B_OK);
	EXPECT_EQ(name.path, fRoot + "pics/beach.jpg");
}

TEST_F(OutputPathTest, NamingTextsWithASlashAreRefused)
{
	// Only the first entry spells out std::pair; the others are converted to its type. "../x"
	// would lead out of the output folder and "a/b" into a folder below it, and the last entry
	// tries the same through the extension.
	for (auto [base, extension] : {std::pair{"../x", "jpg"}, {"a/b", "jpg"}, {"x", "j/../../p"}}) {
		NamingRules rules = Rules(false, false, true, true);
		rules.baseName = base;
		rules.extension = extension;
		OutputName name;
		std::string input = fRoot + "pics/beach.png";
		EXPECT_EQ(MakeOutputPath(rules, input.c_str(), 7, 2, fRoot.c_str(), &name), B_BAD_VALUE)
		    << base << " " << extension;
	}
}

TEST(PathHelpers, FindLastOccuranceAndFindWhereDiffer)
{
	// The result 0 has two meanings, no match and a match at the very start, so a caller cannot
	// tell them apart.
	EXPECT_EQ(FindLastOccurance("/boot/home/a.gif", '/'), 10);
	EXPECT_EQ(FindLastOccurance("/a.gif", '/'), 0) << "index 0 is never examined";
	EXPECT_EQ(FindLastOccurance("abc", 'x'), 0);
	// When the second string ends first, the result is its length, here 11, which is where the
	// part below the common root begins.
	EXPECT_EQ(FindWhereDiffer("/boot/home/pics/a.gif", "/boot/home/"), 11);
	EXPECT_EQ(FindWhereDiffer("/boot/home/alps/", "/boot/home/alpha/"), 14);
	EXPECT_EQ(FindWhereDiffer("", "/boot"), 0);
	EXPECT_EQ(FindWhereDiffer("abc", "xbc"), 0);
	// When the first string ends before any difference, the result is 0 and not its length, the
	// same answer as for a difference in the first character.
	EXPECT_EQ(FindWhereDiffer("/boot", "/boot/home"), 0) << "all of a matches";
}

TEST(PathHelpers, CounterWidthAndCommonRoot)
{
	// The width is the number of digits of the largest counter, but at most 7: 50000000 has eight
	// digits and still gets 7.
	const std::pair<int32, int32> widths[] = {{0, 1},      {9, 1},       {10, 2},
	                                          {25, 2},     {99, 2},      {100, 3},
	                                          {999999, 6}, {1000000, 7}, {50000000, 7}};
	for (auto [size, width] : widths)
		EXPECT_EQ(CounterWidth(size), width) << size;

	// The result is the parent of the shorter folder, not the longest common beginning. Here that
	// folder is /boot/home/pics/, so "pics/" stays part of the relative path. The next pair shares
	// only the first slash and still gives /x/, the parent of the shorter /x/y/.
	EXPECT_EQ(CommonRoot("/boot/home/pics/a.jpg", "/boot/home/pics/x/y/b.jpg"), "/boot/home/");
	EXPECT_EQ(CommonRoot("/a/b/c/d.jpg", "/x/y/e.jpg"), "/x/") << "the shorter one";
	EXPECT_EQ(CommonRoot("/a/b/c.jpg", "/x/y/e.jpg"), "/x/") << "equal: the last one's";
	EXPECT_EQ(CommonRoot("/c.jpg", "/x/y/e.jpg"), "") << "a file in the root folder";
}

TEST(PathHelpers, strNEWcpyReplacesTheString)
{
	// The first call starts from a null pointer, the second from a pointer that holds the first
	// text.
	char* text = nullptr;
	strNEWcpy(&text, "first");
	EXPECT_STREQ(text, "first");
	const char* longer = "a much longer second text";
	strNEWcpy(&text, longer);
	EXPECT_STREQ(text, longer);
	// The text is a copy of its own and not the pointer passed in, which is why it can be freed
	// below.
	EXPECT_NE(text, longer);
	free(text);
}

} // namespace
