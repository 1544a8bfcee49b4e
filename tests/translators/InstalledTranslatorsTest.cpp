// The translators installed beside the program, as the roster lists them, and several threads
// translating with them at once.

#include "TranslatorTestSupport.h"

#include <TranslatorRoster.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

// The match is exact and case-sensitive, which is why spellings that differ only in capitals have
// entries of their own.
bool IsNativeName(const char* name)
{
	static const char* const kNames[] = {"Be Bitmap image", "Be Bitmap Format", "Be Bitmap format",
	                                     "Be bitmap"};
	for (const char* native : kNames) {
		if (strcmp(name, native) == 0)
			return true;
	}
	return false;
}

// Type, group and name must all match within one entry; a bitmap type under an unlisted name does
// not count. A count of 0 gives false.
bool ListsNativeFormat(const translation_format* formats, int32 count)
{
	for (int32 i = 0; i < count; i++) {
		if (formats[i].type == B_TRANSLATOR_BITMAP && formats[i].group == B_TRANSLATOR_BITMAP &&
		    IsNativeName(formats[i].name))
			return true;
	}
	return false;
}

} // namespace

TEST(InstalledTranslatorsTest, OrderFormatsAndNativeNames)
{
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	// Encode and Decode fetch the default roster anew on each call, so they rely on getting this
	// same object back.
	ASSERT_EQ(roster, BTranslatorRoster::Default());
	translator_id* ids = nullptr;
	int32 count = 0;
	// The roster allocates the id array and the caller owns it, hence the delete[] after the loop.
	ASSERT_EQ(roster->GetAllTranslators(&ids, &count), B_OK);

	struct Expected {
		uint32 type;
		const char* mime;
		const char* translator;
	};
	// In file name order: bmp, jpeg, png, ppm, tga.
	const Expected expected[] = {
	    {B_BMP_FORMAT, "image/bmp", "BMP images"},
	    {B_JPEG_FORMAT, "image/jpeg", "JPEG images"},
	    {B_PNG_FORMAT, "image/png", "PNG images"},
	    {B_PPM_FORMAT, "image/x-portable-pixmap", "PPM images"},
	    {B_TGA_FORMAT, "image/x-targa", "TGA images"},
	};
	// Filled in roster order, so an index into this vector is the translator's position, which the
	// order check at the end uses.
	std::vector<std::string> names;
	for (int32 i = 0; i < count; i++) {
		// Ids run from 1 without gaps: index 0 holds id 1, index 4 holds id 5.
		EXPECT_EQ(ids[i], i + 1);
		const char* name;
		const char* info;
		int32 version;
		ASSERT_EQ(roster->GetTranslatorInfo(ids[i], &name, &info, &version), B_OK);
		names.push_back(name);

		const translation_format* inputs;
		const translation_format* outputs;
		int32 inputCount, outputCount;
		ASSERT_EQ(roster->GetInputFormats(ids[i], &inputs, &inputCount), B_OK);
		ASSERT_EQ(roster->GetOutputFormats(ids[i], &outputs, &outputCount), B_OK);
		EXPECT_TRUE(ListsNativeFormat(inputs, inputCount)) << name;
		EXPECT_TRUE(ListsNativeFormat(outputs, outputCount)) << name;
		// A translator outside the table matches no entry and passes, so more than these five may
		// be installed.
		for (const Expected& e : expected) {
			if (strcmp(name, e.translator) != 0)
				continue;
			// The save panel offers a translator's first non-native format.
			ASSERT_GE(outputCount, 2);
			// The file format has to come first and the native one after it. TranslatorFor in the
			// settings tests also looks at entry 0 alone.
			EXPECT_EQ(outputs[0].type, e.type);
			EXPECT_EQ(outputs[0].group, (uint32)B_TRANSLATOR_BITMAP);
			EXPECT_STREQ(outputs[0].MIME, e.mime);
			EXPECT_FALSE(IsNativeName(outputs[0].name));
		}
	}
	delete[] ids;

	// Only the relative order counts: positions 0, 1, 3, 4, 5 pass with another translator in
	// between, while 0, 2, 1 would fail.
	std::vector<size_t> positions;
	for (const Expected& e : expected) {
		auto found = std::find(names.begin(), names.end(), e.translator);
		ASSERT_NE(found, names.end()) << e.translator;
		positions.push_back(found - names.begin());
	}
	EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
}

TEST(InstalledTranslatorsTest, LoadingSkipsWhatIsNoTranslator)
{
	// A folder with a translator under another name, a text file and a sub-folder.
	std::string folder = std::string(getenv("HOME")) + "/loading";
	// HOME must be set, and it is also where WriteTemporaryFile puts its files, so
	// "loading/a-notes" lands in this folder. The folder has to exist before the copy and the
	// write. If it is already there, mkdir fails without effect on the test.
	mkdir(folder.c_str(), 0755);
	mkdir((folder + "/sub").c_str(), 0755);
	std::string command =
	    "cp '" + std::string(getenv("QUERNIX_TRANSLATOR_DIR")) + "/png' '" + folder + "/b-png'";
	ASSERT_EQ(system(command.c_str()), 0);
	WriteTemporaryFile("loading/a-notes", Bytes(100, 'x'));

	// A separate roster starts without the installed translators, so the count of 1 below comes
	// from this folder alone.
	BTranslatorRoster roster;
	EXPECT_EQ(roster.AddTranslators(folder.c_str()), B_OK);
	ASSERT_EQ(roster.CountTranslators(), 1);
	const char* name;
	const char* info;
	int32 version;
	ASSERT_EQ(roster.GetTranslatorInfo(1, &name, &info, &version), B_OK);
	EXPECT_STREQ(name, "PNG images");
}

TEST(InstalledTranslatorsTest, WantedTypePicksTheWriter)
{
	// The viewer's drag asks for 'TGA ' without naming a translator.
	auto picture = MakePicture(9, 4, B_RGBA32);
	Bytes tga = Encode(*picture, B_TGA_FORMAT);
	ASSERT_GT(tga.size(), 18u);
	// Byte 2 of the 18-byte TGA header is the image type, 2 for uncompressed true colour, and byte
	// 16 is the bits per pixel.
	EXPECT_EQ(tga[2], 2);
	EXPECT_EQ(tga[16], 32);
	// No translator writes this type, so Translate fails and Encode returns an empty vector.
	EXPECT_TRUE(Encode(*picture, 'NONE').empty());
}

TEST(InstalledTranslatorsTest, TwoThreadsTranslateLikeOne)
{
	auto picture = MakePicture(160, 120, B_RGBA32);
	const uint32 types[] = {B_PNG_FORMAT, B_JPEG_FORMAT, B_BMP_FORMAT, B_TGA_FORMAT, B_PPM_FORMAT};
	// One thread first: the reference results.
	std::vector<Bytes> reference;
	std::vector<Bytes> decoded;
	for (uint32 type : types) {
		reference.push_back(Encode(*picture, type));
		auto back = Decode(reference.back());
		ASSERT_NE(back, nullptr);
		const uint8* bits = (const uint8*)back->Bits();
		// The pixels are copied because the bitmap is destroyed at the end of each pass.
		decoded.emplace_back(bits, bits + back->BitsLength());
	}

	std::atomic<int> failures{0};
	// Both threads only read the picture and the two result vectors, which are complete before the
	// threads start. The counter is the one captured variable they write, so it is atomic. Each
	// thread makes 6 rounds × 5 types × 2 checks, 60 comparisons.
	auto work = [&] {
		for (int round = 0; round < 6; round++) {
			for (size_t i = 0; i < std::size(types); i++) {
				if (Encode(*picture, types[i]) != reference[i])
					failures++;
				auto back = Decode(reference[i]);
				if (back == nullptr ||
				    memcmp(back->Bits(), decoded[i].data(), decoded[i].size()) != 0)
					failures++;
			}
		}
	};
	std::thread first(work), second(work);
	// Both joins must come before the counter is read and before the locals captured by reference
	// go out of scope.
	first.join();
	second.join();
	EXPECT_EQ(failures.load(), 0);
}
