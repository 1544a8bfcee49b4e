// Telling a file's type from its first bytes and its name, with libmagic only as the last resort:
// the answers must be libmagic's own.
#include <MimeGlobs.h>
#include <MimeSniffer.h>
#include <SignatureSniffer.h>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "TestPictures.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace BPrivate::Storage;

namespace {

std::string Bytes(const char* text, size_t length)
{
	return std::string(text, length);
}
#define BYTES(text) Bytes(text, sizeof(text) - 1)

std::string Padded(std::string head)
{
	head.resize(head.size() + 64, '\0');
	return head;
}

std::string FileBytes(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Patterns of data folders of the test's own (the user's, and one system folder beneath it): the
// desktop's are not the test's to rely on. Every test calls this before its first look-up, since
// the patterns are read once.
void InstallGlobs()
{
	static bool installed = false;
	if (installed)
		return;
	installed = true;
	const char* dataHome = getenv("XDG_DATA_HOME");
	ASSERT_NE(dataHome, nullptr);
	std::string system = std::string(dataHome) + "/system";
	std::filesystem::create_directories(system + "/mime");
	setenv("XDG_DATA_DIRS", system.c_str(), 1);
	std::ofstream(system + "/mime/globs2") << "50:text/x-noweb:*.nw\n"
	                                          "50:text/x-objcsrc:*.m\n"
	                                          "50:text/x-troff-mm:*.mm\n";
	std::filesystem::create_directories(std::string(dataHome) + "/mime");
	std::ofstream(std::string(dataHome) + "/mime/globs2")
	    << "# test patterns\n"
	       "0:text/x-noweb:__NOGLOBS__\n"    // the system's patterns for it are taken away
	       "0:text/x-objcsrc:__NOGLOBS__\n"  // and replaced
	       "50:text/x-objcsrc:*.objc\n"
	       "50:image/png:*.png\n"
	       "50:image/jpeg:*.jpg\n"
	       "50:video/mp4:*.mp4\n"
	       "50:text/x-csrc:*.c:cs\n"
	       "50:text/x-csrc:*.c\n"
	       "50:text/x-c++src:*.C:cs\n"
	       "50:text/x-c++src:*.C\n"
	       "50:application/gzip:*.gz\n"
	       "50:application/x-compressed-tar:*.tar.gz\n"
	       "50:video/mp2t:*.ts\n"
	       "50:video/mp2t:*.mts\n"
	       "50:text/vnd.trolltech.linguist:*.ts\n"
	       "60:text/x-python:*.py\n"
	       "40:text/x-readme:readme*\n"
	       "50:text/x-makefile:makefile\n"
	       "50:application/x-troff-man:*.[1-9]\n";
}

struct Signed {
	const char* name;
	std::string head;
	const char* type; // "" where no signature may answer
};

std::vector<Signed> SignatureCases()
{
	TempFolder folder;
	EXPECT_TRUE(WriteTestPng(folder / "real.png"));
	EXPECT_TRUE(WriteTestJpeg(folder / "real.jpg"));
	return {
	    {"PNG", FileBytes(folder / "real.png"), "image/png"},
	    {"JPEG", FileBytes(folder / "real.jpg"), "image/jpeg"},
	    {"GIF", Padded("GIF89a\x10\0\x10\0"), "image/gif"},
	    {"BMP", Padded(BYTES("BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0")), "image/bmp"},
	    {"TIFF", Padded(BYTES("II*\0\x08\0\0\0")), "image/tiff"},
	    {"big-endian TIFF", Padded(BYTES("MM\0*\0\0\0\x08")), "image/tiff"},
	    {"Canon raw", Padded(BYTES("II*\0\x10\0\0\0CR\x02\0")), ""},
	    {"WebP", Padded(BYTES("RIFF\x40\0\0\0WEBPVP8 ")), "image/webp"},
	    {"AVI", Padded(BYTES("RIFF\x40\0\0\0AVI LIST")), "video/x-msvideo"},
	    {"WAV", Padded(BYTES("RIFF\x24\0\0\0WAVEfmt ")), ""},
	    {"raw PPM", Padded("P6\n3 2\n255\n"), "image/x-portable-pixmap"},
	    {"plain PGM", Padded("P2\n3 2\n255\n"), "image/x-portable-graymap"},
	    {"raw PGM", Padded("P5\n3 2\n255\n"), "image/x-portable-greymap"},
	    {"PBM", Padded("P4 3 2\n"), "image/x-portable-bitmap"},
	    {"XV thumbnail", Padded("P7 332\n"), ""},
	    {"JPEG 2000",
	     Padded(BYTES("\0\0\0\x0cjP  \r\n\x87\n\0\0\0\x14"
	                  "ftypjp2 \0\0\0\0jp2 ")),
	     "image/jp2"},
	    {"JPEG 2000 codestream", Padded(BYTES("\xff\x4f\xff\x51\0\x2f")), "image/x-jp2-codestream"},
	    {"AVIF",
	     Padded(BYTES("\0\0\0\x1c"
	                  "ftypavif\0\0\0\0avifmif1miaf")),
	     "image/avif"},
	    {"HEIC",
	     Padded(BYTES("\0\0\0\x1c"
	                  "ftypheic\0\0\0\0mif1heicmiaf")),
	     "image/heic"},
	    {"MP4",
	     Padded(BYTES("\0\0\0\x20"
	                  "ftypisom\0\0\x02\0isomiso2avc1mp41")),
	     "video/mp4"},
	    {"QuickTime",
	     Padded(BYTES("\0\0\0\x14"
	                  "ftypqt  \0\0\x02\0qt  ")),
	     "video/quicktime"},
	    {"M4A audio",
	     Padded(BYTES("\0\0\0\x14"
	                  "ftypM4A \0\0\0\0M4A ")),
	     ""},
	    {"Matroska", Padded(BYTES("\x1a\x45\xdf\xa3\x93\x42\x86\x81\x01\x42\x82\x88matroska")),
	     "video/x-matroska"},
	    {"WebM", Padded(BYTES("\x1a\x45\xdf\xa3\x93\x42\x86\x81\x01\x42\x82\x84webm")),
	     "video/webm"},
	    {"Flash video", Padded(BYTES("FLV\x01\x05\0\0\0\x09")), "video/x-flv"},
	    {"MPEG", Padded(BYTES("\0\0\x01\xba\x44")), "video/mpeg"},
	    {"Ogg Theora",
	     Padded(BYTES("OggS\0\x02\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x01\x2a"
	                  "\x80theora")),
	     "video/ogg"},
	    {"Ogg Vorbis",
	     Padded(BYTES("OggS\0\x02\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x01\x1e"
	                  "\x01vorbis")),
	     ""},
	    // Lookalikes: text that starts like a header, and headers cut short.
	    {"text after BM", "BMW makes cars; this line is only text.\n", ""},
	    {"text after P6", "P6x is the name of a part, not a picture.\n", ""},
	    {"cut PNG", BYTES("\x89PNG\r\n"), ""},
	    {"cut JPEG", BYTES("\xff\xd8"), ""},
	};
}

} // namespace

TEST(IdentificationTest, SignaturesGiveLibmagicsAnswers)
{
	for (const Signed& c : SignatureCases()) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(TypeForSignature(c.head.data(), c.head.size()), c.type);
		if (c.type[0] != '\0') {
			EXPECT_EQ(TypeForContents(c.head.data(), c.head.size()), c.type);
		}
	}
}

TEST(IdentificationTest, PatternsOfTheDataFolders)
{
	InstallGlobs();
	struct Case {
		const char* name;
		const char* type;
	};
	const Case cases[] = {
	    {"photo.PNG", "image/png"},
	    {"/some/folder/main.c", "text/x-csrc"},
	    {"Main.C", "text/x-c++src"},                      // its own case wins
	    {"notes.tar.gz", "application/x-compressed-tar"}, // the longest pattern wins
	    {"notes.gz", "application/gzip"},
	    {"clip.ts", ""},                // two types at one weight
	    {"README.py", "text/x-python"}, // the heavier pattern wins
	    {"README", "text/x-readme"},
	    {"Makefile", "text/x-makefile"},
	    {"ls.1", "application/x-troff-man"},
	    {"paper.nw", ""}, // taken away by the user's folder
	    {"main.m", ""},
	    {"main.objc", "text/x-objcsrc"},
	    {"notes.mm", "text/x-troff-mm"}, // the system folder's own
	    {"blob", ""},
	    {"", ""},
	};
	for (const Case& c : cases)
		EXPECT_EQ(TypeForGlobs(c.name), c.type) << c.name;
}

TEST(IdentificationTest, FilesGetLibmagicsTypeWhereTheirBytesOrNamesDoNotSettleIt)
{
	InstallGlobs();
	TempFolder folder;
	ASSERT_TRUE(WriteTestPng(folder / "misnamed.jpg"));
	ASSERT_TRUE(WriteTestJpeg(folder / "photo"));
	folder.Write("source.c", "int main(void) { return 0; }\n");
	folder.Write("text.png", "This is text, although its name says picture.\n");
	folder.Write("cut.png", BYTES("\x89PNG\r\n"));
	folder.Write("clip.ts", Padded(BYTES("\x47\x40\x11\x10\0\x42\xf0\x25")));
	folder.Write("camera.mts", Padded(BYTES("\x47\x40\x11\x10\0\x42\xf0\x25")));
	// A sparse file of 40 GB: only its first bytes are read.
	std::string sparse = folder.Write("huge.jpg", BYTES("\xff\xd8\xff\xe0\0\x10JFIF"));
	std::filesystem::resize_file(sparse, 40ULL << 30);

	struct Case {
		const char* leaf;
		const char* type;
	};
	const Case cases[] = {
	    {"misnamed.jpg", "image/png"}, // the signature wins over the name
	    {"photo", "image/jpeg"},
	    {"source.c", "text/x-csrc"}, // the name settles what no signature claims
	    {"text.png", "text/plain"},  // a picture's name on text: libmagic decides
	    {"cut.png", "text/plain"},
	    {"huge.jpg", "image/jpeg"},
	    {"clip.ts", ""}, // libmagic knows no transport streams, the name is ambiguous
	    {"camera.mts", "video/mp2t"}, // where libmagic knows nothing, the name settles it
	};
	for (const Case& c : cases) {
		int fd = open((folder / c.leaf).c_str(), O_RDONLY);
		ASSERT_GE(fd, 0) << c.leaf;
		EXPECT_EQ(IdentifyNode(fd, folder / c.leaf), c.type) << c.leaf;
		close(fd);
	}
}
