// quernix-batch, the built program, on folder trees of the test's own.
#include "../../support/TestVideos.h"

#include <Bitmap.h>
#include <BitmapStream.h>
#include <File.h>
#include <Message.h>
#include <Node.h>
#include <NodeInfo.h>
#include <TranslationUtils.h>
#include <TranslatorFormats.h>
#include <TranslatorRoster.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives a pixel a colour made from its position, so that a test can tell which pixel it reads:
// Pattern(4, 0) is 0xffa00000, as 4 * 40 = 160. This holds for small pictures only. From x = 7 red
// passes 255 and its upper bits fall on the alpha byte, which is all ones anyway; from y = 6 green
// runs over into red. Larger pictures are merely the same on every run.
uint32 Pattern(int32 x, int32 y)
{
	return 0xff000000u | (uint32)(x * 40) << 16 | (uint32)(y * 50) << 8 | (uint32)(x * y);
}

// Makes the missing parent folders and writes the picture through the translator roster. An ASSERT
// here leaves only this function: the test is marked as failed but goes on after the call.
void WritePng(const std::string& path, int32 width = 5, int32 height = 3)
{
	fs::create_directories(fs::path(path).parent_path());
	// A BRect includes its right and bottom edges, hence the minus one.
	BBitmap* bitmap = new BBitmap(BRect(0, 0, width - 1, height - 1), B_RGB32);
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++) {
			uint32 p = Pattern(x, y);
			memcpy(static_cast<uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow() + 4 * x, &p, 4);
		}
	}
	// The stream owns the bitmap from here on and deletes it with itself.
	BBitmapStream stream(bitmap);
	BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	ASSERT_EQ(
	    BTranslatorRoster::Default()->Translate(&stream, nullptr, nullptr, &file, B_PNG_FORMAT),
	    B_OK);
}

struct Result {
	int status = -1;
	std::string out;
	std::string err;
};

// Gives each test a new folder and clears the saved settings beforehand, so that what one test
// stores does not change the next. Tests build their input below fRoot, run the tool through the
// shell and compare its status, its text and the files it left.
class BatchToolTest : public testing::Test {
protected:
	void SetUp() override
	{
		// mkdtemp() replaces the X characters in place, so this has to be a writable array.
		char folder[] = "/tmp/quernix-cli-XXXXXX";
		ASSERT_NE(mkdtemp(folder), nullptr);
		// Ends in a slash; the tests append names to it directly.
		fRoot = std::string(folder) + "/";
		// XDG_CONFIG_HOME has to be set, and to a folder whose Quernix settings may be deleted.
		fs::remove_all(std::string(getenv("XDG_CONFIG_HOME")) + "/Quernix");
	}
	void TearDown() override { fs::remove_all(fRoot); }

	Result Run(const std::string& arguments)
	{
		// The arguments pass through the shell, which is why format names with a space are quoted
		// in the tests.
		return RunCommand(std::string(QUERNIX_DIR "/quernix-batch ") + arguments);
	}
	// A whole command line, with its standard output and error.
	Result RunCommand(const std::string& line)
	{
		// Both files lie directly in fRoot, beside the folders that Files() is asked to list, and
		// are overwritten by the next run.
		std::string command = line + " >" + fRoot + "stdout 2>" + fRoot + "stderr";
		Result result;
		int status = system(command.c_str());
		// A command that did not exit by itself, such as one ended by a signal, gives -1, which
		// equals none of the statuses the tests expect.
		result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
		result.out = Slurp(fRoot + "stdout");
		result.err = Slurp(fRoot + "stderr");
		return result;
	}
	static std::string Slurp(const std::string& path)
	{
		std::ifstream file(path);
		std::stringstream text;
		text << file.rdbuf();
		return text.str();
	}
	// Every file below folder, relative to it.
	std::set<std::string> Files(const std::string& folder)
	{
		// The iterator throws when the folder does not exist, so a run that made no output folder
		// fails the test here. Folders themselves are not listed, nor are links to folders
		// followed.
		std::set<std::string> files;
		for (const auto& entry : fs::recursive_directory_iterator(fRoot + folder)) {
			if (entry.is_regular_file())
				files.insert(fs::relative(entry.path(), fRoot + folder).string());
		}
		return files;
	}

	std::string fRoot;
};

TEST_F(BatchToolTest, ConvertsAFolderTreeWithTheWindowsNamesAndNumbers)
{
	WritePng(fRoot + "in/top.png");
	WritePng(fRoot + "in/deep/er/bottom.png");
	WritePng(fRoot + "in/deep/middle.png");
	std::ofstream(fRoot + "in/deep/notes.txt") << "words\n";
	fs::create_directory_symlink(fRoot + "in", fRoot + "in/deep/loop"); // back to a parent
	// top.png is given twice, through its folder and by name, and the link leads back to in; still
	// each picture counts once, which makes 3. The one file left out is notes.txt.
	Result r = Run("-f 'PNG image' -F mirror --base-name shot --extension png -o " + fRoot +
	               "out --flat " + fRoot + "in " + fRoot + "in/top.png");
	EXPECT_EQ(r.status, 0) << r.out << r.err;
	EXPECT_EQ(r.out, "3 converted, 0 skipped, 0 failed (1 files that are no pictures left out)\n");
	EXPECT_EQ(r.err, "") << "no progress line when standard error is no terminal";
	// Sorted shallower folders first, numbered in that order.
	EXPECT_EQ(Files("out"), (std::set<std::string>{"shot0.png", "shot1.png", "shot2.png"}));
	std::unique_ptr<BBitmap> first(
	    BTranslationUtils::GetBitmapFile((fRoot + "out/shot0.png").c_str()));
	ASSERT_NE(first, nullptr);
	// The picture is 5 wide, so after mirroring its first pixel is the one from x = 4, with red at
	// 160. The alpha byte is masked out of the comparison.
	uint32 p;
	memcpy(&p, first->Bits(), 4);
	EXPECT_EQ(p & 0xffffff, Pattern(4, 0) & 0xffffff) << "top.png, mirrored";
	std::unique_ptr<BBitmap> last(
	    BTranslationUtils::GetBitmapFile((fRoot + "out/shot2.png").c_str()));
	ASSERT_NE(last, nullptr);
}

TEST_F(BatchToolTest, KeepsTheFolderStructureBelowTheCommonRoot)
{
	WritePng(fRoot + "photos/2024/a.png");
	WritePng(fRoot + "photos/2024/may/b.png");
	// The root follows from the pictures, not from the folder named: both lie in 2024 or below it,
	// so that folder keeps its name in the output and photos is dropped.
	Result r = Run("-f 'PNG image' --keep-structure -o " + fRoot + "out " + fRoot + "photos");
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(Files("out"), (std::set<std::string>{"2024/a.png", "2024/may/b.png"}));
}

TEST_F(BatchToolTest, ExitStatus)
{
	WritePng(fRoot + "in/good.png");
	// Starts with the first four bytes of a PNG signature, after which nothing fits the format.
	std::ofstream(fRoot + "in/broken.png") << "\x89PNG but nothing else";
	{
		// Typed as a picture, so that the filter rule lets it in.
		BNode node((fRoot + "in/broken.png").c_str());
		BNodeInfo(&node).SetType("image/png");
	}
	// One good and one bad input: the good one is still written, the bad one is named on standard
	// error, and the status is 1.
	Result r = Run("--no-settings -f 'PNG image' -o " + fRoot + "out " + fRoot + "in");
	EXPECT_EQ(r.status, 1) << "one input did not convert";
	EXPECT_NE(r.out.find("1 converted, 0 skipped, 1 failed"), std::string::npos) << r.out;
	EXPECT_EQ(r.err, "quernix-batch: " + fRoot + "in/broken.png: not a picture\n");

	// A command line that cannot be carried out gives 2, while an input that is missing gives 1,
	// as the last check of this test shows.
	EXPECT_EQ(Run("-f 'No such format' " + fRoot + "in").status, 2);
	EXPECT_EQ(Run("-F no-such-filter " + fRoot + "in").status, 2);
	EXPECT_EQ(Run("--jobs zero " + fRoot + "in").status, 2);
	// Shards count from 0, so the last of four is 3/4 and 4/4 is out of range. The others have a
	// negative number, a count of zero, no count, no digits, and text after the count.
	for (const char* shard : {"4/4", "-1/4", "1/0", "1", "a/b", "1/2x"})
		EXPECT_EQ(Run(std::string("--shard ") + shard + " " + fRoot + "in").status, 2) << shard;
	EXPECT_EQ(Run("-f 'PNG image' " + fRoot + "missing").status, 1);
}

TEST_F(BatchToolTest, ABadCommandLineNamesTheOptionItStumblesOn)
{
	// Short options may be run together: in -qz the q is accepted and the z is named, and
	// -dash.jpg fails at its first letter. Long options are named back as typed, with their value.
	const struct {
		const char* arguments;
		const char* named;
	} cases[] = {
	    {"-o out -dash.jpg", "unknown option: -d"}, // a file name read as options
	    {"-qz in", "unknown option: -z"},
	    {"-o out --bogus in", "unknown option: --bogus"},
	    {"--format=png --bogus=1 in", "unknown option: --bogus=1"},
	    {"--flat -zq in", "unknown option: -z"},
	    {"--dry=1 in", "unknown option: --dry=1"}, // an option of no value, abbreviated
	    {"in -o", "option needs a value: -o"},
	    {"in --format", "option needs a value: --format"},
	};
	// The test creates none of the inputs named here, and the expected text mentions only the
	// option: the command line is judged before the inputs are looked at.
	for (const auto& c : cases) {
		Result r = Run(c.arguments);
		EXPECT_EQ(r.status, 2) << c.arguments;
		EXPECT_EQ(r.err, std::string("quernix-batch: ") + c.named + "\nTry quernix-batch --help.\n")
		    << c.arguments;
	}
}

TEST_F(BatchToolTest, ShardsTogetherWriteWhatOneRunWrites)
{
	// Two folders with the same names: flattened, the second ones get " copy" names.
	for (int i = 0; i < 6; i++)
		WritePng(fRoot + "in/a/p" + std::to_string(i) + ".png", 3 + i, 2);
	// Shapes differ from those in folder a, 2 by 3 against 3 by 2 for p0, so a name given to the
	// wrong picture shows when contents are compared.
	for (int i = 0; i < 3; i++)
		WritePng(fRoot + "in/b/p" + std::to_string(i) + ".png", 2, 3 + i);
	const char* namings[] = {"--flat", "--flat --base-name shot", "--keep-structure"};
	for (const char* naming : namings) {
		SCOPED_TRACE(naming);
		// Each naming starts without output folders; names left by the one before would add to the
		// list or change the names chosen.
		fs::remove_all(fRoot + "one");
		fs::remove_all(fRoot + "four");
		std::string options = std::string("--no-settings -f 'PNG image' ") + naming + " ";
		ASSERT_EQ(Run(options + "-j 1 -o " + fRoot + "one " + fRoot + "in").status, 0);
		// The four shards at once, into one folder.
		std::string shards;
		// Every shard gets the same options and inputs and differs only in its number. The
		// ampersand puts it in the background, so that all four write into the folder at the same
		// time.
		for (int k = 0; k < 4; k++) {
			shards += std::string(QUERNIX_DIR "/quernix-batch ") + options + "--shard " +
			          std::to_string(k) + "/4 -o " + fRoot + "four " + fRoot + "in >/dev/null & ";
		}
		// wait without arguments returns 0 however the shards ended; the comparison of names and
		// contents below is what judges them.
		ASSERT_EQ(system((shards + "wait").c_str()), 0);
		std::set<std::string> names = Files("one");
		EXPECT_EQ(names.size(), 9u);
		ASSERT_EQ(Files("four"), names);
		for (const std::string& name : names)
			EXPECT_EQ(Slurp(fRoot + "four/" + name), Slurp(fRoot + "one/" + name)) << name;
	}
	// Nine pictures do not divide evenly by four; shard 1, the second one, is expected to take two
	// of them.
	Result part =
	    Run("--no-settings -f 'PNG image' --flat --shard 1/4 -o " + fRoot + "part " + fRoot + "in");
	EXPECT_EQ(part.out, "2 converted, 0 skipped, 0 failed\n");
}

TEST_F(BatchToolTest, OptionsNotGivenComeFromTheSettingsFile)
{
	WritePng(fRoot + "in/pic.png");
	std::string folder = std::string(getenv("XDG_CONFIG_HOME")) + "/Quernix";
	fs::create_directories(folder);
	// Creates an empty file for BNode to open: the settings are kept in its attributes, not in its
	// contents.
	std::ofstream(folder + "/config").flush();
	BNode config((folder + "/config").c_str());
	for (auto [name, text] : {std::pair<const char*, std::string>{"ChangeBaseName", "1"},
	                          {"ChangeBaseNameText", "fromfile"},
	                          {"MaintainDirStructure", "0"},
	                          {"OutputDirectoryPath", fRoot + "configured/"}}) {
		// The size includes the terminating null, as is usual for a string attribute.
		config.WriteAttr(name, B_STRING_TYPE, 0, text.c_str(), text.size() + 1);
	}
	EXPECT_EQ(Run("-f 'PNG image' " + fRoot + "in").status, 0);
	// The base name and the number 0 come from the file, and so does the flat folder. No extension
	// is added to a name made this way unless one is asked for.
	EXPECT_EQ(Files("configured"), std::set<std::string>{"fromfile0"});
	// The same settings are still stored, but now the picture keeps its own name and its folder.
	EXPECT_EQ(Run("--no-settings -f 'PNG image' -o " + fRoot + "plain " + fRoot + "in").status, 0);
	EXPECT_EQ(Files("plain"), std::set<std::string>{"in/pic.png"});
}

// On a first run outputs go to the desktop's pictures folder, where a user looks for them.
TEST_F(BatchToolTest, TheDefaultOutputFolderIsQuernixInThePicturesFolder)
{
	WritePng(fRoot + "in/p.png");
	std::string home = getenv("HOME");
	std::string dirs = std::string(getenv("XDG_CONFIG_HOME")) + "/user-dirs.dirs";
	// HOME has to be a folder of the test run's own, as its Pictures and Bilder folders are
	// deleted here and at the end.
	fs::remove_all(home + "/Pictures");
	fs::remove_all(home + "/Bilder");
	fs::create_directories(getenv("XDG_CONFIG_HOME"));
	// The first run has to find no user-dirs.dirs, so that the plain Pictures folder is used; the
	// second run finds one that names Bilder.
	fs::remove(dirs);
	EXPECT_EQ(Run("--no-settings --flat -f png " + fRoot + "in").status, 0);
	EXPECT_TRUE(fs::exists(home + "/Pictures/Quernix/p.png"));
	std::ofstream(dirs) << "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
	EXPECT_EQ(Run("--no-settings --flat -f png " + fRoot + "in").status, 0);
	EXPECT_TRUE(fs::exists(home + "/Bilder/Quernix/p.png")) << "as xdg-user-dir names it";
	// SetUp() clears only the Quernix folder, so this file would otherwise stay and redirect the
	// default output of later tests.
	fs::remove(dirs);
	fs::remove_all(home + "/Pictures");
	fs::remove_all(home + "/Bilder");
}

TEST_F(BatchToolTest, HelpAndLists)
{
	Result help = Run("--help");
	EXPECT_EQ(help.status, 0);
	for (const char* option :
	     {"--format",  "--filter",    "--output",       "--in-place",     "--keep-structure",
	      "--flat",    "--base-name", "--extension",    "--overwrite",    "--no-overwrite",
	      "--icons",   "--jobs",      "--list-formats", "--list-filters", "--no-settings",
	      "--quality", "--set",       "--memory",       "--dry-run",      "--quiet",
	      "--verbose", "--version",   "--resize",       "Exit status"}) {
		EXPECT_NE(help.out.find(option), std::string::npos) << option;
	}
	EXPECT_NE(Run("--list-formats").out.find("PNG image\timage/png\tpng\n"), std::string::npos);
	// The manual page documents every option that --help lists (roff writes "-" as "\-").
	std::string manual = Slurp(QUERNIX_MANUAL);
	ASSERT_FALSE(manual.empty());
	// Goes from one "--" in the help text to the next and cuts each option at the first separator,
	// so "--name=VALUE" is looked up as "--name". When no separator follows, end is npos and the
	// search from there ends the loop.
	for (size_t at = help.out.find("--"); at != std::string::npos; at = help.out.find("--", at)) {
		size_t end = help.out.find_first_of(" ,;)=\n", at);
		std::string option = help.out.substr(at, end - at);
		// For --dry-run the manual is searched for \-\-dry\-run.
		std::string roff;
		for (char c : option)
			roff += c == '-' ? std::string("\\-") : std::string(1, c);
		EXPECT_NE(manual.find(roff), std::string::npos) << option << " is not in the manual";
		at = end;
	}
	Result version = Run("--version");
	EXPECT_EQ(version.status, 0);
	// rfind() with position 0 can match only at the start, which makes this a test for a prefix.
	EXPECT_EQ(version.out.rfind("quernix-batch ", 0), 0u) << version.out;
	Result window = RunCommand(QUERNIX_DIR "/quernix --version");
	EXPECT_EQ(window.status, 0) << "no display needed";
	// Both programs have to print the same version after their own names, line end included.
	EXPECT_EQ(window.out, "Quernix " + version.out.substr(strlen("quernix-batch ")));
	EXPECT_NE(Run("--list-filters").out.find("mirror\tMirror the images.\n"), std::string::npos);
}

} // namespace

TEST_F(BatchToolTest, MetadataGoesThroughTheFilterChainUnlessStripped)
{
	WritePng(fRoot + "in/photo.png", 8, 6);
	// Writes one EXIF tag and one XMP tag, so that both kinds of block are followed through the
	// run.
	std::string tag = "exiftool -q -q -overwrite_original -EXIF:Make=Apple -XMP-dc:Title=Harbour ";
	ASSERT_EQ(system((tag + fRoot + "in/photo.png").c_str()), 0);
	// With -s3 exiftool prints bare values, one on each line, and nothing for a tag that is
	// absent. A file without both tags therefore gives an empty string.
	auto make = [&](const std::string& path) {
		std::string output = fRoot + "make";
		system(("exiftool -s3 -Make -Title " + path + " >" + output).c_str());
		return Slurp(output);
	};
	Result r =
	    Run("--no-settings --flat -f 'PNG image' -F mirror -o " + fRoot + "kept " + fRoot + "in");
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(make(fRoot + "kept/photo.png"), "Apple\nHarbour\n");
	r = Run("--no-settings --flat --strip -f 'PNG image' -o " + fRoot + "stripped " + fRoot + "in");
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(make(fRoot + "stripped/photo.png"), "");
}

TEST_F(BatchToolTest, ResizeFitsPicturesInsideTheBoxAfterTheFilters)
{
	WritePng(fRoot + "in/wide.png", 120, 60);
	WritePng(fRoot + "in/small.png", 10, 8);
	Result r = Run("--no-settings --flat -f 'PNG image' -F mirror --resize 40x40 -o " + fRoot +
	               "out " + fRoot + "in");
	EXPECT_EQ(r.status, 0) << r.err;
	// A picture that is missing or unreadable gives an empty BRect, which equals neither of the
	// expected sizes.
	auto size = [&](const char* name) {
		std::unique_ptr<BBitmap> picture(
		    BTranslationUtils::GetBitmapFile((fRoot + "out/" + name).c_str()));
		return picture == nullptr ? BRect() : picture->Bounds();
	};
	// 120 by 60 in a box of 40 by 40 is scaled by a third to 40 by 20. Bounds are inclusive, hence
	// 39 and 19.
	EXPECT_EQ(size("wide.png"), BRect(0, 0, 39, 19)) << "aspect kept";
	EXPECT_EQ(size("small.png"), BRect(0, 0, 9, 7)) << "smaller pictures keep their size";

	// A single side, a zero side, a missing side, a side that is no number, and a side that is too
	// large.
	for (const char* bad : {"40", "0x40", "40x", "ax40", "40x70000"})
		EXPECT_EQ(Run(std::string("--resize ") + bad + " " + fRoot + "in").status, 2) << bad;
}

namespace {

// Half of a real picture: its header promises more than is there.
void WriteTruncated(const std::string& path)
{
	std::string whole = path + ".whole";
	// The complete picture has a name of its own and is removed at the end, so that the walk meets
	// only the cut one.
	WritePng(whole, 40, 30);
	std::string bytes;
	{
		std::ifstream file(whole, std::ios::binary);
		bytes.assign(std::istreambuf_iterator<char>(file), {});
	}
	// The half still begins as a proper PNG, which is why it is reported as damaged or truncated,
	// where the file made in ExitStatus is said to be no picture.
	std::ofstream(path, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
	fs::remove(whole);
}

// Runs the command line as the unprivileged user nobody when the test runs as root, so that a
// folder without read permission is one for it too.
std::string AsUser(const std::string& root)
{
	// The result is put in front of a command line, so an empty string runs the command as the
	// current user.
	if (geteuid() != 0)
		return std::string();
	// mkdtemp() makes the folder for its owner alone; without this the other user could not even
	// enter it.
	fs::permissions(root, fs::perms::all);
	// The home, settings and data folders are moved below root as well, since those of the calling
	// user may be closed to this one. The space at the end separates the command that follows.
	return "setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=" + root +
	       " XDG_CONFIG_HOME=" + root + "config XDG_DATA_HOME=" + root + "data ";
}

} // namespace

// A folder of everything that goes wrong in real folders: each bad entry is named with its
// reason, the walk goes on, nothing hangs, the good files are written and the status says 1.
TEST_F(BatchToolTest, AHostileFolderNamesEveryBadEntryAndWritesTheGoodOnes)
{
	std::string in = fRoot + "in/";
	WritePng(in + "good.png");
	WritePng(in + "deeper/also.png");
	WriteTruncated(in + "cut.png");
	WriteTruncated(in + "new\nline.png");
	// Opening a FIFO that has no writer blocks, so a tool that tried to read this entry would
	// hang.
	ASSERT_EQ(mkfifo((in + "pipe.png").c_str(), 0644), 0);
	fs::create_symlink(in + "loop2", in + "loop1");
	fs::create_symlink(in + "loop1", in + "loop2");
	fs::create_symlink(in + "good.png", in + "deeper/same.png"); // one file reached two ways
	WritePng(in + "locked/hidden.png");
	// Locked only after hidden.png is in place; that picture must not appear in the output.
	fs::permissions(in + "locked", fs::perms::none);
	// Made in advance and opened to everyone, because the tool may run as a user who does not own
	// fRoot.
	fs::create_directories(fRoot + "out");
	fs::permissions(fRoot + "out", fs::perms::all);
	std::string user = AsUser(fRoot);

	// timeout turns a hang into status 124, which the check for status 1 then reports.
	Result r = RunCommand(user +
	                      "timeout 60 " QUERNIX_DIR "/quernix-batch --no-settings -f png "
	                      "--flat -o " +
	                      fRoot + "out " + in);
	// Restored before the checks, so that TearDown() can delete the folder even when the test does
	// not run as root and a check has failed.
	fs::permissions(in + "locked", fs::perms::owner_all);
	EXPECT_EQ(r.status, 1) << r.err;
	EXPECT_EQ(Files("out"), (std::set<std::string>{"good.png", "also.png"}));
	for (std::string line :
	     {in + "loop1: Too many levels of symbolic links",
	      in + "loop2: Too many levels of symbolic links", in + "locked: Permission denied",
	      in + "cut.png: damaged or truncated", in + "new\\nline.png: damaged or truncated"}) {
		EXPECT_NE(r.err.find("quernix-batch: " + line + "\n"), std::string::npos) << line << r.err;
	}
	EXPECT_EQ(r.err.find("pipe.png"), std::string::npos) << "a FIFO in a folder is left out";
	EXPECT_EQ(r.err.find("new\nline"), std::string::npos) << "control characters escaped";
	// The two links and the locked folder are the 3 skipped, the two cut pictures the 2 failed.
	// The FIFO is in none of the counts, and good.png counts once although same.png leads to it
	// too.
	EXPECT_NE(r.out.find("2 converted, 3 skipped, 2 failed"), std::string::npos) << r.out;
}

TEST_F(BatchToolTest, WhatWasNamedIsNamedBackWithTheExitStatus)
{
	WritePng(fRoot + "in/good.png");
	std::ofstream(fRoot + "in/notes.txt") << "no picture\n";
	ASSERT_EQ(mkfifo((fRoot + "in/pipe.png").c_str(), 0644), 0);
	// The FIFO and the text file pass in silence when the walk finds them in a folder, but named
	// on the command line each gives a message and status 1.
	struct Case {
		std::string arguments;
		int status;
		std::string said; // on standard error
	} cases[] = {
	    {fRoot + "in/good.png", 0, ""},
	    // A folder's non-pictures are left out by the filter rule; a named one is an input.
	    {fRoot + "in", 0, ""},
	    {fRoot + "in/good.png " + fRoot + "in/notes.txt", 1, "in/notes.txt: not a picture\n"},
	    {fRoot + "in/pipe.png", 1, "in/pipe.png: not a regular file\n"},
	    {fRoot + "in/missing.png", 1, "in/missing.png: No such file or directory\n"},
	    // An output folder that cannot be made: one message, no batch.
	    {"-o " + fRoot + "in/good.png/out " + fRoot + "in", 1,
	     "in/good.png/out/: Not a directory\n"},
	};
	for (const Case& c : cases) {
		Result r = RunCommand("timeout 60 " QUERNIX_DIR "/quernix-batch --no-settings -f png -o " +
		                      fRoot + "out " + c.arguments);
		EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.err;
		// The expected text has to follow fRoot directly, so the full path is checked too. Where
		// none is expected, standard error has to be empty.
		if (!c.said.empty())
			EXPECT_NE(r.err.find(fRoot + c.said), std::string::npos) << r.err;
		else
			EXPECT_EQ(r.err, "") << c.arguments;
	}
}

TEST_F(BatchToolTest, FormatsByAnyOfTheirNamesAndTheirExtensions)
{
	WritePng(fRoot + "in/shot.png");
	// A format may be given by extension, by short name, by MIME type in any case, or by its full
	// name; the output takes the extension of the format found. The inner quotes around PNG image
	// are for the shell.
	for (auto [format, leaf] : {std::pair{"jpg", "shot.jpg"},
	                            {"JPEG", "shot.jpg"},
	                            {"image/webp", "shot.webp"},
	                            {"Image/BMP", "shot.bmp"},
	                            {"'PNG image'", "shot.png"},
	                            {"tif", "shot.tif"}}) {
		// Emptied each time, so that the single name expected is the work of this run.
		fs::remove_all(fRoot + "out");
		Result r = Run("--no-settings --flat -f " + std::string(format) + " -o " + fRoot + "out " +
		               fRoot + "in");
		EXPECT_EQ(r.status, 0) << format << r.err;
		EXPECT_EQ(Files("out"), std::set<std::string>{leaf}) << format;
	}
	// Names made from a base name keep the rules' form; an extension asked for wins.
	fs::remove_all(fRoot + "out");
	EXPECT_EQ(
	    Run("--no-settings --flat -f jpg --base-name b -o " + fRoot + "out " + fRoot + "in").status,
	    0);
	EXPECT_EQ(Files("out"), std::set<std::string>{"b0"});
	fs::remove_all(fRoot + "out");
	// The picture keeps its own name here, and jpe replaces the format's usual extension.
	Run("--no-settings --flat -f jpg --extension jpe -o " + fRoot + "out " + fRoot + "in");
	EXPECT_EQ(Files("out"), std::set<std::string>{"shot.jpe"});

	// Each of these is refused while the command line is read: the status is 2 and not even the
	// output folder is made. The first two would place a file outside the folder meant for it.
	for (const char* refused : {"--base-name ../x", "--extension a/b", "-f nothing", "-j 0",
	                            "--memory lots", "--quality 101", "--set quality"}) {
		Result r = Run("--no-settings -o " + fRoot + "out2 " + refused + " " + fRoot + "in");
		EXPECT_EQ(r.status, 2) << refused;
		EXPECT_FALSE(fs::exists(fRoot + "out2")) << refused << ": nothing written";
	}
}

TEST_F(BatchToolTest, DryRunPrintsEveryOutputAndWritesNothing)
{
	WritePng(fRoot + "in/a.png");
	WritePng(fRoot + "in/x/a.png");
	// Flattened, both pictures want the name a.jpg; the second in order gets " copy" before its
	// extension.
	Result r = Run("--no-settings --dry-run --flat -f jpg -o " + fRoot + "out " + fRoot + "in");
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, fRoot + "in/a.png -> " + fRoot + "out/a.jpg\n" + fRoot + "in/x/a.png -> " +
	                     fRoot + "out/a copy.jpg\n");
	EXPECT_FALSE(fs::exists(fRoot + "out"));
	// The only picture lies in x, so x is the folder that keeps its name below out.
	Result kept = Run("--no-settings --dry-run --keep-structure -f png -o " + fRoot + "out " +
	                  fRoot + "in/x");
	EXPECT_EQ(kept.out, fRoot + "in/x/a.png -> " + fRoot + "out/x/a.png\n");
	EXPECT_FALSE(fs::exists(fRoot + "out")) << "no folder made either";
	Result quiet = Run("--no-settings -q -f png -o " + fRoot + "out " + fRoot + "in");
	EXPECT_EQ(quiet.status, 0);
	EXPECT_EQ(quiet.out + quiet.err, "") << "quiet when all went well";
	// A video whose codec is written again: the encoder chosen is told only when asked for.
	ASSERT_TRUE(RunFFmpeg({"-f", "lavfi", "-i", "testsrc=s=32x24:r=25:d=0.2", "-c:v", "mjpeg",
	                       fRoot + "in/clip.avi"}));
	// The mirror filter changes the frames, so the video has to be encoded again and an encoder
	// chosen.
	quiet = Run("--no-settings -q -F mirror -f png -o " + fRoot + "video " + fRoot + "in/clip.avi");
	EXPECT_EQ(quiet.status, 0);
	EXPECT_EQ(quiet.out + quiet.err, "") << "quiet when a video went well";
	Result verbose =
	    Run("--no-settings -v -F mirror -f png -o " + fRoot + "video " + fRoot + "in/clip.avi");
	EXPECT_NE(verbose.out.find("found matching video encoder Motion JPEG"), std::string::npos)
	    << verbose.out;
}

TEST_F(BatchToolTest, DryRunNamesAVideoAsTheRunWouldWriteIt)
{
	// MPEG-1 in its own container: with filters it becomes an AVI file, without them a copy.
	fs::create_directories(fRoot + "in");
	ASSERT_TRUE(RunFFmpeg({"-f", "lavfi", "-i", "testsrc=s=32x24:r=25:d=0.2", "-c:v",
	                       "mpeg1video", fRoot + "in/clip.mpg"}));
	WritePng(fRoot + "in/still.png");
	// Without a filter the argument is empty, and the video is expected to pass through as a copy
	// with its own name.
	for (const char* filters : {"-F mirror", ""}) {
		SCOPED_TRACE(filters);
		std::string options = std::string("--no-settings --flat -f jpg ") + filters + " -o " +
		                      fRoot + "out " + fRoot + "in";
		// The lines that pair an input with its output, sorted.
		auto pairs = [](const std::string& out) {
			std::set<std::string> found;
			std::istringstream lines(out);
			for (std::string line; std::getline(lines, line);) {
				if (line.find(" -> ") != std::string::npos)
					found.insert(line);
			}
			return found;
		};
		Result planned = Run("--dry-run " + options);
		EXPECT_EQ(planned.status, 0) << planned.err;
		// The dry run wrote nothing, so this run meets the same missing output folder and has to
		// arrive at the same names. With -v it prints its pairs too.
		Result done = Run("-v " + options);
		EXPECT_EQ(done.status, 0) << done.err;
		EXPECT_EQ(pairs(planned.out), pairs(done.out));
		// Two empty sets would also be equal; this makes sure that both the video and the picture
		// were listed.
		EXPECT_EQ(pairs(planned.out).size(), 2u) << planned.out;
		fs::remove_all(fRoot + "out");
	}
}

// A folder tree deeper than the platform's path length: the walk names the entry it cannot
// reach and converts the rest.
TEST_F(BatchToolTest, APathBeyondThePathLengthIsNamedAndTheRestConverted)
{
	WritePng(fRoot + "in/top.png");
	// The folders are made relative to an open descriptor, because a whole path of this length
	// would be refused by mkdir() just as it is by the tool.
	int fd = open((fRoot + "in").c_str(), O_RDONLY | O_DIRECTORY);
	ASSERT_GE(fd, 0);
	std::string level(200, 'd');
	// Counts the path so far: fRoot with its slash, and "in/".
	size_t length = fRoot.size() + 3;
	// Goes 200 characters past the limit. Each level adds 201, so with a PATH_MAX of 4096 and a
	// start of 27 it takes 22 levels.
	while (length < PATH_MAX + 200) {
		ASSERT_EQ(mkdirat(fd, level.c_str(), 0755), 0);
		int next = openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY);
		// The parent is closed as soon as the child is open, so one descriptor is held however
		// deep the tree gets.
		close(fd);
		ASSERT_GE(next, 0);
		fd = next;
		length += level.size() + 1;
	}
	close(fd);
	Result r = Run("--no-settings --flat -f png -o " + fRoot + "out " + fRoot + "in");
	EXPECT_EQ(r.status, 1);
	EXPECT_NE(r.err.find(": File name too long\n"), std::string::npos) << r.err;
	EXPECT_EQ(Files("out"), std::set<std::string>{"top.png"});
	// Too deep for a walk by whole paths; rm goes folder by folder.
	EXPECT_EQ(system(("rm -rf " + fRoot + "in").c_str()), 0);
}

TEST_F(BatchToolTest, TranslatorSettingsForTheRun)
{
	WritePng(fRoot + "in/p.png", 64, 64);
	// Takes the size of the JPEG as the measure of its quality setting. Each call names a folder
	// of its own, so no run meets the output of another; a missing file counts as 0.
	auto size = [&](const std::string& arguments, const std::string& folder) {
		Result r = Run(arguments + " --flat -f jpg -o " + fRoot + folder + " " + fRoot + "in");
		EXPECT_EQ(r.status, 0) << arguments << r.err;
		return fs::exists(fRoot + folder + "/p.jpg") ? fs::file_size(fRoot + folder + "/p.jpg") : 0;
	};
	uintmax_t low = size("--no-settings --quality 5", "low");
	uintmax_t high = size("--no-settings --quality 100", "high");
	EXPECT_LT(low, high);
	// The full key, the short key and --quality have to reach the same setting, so all three give
	// a file of the same size.
	EXPECT_EQ(size("--no-settings --set jpeg/quality=5", "set"), low);
	EXPECT_EQ(size("--no-settings --set quality=5", "short"), low);

	// The translator's own settings file counts, unless --no-settings.
	std::string folder = std::string(getenv("XDG_CONFIG_HOME")) + "/Quernix/translators";
	fs::create_directories(folder);
	// A settings file of key=value lines, named after the translator.
	std::ofstream(folder + "/JPEG") << "jpeg/quality=5\n";
	// The only call so far without --no-settings: the quality of 5 can come from nowhere but the
	// file.
	EXPECT_EQ(size("", "file"), low);
	EXPECT_GT(size("--no-settings", "none"), low);
	// No translator setting is called speed; the message is expected to list the known ones.
	Result unknown = Run("--no-settings --set speed=3 -f jpg " + fRoot + "in");
	EXPECT_EQ(unknown.status, 2);
	EXPECT_NE(unknown.err.find("jpeg/quality"), std::string::npos)
	    << "names the settings there are";
}

TEST_F(BatchToolTest, AClosedOutputPipeDoesNotStopTheBatch)
{
	for (int i = 0; i < 6; i++)
		WritePng(fRoot + "in/p" + std::to_string(i) + ".png");
	// head leaves at once, so the tool's later output goes to a pipe without a reader, which by
	// default ends a process with SIGPIPE. PIPESTATUS, which needs bash, passes on the status of
	// the tool and not that of head.
	std::string command = "bash -c '" QUERNIX_DIR "/quernix-batch --no-settings -v -f png --flat "
	                      "-o " +
	                      fRoot + "out " + fRoot + "in | head -c 0; exit ${PIPESTATUS[0]}'";
	int status = system(command.c_str());
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
	EXPECT_EQ(Files("out").size(), 6u) << "every file written after the reader went";
}

// Peak memory of the process as the kernel counts it, in bytes.
long PeakMemory(const std::vector<std::string>& arguments)
{
	// execv() takes pointers to non-const characters but does not change them. The array points
	// into arguments, which outlives its use, and is complete before the fork.
	std::vector<char*> argv;
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);
	pid_t child = fork();
	if (child == 0) {
		int null = open("/dev/null", O_WRONLY);
		dup2(null, STDOUT_FILENO);
		dup2(null, STDERR_FILENO);
		execv(argv[0], argv.data());
		// Reached only when execv() failed. _exit() skips the exit handlers inherited from the
		// test program, and the status of 127 makes the parent return -1.
		_exit(127);
	}
	int status = 0;
	struct rusage usage = {};
	// wait4() reports the usage of this one child, so the peaks of earlier runs do not mix in.
	if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
	    WEXITSTATUS(status) != 0)
		return -1;
	// Linux counts ru_maxrss in units of 1024 bytes.
	return usage.ru_maxrss * 1024;
}

// Four big progressive JPEGs (every coefficient held while decoding) at four jobs: within a
// budget for one of them, the batch takes about what one job does, not four times that.
TEST_F(BatchToolTest, TheMemoryBudgetHoldsBackPicturesThatWouldExceedIt)
{
#if defined(__SANITIZE_ADDRESS__)
	GTEST_SKIP() << "the sanitizer's allocator keeps freed memory in quarantine";
#endif
	const int32 side = 2400;
	fs::create_directories(fRoot + "in");
	BBitmap* bitmap = new BBitmap(BRect(0, 0, side - 1, side - 1), B_RGB32);
	// Noise from a fixed start value: it compresses badly, so the files are big, and it is the
	// same on every run.
	uint32 seed = 1;
	for (int32 i = 0; i < side * side; i++) {
		seed = seed * 1103515245u + 12345u;
		// Rows of four-byte pixels need no padding, so one index can run through the whole bitmap.
		static_cast<uint32*>(bitmap->Bits())[i] = 0xff000000u | (seed >> 8);
	}
	{
		// The scope ends before the file is copied: the file is closed then, and the stream
		// deletes the bitmap.
		BBitmapStream stream(bitmap);
		BMessage progressive;
		// Overrides the JPEG translator's setting for this one call.
		progressive.AddInt32("jpeg/progressive", 1);
		BFile file((fRoot + "in/p0.jpg").c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
		ASSERT_EQ(BTranslatorRoster::Default()->Translate(&stream, nullptr, &progressive, &file,
		                                                  B_JPEG_FORMAT),
		          B_OK);
	}
	for (int i = 1; i < 4; i++)
		fs::copy_file(fRoot + "in/p0.jpg", fRoot + "in/p" + std::to_string(i) + ".jpg");
	// All three runs differ only in the number of jobs and the budget. The output is removed
	// first, so that each run writes all four files anew.
	auto peak = [&](const char* jobs, const char* memory) {
		fs::remove_all(fRoot + "out");
		return PeakMemory({QUERNIX_DIR "/quernix-batch", "--no-settings", "-f", "ppm", "-j", jobs,
		                   "--memory", memory, "-o", fRoot + "out", fRoot + "in"});
	};
	long one = peak("1", "100G");
	// Two shares would be about 132 MiB and exceed 100M, so the pictures have to take turns
	// although four jobs are allowed.
	long budgeted = peak("4", "100M"); // one picture's share is 2400² × 12 bytes, 66 MiB
	long unlimited = peak("4", "100G");
	// PeakMemory() gives -1 for a failed run, which would pass the comparison below as a very
	// small peak.
	ASSERT_GT(one, 0);
	ASSERT_GT(budgeted, 0);
	// Allows 30 percent above the single job for what four jobs cost besides the pictures.
	EXPECT_LT(budgeted, one * 13 / 10) << budgeted << " bytes at -j 4, " << one << " at -j 1";
	EXPECT_GT(unlimited, budgeted * 15 / 10) << "without a budget the four overlap";
}

// A full disk fails every further file alike: the batch stops with one message instead of
// naming each file in turn. The disk is a small file system of the test's own, mounted where
// only the batch sees it.
TEST_F(BatchToolTest, AFullDiskStopsTheBatch)
{
	// Mounting needs root and a mount namespace; where either is denied, as in many containers,
	// the test is skipped.
	if (geteuid() != 0 || system("unshare -m true 2>/dev/null") != 0)
		GTEST_SKIP() << "needs a mount namespace of its own";
	// In binary PPM a picture of 80 by 80 takes 80 * 80 * 3 = 19200 bytes and a short header, so
	// three fit on a disk of 64k and the fourth does not.
	for (int i = 0; i < 6; i++)
		WritePng(fRoot + "in/p" + std::to_string(i) + ".png", 80, 80);
	fs::create_directories(fRoot + "disk");
	// The mount exists only in the namespace of this shell and goes away with it, so nothing has
	// to be unmounted. With one job the files are written one after another, which leaves a single
	// file to meet the full disk.
	Result r = RunCommand("unshare -m sh -c 'mount -t tmpfs -o size=64k none " + fRoot +
	                      "disk && exec " QUERNIX_DIR "/quernix-batch --no-settings -v -j 1 -f ppm "
	                      "--flat -o " +
	                      fRoot + "disk/out " + fRoot + "in'");
	EXPECT_EQ(r.status, 1) << r.err;
	size_t written = 0;
	// With -v each file written has a line with an arrow, so the arrows count the files.
	for (size_t at = r.out.find(" -> "); at != std::string::npos; at = r.out.find(" -> ", at + 1))
		written++;
	EXPECT_GT(written, 0u);
	// At least two of the six must be left over, so that the batch had something to stop before.
	EXPECT_LT(written, 5u);
	size_t stop = r.err.find("quernix-batch: stopped: cannot write " + fRoot + "disk/out/");
	EXPECT_NE(stop, std::string::npos) << r.err;
	EXPECT_NE(r.err.find(": No space left on device\n"), std::string::npos) << r.err;
	size_t lines = std::count(r.err.begin(), r.err.end(), '\n');
	EXPECT_EQ(lines, 2u) << "the file that met the full disk, and the stop:\n" << r.err;
	// Files not tried after the stop count as failed: with three written the line reads 3
	// converted, 0 skipped, 3 failed.
	EXPECT_NE(r.out.find(std::to_string(written) + " converted, 0 skipped, " +
	                     std::to_string(6 - written) + " failed"),
	          std::string::npos)
	    << r.out;
}
