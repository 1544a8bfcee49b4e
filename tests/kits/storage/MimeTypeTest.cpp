/*
 * Drives BMimeType from the spelling of type names to the database behind them: installing,
 * changing, listing and deleting types, and guessing types from names or data. Several tests look
 * past the interface at what a change leaves on disk, namely an entry file of the library's own
 * and a shared-mime-info package for the desktop. One test puts a script in place of
 * update-mime-database to watch when the desktop's cache is rebuilt. The fixture points
 * XDG_DATA_HOME at a temporary folder before each test body runs.
 */
#include <FindDirectory.h>
#include <Message.h>
#include <MimeType.h>
#include <Node.h>
#include <NodeInfo.h>
#include <OS.h>
#include <Path.h>

#include <gtest/gtest.h>

#include "TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// Each test has a MIME database of its own.
class MimeTypeTest : public testing::Test {
protected:
	// Must stay ahead of fDataHome: members are initialised in the order of declaration, and the
	// variable's value is taken from this folder's path.
	TempFolder fData;
	ScopedEnv fDataHome{"XDG_DATA_HOME", fData.Path().c_str()};
};

// Asks find_directory instead of using fData, so the tests look in the folder that the look-up
// itself resolves to.
std::string DataFolder()
{
	BPath path;
	EXPECT_EQ(find_directory(B_USER_DATA_DIRECTORY, &path), B_OK);
	return path.Path();
}

// A missing file reads as an empty string; the cache test relies on this while it polls for a log
// that may not exist yet.
std::string FileText(const std::string& path)
{
	std::ifstream file(path);
	return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

TEST_F(MimeTypeTest, Validity)
{
	const char* valid[] = {
	    "image/png",     "image",     "text/x-vnd.Quernix-imagelist", "application/vnd.ms-excel",
	    "image/svg+xml", "video/3gpp"};
	const char* invalid[] = {
	    "",    "/png",       "image/",      "image/png/x", "../x",        "../../x",
	    "./x", "im age/png", "image/p\"ng", "image/p=ng",  "text/.hidden"};
	for (const char* type : valid) {
		// The static check and the constructor must agree on every name, here and for the invalid
		// ones below.
		EXPECT_TRUE(BMimeType::IsValid(type)) << type;
		EXPECT_EQ(BMimeType(type).InitCheck(), B_OK) << type;
	}
	for (const char* type : invalid) {
		EXPECT_FALSE(BMimeType::IsValid(type)) << type;
		EXPECT_EQ(BMimeType(type).InitCheck(), B_BAD_VALUE) << type;
	}
	EXPECT_FALSE(BMimeType::IsValid(nullptr));
	// The prefix "a/" brings the name to two characters more than B_MIME_TYPE_LENGTH.
	EXPECT_FALSE(BMimeType::IsValid(("a/" + std::string(B_MIME_TYPE_LENGTH, 'b')).c_str()));
}

TEST_F(MimeTypeTest, SupertypesContainTheirSubtypes)
{
	struct Case {
		const char* container;
		const char* type;
		bool contains;
	};
	// "videos/mp4" begins with "video", and "image/pngx" with "image/png", yet neither is
	// contained: a match must end at the slash or at the end of the name. Case does not count.
	const Case cases[] = {
	    {"video", "video/mp4", true},     {"video", "VIDEO/x-matroska", true},
	    {"video", "video", true},         {"video", "videos/mp4", false},
	    {"video", "image/png", false},    {"video", "not a type", false},
	    {"image/png", "image/png", true}, {"image/png", "image/pngx", false},
	    {"image/png", "image", false},
	};
	for (const Case& c : cases) {
		BMimeType container(c.container);
		EXPECT_EQ(container.Contains(c.type), c.contains) << c.container << " " << c.type;
		BMimeType type(c.type);
		// For "not a type" this object failed its own initialisation; it must be answered with
		// false like the bare string.
		EXPECT_EQ(container.Contains(&type), c.contains) << c.container << " " << c.type;
	}

	BMimeType png("image/png");
	EXPECT_FALSE(png.IsSupertypeOnly());
	BMimeType super;
	ASSERT_EQ(png.GetSupertype(&super), B_OK);
	EXPECT_STREQ(super.Type(), "image");
	EXPECT_TRUE(super.IsSupertypeOnly());
	// A supertype has none above it. The object is both source and target here.
	EXPECT_EQ(super.GetSupertype(&super), B_BAD_VALUE);
	EXPECT_TRUE(png == "IMAGE/PNG");
	EXPECT_FALSE(png == BMimeType("image/jpeg"));
}

TEST_F(MimeTypeTest, InstalledTypeReadsBack)
{
	BMimeType type("text/x-vnd.Test-list");
	ASSERT_FALSE(type.IsInstalled());
	char text[B_MIME_TYPE_LENGTH];
	// The same status as for an installed type that lacks the field, so callers need IsInstalled()
	// to tell the two apart.
	EXPECT_EQ(type.GetShortDescription(text), B_ENTRY_NOT_FOUND);
	ASSERT_EQ(type.Install(), B_OK);
	EXPECT_TRUE(type.IsInstalled());
	EXPECT_EQ(type.Install(), B_FILE_EXISTS);

	BMessage extensions;
	// Given once without and once with a leading dot; both must read back without it, ".tst2" as
	// "tst2".
	extensions.AddString("extensions", "tstl");
	extensions.AddString("extensions", ".tst2");
	ASSERT_EQ(type.SetFileExtensions(&extensions), B_OK);
	ASSERT_EQ(type.SetShortDescription("Test list file"), B_OK);
	ASSERT_EQ(type.SetLongDescription("A list file of the tests & more"), B_OK);
	ASSERT_EQ(type.SetPreferredApp("application/x-vnd.Ostrel-Quernix"), B_OK);
	// The refused value must leave the one before it in place, which the read through the second
	// object confirms.
	EXPECT_EQ(type.SetPreferredApp("no app"), B_BAD_VALUE);

	// A new object finds it all in the database.
	BMimeType again("text/x-vnd.test-LIST");
	// The name differs from the installed one in case only, and must lead to the same entry.
	EXPECT_TRUE(again.IsInstalled());
	BMessage read;
	ASSERT_EQ(again.GetFileExtensions(&read), B_OK);
	const char* extension;
	ASSERT_EQ(read.FindString("extensions", 0, &extension), B_OK);
	EXPECT_STREQ(extension, "tstl");
	ASSERT_EQ(read.FindString("extensions", 1, &extension), B_OK);
	EXPECT_STREQ(extension, "tst2");
	// No third extension may turn up.
	EXPECT_NE(read.FindString("extensions", 2, &extension), B_OK);
	ASSERT_EQ(again.GetShortDescription(text), B_OK);
	EXPECT_STREQ(text, "Test list file");
	ASSERT_EQ(again.GetLongDescription(text), B_OK);
	EXPECT_STREQ(text, "A list file of the tests & more");
	ASSERT_EQ(again.GetPreferredApp(text), B_OK);
	EXPECT_STREQ(text, "application/x-vnd.Ostrel-Quernix");

	BMessage types;
	ASSERT_EQ(BMimeType::GetInstalledTypes(&types), B_OK);
	bool listed = false;
	const char* name;
	// FindString fails at the first index past the end, which ends the loop. The comparison is
	// exact, so the list must keep the spelling used at installation.
	for (int32 i = 0; types.FindString("types", i, &name) == B_OK; i++)
		listed |= strcmp(name, "text/x-vnd.Test-list") == 0;
	EXPECT_TRUE(listed);

	// The entry is a text file that starts with its type.
	std::string entry = FileText(DataFolder() + "/Quernix/mime/text=x-vnd.test-list");
	// The file name is in lower case with "=" for the slash, which a file name cannot hold, while
	// the contents keep the original spelling. 26 is the length of that first line, line break
	// included.
	EXPECT_EQ(entry.compare(0, 26, "type=text/x-vnd.Test-list\n"), 0) << entry;
	// The line breaks on both sides make this match a whole line, not part of another one.
	EXPECT_NE(entry.find("\nextension=tstl\n"), std::string::npos) << entry;

	// The desktop learns the type from a shared-mime-info package.
	std::string package = DataFolder() + "/mime/packages/Quernix-text=x-vnd.test-list.xml";
	std::string xml = FileText(package);
	EXPECT_NE(xml.find("<mime-type type=\"text/x-vnd.Test-list\">"), std::string::npos) << xml;
	EXPECT_NE(xml.find("<glob pattern=\"*.tstl\"/>"), std::string::npos) << xml;
	EXPECT_NE(xml.find("<comment>Test list file</comment>"), std::string::npos) << xml;

	// Files of the type are known by their extension now, although their contents are text.
	TempFolder folder;
	// The extension is in upper case, so the match must ignore case.
	std::string list = folder.Write("images.TSTL", "/pictures/a.png\n/pictures/b.png\n");
	BNode node(list.c_str());
	BNodeInfo info(&node);
	ASSERT_EQ(info.GetType(text), B_OK);
	EXPECT_STREQ(text, "text/x-vnd.Test-list");

	// Deleting must withdraw the desktop's package too. The same BNodeInfo then answers from the
	// contents again, so the type found earlier must not have been remembered.
	ASSERT_EQ(type.Delete(), B_OK);
	EXPECT_FALSE(type.IsInstalled());
	EXPECT_FALSE(std::filesystem::exists(package));
	ASSERT_EQ(info.GetType(text), B_OK);
	EXPECT_STREQ(text, "text/plain");
}

TEST_F(MimeTypeTest, SettingOnATypeInstallsIt)
{
	BMimeType type("application/x-vnd.Test-implicit");
	// There is no call to Install() before this; the setter must create the entry.
	ASSERT_EQ(type.SetShortDescription("Implicit"), B_OK);
	EXPECT_TRUE(type.IsInstalled());
	// Null removes the one field.
	ASSERT_EQ(type.SetShortDescription(nullptr), B_OK);
	char text[B_MIME_TYPE_LENGTH];
	EXPECT_EQ(type.GetShortDescription(text), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(BMimeType().Install(), B_NO_INIT);
}

TEST_F(MimeTypeTest, TheDesktopsCacheIsRebuiltOneRunAtATimeAfterTheLastChange)
{
	// A stand-in for the desktop's update-mime-database that notes its runs and any overlap.
	std::string tools = fData.Path() + "tools";
	std::filesystem::create_directories(tools);
	std::string log = fData.Path() + "runs";
	// How the script tells: mkdir fails while another run's marker folder exists, and that run
	// logs "overlap". Each run counts the packages before it sleeps for a second, so "run 6" comes
	// from a run that began after all six types were written.
	std::string program = tools + "/update-mime-database";
	// Runs for the other tests' folders, still queued, are not its business.
	std::ofstream(program) << "#!/bin/sh\n[ \"$1\" = '" << DataFolder() << "/mime' ] || exit 0\n"
	                       << "mkdir \"$1.running\" 2>/dev/null || echo overlap >>'" << log
	                       << "'\nseen=$(ls \"$1/packages\" | wc -l)\nsleep 1\n"
	                       << "echo \"run $seen\" >>'" << log << "'\nrmdir \"$1.running\"\n";
	std::filesystem::permissions(program, std::filesystem::perms::owner_all);
	// The script's folder comes first, so it is found ahead of an installed program of that name.
	// The rest of PATH stays because the script needs tools such as ls and wc.
	std::string path = tools + ":" + (getenv("PATH") != nullptr ? getenv("PATH") : "");
	ScopedEnv tool("PATH", path.c_str());

	for (int i = 0; i < 6; i++) {
		BMimeType type(("application/x-vnd.Test-cache" + std::to_string(i)).c_str());
		ASSERT_EQ(type.SetShortDescription("Cached"), B_OK);
		// Six pauses of 50 ms make about 0.3 s, less than the second a run sleeps.
		snooze(50000);
	}
	// The six changes come well within the first run; the one run after it sees them all.
	bigtime_t deadline = system_time() + 30000000;
	// Polls every 50 ms and gives up after 30 s; times are in microseconds. On a timeout the
	// checks below fail and print the log.
	while (FileText(log).find("run 6\n") == std::string::npos && system_time() < deadline)
		snooze(50000);
	// A run writes its log line before it removes its marker folder; the pause gives that last
	// step time to finish.
	snooze(300000);
	std::string runs = FileText(log);
	EXPECT_EQ(runs.find("overlap"), std::string::npos) << runs;
	// One line per run, so six lines would mean one run for each change, with none merged.
	EXPECT_LT(std::count(runs.begin(), runs.end(), '\n'), 6) << "changes during a run wait for it";
	EXPECT_EQ(runs.substr(runs.rfind("run ")), "run 6\n") << "the last run sees every change";
}

TEST_F(MimeTypeTest, DatabaseStaysInItsFolderAndSurvivesDamage)
{
	BMimeType type("application/x.odd+name");
	ASSERT_EQ(type.Install(), B_OK);
	std::string folder = DataFolder() + "/Quernix/mime";
	std::string entry = folder + "/application=x.odd+name";
	ASSERT_TRUE(std::filesystem::exists(entry));

	// Replaces the whole entry, so not even the line with the type is left.
	std::ofstream(entry, std::ios::trunc) << "this is no entry";
	char text[B_MIME_TYPE_LENGTH];
	// Damage is told apart from a missing description, which would give B_ENTRY_NOT_FOUND.
	EXPECT_EQ(type.GetShortDescription(text), B_BAD_DATA);
	// Setting something writes a sound entry again.
	ASSERT_EQ(type.SetShortDescription("Odd"), B_OK);
	ASSERT_EQ(type.GetShortDescription(text), B_OK);
	EXPECT_STREQ(text, "Odd");
	EXPECT_EQ(type.Delete(), B_OK);
}

TEST_F(MimeTypeTest, GuessesFromNamesAndData)
{
	BMimeType type;
	// No such file exists: this overload goes by the name alone, in any case.
	ASSERT_EQ(BMimeType::GuessMimeType("holiday/photo.JPEG", &type), B_OK);
	EXPECT_STREQ(type.Type(), "image/jpeg");
	ASSERT_EQ(BMimeType::GuessMimeType("no-extension", &type), B_OK);
	// An unknown name is no error; it gets the generic type.
	EXPECT_STREQ(type.Type(), "application/octet-stream");
	const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0,    0,    0,
	                             13,   'I', 'H', 'D', 'R',  0,    0,    0,    1,    0,    0,
	                             0,    1,   8,   6,   0,    0,    0,    0x1f, 0x15, 0xc4, 0x89};
	// Bytes in memory have no name, so the contents alone must decide.
	ASSERT_EQ(BMimeType::GuessMimeType(png, sizeof(png), &type), B_OK);
	EXPECT_STREQ(type.Type(), "image/png");
}
