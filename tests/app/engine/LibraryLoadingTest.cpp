// FFmpeg and the HEIF, AVIF and JPEG XL libraries are loaded on first use: a picture batch with
// every translator set up leaves them unmapped, the first video maps FFmpeg and the first picture
// of each format its library; when one cannot be loaded, what needs it fails with the reason
// while the rest still converts. Each case runs in a process of its own: a library is loaded once
// per process.
#include "../../support/TestVideos.h"
#include "EngineTestSupport.h"

#include <FFmpegLibrary.h>
#include <FilterHost.h>
#include <FirstFrame.h>
#include <LibraryTable.h>
#include <MediaFile.h>
#include <OutputFormat.h>
#include <TranslatorRoster.h>

#include <DataIO.h>
#include <Entry.h>
#include <Errors.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <link.h>

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

const std::string kAVFormat = "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR);
const std::string kAVUtil = "libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR);

// libheif's soname, from the build.
const std::string kHEIF = QX_SONAMES;

// Whether a library whose file name starts with start is mapped into the process.
bool Mapped(const std::string& start)
{
	auto visit = [](dl_phdr_info* info, size_t, void* data) {
		const std::string& wanted = *static_cast<const std::string*>(data);
		bool match = info->dlpi_name != nullptr &&
		             fs::path(info->dlpi_name).filename().string().rfind(wanted, 0) == 0;
		return match ? 1 : 0;
	};
	return dl_iterate_phdr(visit, const_cast<std::string*>(&start)) != 0;
}

uint32 Gradient(int32 x, int32 y)
{
	return 0xff000000u | (uint32)(x * 40) << 16 | (uint32)(y * 60) << 8;
}

class LibraryLoadingTest : public testing::Test {
protected:
	static void SetUpTestSuite() { LoadFilters(FilterFolder().c_str()); }
	static void TearDownTestSuite() { UnloadFilters(); }

	void SetUp() override { ASSERT_FALSE(fRoot.Path().empty()); }

	std::string Picture()
	{
		std::string path = fRoot.Path() + "picture.png";
		WritePng(path, 6, 4, Gradient);
		return path;
	}
	std::string Video()
	{
		std::string path = fRoot.Path() + "clip.avi";
		EXPECT_TRUE(RunFFmpeg(
		    {"-f", "lavfi", "-i", "color=c=red:s=32x24:r=25:d=0.2", "-c:v", "mjpeg", path}));
		return path;
	}
	// Converts inputs, mirrored, into root/out/ in a format (videos keep their container), its
	// files named with extension.
	void Convert(const std::vector<std::string>& inputs, RecordingObserver* observer,
	             const char* formatName = "PNG image", const char* extension = "png")
	{
		BatchSettings settings;
		settings.inputs = inputs;
		settings.filters = {"mirror"};
		settings.naming.outputFolder = fRoot.Path() + "out/";
		settings.naming.maintainDirStructure = false;
		settings.naming.changeExtension = true;
		settings.naming.extension = extension;
		OutputFormat format;
		ASSERT_TRUE(ResolveFormat(BTranslatorRoster::Default(), formatName, &format));
		settings.outputType = format.type;
		settings.outputMime = format.mime;
		settings.finishDelay = 0;
		BatchConverter converter;
		testing::internal::CaptureStdout();
		ASSERT_EQ(converter.Start(settings, observer), B_OK);
		ASSERT_TRUE(observer->WaitFinished());
		converter.Wait();
		testing::internal::GetCapturedStdout();
	}
	// With the libraries missing: the kit's calls fail with status, the engine's video with
	// reason, and the picture beside it converts.
	void ExpectVideosFail(status_t status, const std::string& reason)
	{
		std::string picture = Picture();
		std::string video = Video();
		RecordingObserver observer;
		Convert({picture, video}, &observer);
		EXPECT_EQ(observer.finishedCompleted, 1);
		EXPECT_EQ(observer.outputs[picture], fRoot.Path() + "out/picture.png");
		EXPECT_NE(ReadPicture(fRoot.Path() + "out/picture.png"), nullptr);
		EXPECT_THAT(observer.reasons[video], HasSubstr("the video could not be converted: "));
		EXPECT_THAT(observer.reasons[video], HasSubstr(reason));

		std::string told;
		EXPECT_EQ(BPrivate::media_libraries_status(&told), status);
		EXPECT_THAT(told, HasSubstr(reason));
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(video.c_str(), &ref), B_OK);
		EXPECT_EQ(BMediaFile(&ref).InitCheck(), status);
		media_file_format container;
		int32 cookie = 0;
		EXPECT_EQ(get_next_file_format(&cookie, &container), status);
		BMallocIO written;
		EXPECT_EQ(BMediaFile(&written, &container).InitCheck(), status);
		BBitmap* frame = nullptr;
		EXPECT_NE(GetFirstFrameVideo(video.c_str(), &frame), B_OK);
		EXPECT_EQ(frame, nullptr);
	}

	TempFolder fRoot;
};

TEST_F(LibraryLoadingTest, LoadedOnFirstUse)
{
	struct Format {
		const char* name;
		const char* extension;
		const char* library;
	};
	const Format formats[] = {
	    {"HEIF image", "heic", "libheif.so"},
	    {"AVIF image", "avif", "libavif.so"},
	    {"JPEG XL image", "jxl", "libjxl.so"},
	};
	EXPECT_FALSE(Mapped(kAVFormat)) << "at the start";
	std::string picture = Picture();
	RecordingObserver pictures;
	Convert({picture}, &pictures);
	EXPECT_EQ(pictures.finishedCompleted, 1);
	EXPECT_FALSE(Mapped(kAVFormat)) << "after a picture batch with every translator";
	for (const Format& format : formats)
		EXPECT_FALSE(Mapped(format.library)) << format.name;

	std::string video = Video();
	RecordingObserver videos;
	Convert({video}, &videos);
	EXPECT_EQ(videos.finishedCompleted, 1) << videos.reasons[video];
	EXPECT_TRUE(Mapped(kAVFormat));
	EXPECT_EQ(BPrivate::media_libraries_status(nullptr), B_OK);

	for (const Format& format : formats) {
		SCOPED_TRACE(format.name);
		RecordingObserver written;
		Convert({picture}, &written, format.name, format.extension);
		EXPECT_EQ(written.finishedCompleted, 1) << written.reasons[picture];
		EXPECT_TRUE(Mapped(format.library));
		auto back = ReadPicture(fRoot.Path() + "out/picture." + format.extension);
		ASSERT_NE(back, nullptr);
		EXPECT_EQ(back->Bounds(), BRect(0, 0, 5, 3));
	}
}

TEST_F(LibraryLoadingTest, AMissingTranslatorLibraryFailsOnlyItsFormat)
{
	BPrivate::LibraryTable::ReplaceForTest(kHEIF, "libheif.so.0-none");
	std::string picture = Picture();
	RecordingObserver heif;
	Convert({picture}, &heif, "HEIF image", "heic");
	EXPECT_EQ(heif.finishedCompleted, 0);
	const std::string missing = "libheif.so.0-none: cannot open shared object file";
	EXPECT_EQ(heif.reasons[picture].rfind("cannot write " + fRoot.Path() + "out/picture.heic: " +
	                                          missing, 0),
	          0u)
	    << heif.reasons[picture];
	EXPECT_FALSE(fs::exists(fRoot.Path() + "out/picture.heic"));

	// A HEIF file is still told by its brands, but cannot be read.
	std::string photo = fRoot.Path() + "photo.heic";
	ASSERT_EQ(system(("heif-enc -q 50 -o '" + photo + "' '" + picture + "' >/dev/null").c_str()),
	          0);
	RecordingObserver read;
	Convert({photo, picture}, &read);
	EXPECT_EQ(read.finishedCompleted, 1);
	EXPECT_EQ(read.reasons[photo].rfind("cannot read: " + missing, 0), 0u) << read.reasons[photo];
	EXPECT_NE(ReadPicture(fRoot.Path() + "out/picture.png"), nullptr);

	RecordingObserver jxl;
	Convert({picture}, &jxl, "JPEG XL image", "jxl");
	EXPECT_EQ(jxl.finishedCompleted, 1) << jxl.reasons[picture];
	EXPECT_NE(ReadPicture(fRoot.Path() + "out/picture.jxl"), nullptr);
}

TEST_F(LibraryLoadingTest, AMissingLibraryFailsOnlyVideos)
{
	BPrivate::LibraryTable::ReplaceForTest(kAVFormat, "libavformat.so.0-none");
	ExpectVideosFail(B_MISSING_LIBRARY, "libavformat.so.0-none: cannot open shared object file");
}

TEST_F(LibraryLoadingTest, AMissingFunctionFailsOnlyVideos)
{
	// A real library that lacks the container functions.
	BPrivate::LibraryTable::ReplaceForTest(kAVFormat, kAVUtil);
	ExpectVideosFail(B_MISSING_SYMBOL, "is missing from libavutil.so.");
}

} // namespace
