// The settings record and its file: what is written, what comes back, and the loading rules.
#include <PrefsStorage.h>
#include <SettingsFile.h>
#include <TemporaryFiles.h>

#include <File.h>
#include <Node.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The tests look at the settings file from two sides: Text and WriteFile go straight to its
// attributes through BNode, while Save and Load go through SettingsFile, so a mistake made alike
// in writing and reading still shows. SetUp gives each fixture test empty folders, and records
// built on the spot supply the defaults that a load may leave standing. The later tests turn to
// what surrounds the file: the folders remembered for the panels, the replacement of the file as a
// whole, and the temporary files, whose names carry a process id that decides whether they may be
// removed.
class SettingsFileTest : public testing::Test {
protected:
	void SetUp() override
	{
		// Removing the whole folder also drops the attributes and temporary files of the test
		// before; a folder that is not there is no error for remove_all.
		fs::remove_all(SettingsFile::Folder());
		SettingsFile::CreateFolders();
	}

	// Text attribute name of the file as stored (without its NUL), or "<missing>".
	std::string Text(const char* name)
	{
		BNode node(SettingsFile::Path().c_str());
		char text[512];
		// The length counts the stored NUL, so an empty text reads as 1 and stays distinct from a
		// missing attribute.
		ssize_t length = node.ReadAttr(name, B_STRING_TYPE, 0, text, sizeof(text));
		// Covers the negative error codes as well as an attribute of no bytes, and keeps the index
		// length - 1 inside the buffer.
		if (length <= 0)
			return "<missing>";
		EXPECT_EQ(text[length - 1], '\0') << name << " is stored with its NUL";
		return std::string(text, length - 1);
	}
	// A settings file holding only these text attributes.
	void WriteFile(const std::vector<std::pair<const char*, std::string>>& texts)
	{
		// Attributes belong to the file's node, so emptying the old file would not be enough to
		// lose them; it has to be a new file.
		fs::remove(SettingsFile::Path());
		// The file must exist before BNode opens it, since BNode creates nothing.
		std::ofstream(SettingsFile::Path()).flush();
		BNode node(SettingsFile::Path().c_str());
		// The size + 1 stores the NUL too, the form Text expects; an empty text becomes one byte.
		for (const auto& [name, text] : texts)
			node.WriteAttr(name, B_STRING_TYPE, 0, text.c_str(), text.size() + 1);
	}
};

TEST_F(SettingsFileTest, StartUpMakesTheFoldersAndTheFirstSaveEverySetting)
{
	EXPECT_TRUE(fs::is_directory(SettingsFile::Folder() + "/filters"));
	PrefsStorage prefs;
	ViewSettings view;
	strNEWcpy(&view.OutputDirectoryPath, "/opt/Quernix/");
	// The failed load comes before the save, so the table below also shows what it leaves in the
	// two records.
	EXPECT_FALSE(SettingsFile::Load(&prefs, &view)) << "no file yet";
	ASSERT_EQ(SettingsFile::Save(prefs, view), B_OK);

	EXPECT_EQ(fs::file_size(SettingsFile::Path()), 0u) << "every value is an attribute";
	// Flags are stored as "0" or "1", points as two texts with six decimals, and folders not yet
	// set as empty texts rather than as missing attributes.
	struct Expected {
		const char* name;
		const char* text;
	} texts[] = {
	    {"WindowTopLeftPointX", "10.000000"},
	    {"WindowTopLeftPointY", "30.000000"},
	    {"PrefsWindowTopLeftPointX", "50.000000"},
	    {"PrefsWindowTopLeftPointY", "50.000000"},
	    {"FeedbackWindowTopLeftPointX", "50.000000"},
	    {"FeedbackWindowTopLeftPointY", "50.000000"},
	    {"LastPrefsPanel", "1"},
	    {"FilterNonImages", "1"},
	    {"OverWriteFiles", "0"},
	    {"MaintainDirStructure", "1"},
	    {"GenerateFileIcon", "0"},
	    {"SaveInOriginalFolder", "0"},
	    {"ChangeBaseName", "0"},
	    {"ChangeExtentionName", "0"},
	    {"OutputGraphicType", "0"},
	    {"ChangeBaseNameText", "temp"},
	    {"ChangeExtentionNameText", "temp"},
	    {"OutputDirectoryPath", "/opt/Quernix/"},
	    {"SaveWinPosition", "1"},
	    {"ResizeImageViewer", "0"},
	    {"SnapToScreenEdge", "1"},
	    {"ShowThumbnailSelected", "1"},
	    {"DeleteImageList", "1"},
	    {"SupportMailAddress", "support@quernix.example"},
	    {"MakerWebPage", "https://quernix.example/"},
	    {"LastOpenFolder", ""},
	    {"LastSaveFolder", ""},
	};
	for (const Expected& e : texts)
		EXPECT_EQ(Text(e.name), e.text) << e.name;

	BNode node(SettingsFile::Path().c_str());
	// Counting every attribute catches one that is written but not listed here: 27 texts in the
	// table and 5 colours make 32.
	int32 count = 0;
	char name[B_ATTR_NAME_LENGTH];
	while (node.GetNextAttrName(name) == B_OK)
		count++;
	EXPECT_EQ(count, 32);
	for (const char* colour : {"DragBoxColor", "ConversionStatusColor", "FilterBoxColor",
	                           "FileOptionsBoxColor", "MainBackgroundViewColor"}) {
		// Colours are the exception to text: four raw bytes in the order red, green, blue, alpha,
		// of which the first and third are looked at.
		attr_info info;
		ASSERT_EQ(node.GetAttrInfo(colour, &info), B_OK) << colour;
		EXPECT_EQ(info.type, (uint32)B_RGB_COLOR_TYPE);
		EXPECT_EQ(info.size, 4);
		uint8 bytes[4];
		node.ReadAttr(colour, B_RGB_COLOR_TYPE, 0, bytes, 4);
		EXPECT_EQ(bytes[0], 216);
		EXPECT_EQ(bytes[2], 216);
	}
}

TEST_F(SettingsFileTest, RoundTrip)
{
	PrefsStorage prefs;
	ViewSettings view;
	// The fractions used here, .25 and .5, are exact in binary and fit in six decimals, so the
	// points can be compared for equality after passing through text.
	prefs.MainWindowTopLeft = BPoint(123.25f, -4);
	prefs.PrefsWindowTopLeft = BPoint(7, 8);
	prefs.FeedbackWindowTopLeft = BPoint(9, 10.5f);
	prefs.LastPrefsPanel = 3;
	prefs.OverWriteFiles.value = true;
	prefs.MaintainDirStructure.value = false;
	prefs.ChangeBaseName.value = true;
	prefs.DeleteImageList.value = false;
	strNEWcpy(&prefs.ChangeBaseNameText.text, "holiday");
	strNEWcpy(&prefs.ChangeExtentionNameText.text, "png");
	view.FilterBoxColor = make_color(1, 2, 3, 4);
	view.OutputGraphicType = 0xC0FFEE01; // beyond the signed range: written negative
	strNEWcpy(&view.OutputDirectoryPath, "/data/out put/");
	prefs.Folders.Set(PanelFolders::kOpenFolder, "/data/pictures/2026 é");
	prefs.Folders.Set(PanelFolders::kSaveFolder, "/data/saved");
	ASSERT_EQ(SettingsFile::Save(prefs, view), B_OK);

	// Fresh records hold the defaults, so a changed value can only have come from the file.
	// FilterNonImages and DragBoxColor were left alone above and must come back as their defaults.
	PrefsStorage loaded;
	ViewSettings loadedView;
	ASSERT_TRUE(SettingsFile::Load(&loaded, &loadedView));
	EXPECT_EQ(loaded.MainWindowTopLeft, prefs.MainWindowTopLeft);
	EXPECT_EQ(loaded.PrefsWindowTopLeft, prefs.PrefsWindowTopLeft);
	EXPECT_EQ(loaded.FeedbackWindowTopLeft, prefs.FeedbackWindowTopLeft);
	EXPECT_EQ(loaded.LastPrefsPanel, 3);
	EXPECT_TRUE(loaded.OverWriteFiles.value);
	EXPECT_FALSE(loaded.MaintainDirStructure.value);
	EXPECT_TRUE(loaded.ChangeBaseName.value);
	EXPECT_FALSE(loaded.DeleteImageList.value);
	EXPECT_TRUE(loaded.FilterNonImages.value);
	EXPECT_STREQ(loaded.ChangeBaseNameText.text, "holiday");
	EXPECT_STREQ(loaded.ChangeExtentionNameText.text, "png");
	EXPECT_EQ(loadedView.FilterBoxColor, make_color(1, 2, 3, 4));
	EXPECT_EQ(loadedView.DragBoxColor, make_color(216, 216, 216, 255));
	// As a signed 32-bit number the value is -1056969215; converted back to unsigned it gains 2^32
	// and is 3237998081, or 0xC0FFEE01, again.
	EXPECT_EQ(loadedView.OutputGraphicType, 0xC0FFEE01u);
	EXPECT_STREQ(loadedView.OutputDirectoryPath, "/data/out put/");
	EXPECT_EQ(loaded.Folders.Get(PanelFolders::kOpenFolder), "/data/pictures/2026 é");
	EXPECT_EQ(loaded.Folders.Get(PanelFolders::kSaveFolder), "/data/saved");
	// Labels and frames always come from the defaults.
	EXPECT_STREQ(loaded.OverWriteFiles.label, "Overwrite files.");
	// Neither the label nor this limit is among the 32 attributes that a save writes.
	EXPECT_EQ(loaded.ChangeBaseNameText.maxBytes, 100);
}

TEST_F(SettingsFileTest, LoadingRules)
{
	std::string longPath = "/" + std::string(299, 'p');
	// Numbers are taken from the start of the text and the rest is ignored: "2 panels" is 2, "x12"
	// and "yes" are 0. A flag is true for any number but 0, so "-1" is true.
	WriteFile({{"OverWriteFiles", "2"},
	           {"FilterNonImages", "yes"},
	           {"GenerateFileIcon", "-1"},
	           {"OutputDirectoryPath", longPath},
	           {"WindowTopLeftPointX", "x12"},
	           {"LastPrefsPanel", "2 panels"},
	           {"ChangeBaseNameText", ""}});
	PrefsStorage prefs;
	ViewSettings view;
	strNEWcpy(&view.OutputDirectoryPath, "/app/");
	ASSERT_TRUE(SettingsFile::Load(&prefs, &view));
	EXPECT_TRUE(prefs.OverWriteFiles.value) << "\"2\" is true";
	EXPECT_FALSE(prefs.FilterNonImages.value) << "\"yes\" is false";
	EXPECT_TRUE(prefs.GenerateFileIcon.value);
	// Of the 300 bytes stored, the slash and the first 254 letters are kept.
	EXPECT_EQ(std::string(view.OutputDirectoryPath), longPath.substr(0, 255));
	// The default is 10, so 0 shows that the bad text was read and not passed over. X and Y are
	// separate attributes, and Y keeps its own default.
	EXPECT_EQ(prefs.MainWindowTopLeft.x, 0) << "no number is 0";
	EXPECT_EQ(prefs.MainWindowTopLeft.y, 30) << "missing: the default";
	EXPECT_EQ(prefs.LastPrefsPanel, 2);
	EXPECT_STREQ(prefs.ChangeBaseNameText.text, "") << "an empty text is one NUL byte";
	EXPECT_TRUE(prefs.MaintainDirStructure.value) << "missing: the default";
	EXPECT_EQ(view.DragBoxColor, make_color(216, 216, 216, 255));
	EXPECT_EQ(prefs.Folders.Get(PanelFolders::kOpenFolder), "") << "a file without the folders";
	EXPECT_EQ(prefs.Folders.Get(PanelFolders::kSaveFolder), "");
}

TEST_F(SettingsFileTest, AFolderTooLongToReadBackIsKeptAsItsLongestParentThatFits)
{
	std::string parent = "/" + std::string(200, 'a') + "/" + std::string(40, 'b'); // 242
	std::string fits = parent + "/" + std::string(12, 'c');                        // 255
	PrefsStorage prefs;
	ViewSettings view;
	prefs.Folders.Set(PanelFolders::kOpenFolder, fits);
	// The path has 258 bytes. Without "/e" it still has 256, one too many, so the next parent, of
	// 242, is kept. A plain cut at 255 would give the folder in fits, which was never chosen.
	prefs.Folders.Set(PanelFolders::kSaveFolder, fits + "d/e");
	ASSERT_EQ(SettingsFile::Save(prefs, view), B_OK);
	EXPECT_EQ(Text("LastOpenFolder"), fits);
	EXPECT_EQ(Text("LastSaveFolder"), parent) << "not cut inside a name";
}

TEST(NearestExistingFolderTest, AFolderThatHasGoneGivesWayToItsNearestParent)
{
	// The process id keeps runs at the same time out of each other's folder.
	fs::path base = fs::temp_directory_path() / ("nearest-" + std::to_string(getpid()));
	fs::create_directories(base / "kept");
	std::ofstream((base / "kept" / "file").string()) << "x";
	// An existing folder comes back exactly as given, with its trailing slash if it has one. A
	// file is not a folder, so its parent is the answer, and a path that does not start at the
	// root gives an empty text.
	struct Case {
		std::string folder;
		std::string expected;
	} cases[] = {
	    {(base / "kept").string(), (base / "kept").string()},
	    {(base / "kept").string() + "/", (base / "kept").string() + "/"},
	    {(base / "gone").string(), base.string()},
	    {(base / "gone" / "deeper" / "").string(), base.string()},
	    {(base / "kept" / "file").string(), (base / "kept").string()},
	    {"/", "/"},
	    {"", ""},
	    {"relative/folder", ""},
	};
	for (const Case& c : cases)
		EXPECT_EQ(NearestExistingFolder(c.folder), c.expected) << c.folder;
	fs::remove_all(base);
}

TEST_F(SettingsFileTest, SaveReplacesTheWholeFileAndNeedsTheFolder)
{
	PrefsStorage prefs;
	ViewSettings view;
	strNEWcpy(&view.OutputDirectoryPath, "/a/");
	WriteFile({{"Stale", "left over"}});
	ASSERT_EQ(SettingsFile::Save(prefs, view), B_OK);
	EXPECT_EQ(Text("Stale"), "<missing>") << "a complete new file took the old one's place";
	int32 files = 0;
	// Entries of all kinds are counted, so a temporary file left by the save would make three.
	for (const auto& entry : fs::directory_iterator(SettingsFile::Folder())) {
		(void)entry;
		files++;
	}
	EXPECT_EQ(files, 2) << "config and filters, no temporary file left";

	fs::remove_all(SettingsFile::Folder());
	// Save reports the failure and does not make the folder itself; that is left to CreateFolders.
	EXPECT_NE(SettingsFile::Save(prefs, view), B_OK);
	EXPECT_FALSE(fs::exists(SettingsFile::Folder()));
}

// The id of a process that has ended.
pid_t EndedProcess()
{
	pid_t child = fork();
	// _exit skips the exit handlers and the flushing of output buffers that the child has copied
	// from the test program.
	if (child == 0)
		_exit(0);
	// Until it is waited for, an ended child still holds its process id and would pass for a
	// running one.
	waitpid(child, nullptr, 0);
	return child;
}

TEST_F(SettingsFileTest, TemporaryFilesOfEndedProcessesGoAtTheNextLoad)
{
	std::string folder = SettingsFile::Folder() + "/";
	std::string ended = std::to_string(EndedProcess());
	std::string own = std::to_string(getpid());
	struct Case {
		std::string name;
		bool removed;
	} cases[] = {
	    {".config-" + ended + "-a1B2c3", true}, // a save cut short
	    {".config-" + own + "-d4E5f6", false},  // this process's own, in use
	    {".config-1-g7H8i9", false},            // a process still running
	    {".config-" + ended, false},            // not a temporary name
	    {".config-12x4-j0K1l2", false},
	    {".quernix-" + ended + "-m3N4o5", false}, // another kind
	    {"config-" + ended + "-p6Q7r8", false},
	};
	for (const Case& c : cases)
		std::ofstream(folder + c.name) << "x";
	PrefsStorage prefs;
	ViewSettings view;
	// No settings file exists here, so the result is of no interest: the removal takes place even
	// when there is nothing to load.
	SettingsFile::Load(&prefs, &view);
	for (const Case& c : cases)
		EXPECT_EQ(fs::exists(folder + c.name), !c.removed) << c.name;

	// The output folder's kind, and a folder of that name is never removed.
	fs::create_directory(folder + ".quernix-" + ended + "-dir");
	// The file of this kind survived the load above, which removes only names beginning with
	// ".config-"; with the other kind named, it goes.
	TemporaryFiles::RemoveLeftovers(SettingsFile::Folder(), "quernix");
	EXPECT_FALSE(fs::exists(folder + ".quernix-" + ended + "-m3N4o5"));
	EXPECT_TRUE(fs::is_directory(folder + ".quernix-" + ended + "-dir"));
}

TEST_F(SettingsFileTest, TrackedTemporaryFilesGoWhenTheProcessEndsAtOnce)
{
	std::string folder = SettingsFile::Folder() + "/";
	std::string first = TemporaryFiles::UniqueName(folder, "quernix");
	std::string second = TemporaryFiles::UniqueName(folder, "quernix");
	EXPECT_NE(first, second);
	// rfind from position 0 can match only at the start, so 0 means that the path begins with this
	// text.
	EXPECT_EQ(first.rfind(folder + ".quernix-" + std::to_string(getpid()) + "-", 0), 0u) << first;
	for (const std::string& path : {first, second}) {
		std::ofstream(path) << "x";
		TemporaryFiles::Track(path);
	}
	// Stands for a file that has been moved to its final place: were it still tracked, the removal
	// would delete finished work.
	TemporaryFiles::Untrack(second);
	TemporaryFiles::RemoveTracked();
	EXPECT_FALSE(fs::exists(first));
	EXPECT_TRUE(fs::exists(second)) << "placed meanwhile: no longer the process's to remove";
}

} // namespace
