// The TIFF, GIF, WebP, AVIF and JPEG 2000 translators as the roster lists them, their
// configuration views, whose changes the next translation uses, and two threads translating
// with them at once.

#include "TranslatorTestSupport.h"

#include <Control.h>
#include <DataIO.h>
#include <Message.h>
#include <TranslatorRoster.h>
#include <View.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// What the roster must report for one translator. The thread test takes its formats from the same
// table, so a new row is covered there too.
struct Expected {
	const char* translator;
	uint32 type;
	const char* mime;
	const char* name;
};

const Expected kExpected[] = {
    {"AVIF images", B_AVIF_FORMAT, "image/avif", "AVIF image"},
    {"GIF images", B_GIF_FORMAT, "image/gif", "GIF image"},
    {"HEIF images", B_HEIF_FORMAT, "image/heic", "HEIF image"},
    {"JPEG 2000 images", B_JPEG2000_FORMAT, "image/jp2", "JPEG 2000 image"},
    {"JPEG XL images", B_JXL_FORMAT, "image/jxl", "JPEG XL image"},
    {"TIFF images", B_TIFF_FORMAT, "image/tiff", "TIFF image"},
    {"WebP images", B_WEBP_FORMAT, "image/webp", "WebP image"},
};

// Any of these spellings counts as the native bitmap format; the comparison minds case.
bool IsNativeName(const char* name)
{
	for (const char* native :
	     {"Be Bitmap image", "Be Bitmap Format", "Be Bitmap format", "Be bitmap"}) {
		if (strcmp(name, native) == 0)
			return true;
	}
	return false;
}

bool ListsNative(const translation_format* formats, int32 count)
{
	for (int32 i = 0; i < count; i++) {
		if (formats[i].type == B_TRANSLATOR_BITMAP && IsNativeName(formats[i].name))
			return true;
	}
	return false;
}

} // namespace

TEST(MoreInstalledTest, FormatsTypesAndNativeNames)
{
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	for (const Expected& e : kExpected) {
		SCOPED_TRACE(e.translator);
		translator_id id = TranslatorNamed(e.translator);
		ASSERT_NE(id, 0);
		const translation_format* inputs;
		const translation_format* outputs;
		int32 inputCount = 0, outputCount = 0;
		ASSERT_EQ(roster->GetInputFormats(id, &inputs, &inputCount), B_OK);
		ASSERT_EQ(roster->GetOutputFormats(id, &outputs, &outputCount), B_OK);
		EXPECT_TRUE(ListsNative(inputs, inputCount));
		EXPECT_TRUE(ListsNative(outputs, outputCount));
		// Checked before outputs[0] is read: the translator's own format must come first, with at
		// least one more entry, as the native bitmap is listed too.
		ASSERT_GE(outputCount, 2);
		EXPECT_EQ(outputs[0].type, e.type);
		EXPECT_EQ(outputs[0].group, (uint32)B_TRANSLATOR_BITMAP);
		EXPECT_STREQ(outputs[0].MIME, e.mime);
		EXPECT_STREQ(outputs[0].name, e.name);

		// What a file of the format identifies as.
		Bytes file = Encode(*MakePicture(8, 8, B_RGB32), e.type);
		BMemoryIO source(file.data(), file.size());
		translator_info info = {};
		// No hint is given, so the roster has to find the translator from the data alone; the id
		// below shows that it chose this one.
		ASSERT_EQ(roster->Identify(&source, nullptr, &info), B_OK);
		EXPECT_EQ(info.type, e.type);
		EXPECT_EQ(info.translator, id);
		EXPECT_STREQ(info.MIME, e.mime);
	}
}

TEST(MoreInstalledTest, ConfigurationViewChangesReachTheNextTranslation)
{
	// One control to change, the value to set and the one to go back to. The test function must
	// answer false before the change, true after it and false again after the reset.
	struct Case {
		const char* translator;
		const char* control;
		int32 value;
		int32 reset;
		uint32 type;
		// Whether a file shows the changed setting.
		bool (*changed)(const Bytes& file);
	};
	// Lossless: the picture's colours come back exactly.
	auto exactColours = [](const Bytes& file) {
		// A lambda without captures is needed to become a plain function pointer, so the source
		// picture is made again here instead of being captured.
		auto back = Decode(file);
		return back != nullptr && ColourPSNR(*MakePicture(64, 48, B_RGB32), *back) == 99;
	};
	// The tests look at the file itself where they can: more than 9216 bytes for uncompressed
	// TIFF, the first chunk's name at byte 12 for WebP, and the codestream's opening marker for
	// JPEG 2000.
	const Case cases[] = {
	    {"TIFF images", "None", 1, 0, B_TIFF_FORMAT,
	     // Uncompressed 64 x 48 RGB holds every byte of the picture.
	     [](const Bytes& file) { return file.size() > 64 * 48 * 3; }},
	    {"WebP images", "lossless", 1, 0, B_WEBP_FORMAT,
	     [](const Bytes& file) { return file.size() > 16 && memcmp(&file[12], "VP8L", 4) == 0; }},
	    {"JPEG 2000 images", "codestream", 1, 0, B_JPEG2000_FORMAT,
	     [](const Bytes& file) { return file.size() > 2 && file[0] == 0xff && file[1] == 0x4f; }},
	    {"AVIF images", "quality", 100, 60, B_AVIF_FORMAT, exactColours},
	    {"HEIF images", "quality", 100, 75, B_HEIF_FORMAT, exactColours},
	    {"JPEG XL images", "quality", 100, 90, B_JXL_FORMAT, exactColours},
	};
	auto picture = MakePicture(64, 48, B_RGB32);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.translator);
		translator_id id = TranslatorNamed(c.translator);
		ASSERT_NE(id, 0);
		BView* made = nullptr;
		BRect extent(0, 0, 239, 239);
		ASSERT_EQ(BTranslatorRoster::Default()->MakeConfigurationView(id, nullptr, &made, &extent),
		          B_OK);
		// The view belongs to the caller and is deleted at the end of each round.
		std::unique_ptr<BView> view(made);
		ASSERT_NE(view, nullptr);
		EXPECT_EQ(extent.Width(), 239);
		EXPECT_EQ(view->Bounds(), extent);

		EXPECT_FALSE(c.changed(Encode(*picture, c.type)));
		// SetValue does not send the control's message, so a copy is handed to the view directly.
		// A failed ASSERT in here leaves only the lambda, not the test.
		auto set = [&](int32 value) {
			BControl* control = dynamic_cast<BControl*>(view->FindView(c.control));
			ASSERT_NE(control, nullptr) << c.control;
			control->SetValue(value);
			BMessage message(*control->Message());
			view->MessageReceived(&message);
		};
		set(c.value);
		EXPECT_TRUE(c.changed(Encode(*picture, c.type)));
		// Back to the default, for the other tests of this program.
		if (strcmp(c.control, "None") == 0) {
			// TIFF compression is a choice between controls: it goes back by switching LZW on, so
			// the reset value of that row is not used.
			BControl* lzw = dynamic_cast<BControl*>(view->FindView("LZW"));
			ASSERT_NE(lzw, nullptr);
			lzw->SetValue(1);
			BMessage message(*lzw->Message());
			view->MessageReceived(&message);
		} else {
			set(c.reset);
		}
		EXPECT_FALSE(c.changed(Encode(*picture, c.type)));
	}
}

TEST(MoreInstalledTest, TwoThreadsTranslateLikeOne)
{
	auto picture = MakePicture(96, 64, B_RGBA32);
	// Both lists follow the order of kExpected, so one index serves all three. They are filled
	// before the threads start and only read afterwards.
	std::vector<Bytes> reference;
	std::vector<Bytes> decoded;
	for (const Expected& e : kExpected) {
		reference.push_back(Encode(*picture, e.type));
		auto back = Decode(reference.back());
		ASSERT_NE(back, nullptr) << e.translator;
		const uint8* bits = (const uint8*)back->Bits();
		// Copies the pixels, because the bitmap goes away at the end of the round.
		decoded.emplace_back(bits, bits + back->BitsLength());
	}

	// Both threads add to this count, so it must be atomic; the one check follows after they have
	// ended.
	std::atomic<int> failures{0};
	auto work = [&] {
		for (int round = 0; round < 3; round++) {
			for (size_t i = 0; i < std::size(kExpected); i++) {
				// Files are compared byte for byte, so an encoder whose output varies between runs
				// would fail here even with correct pictures.
				if (Encode(*picture, kExpected[i].type) != reference[i])
					failures++;
				auto back = Decode(reference[i]);
				if (back == nullptr ||
				    memcmp(back->Bits(), decoded[i].data(), decoded[i].size()) != 0)
					failures++;
			}
		}
	};
	// Each thread does 3 rounds over 7 formats, 21 encodings and 21 decodings. The lambda refers
	// to locals of this test, so both joins must come before it returns.
	std::thread first(work), second(work);
	first.join();
	second.join();
	EXPECT_EQ(failures.load(), 0);
}
