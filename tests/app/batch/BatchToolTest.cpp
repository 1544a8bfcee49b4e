// quernix-batch, the built program, on folder trees of the test's own.
#include <Bitmap.h>
#include <BitmapStream.h>
#include <File.h>
#include <Node.h>
#include <NodeInfo.h>
#include <TranslationUtils.h>
#include <TranslatorFormats.h>
#include <TranslatorRoster.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

uint32 Pattern(int32 x, int32 y)
{
	return 0xff000000u | (uint32)(x * 40) << 16 | (uint32)(y * 50) << 8 | (uint32)(x * y);
}

void WritePng(const std::string& path, int32 width = 5, int32 height = 3)
{
	fs::create_directories(fs::path(path).parent_path());
	BBitmap* bitmap = new BBitmap(BRect(0, 0, width - 1, height - 1), B_RGB32);
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++) {
			uint32 p = Pattern(x, y);
			memcpy(static_cast<uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow() + 4 * x, &p, 4);
		}
	}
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

class BatchToolTest : public testing::Test {
protected:
	void SetUp() override
	{
		char folder[] = "/tmp/quernix-cli-XXXXXX";
		ASSERT_NE(mkdtemp(folder), nullptr);
		fRoot = std::string(folder) + "/";
		fs::remove_all(std::string(getenv("XDG_CONFIG_HOME")) + "/Quernix");
	}
	void TearDown() override { fs::remove_all(fRoot); }

	Result Run(const std::string& arguments)
	{
		std::string command = std::string(QUERNIX_DIR "/quernix-batch ") + arguments + " >" +
		                      fRoot + "stdout 2>" + fRoot + "stderr";
		Result result;
		int status = system(command.c_str());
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
	Result r = Run("-f 'PNG image' --keep-structure -o " + fRoot + "out " + fRoot + "photos");
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(Files("out"), (std::set<std::string>{"2024/a.png", "2024/may/b.png"}));
}

TEST_F(BatchToolTest, ExitStatus)
{
	WritePng(fRoot + "in/good.png");
	std::ofstream(fRoot + "in/broken.png") << "\x89PNG but nothing else";
	{
		// Typed as a picture, so that the filter rule lets it in.
		BNode node((fRoot + "in/broken.png").c_str());
		BNodeInfo(&node).SetType("image/png");
	}
	Result r = Run("--no-settings -f 'PNG image' -o " + fRoot + "out " + fRoot + "in");
	EXPECT_EQ(r.status, 1) << "one input did not convert";
	EXPECT_NE(r.out.find("1 converted, 0 skipped, 1 failed"), std::string::npos) << r.out;
	EXPECT_EQ(r.err, "quernix-batch: " + fRoot + "in/broken.png: not a picture\n");

	EXPECT_EQ(Run("-f 'No such format' " + fRoot + "in").status, 2);
	EXPECT_EQ(Run("-F no-such-filter " + fRoot + "in").status, 2);
	EXPECT_EQ(Run("--jobs zero " + fRoot + "in").status, 2);
	for (const char* shard : {"4/4", "-1/4", "1/0", "1", "a/b", "1/2x"})
		EXPECT_EQ(Run(std::string("--shard ") + shard + " " + fRoot + "in").status, 2) << shard;
	EXPECT_EQ(Run("-f 'PNG image' " + fRoot + "missing").status, 1);
}

TEST_F(BatchToolTest, ShardsTogetherWriteWhatOneRunWrites)
{
	// Two folders with the same names: flattened, the second ones get " copy" names.
	for (int i = 0; i < 6; i++)
		WritePng(fRoot + "in/a/p" + std::to_string(i) + ".png", 3 + i, 2);
	for (int i = 0; i < 3; i++)
		WritePng(fRoot + "in/b/p" + std::to_string(i) + ".png", 2, 3 + i);
	const char* namings[] = {"--flat", "--flat --base-name shot", "--keep-structure"};
	for (const char* naming : namings) {
		SCOPED_TRACE(naming);
		fs::remove_all(fRoot + "one");
		fs::remove_all(fRoot + "four");
		std::string options = std::string("--no-settings -f 'PNG image' ") + naming + " ";
		ASSERT_EQ(Run(options + "-j 1 -o " + fRoot + "one " + fRoot + "in").status, 0);
		// The four shards at once, into one folder.
		std::string shards;
		for (int k = 0; k < 4; k++) {
			shards += std::string(QUERNIX_DIR "/quernix-batch ") + options + "--shard " +
			          std::to_string(k) + "/4 -o " + fRoot + "four " + fRoot + "in >/dev/null & ";
		}
		ASSERT_EQ(system((shards + "wait").c_str()), 0);
		std::set<std::string> names = Files("one");
		EXPECT_EQ(names.size(), 9u);
		ASSERT_EQ(Files("four"), names);
		for (const std::string& name : names)
			EXPECT_EQ(Slurp(fRoot + "four/" + name), Slurp(fRoot + "one/" + name)) << name;
	}
	Result part =
	    Run("--no-settings -f 'PNG image' --flat --shard 1/4 -o " + fRoot + "part " + fRoot + "in");
	EXPECT_EQ(part.out, "2 converted, 0 skipped, 0 failed\n");
}

TEST_F(BatchToolTest, OptionsNotGivenComeFromTheSettingsFile)
{
	WritePng(fRoot + "in/pic.png");
	std::string folder = std::string(getenv("XDG_CONFIG_HOME")) + "/Quernix";
	fs::create_directories(folder);
	std::ofstream(folder + "/config").flush();
	BNode config((folder + "/config").c_str());
	for (auto [name, text] : {std::pair<const char*, std::string>{"ChangeBaseName", "1"},
	                          {"ChangeBaseNameText", "fromfile"},
	                          {"MaintainDirStructure", "0"},
	                          {"OutputDirectoryPath", fRoot + "configured/"}}) {
		config.WriteAttr(name, B_STRING_TYPE, 0, text.c_str(), text.size() + 1);
	}
	EXPECT_EQ(Run("-f 'PNG image' " + fRoot + "in").status, 0);
	EXPECT_EQ(Files("configured"), std::set<std::string>{"fromfile0"});
	EXPECT_EQ(Run("--no-settings -f 'PNG image' -o " + fRoot + "plain " + fRoot + "in").status, 0);
	EXPECT_EQ(Files("plain"), std::set<std::string>{"in/pic.png"});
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
	Result version = Run("--version");
	EXPECT_EQ(version.status, 0);
	EXPECT_EQ(version.out.rfind("quernix-batch ", 0), 0u) << version.out;
	EXPECT_NE(Run("--list-filters").out.find("mirror\tMirror the images.\n"), std::string::npos);
}

} // namespace

TEST_F(BatchToolTest, MetadataGoesThroughTheFilterChainUnlessStripped)
{
	WritePng(fRoot + "in/photo.png", 8, 6);
	std::string tag = "exiftool -q -q -overwrite_original -EXIF:Make=Apple -XMP-dc:Title=Harbour ";
	ASSERT_EQ(system((tag + fRoot + "in/photo.png").c_str()), 0);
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
	auto size = [&](const char* name) {
		std::unique_ptr<BBitmap> picture(
		    BTranslationUtils::GetBitmapFile((fRoot + "out/" + name).c_str()));
		return picture == nullptr ? BRect() : picture->Bounds();
	};
	EXPECT_EQ(size("wide.png"), BRect(0, 0, 39, 19)) << "aspect kept";
	EXPECT_EQ(size("small.png"), BRect(0, 0, 9, 7)) << "smaller pictures keep their size";

	for (const char* bad : {"40", "0x40", "40x", "ax40", "40x70000"})
		EXPECT_EQ(Run(std::string("--resize ") + bad + " " + fRoot + "in").status, 2) << bad;
}
