// Settings change what the writers produce, through the call's extension message, the settings
// file, and the configuration message.

#include "TranslatorTestSupport.h"

#include <Message.h>
#include <TranslatorRoster.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace {

// The sampling factors of the first component and whether the frame is progressive, from the
// first start-of-frame marker.
struct JPEGFrame {
	// These values remain when no frame header is reached, so callers check found before they
	// trust the rest.
	bool found = false;
	bool progressive = false;
	int h = 0;
	int v = 0;
};

// Walks the JPEG segments from marker to marker. An empty or truncated file, or a position without
// a marker, ends the walk with found still false.
JPEGFrame ReadFrame(const Bytes& file)
{
	JPEGFrame frame;
	// The two bytes of the start-of-image marker carry no length, so the first segment begins at
	// 2.
	size_t i = 2;
	while (i + 4 < file.size()) {
		if (file[i] != 0xff)
			return frame;
		uint8 marker = file[i + 1];
		// The length is big-endian and counts its own two bytes but not the marker's, hence the
		// step of 2 + length below. A segment at 2 with length 16 is followed by one at 20.
		size_t length = (size_t)(file[i + 2] << 8 | file[i + 3]);
		// 0xc0 is baseline, 0xc1 extended sequential and 0xc2 progressive.
		if (marker == 0xc0 || marker == 0xc1 || marker == 0xc2) {
			if (i + 12 >= file.size())
				return frame;
			frame.found = true;
			frame.progressive = marker == 0xc2;
			// Marker (2), length (2), precision (1), height (2), width (2) and component count (1)
			// take 10 bytes. The first component's id is then at i + 10 and its sampling byte at i
			// + 11, with the horizontal factor in the high half: 0x21 gives h = 2, v = 1.
			frame.h = file[i + 11] >> 4;
			frame.v = file[i + 11] & 0x0f;
			return frame;
		}
		i += 2 + length;
	}
	return frame;
}

// Finds a translator by its first output format only, and stops at the first match. 0 means none,
// which cannot be mistaken for a real id because those start at 1.
translator_id TranslatorFor(uint32 type)
{
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	translator_id* ids = nullptr;
	int32 count = 0;
	roster->GetAllTranslators(&ids, &count);
	translator_id found = 0;
	for (int32 i = 0; i < count && found == 0; i++) {
		const translation_format* formats;
		int32 formatCount;
		roster->GetOutputFormats(ids[i], &formats, &formatCount);
		if (formatCount > 0 && formats[0].type == type)
			found = ids[i];
	}
	delete[] ids;
	return found;
}

} // namespace

TEST(SettingsEffectTest, JPEGQualityProgressiveAndSubsampling)
{
	auto picture = MakePicture(64, 48, B_RGB32);
	BMessage low, high;
	low.AddInt32("jpeg/quality", 20);
	high.AddInt32("jpeg/quality", 98);
	Bytes small = Encode(*picture, B_JPEG_FORMAT, &low);
	Bytes large = Encode(*picture, B_JPEG_FORMAT, &high);
	// An empty result would pass the size comparison below, so it is ruled out first.
	ASSERT_FALSE(small.empty());
	EXPECT_LT(small.size() * 2, large.size());

	struct Case {
		int32 subsampling;
		bool progressive;
		int h, v;
	};
	// The expected factors are those of the first component: 1 × 1 keeps full colour resolution, 2
	// × 1 halves it across, and 2 × 2 halves it both ways.
	const Case cases[] = {{0, false, 1, 1}, {1, false, 2, 1}, {2, true, 2, 2}};
	for (const Case& c : cases) {
		BMessage settings;
		settings.AddInt32("jpeg/subsampling", c.subsampling);
		settings.AddBool("jpeg/progressive", c.progressive);
		JPEGFrame frame = ReadFrame(Encode(*picture, B_JPEG_FORMAT, &settings));
		ASSERT_TRUE(frame.found) << c.subsampling;
		EXPECT_EQ(frame.progressive, c.progressive);
		EXPECT_EQ(frame.h, c.h) << c.subsampling;
		EXPECT_EQ(frame.v, c.v) << c.subsampling;
		// A progressive file reads back as well as a baseline one.
		EXPECT_NE(Decode(Encode(*picture, B_JPEG_FORMAT, &settings)), nullptr);
	}
}

TEST(SettingsEffectTest, PNGInterlaceAndCompression)
{
	auto picture = MakePicture(40, 30, B_RGBA32);
	BMessage interlaced;
	interlaced.AddBool("png/interlace", true);
	Bytes plain = Encode(*picture, B_PNG_FORMAT);
	Bytes adam7 = Encode(*picture, B_PNG_FORMAT, &interlaced);
	// The signature (8), chunk length (4) and chunk type (4) put the 13 bytes of header data at 16
	// to 28.
	ASSERT_GT(plain.size(), 29u);
	ASSERT_GT(adam7.size(), 29u);
	// The interlace method is the last byte of the header chunk's data.
	EXPECT_EQ(plain[28], 0);
	EXPECT_EQ(adam7[28], 1);
	auto back = Decode(adam7);
	ASSERT_NE(back, nullptr);
	EXPECT_EQ(memcmp(back->Bits(), picture->Bits(), picture->BitsLength()), 0)
	    << "interlaced pictures read back exactly";

	BMessage none, best;
	none.AddInt32("png/compression", 0);
	best.AddInt32("png/compression", 9);
	// Level 0 stores the data uncompressed, so it must come out larger than level 9.
	EXPECT_GT(Encode(*picture, B_PNG_FORMAT, &none).size(),
	          Encode(*picture, B_PNG_FORMAT, &best).size());
}

TEST(SettingsEffectTest, TGARunLengthBMPDepthAndPPMForms)
{
	auto flat = std::make_unique<BBitmap>(BRect(0, 0, 63, 15), B_RGB32);
	// One byte value everywhere makes all 64 × 16 pixels equal. A run packet is a count byte and
	// one pixel, so even one packet a row needs just 16 of them for 1024 pixels, well within the
	// factor of ten below.
	memset(flat->Bits(), 0x40, flat->BitsLength());
	BMessage rle;
	rle.AddBool("tga/rle", true);
	Bytes packed = Encode(*flat, B_TGA_FORMAT, &rle);
	Bytes raw = Encode(*flat, B_TGA_FORMAT);
	ASSERT_GT(packed.size(), 18u);
	// Image type 10 is run-length encoded true colour, 2 the uncompressed form.
	EXPECT_EQ(packed[2], 10);
	EXPECT_EQ(raw[2], 2);
	EXPECT_LT(packed.size() * 10, raw.size());
	auto back = Decode(packed);
	ASSERT_NE(back, nullptr);
	EXPECT_EQ(memcmp(back->Bits(), Decode(raw)->Bits(), back->BitsLength()), 0);

	auto picture = MakePicture(5, 4, B_RGB32);
	BMessage deep;
	deep.AddInt32("bmp/bits", 32);
	// The bit depth is 14 bytes into the info header, which follows the 14-byte file header, so
	// its low byte is at 28.
	EXPECT_EQ(Encode(*picture, B_BMP_FORMAT)[28], 24);
	EXPECT_EQ(Encode(*picture, B_BMP_FORMAT, &deep)[28], 32);

	struct Form {
		int32 format;
		bool ascii;
		const char* magic;
	};
	// Formats 1, 2 and 3 are colour, grey and black-and-white. The text form's digit is three
	// below the binary one's: P6 and P3, P5 and P2, P4 and P1.
	const Form forms[] = {{1, false, "P6"}, {1, true, "P3"},  {2, false, "P5"},
	                      {2, true, "P2"},  {3, false, "P4"}, {3, true, "P1"}};
	for (const Form& form : forms) {
		BMessage settings;
		settings.AddInt32("ppm/format", form.format);
		settings.AddBool("ppm/ascii", form.ascii);
		Bytes file = Encode(*picture, B_PPM_FORMAT, &settings);
		ASSERT_GT(file.size(), 2u);
		EXPECT_EQ(std::string(file.begin(), file.begin() + 2), form.magic);
		auto read = Decode(file);
		ASSERT_NE(read, nullptr) << form.magic;
		// Grey and black-and-white forms drop colour, so only the size is compared.
		EXPECT_EQ(read->Bounds(), picture->Bounds());
	}
}

TEST(SettingsEffectTest, SettingsFileAndConfigurationMessage)
{
	translator_id jpeg = TranslatorFor(B_JPEG_FORMAT);
	ASSERT_NE(jpeg, 0);
	BMessage current;
	ASSERT_EQ(BTranslatorRoster::Default()->GetConfigurationMessage(jpeg, &current), B_OK);
	int32 quality = 0;
	EXPECT_EQ(current.FindInt32("jpeg/quality", &quality), B_OK);
	// 90 is the value without a settings file, so none may be present when this test starts.
	EXPECT_EQ(quality, 90);

	auto picture = MakePicture(64, 48, B_RGB32);
	size_t before = Encode(*picture, B_JPEG_FORMAT).size();
	std::string path = std::string(getenv("XDG_CONFIG_HOME")) + "/Quernix/translators/JPEG";
	// Creates each parent folder in turn, starting past the root slash: "/a/b/JPEG" makes "/a",
	// then "/a/b". The last part has no slash after it and stays free for the file.
	for (size_t slash = path.find('/', 1); slash != std::string::npos;
	     slash = path.find('/', slash + 1))
		mkdir(path.substr(0, slash).c_str(), 0755);
	// The temporary stream closes at the end of the statement, so the text is in the file before
	// the next Encode.
	std::ofstream(path) << "jpeg/quality=5\n";
	size_t after = Encode(*picture, B_JPEG_FORMAT).size();
	// Removed so that later tests in this process get the default settings again.
	unlink(path.c_str());
	// Requires less than two thirds of the first size: 3000 bytes before means under 2000 after.
	EXPECT_LT(after * 3, before * 2) << "the next translation uses the changed file";
}
