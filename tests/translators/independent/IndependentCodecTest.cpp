// Every translator checked against codecs that are not ours: the files its writer makes, decoded
// by the format's reference decoder, and the files of the reference encoder, read by its reader,
// compared pixel by pixel with the picture they came from. A fault made twice (red and blue
// swapped in both the reader and the writer) passes a round trip but not these.

#include "TranslatorTestSupport.h"

#include <Message.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX asks programs to declare this themselves. RunTool passes it to posix_spawnp, so the tools
// run with the test's own environment.
extern char** environ;

namespace {

// The program's name comes first, then its arguments, one string each. "{in}" and "{out}" may
// stand inside a longer argument, as in "rgba:{out}".
typedef std::vector<std::string> Command;

// The working folder under HOME, which has to be set, since a null pointer cannot become a string.
// WriteNetpbm stores its files through WriteTemporaryFile under "independent/" and the reader test
// looks for them here, so both have to mean the same folder.
std::string Folder()
{
	std::string folder = std::string(getenv("HOME")) + "/independent";
	// The result is ignored because from the second call on the folder already exists, which is
	// the normal case.
	mkdir(folder.c_str(), 0755);
	return folder;
}

// A file that cannot be opened gives the same empty string as an empty file, so callers judge by
// the content or its size.
std::string ReadText(const std::string& path)
{
	std::string text;
	if (FILE* file = fopen(path.c_str(), "rb")) {
		char buffer[4096];
		size_t got;
		// Appending by length keeps zero bytes, which ReadBytes depends on for binary pictures.
		while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
			text.append(buffer, got);
		fclose(file);
	}
	return text;
}

Bytes ReadBytes(const std::string& path)
{
	std::string text = ReadText(path);
	return Bytes(text.begin(), text.end());
}

// Runs a program with "{in}" and "{out}" in its arguments replaced by the two paths; "" when it
// succeeded, otherwise what it said.
std::string RunTool(Command command, const std::string& in, const std::string& out)
{
	// The command was taken by value, so filling in the paths leaves the constant tables as they
	// are. One occurrence of each placeholder is replaced per argument.
	for (std::string& argument : command) {
		for (const auto& [name, value] : {std::pair{"{in}", in}, std::pair{"{out}", out}}) {
			size_t at = argument.find(name);
			if (at != std::string::npos)
				argument.replace(at, strlen(name), value);
		}
	}
	// Each run truncates the same log. It therefore holds the output of the latest tool until the
	// next one starts, and the grey test reads it in that interval.
	std::string log = Folder() + "/tool.log";
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	// The order matters: standard output is opened on the log first and standard error then
	// duplicated from it. Both share one file position, so neither overwrites the other's text.
	posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	posix_spawn_file_actions_adddup2(&actions, 1, 2);
	// No shell is involved, so spaces or "%[channels]" in an argument need no quoting. The
	// pointers lead into the strings of command, which must not change before the spawn.
	std::vector<char*> argv;
	for (std::string& argument : command)
		argv.push_back(argument.data());
	argv.push_back(nullptr);
	pid_t pid;
	int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	// posix_spawnp returns its error number directly. On failure there is no child, so waitpid
	// must not be reached.
	if (spawned != 0)
		return command[0] + " could not be started";
	int status = 0;
	// Waiting until the tool has ended means its output file is complete when the caller opens it.
	waitpid(pid, &status, 0);
	// A tool ended by a signal has no exit status and counts as failed, like one with a non-zero
	// status.
	if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
		return std::string();
	return command[0] + " failed: " + ReadText(log);
}

// A picture file decoded by ImageMagick into rows of R, G, B, A bytes.
Bytes PixelsOf(const std::string& path)
{
	// The raw file has no header, so its dimensions are lost: 96 × 64 pixels are simply 24576
	// bytes. If the conversion fails, the empty result is caught by the size check in
	// ExpectPixels.
	std::string raw = path + ".rgba";
	if (!RunTool({"convert", "{in}", "-depth", "8", "rgba:{out}"}, path, raw).empty())
		return Bytes();
	return ReadBytes(raw);
}

// The picture as a PAM file (RGB_ALPHA) or, without alpha, a binary PPM.
std::string WriteNetpbm(const BBitmap& picture, bool alpha, const std::string& name)
{
	// Bounds are inclusive: a right edge of 95 means 96 pixels.
	int32 width = picture.Bounds().IntegerWidth() + 1;
	int32 height = picture.Bounds().IntegerHeight() + 1;
	char header[128];
	if (alpha) {
		snprintf(header, sizeof(header),
		         "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
		         (int)width, (int)height);
	} else {
		snprintf(header, sizeof(header), "P6\n%d %d\n255\n", (int)width, (int)height);
	}
	// strlen leaves out the terminating zero, so the pixels start right after the header's last
	// newline.
	Bytes file(header, header + strlen(header));
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++) {
			uint8 p[4];
			PixelAt(picture, x, y, p);
			// PixelAt delivers blue, green, red, alpha, while Netpbm stores red first.
			file.insert(file.end(), {p[2], p[1], p[0]});
			if (alpha)
				file.push_back(p[3]);
		}
	}
	return WriteTemporaryFile("independent/" + name, file);
}

// Compares the picture with R, G, B, A rows: every byte equal when psnr is 0, otherwise a colour
// PSNR above it (alpha is then left out).
void ExpectPixels(const BBitmap& picture, const Bytes& rgba, bool alpha, double psnr)
{
	int32 width = picture.Bounds().IntegerWidth() + 1;
	int32 height = picture.Bounds().IntegerHeight() + 1;
	// This also protects the indexing below. A failed ASSERT leaves just this function, so the
	// calling test goes on to its next format.
	ASSERT_EQ(rgba.size(), (size_t)width * height * 4) << "size of the decoded picture";
	int mismatches = 0;
	double sum = 0;
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++) {
			uint8 p[4];
			PixelAt(picture, x, y, p);
			const uint8* q = &rgba[((size_t)y * width + x) * 4];
			// For an opaque picture the fourth byte of the bitmap is not compared. The other side
			// must have 255 there, which is what the callers' rows carry for a picture without
			// alpha.
			uint8 want[4] = {p[2], p[1], p[0], alpha ? p[3] : (uint8)255};
			for (int i = 0; i < 3; i++)
				sum += (want[i] - q[i]) * (want[i] - q[i]);
			// The counter is raised after a real mismatch and stops the messages at three, so a
			// wholly wrong picture does not flood the log.
			if (psnr == 0 && memcmp(want, q, 4) != 0 && mismatches++ < 3) {
				ADD_FAILURE() << "pixel " << x << ", " << y << ": want RGBA " << (int)want[0] << ","
				              << (int)want[1] << "," << (int)want[2] << "," << (int)want[3]
				              << " got " << (int)q[0] << "," << (int)q[1] << "," << (int)q[2] << ","
				              << (int)q[3];
			}
		}
	}
	if (psnr > 0) {
		double mse = sum / ((double)width * height * 3);
		// Identical pictures would divide by zero, so they count as 99 dB, above every limit used
		// here. A limit of 30 dB means a mean squared error below 255² / 1000 = 65, or about 8
		// levels per channel.
		EXPECT_GT(mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse), psnr);
	}
}

// The source pictures: a photo-like plasma of far more than 256 colours made by ImageMagick, in
// full and reduced to 200 colours for the palette formats; with alpha, a pattern of every level.
std::unique_ptr<BBitmap> Source(bool alpha, bool fewColours)
{
	// These must agree with the "96x64" given to ImageMagick below, or the size check never
	// passes.
	const int32 width = 96, height = 64;
	// The raw pixels stay on disk and are shared by later calls. The opaque picture and the one
	// with alpha thus have the same colours, and a source made again for comparison equals the one
	// that was encoded.
	std::string raw = Folder() + (fewColours ? "/few.rgba" : "/photo.rgba");
	Bytes rgba = ReadBytes(raw);
	// A missing or cut-off file has the wrong size and is made anew. The fixed seed asks for the
	// same plasma each time.
	if (rgba.size() != (size_t)width * height * 4) {
		Command plasma = {"convert", "-seed",          "7",     "-size",
		                  "96x64",   "plasma:fractal", "-blur", "0x1"};
		// ImageMagick applies its arguments in order, so the reduction has to follow the blur,
		// which creates new colours. With 200 colours a palette of 256 has room for each, which
		// lets the palette formats be compared exactly.
		if (fewColours)
			plasma.insert(plasma.end(), {"+dither", "-colors", "200"});
		plasma.insert(plasma.end(), {"-depth", "8", "rgba:{out}"});
		// EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
		EXPECT_EQ(RunTool(plasma, "", raw), "");
		rgba = ReadBytes(raw);
		// Callers use the result without a null check, so they still get a picture of the expected
		// size.
		if (rgba.size() != (size_t)width * height * 4)
			return MakePicture(width, height, B_RGB32);
	}
	auto picture =
	    std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), alpha ? B_RGBA32 : B_RGB32);
	for (int32 y = 0; y < height; y++) {
		// Rows are reached through BytesPerRow, since a row may be padded beyond width * 4 bytes.
		uint8* row = (uint8*)picture->Bits() + (size_t)y * picture->BytesPerRow();
		for (int32 x = 0; x < width; x++) {
			const uint8* p = &rgba[((size_t)y * width + x) * 4];
			row[x * 4 + 0] = p[2];
			row[x * 4 + 1] = p[1];
			row[x * 4 + 2] = p[0];
			// The levels jump from pixel to pixel: 0, 37, 74 along the top row, and 259 % 256 = 3
			// at x = 7. Level 0 occurs too, so an exact case also checks that colours under fully
			// transparent pixels survive.
			row[x * 4 + 3] = alpha ? (uint8)((x * 37 + y * 11) % 256) : 255;
		}
	}
	return picture;
}

// One file made by our writer: the source picture and settings it starts from, the tool that
// decodes it and how close the result must be.
struct WriterCase {
	const char* name;
	uint32 type;
	// Added to the writer's message as int32 values; an empty list leaves the writer at its
	// defaults.
	std::vector<std::pair<const char*, int32>> settings;
	const char* ourName;
	Command decoder; // {in}: our file; {out}: a file ImageMagick reads
	// Appended to the whole name, so "ours.png" decodes to "ours.png.pam" and never overwrites our
	// own file. The tools also take the output format from it.
	const char* decodedExtension;
	// Chooses the source picture and whether alpha is compared. With a psnr above 0 alpha is not
	// measured, so the lossy rows leave it false.
	bool alpha;
	bool fewColours;
	double psnr; // 0: exact
};

// The commands must stand above the tables: these objects are built at start-up in the order of
// their definition, and the tables copy them.
const Command kImageMagick = {"convert", "{in}", "{out}"};
// ImageMagick 6 writes and reads TGA rows in the wrong order for their origin flag.
const Command kGraphicsMagick = {"gm", "convert", "{in}", "{out}"};

// Each row has its own file name, so variants of one format do not replace each other. A new
// palette format needs fewColours, as an exact comparison would otherwise fail on the colours it
// has to give up.
const WriterCase kWriterCases[] = {
    {"PNG", B_PNG_FORMAT, {}, "ours.png", kImageMagick, ".pam", true, false, 0},
    {"JPEG",
     B_JPEG_FORMAT,
     {},
     "ours.jpg",
     {"djpeg", "-outfile", "{out}", "{in}"},
     ".ppm",
     false,
     false,
     30},
    {"BMP", B_BMP_FORMAT, {}, "ours.bmp", kImageMagick, ".pam", false, false, 0},
    {"BMP 32-bit",
     B_BMP_FORMAT,
     {{"bmp/bits", 32}},
     "ours32.bmp",
     kImageMagick,
     ".pam",
     true,
     false,
     0},
    {"TGA", B_TGA_FORMAT, {}, "ours.tga", kGraphicsMagick, ".pam", true, false, 0},
    {"TGA RLE",
     B_TGA_FORMAT,
     {{"tga/rle", 1}},
     "oursrle.tga",
     kGraphicsMagick,
     ".pam",
     true,
     false,
     0},
    {"PPM", B_PPM_FORMAT, {}, "ours.ppm", kImageMagick, ".pam", false, false, 0},
    {"TIFF", B_TIFF_FORMAT, {}, "ours.tif", kImageMagick, ".pam", true, false, 0},
    {"TIFF Deflate",
     B_TIFF_FORMAT,
     {{"tiff/compression", 2}},
     "oursz.tif",
     kImageMagick,
     ".pam",
     false,
     false,
     0},
    {"GIF", B_GIF_FORMAT, {}, "ours.gif", kImageMagick, ".pam", false, true, 0},
    {"WebP lossless",
     B_WEBP_FORMAT,
     {{"webp/lossless", 1}},
     "oursl.webp",
     {"dwebp", "-pam", "{in}", "-o", "{out}"},
     ".pam",
     true,
     false,
     0},
    {"WebP lossy",
     B_WEBP_FORMAT,
     {},
     "ours.webp",
     {"dwebp", "-pam", "{in}", "-o", "{out}"},
     ".pam",
     false,
     false,
     30},
    {"AVIF lossless",
     B_AVIF_FORMAT,
     {{"avif/quality", 100}},
     "oursl.avif",
     {"avifdec", "{in}", "{out}"},
     ".png",
     true,
     false,
     0},
    {"AVIF lossy",
     B_AVIF_FORMAT,
     {},
     "ours.avif",
     {"avifdec", "{in}", "{out}"},
     ".png",
     false,
     false,
     30},
    {"JPEG 2000",
     B_JPEG2000_FORMAT,
     {},
     "ours.jp2",
     {"opj_decompress", "-i", "{in}", "-o", "{out}"},
     ".png",
     true,
     false,
     0},
    {"JPEG 2000 codestream",
     B_JPEG2000_FORMAT,
     {{"jp2/codestream", 1}},
     "ours.j2k",
     {"opj_decompress", "-i", "{in}", "-o", "{out}"},
     ".png",
     false,
     false,
     0},
    {"HEIF lossless",
     B_HEIF_FORMAT,
     {{"heif/quality", 100}},
     "oursl.heic",
     {"heif-convert", "{in}", "{out}"},
     ".png",
     true,
     false,
     0},
    {"HEIF lossy",
     B_HEIF_FORMAT,
     {},
     "ours.heic",
     {"heif-convert", "{in}", "{out}"},
     ".png",
     false,
     false,
     30},
    {"JPEG XL lossless",
     B_JXL_FORMAT,
     {{"jxl/quality", 100}},
     "oursl.jxl",
     {"djxl", "{in}", "{out}"},
     ".png",
     true,
     false,
     0},
    {"JPEG XL lossy",
     B_JXL_FORMAT,
     {},
     "ours.jxl",
     {"djxl", "{in}", "{out}"},
     ".png",
     false,
     false,
     30},
};

// One file made by a reference encoder and read by us. The source must be one of the files
// WriteSources makes, and alpha and fewColours must describe that file, because the test rebuilds
// the expected picture from the two flags.
struct ReaderCase {
	const char* name;
	Command encoder; // {in}: the source as PNG, PAM or PPM; {out}: the file we read
	const char* sourceName;
	const char* fileName;
	bool alpha;
	bool fewColours;
	double psnr; // 0: exact
};

// "source" files go with fewColours false and "few" files with true. For cwebp, "-exact" is needed
// because it may otherwise change the colours under transparent pixels, and the comparison
// includes those.
const ReaderCase kReaderCases[] = {
    {"PNG", kImageMagick, "source.pam", "in.png", true, false, 0},
    {"PNG palette", {"convert", "{in}", "png8:{out}"}, "few.ppm", "in8.png", false, true, 0},
    {"JPEG",
     {"cjpeg", "-quality", "95", "-outfile", "{out}", "{in}"},
     "source.ppm",
     "in.jpg",
     false,
     false,
     30},
    {"BMP", kImageMagick, "source.ppm", "in.bmp", false, false, 0},
    {"BMP with alpha", kImageMagick, "source.pam", "ina.bmp", true, false, 0},
    {"TGA", kGraphicsMagick, "source.pam", "in.tga", true, false, 0},
    {"PPM", kImageMagick, "source.ppm", "in.ppm", false, false, 0},
    {"TIFF", kImageMagick, "source.pam", "in.tif", true, false, 0},
    {"GIF", kImageMagick, "few.ppm", "in.gif", false, true, 0},
    {"WebP lossless",
     {"cwebp", "-quiet", "-lossless", "-exact", "{in}", "-o", "{out}"},
     "source.png",
     "inl.webp",
     true,
     false,
     0},
    {"WebP lossy",
     {"cwebp", "-quiet", "-q", "90", "{in}", "-o", "{out}"},
     "source.ppm",
     "in.webp",
     false,
     false,
     30},
    {"AVIF lossless", {"avifenc", "-l", "{in}", "{out}"}, "source.png", "inl.avif", true, false, 0},
    {"AVIF lossy", {"avifenc", "{in}", "{out}"}, "source.png", "in.avif", false, false, 30},
    {"JPEG 2000",
     {"opj_compress", "-i", "{in}", "-o", "{out}"},
     "source.ppm",
     "in.jp2",
     false,
     false,
     0},
    {"JPEG 2000 codestream",
     {"opj_compress", "-i", "{in}", "-o", "{out}"},
     "source.ppm",
     "in.j2k",
     false,
     false,
     0},
    // Debian 12's heif-enc codes "lossless" RGB through YCbCr: close, not exact.
    {"HEIF lossless",
     {"heif-enc", "-L", "-p", "chroma=444", "--matrix_coefficients=0", "{in}", "-o", "{out}"},
     "source.png",
     "inl.heic",
     true,
     false,
     45},
    {"HEIF lossy",
     {"heif-enc", "-q", "90", "{in}", "-o", "{out}"},
     "source-opaque.png",
     "in.heic",
     false,
     false,
     30},
    {"JPEG XL lossless",
     {"cjxl", "-d", "0", "{in}", "{out}"},
     "source.png",
     "inl.jxl",
     true,
     false,
     0},
    {"JPEG XL lossy", {"cjxl", "{in}", "{out}"}, "source-opaque.png", "in.jxl", false, false, 30},
};

// The sources the encoders start from, written once by us and, as PNG, by ImageMagick.
void WriteSources()
{
	// Leaves eight files, four per stem: .ppm, .pam, .png with alpha and -opaque.png without. The
	// encoders take different inputs, hence the choice of formats.
	for (bool fewColours : {false, true}) {
		std::string stem = fewColours ? "few" : "source";
		auto opaque = Source(false, fewColours);
		auto alpha = Source(true, fewColours);
		std::string ppm = WriteNetpbm(*opaque, false, stem + ".ppm");
		std::string pam = WriteNetpbm(*alpha, true, stem + ".pam");
		// A failure ends this function but not the test that called it; the encoders that lack
		// their source then report it themselves.
		ASSERT_EQ(RunTool(kImageMagick, pam, Folder() + "/" + stem + ".png"), "");
		ASSERT_EQ(RunTool(kImageMagick, ppm, Folder() + "/" + stem + "-opaque.png"), "");
	}
}

} // namespace

// Each picture goes from Source through our writer to a file, through the foreign decoder to a
// second file and through PixelsOf back to bytes, so our own readers take no part.
TEST(IndependentCodecTest, OurFilesDecodedByReferenceDecoders)
{
	for (const WriterCase& c : kWriterCases) {
		SCOPED_TRACE(c.name);
		auto picture = Source(c.alpha, c.fewColours);
		BMessage settings;
		for (const auto& [key, value] : c.settings)
			settings.AddInt32(key, value);
		Bytes file = Encode(*picture, c.type, &settings);
		// An empty result ends the whole test, whereas a failing tool further down skips just its
		// own format.
		ASSERT_FALSE(file.empty());
		std::string ours = WriteTemporaryFile(std::string("independent/") + c.ourName, file);
		std::string decoded = ours + c.decodedExtension;
		std::string failure = RunTool(c.decoder, ours, decoded);
		// A tool that is not installed also ends up here and counts as a failure, not as a skipped
		// case.
		if (!failure.empty()) {
			ADD_FAILURE() << failure;
			continue;
		}
		ExpectPixels(*picture, PixelsOf(decoded), c.alpha, c.psnr);
	}
}

// The opposite direction: the foreign encoder makes the file and our reader decodes it, without
// our writers taking part.
TEST(IndependentCodecTest, ReferenceEncodersFilesReadByUs)
{
	// Has to come first, since the encoders open these files by name.
	WriteSources();
	for (const ReaderCase& c : kReaderCases) {
		SCOPED_TRACE(c.name);
		std::string file = Folder() + "/" + c.fileName;
		std::string failure = RunTool(c.encoder, Folder() + "/" + c.sourceName, file);
		if (!failure.empty()) {
			ADD_FAILURE() << failure;
			continue;
		}
		auto picture = Decode(ReadBytes(file));
		ASSERT_NE(picture, nullptr);
		auto source = Source(c.alpha, c.fewColours);
		// Equal bounds are required before the pixels are gathered, as the loops take their size
		// from the source but read from our picture.
		ASSERT_EQ(picture->Bounds(), source->Bounds());
		// Our reading, as R, G, B, A rows.
		int32 width = source->Bounds().IntegerWidth() + 1;
		int32 height = source->Bounds().IntegerHeight() + 1;
		Bytes rgba;
		for (int32 y = 0; y < height; y++) {
			for (int32 x = 0; x < width; x++) {
				uint8 p[4];
				PixelAt(*picture, x, y, p);
				// The order and the 255 for opaque pictures match what ExpectPixels builds from
				// the source.
				rgba.insert(rgba.end(), {p[2], p[1], p[0], c.alpha ? p[3] : (uint8)255});
			}
		}
		ExpectPixels(*source, rgba, c.alpha, c.psnr);
	}
}

// An AVIF that says how to turn or mirror it (irot, imir, rotation first) comes as shown.
TEST(IndependentCodecTest, ATurnedAVIFComesAsShown)
{
	WriteSources();
	auto source = Source(false, false);
	int32 w = source->Bounds().IntegerWidth() + 1;
	int32 h = source->Bounds().IntegerHeight() + 1;
	struct Case {
		const char* name;
		Command encoder;
		// A quarter turn exchanges width and height; mirroring alone does not.
		bool swapped;
		// The stored place of the pixel shown at (x, y).
		std::function<void(int32 x, int32 y, int32* sx, int32* sy)> stored;
	};
	// Each function goes from the shown picture back to the stored one. With 96 × 64 pixels, the
	// anti-clockwise turn shows (0, 0) from (95, 0), the stored top right corner. In the last case
	// the turn alone takes (x, y) from (y, h - 1 - x); mirroring top to bottom then replaces y by
	// w - 1 - y, so (0, 0) comes from (95, 63).
	const Case cases[] = {
	    {"a quarter anti-clockwise",
	     {"avifenc", "-l", "--irot", "1", "{in}", "{out}"},
	     true,
	     [=](int32 x, int32 y, int32* sx, int32* sy) {
		     *sx = w - 1 - y;
		     *sy = x;
	     }},
	    {"mirrored left to right",
	     {"avifenc", "-l", "--imir", "1", "{in}", "{out}"},
	     false,
	     [=](int32 x, int32 y, int32* sx, int32* sy) {
		     *sx = w - 1 - x;
		     *sy = y;
	     }},
	    {"a quarter clockwise, then top to bottom",
	     {"avifenc", "-l", "--irot", "3", "--imir", "0", "{in}", "{out}"},
	     true,
	     [=](int32 x, int32 y, int32* sx, int32* sy) {
		     *sx = w - 1 - y;
		     *sy = h - 1 - x;
	     }},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		std::string file = Folder() + "/turned.avif";
		std::string failure = RunTool(c.encoder, Folder() + "/source-opaque.png", file);
		if (!failure.empty()) {
			ADD_FAILURE() << failure;
			continue;
		}
		auto picture = Decode(ReadBytes(file));
		ASSERT_NE(picture, nullptr);
		// For a quarter turn the shown picture is 64 wide and 96 high, so its inclusive right and
		// bottom edges are h - 1 = 63 and w - 1 = 95.
		ASSERT_EQ(picture->Bounds(), c.swapped ? BRect(0, 0, h - 1, w - 1) : source->Bounds());
		int mismatches = 0;
		// The loops run over the shown picture, so their limits are exchanged as well.
		for (int32 y = 0; y < (c.swapped ? w : h); y++) {
			for (int32 x = 0; x < (c.swapped ? h : w); x++) {
				int32 sx, sy;
				c.stored(x, y, &sx, &sy);
				uint8 got[4], want[4];
				PixelAt(*picture, x, y, got);
				PixelAt(*source, sx, sy, want);
				// Three bytes are compared, as the source is opaque and its fourth byte is no
				// colour. The counter rises for each differing pixel, while three at most are
				// named.
				if (memcmp(got, want, 3) != 0 && mismatches++ < 3)
					ADD_FAILURE() << "pixel " << x << ", " << y;
			}
		}
		EXPECT_EQ(mismatches, 0);
	}
}

// Two pictures that differ in a single bit are written in each format. The grey one must come out
// smaller, be reported as grey by ImageMagick and keep its pixels.
TEST(IndependentCodecTest, GreyPicturesAreWrittenAsGreyWithoutLosingABitAndSmaller)
{
	// The photo in shades of grey, as 32-bit pixels; and the same with one coloured pixel.
	auto grey = Source(false, false);
	int32 width = grey->Bounds().IntegerWidth() + 1;
	int32 height = grey->Bounds().IntegerHeight() + 1;
	for (int32 y = 0; y < height; y++) {
		uint8* row = (uint8*)grey->Bits() + (size_t)y * grey->BytesPerRow();
		// Green is copied to red and blue, which makes the three equal; the fourth byte stays as
		// it is.
		for (int32 x = 0; x < width; x++)
			row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = row[x * 4 + 1];
	}
	// Copied after the loop, so it starts out grey. Flipping the lowest bit of red in the first
	// pixel makes the smallest possible tint, which a writer that tolerates small differences
	// would miss.
	BBitmap tinted(grey.get());
	((uint8*)tinted.Bits())[2] ^= 1;

	struct Case {
		const char* name;
		uint32 type;
		const char* file;
		double psnr; // 0: exact
	};
	for (const Case& c :
	     {Case{"PNG", B_PNG_FORMAT, "grey.png", 0}, Case{"TIFF", B_TIFF_FORMAT, "grey.tif", 0},
	      Case{"PPM", B_PPM_FORMAT, "grey.ppm", 0}, Case{"JPEG", B_JPEG_FORMAT, "grey.jpg", 35}}) {
		SCOPED_TRACE(c.name);
		Bytes file = Encode(*grey, c.type);
		Bytes colour = Encode(tinted, c.type);
		ASSERT_FALSE(file.empty() || colour.empty());
		// Grey needs one channel where colour needs three. Were both stored the same way, one
		// flipped bit would hardly change the size.
		EXPECT_LT(file.size(), colour.size());
		std::string path = WriteTemporaryFile(std::string("independent/") + c.file, file);
		// The command has no "{out}", so that path is empty; the answer goes to standard output,
		// which RunTool sends to the log.
		ASSERT_EQ(RunTool({"identify", "-format", "%[channels]", "{in}"}, path, ""), "");
		// Must be read before PixelsOf, whose own tool run truncates the log. The comparison is
		// exact, so a warning on standard error would fail it too.
		EXPECT_EQ(ReadText(Folder() + "/tool.log"), "gray") << "stored as grey";
		ExpectPixels(*grey, PixelsOf(path), false, c.psnr);
	}
}
