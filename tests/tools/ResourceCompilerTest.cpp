/*
 * Runs the resource compiler as a child process on a copy of this test program and reads the
 * result back through BResources. Compile writes the definition text into the test's folder and
 * hands it to Run, which reports the exit status; the test then opens the changed copy and
 * compares bytes, bitmaps or file sizes. The fixture gives each of its tests a new folder and a
 * new copy, so no test sees another's resources. The tests without the fixture compile nothing:
 * they read resources already attached to the built program, its filters, this program and an
 * add-on.
 */
#include <Bitmap.h>
#include <File.h>
#include <Message.h>
#include <Resources.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <png.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <vector>

// Run passes this on, so the child gets the same environment as the test.
extern char** environ;

namespace {

// Code of this program, for finding the program by an address.
void CodeOfThisProgram() {}

class ResourceCompilerTest : public testing::Test {
protected:
	void SetUp() override
	{
		const char* home = getenv("HOME");
		std::string pattern = std::string(home != nullptr ? home : "/tmp") + "/rc-XXXXXX";
		// mkdtemp replaces the six X characters in place, so afterwards pattern holds the real
		// folder name.
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		fFolder = pattern;
		fProgram = fFolder + "/program";
		// The copy is a real executable that may be changed, while the running file is left alone.
		CopyFile("/proc/self/exe", fProgram);
		// CopyFile transfers contents only, so the execute permission needed to start the copy is
		// set here.
		chmod(fProgram.c_str(), 0755);
	}
	void TearDown() override { std::filesystem::remove_all(fFolder); }

	// Copied through descriptors that close on exec, so no other child keeps it open.
	static void CopyFile(const std::string& from, const std::string& to)
	{
		// Linux refuses to execute a file that is open for writing, so the target must be closed
		// before the copy is started; both files close when this function returns.
		BFile source(from.c_str(), B_READ_ONLY);
		BFile target(to.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
		char buffer[65536];
		ssize_t got;
		while ((got = source.Read(buffer, sizeof(buffer))) > 0)
			ASSERT_EQ(target.Write(buffer, got), got);
	}

	std::string Write(const std::string& leaf, const std::string& text)
	{
		std::string path = fFolder + "/" + leaf;
		// The temporary stream closes at the end of this statement, so the text is on disk before
		// a child process reads it. Zero bytes in the text are written too, since a std::string
		// knows its length.
		std::ofstream(path, std::ios::binary) << text;
		return path;
	}

	// Writes a PNG whose pixel (x, y) has the colour pixel(x, y) as red, green, blue, alpha.
	template <typename Pixel>
	std::string WritePng(const std::string& leaf, int width, int height, Pixel pixel)
	{
		std::vector<uint8> rgba(width * height * 4);
		for (int y = 0; y < height; y++) {
			for (int x = 0; x < width; x++) {
				// The colour is packed as 0xRRGGBBAA, and storing a shifted value in a uint8 keeps
				// its lowest eight bits. For 0x102030c9 the four bytes are 16, 32, 48 and 201.
				uint32 color = pixel(x, y);
				uint8* out = rgba.data() + (y * width + x) * 4;
				out[0] = color >> 24;
				out[1] = color >> 16;
				out[2] = color >> 8;
				out[3] = color;
			}
		}
		png_image image;
		// libpng's simplified interface expects the structure cleared and its version set before
		// use.
		memset(&image, 0, sizeof(image));
		image.version = PNG_IMAGE_VERSION;
		image.width = width;
		image.height = height;
		image.format = PNG_FORMAT_RGBA;
		std::string path = fFolder + "/" + leaf;
		// The zero after the pixel data is the row stride and tells libpng that rows follow each
		// other without padding, as rgba is laid out.
		EXPECT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr));
		return path;
	}

	// The exit status of a program, or -1 when it could not run.
	static int Run(std::vector<std::string> arguments)
	{
		// The pointers refer to the strings in arguments, which is a copy owned by this call and
		// lives until the child has ended.
		std::vector<char*> argv;
		for (std::string& argument : arguments)
			argv.push_back(argument.data());
		argv.push_back(nullptr);
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
		posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
		pid_t pid;
		int status = -1;
		// posix_spawn returns the error number itself and does not set errno, hence
		// strerror(error) below.
		int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
		posix_spawn_file_actions_destroy(&actions);
		if (error != 0) {
			ADD_FAILURE() << "cannot run " << argv[0] << ": " << strerror(error);
			return -1;
		}
		waitpid(pid, &status, 0);
		// A child ended by a signal has no exit status and yields -1, so a crash cannot pass for
		// success or for an expected failure code.
		return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	}

	int Compile(const std::string& definition)
	{
		// Each call overwrites the same resources.rdef. The child keeps the test's working
		// directory, so a bare name such as "blob.bin" in a definition has to be found in fFolder,
		// beside the definition and the program.
		return Run({QUERNIX_RC, fProgram, Write("resources.rdef", definition)});
	}

	// Returns a copy of the bytes, so the result does not depend on resources staying open. A
	// missing resource is recorded as a failure and gives an empty vector, which lets the caller
	// carry on to its own comparison.
	std::vector<uint8> Load(BResources& resources, type_code type, int32 id)
	{
		size_t size = 0;
		const void* data = resources.LoadResource(type, id, &size);
		EXPECT_NE(data, nullptr) << id;
		if (data == nullptr)
			return {};
		const uint8* bytes = static_cast<const uint8*>(data);
		return std::vector<uint8>(bytes, bytes + size);
	}

	std::string fFolder;
	std::string fProgram;
};

} // namespace

TEST_F(ResourceCompilerTest, EveryKindOfDataRoundTrips)
{
	// The length 8 is given because the data begins with a zero byte, where a plain C string would
	// end.
	Write("blob.bin", std::string("\0\1\2three", 8));
	// The type code may be quoted or a number: 0x52415754 holds the letters R, A, W, T, so entry 3
	// is loaded as 'RAWT' below. The lines also cover indentation, a comment, an empty name, a
	// negative id, string escapes and hex digits in mixed case.
	ASSERT_EQ(Compile("# the program's resources\n"
	                  "\n"
	                  "'MIMS' 1 \"BEOS:APP_SIG\" string \"application/x-vnd.Ostrel-Quernix\"\n"
	                  "  'CSTR' 2 \"\" string \"tab\\there \\\"quoted\\\" \\x41\"\n"
	                  "0x52415754 3 \"Blob\" file \"blob.bin\"\n"
	                  "'RAWT' -4 \"Hex\" hex \"DE ad be EF\"\n"
	                  "'LONG' 5 \"Number\" int32 -2\n"),
	          0);
	// The program still runs with its resources attached.
	EXPECT_EQ(Run({fProgram, "--gtest_filter=-*"}), 0);

	BFile file(fProgram.c_str(), B_READ_ONLY);
	BResources resources(&file);
	ASSERT_EQ(resources.InitCheck(), B_OK);
	EXPECT_EQ(resources.CountResources(), 5);
	// String resources are stored with their closing zero: 32 characters make 33 bytes here.
	std::vector<uint8> signature = Load(resources, 'MIMS', 1);
	EXPECT_EQ(std::string(signature.begin(), signature.end()),
	          std::string("application/x-vnd.Ostrel-Quernix\0", 33));
	std::vector<uint8> escaped = Load(resources, 'CSTR', 2);
	EXPECT_EQ(std::string(escaped.begin(), escaped.end()),
	          std::string("tab\there \"quoted\" A\0", 20));
	std::vector<uint8> blob = Load(resources, 'RAWT', 3);
	EXPECT_EQ(std::string(blob.begin(), blob.end()), std::string("\0\1\2three", 8));
	EXPECT_EQ(Load(resources, 'RAWT', -4), (std::vector<uint8>{0xde, 0xad, 0xbe, 0xef}));
	// The number is stored with its lowest byte first, so -2 becomes fe ff ff ff.
	EXPECT_EQ(Load(resources, 'LONG', 5), (std::vector<uint8>{0xfe, 0xff, 0xff, 0xff}));
	EXPECT_TRUE(resources.HasResource('RAWT', "Blob"));
}

TEST_F(ResourceCompilerTest, BitmapArchivesReadBackAsBitmaps)
{
	// The factors keep every value below 256 at this size: red reaches 7 * 30 = 210 and green 17 *
	// 14 = 238. Swapped axes or channels therefore show up in the pixel checks.
	auto pole = [](int x, int y) { return ((x * 30) << 24) | ((y * 14) << 16) | (77 << 8) | 255u; };
	WritePng("pole.png", 8, 18, pole);
	// Half transparent, half opaque white; six wide, so 8-bit rows are padded to eight bytes.
	WritePng("icon.png", 6, 4, [](int x, int) { return x < 3 ? 0u : 0xffffffffu; });
	// Alpha is x * 100 + y, so the last pixel (2, 1) has 201, a value that is neither transparent
	// nor opaque and shows whether alpha survives.
	WritePng("logo.png", 3, 2, [](int x, int y) { return 0x10203000u | (x * 100 + y); });
	// Two pictures are named relative to the test's folder and the logo by its full path, so both
	// ways of finding a file are used.
	ASSERT_EQ(Compile("'BBMP' 51 \"BarberPole\" bitmap \"pole.png\" B_RGB32\n"
	                  "'BBMP' 52 \"Icon\" bitmap \"icon.png\" B_CMAP8\n"
	                  "'BBMP' 50 \"OstrelLogo\" bitmap \"" +
	                  fFolder + "/logo.png\" B_RGBA32\n"),
	          0);

	BFile file(fProgram.c_str(), B_READ_ONLY);
	BResources resources(&file);
	ASSERT_EQ(resources.InitCheck(), B_OK);

	// What each archive must hold. Frames include their last pixel, so a picture 8 wide and 18
	// high has the frame (0, 0, 7, 17).
	struct Case {
		int32 id;
		BRect frame;
		color_space space;
		int32 rowBytes;
	};
	const Case cases[] = {
	    {51, BRect(0, 0, 7, 17), B_RGB32, 32},
	    {52, BRect(0, 0, 5, 3), B_CMAP8, 8},
	    {50, BRect(0, 0, 2, 1), B_RGBA32, 12},
	};
	for (const Case& c : cases) {
		std::vector<uint8> flat = Load(resources, 'BBMP', c.id);
		BMessage archive;
		ASSERT_EQ(archive.Unflatten(reinterpret_cast<const char*>(flat.data()), flat.size()), B_OK);
		const char* className;
		ASSERT_EQ(archive.FindString("class", &className), B_OK);
		EXPECT_STREQ(className, "BBitmap");
		BRect frame;
		int32 space, flags, rowBytes;
		ASSERT_EQ(archive.FindRect("_frame", &frame), B_OK);
		EXPECT_EQ(frame, c.frame) << c.id;
		ASSERT_EQ(archive.FindInt32("_cspace", &space), B_OK);
		EXPECT_EQ(space, c.space) << c.id;
		// Only the presence of the flags is checked, not their value.
		ASSERT_EQ(archive.FindInt32("_bmflags", &flags), B_OK);
		ASSERT_EQ(archive.FindInt32("_rowbytes", &rowBytes), B_OK);
		EXPECT_EQ(rowBytes, c.rowBytes) << c.id;
		const void* data;
		ssize_t size;
		ASSERT_EQ(archive.FindData("_data", B_RAW_TYPE, &data, &size), B_OK);
		// IntegerHeight is one less than the number of rows, hence the + 1: the pole has 32 * 18 =
		// 576 bytes.
		EXPECT_EQ(size, c.rowBytes * (c.frame.IntegerHeight() + 1)) << c.id;

		BBitmap bitmap(&archive);
		ASSERT_EQ(bitmap.InitCheck(), B_OK) << c.id;
		EXPECT_EQ(bitmap.Bounds(), c.frame);
		EXPECT_EQ(bitmap.ColorSpace(), c.space);
	}

	// Pixels in memory order blue, green, red, alpha; rows one after the other.
	std::vector<uint8> flat = Load(resources, 'BBMP', 51);
	BMessage archive;
	ASSERT_EQ(archive.Unflatten(reinterpret_cast<const char*>(flat.data()), flat.size()), B_OK);
	BBitmap bitmap(&archive);
	const uint8* bits = static_cast<const uint8*>(bitmap.Bits());
	// First, middle and last positions reveal a wrong row length or a flipped picture. At (5, 9),
	// for example, the bytes are 77, 126, 150, 255.
	for (int y : {0, 9, 17}) {
		for (int x : {0, 5, 7}) {
			const uint8* p = bits + y * bitmap.BytesPerRow() + x * 4;
			EXPECT_EQ(p[0], 77);
			EXPECT_EQ(p[1], y * 14);
			EXPECT_EQ(p[2], x * 30);
			EXPECT_EQ(p[3], 255);
		}
	}
	flat = Load(resources, 'BBMP', 52);
	ASSERT_EQ(archive.Unflatten(reinterpret_cast<const char*>(flat.data()), flat.size()), B_OK);
	BBitmap icon(&archive);
	// The second row starts 8 bytes in, after six pixels and two bytes of padding. Its pixel 0
	// comes from the transparent half and pixel 5 from the white half.
	const uint8* row = static_cast<const uint8*>(icon.Bits()) + icon.BytesPerRow();
	EXPECT_EQ(row[0], B_TRANSPARENT_MAGIC_CMAP8);
	EXPECT_NE(row[5], B_TRANSPARENT_MAGIC_CMAP8);
	flat = Load(resources, 'BBMP', 50);
	ASSERT_EQ(archive.Unflatten(reinterpret_cast<const char*>(flat.data()), flat.size()), B_OK);
	BBitmap logo(&archive);
	// Pixel (2, 1) lies 12 + 8 = 20 bytes in, and its alpha is the fourth byte there.
	const uint8* last = static_cast<const uint8*>(logo.Bits()) + logo.BytesPerRow() + 2 * 4;
	EXPECT_EQ(last[3], 201); // alpha kept
}

TEST_F(ResourceCompilerTest, CompilingAgainReplacesTheResources)
{
	ASSERT_EQ(Compile("'CSTR' 1 \"a\" string \"first\"\n'CSTR' 2 \"b\" string \"gone later\"\n"),
	          0);
	uintmax_t firstSize = std::filesystem::file_size(fProgram);
	// The second definition drops id 2 and keeps id 1 with a text of the same length, so the file
	// shrinks only if the old resources are replaced rather than added to.
	ASSERT_EQ(Compile("'CSTR' 1 \"a\" string \"again\"\n"), 0);
	EXPECT_LT(std::filesystem::file_size(fProgram), firstSize);

	BFile file(fProgram.c_str(), B_READ_ONLY);
	BResources resources(&file);
	EXPECT_EQ(resources.CountResources(), 1);
	std::vector<uint8> text = Load(resources, 'CSTR', 1);
	EXPECT_EQ(std::string(text.begin(), text.end()), std::string("again\0", 6));
	// The filter excludes all tests, so the copy merely starts and exits with 0 instead of running
	// this suite again.
	EXPECT_EQ(Run({fProgram, "--gtest_filter=-*"}), 0);
}

TEST_F(ResourceCompilerTest, BadDefinitionsChangeNothing)
{
	// Each entry must be refused as a whole. In the one that repeats an id the first line is valid
	// by itself, so the compiler must not touch the program before it has checked the full
	// definition. The id 99999999999 does not fit in 32 bits, and "abc" has an odd number of hex
	// digits.
	const char* definitions[] = {
	    "'CSTR' 1 \"a\" string \"no end\n",
	    "'CSTR' 1 a string \"unquoted name\"\n",
	    "'CST' 1 \"a\" string \"short type code\"\n",
	    "'CSTR' x \"a\" string \"no id\"\n",
	    "'CSTR' 99999999999 \"a\" string \"id too large\"\n",
	    "'CSTR' 1 \"a\" sound \"unknown kind\"\n",
	    "'CSTR' 1 \"a\" string \"bad escape \\q\"\n",
	    "'RAWT' 1 \"a\" hex \"abc\"\n",
	    "'RAWT' 1 \"a\" file \"missing.bin\"\n",
	    "'BBMP' 1 \"a\" bitmap \"missing.png\" B_RGB32\n",
	    "'BBMP' 1 \"a\" bitmap \"resources.rdef\" B_RGB32\n", // not a PNG
	    "'BBMP' 1 \"a\" bitmap \"x.png\" B_RGB48\n",
	    "'CSTR' 1 \"a\" string \"one\"\n'CSTR' 1 \"b\" string \"same id\"\n",
	    "'CSTR' 1 \"a\" string \"text\" trailing\n",
	    "'ICON' 1 \"a\" icon \"odd.png\" 32\n", // 20 pixels square
	    "'ICON' 1 \"a\" icon \"odd.png\" 20\n",
	    "'APPV' 1 \"a\" version 1 7 1 6 0 \"1.7.1\" \"variety beyond final\"\n",
	    "'APPV' 1 \"a\" version 1 7 \"too few numbers\" \"\"\n",
	    "'MSGG' 1 \"a\" types\n",
	};
	// The picture has to exist, so that the two icon definitions fail because of its size or the
	// size they ask for, not because of a missing file.
	WritePng("odd.png", 20, 20, [](int, int) { return 0xff0000ffu; });
	uintmax_t size = std::filesystem::file_size(fProgram);
	for (const char* definition : definitions) {
		EXPECT_EQ(Compile(definition), 1) << definition;
		EXPECT_EQ(std::filesystem::file_size(fProgram), size) << definition;
	}
	// Leaving out the definition argument gives 2, apart from the 1 for work that failed. In the
	// next call the definition is empty, which leaves the missing program as the reason to fail.
	EXPECT_EQ(Run({QUERNIX_RC, fProgram}), 2);
	EXPECT_EQ(Run({QUERNIX_RC, fFolder + "/missing", Write("ok.rdef", "")}), 1);
}

// What the desktop reads of the built program and of every filter add-on.
TEST(DesktopResourcesTest, ProgramAndFiltersCarryIconsVersionsAndTypes)
{
	struct Expected {
		std::string file;
		uint32 major, middle, minor;
		const char* shortVersion;
	};
	// The program has its own version; all the filters share 1.0.0, whose short text is written
	// "1.00".
	std::vector<Expected> files = {{QUERNIX_DIR "/quernix", 1, 7, 1, "1.7.1"}};
	for (const char* filter :
	     {"chromatune", "roundcrop", "worn", "edgelift", "laplacian", "edgetrace", "mirror"})
		files.push_back({std::string(QUERNIX_DIR "/filters/") + filter, 1, 0, 0, "1.00"});
	for (const Expected& e : files) {
		BFile file(e.file.c_str(), B_READ_ONLY);
		BResources resources(&file);
		ASSERT_EQ(resources.InitCheck(), B_OK) << e.file;
		size_t size = 0;
		const uint8* version =
		    static_cast<const uint8*>(resources.LoadResource('APPV', "BEOS:APP_VERSION", &size));
		ASSERT_NE(version, nullptr) << e.file;
		ASSERT_EQ(size, 340u);
		uint32 numbers[5];
		// Copied out rather than read through a cast pointer, which would need suitably aligned
		// data. The five numbers fill 20 bytes, and the short version text starts right after
		// them.
		memcpy(numbers, version, sizeof(numbers));
		EXPECT_EQ(numbers[0], e.major) << e.file;
		EXPECT_EQ(numbers[1], e.middle) << e.file;
		EXPECT_EQ(numbers[2], e.minor) << e.file;
		EXPECT_EQ(numbers[3], 5u) << "a final release";
		EXPECT_STREQ(reinterpret_cast<const char*>(version + 20), e.shortVersion);
		// Icons have one byte per pixel: 32 * 32 = 1024 for the large one and 16 * 16 = 256 for
		// the small one.
		for (auto [type, name, bytes] :
		     {std::tuple<type_code, const char*, size_t>{'ICON', "BEOS:L:STD_ICON", 1024},
		      {'MICN', "BEOS:M:STD_ICON", 256}}) {
			const uint8* icon =
			    static_cast<const uint8*>(resources.LoadResource(type, name, &size));
			ASSERT_NE(icon, nullptr) << e.file << " " << name;
			EXPECT_EQ(size, bytes);
			// Counts pixels that are not transparent. More than an eighth must be drawn, 128 of
			// 1024 or 32 of 256, so a blank icon fails.
			size_t drawn = 0;
			for (size_t i = 0; i < size; i++)
				drawn += icon[i] != B_TRANSPARENT_MAGIC_CMAP8;
			EXPECT_GT(drawn, size / 8) << e.file << " " << name << " shows something";
		}
	}
	BFile program(QUERNIX_DIR "/quernix", B_READ_ONLY);
	BResources resources(&program);
	size_t size = 0;
	const void* flat = resources.LoadResource('MSGG', "BEOS:FILE_TYPES", &size);
	ASSERT_NE(flat, nullptr);
	BMessage types;
	ASSERT_EQ(types.Unflatten(static_cast<const char*>(flat)), B_OK);
	std::vector<std::string> listed;
	const char* type = nullptr;
	// Stops at the first index without a string. The comparison below also fixes the order of the
	// types.
	for (int32 i = 0; types.FindString("types", i, &type) == B_OK; i++)
		listed.push_back(type);
	EXPECT_EQ(listed,
	          (std::vector<std::string>{"image", "application/x-vnd.Be-directory", "video"}));
	const void* flags = resources.LoadResource('APPF', "BEOS:APP_FLAGS", &size);
	ASSERT_NE(flags, nullptr);
	EXPECT_EQ(*static_cast<const int32*>(flags), 0) << "single launch";
	BFile filter(QUERNIX_DIR "/filters/mirror", B_READ_ONLY);
	BResources filterResources(&filter);
	const char* fileType =
	    static_cast<const char*>(filterResources.LoadResource('MIMS', "BEOS:TYPE", &size));
	ASSERT_NE(fileType, nullptr);
	EXPECT_STREQ(fileType, "application/x-vnd.Quernix-filter");
}

TEST(OwnResourcesTest, TheRunningProgramReadsItsOwnResources)
{
	// Attached at build time; found through the program's code address and through its file.
	BResources byImage;
	// The function is never called; its address merely lies within this program's code, which is
	// how SetToImage finds the image.
	ASSERT_EQ(byImage.SetToImage(reinterpret_cast<const void*>(&CodeOfThisProgram)), B_OK);
	BFile self("/proc/self/exe", B_READ_ONLY);
	BResources byFile(&self);
	// Both routes must give the same three resources, so the checks run on each.
	for (BResources* resources : {&byImage, &byFile}) {
		ASSERT_EQ(resources->CountResources(), 3);
		size_t size = 0;
		const char* signature =
		    static_cast<const char*>(resources->LoadResource('MIMS', "BEOS:APP_SIG", &size));
		ASSERT_NE(signature, nullptr);
		EXPECT_STREQ(signature, "application/x-vnd.Quernix-rc-test");
		const void* number = resources->LoadResource('LONG', 7, &size);
		ASSERT_NE(number, nullptr);
		int32 value;
		memcpy(&value, number, sizeof(value));
		EXPECT_EQ(value, -2);
		EXPECT_TRUE(resources->HasResource('RAWT', "Bytes"));
	}
}

TEST(OwnResourcesTest, AnAddOnReadsItsOwnResources)
{
	void* addon = dlopen(RC_TEST_ADDON, RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE(addon, nullptr) << dlerror();
	// Serves only as an address inside the add-on. Looking it up through the handle makes sure
	// that SetToImage gets the add-on and not this program.
	void* marker = dlsym(addon, "ResourceAddonMarker");
	ASSERT_NE(marker, nullptr);
	BResources resources;
	ASSERT_EQ(resources.SetToImage(marker), B_OK);
	EXPECT_EQ(resources.CountResources(), 1);
	size_t size = 0;
	const void* name = resources.LoadResource('CSTR', "AddonName", &size);
	ASSERT_NE(name, nullptr);
	EXPECT_STREQ(static_cast<const char*>(name), "test add-on");
	// Lets go of the add-on's resources while it is still loaded; name must not be used after this
	// point.
	resources.Unset();
	dlclose(addon);
}
