// Truncated, corrupt and oversized TIFF, GIF, WebP, AVIF, JPEG 2000, HEIF and JPEG XL files give an
// error (NULL), never a crash or a picture made of what was missing; a JPEG XL signature is told
// only whole.

#include "TranslatorTestSupport.h"

#include <DataIO.h>
#include <Message.h>
#include <TranslatorRoster.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Sets QUERNIX_MAX_PIXELS for the life of the object.
class PixelLimit {
public:
	// Replaces a value already set, and the destructor removes the variable instead of restoring
	// it, so two limits must not overlap.
	explicit PixelLimit(const char* limit) { setenv("QUERNIX_MAX_PIXELS", limit, 1); }
	~PixelLimit() { unsetenv("QUERNIX_MAX_PIXELS"); }
};

struct Kind {
	const char* name;
	uint32 type;
	const char* setting; // an int32 field of the extension message, or NULL
	int32 value;
};

// Formats with two ways of coding have two rows, so that the truncation and pixel limit tests go
// through both.
const Kind kKinds[] = {
    {"TIFF", B_TIFF_FORMAT, nullptr, 0},
    {"TIFF uncompressed", B_TIFF_FORMAT, "tiff/compression", 0},
    {"GIF", B_GIF_FORMAT, nullptr, 0},
    {"WebP lossy", B_WEBP_FORMAT, nullptr, 0},
    {"WebP lossless", B_WEBP_FORMAT, "webp/lossless", 1},
    {"AVIF", B_AVIF_FORMAT, nullptr, 0},
    {"JP2", B_JPEG2000_FORMAT, nullptr, 0},
    {"JPEG 2000 codestream", B_JPEG2000_FORMAT, "jp2/codestream", 1},
    {"HEIF", B_HEIF_FORMAT, nullptr, 0},
    {"JPEG XL", B_JXL_FORMAT, nullptr, 0},
    {"JPEG XL lossless", B_JXL_FORMAT, "jxl/quality", 100},
};

Bytes EncodeKind(const Kind& kind, const BBitmap& picture)
{
	BMessage settings;
	if (kind.setting != nullptr)
		settings.AddInt32(kind.setting, kind.value);
	return Encode(picture, kind.type, &settings);
}

void PutLE16(Bytes& b, size_t at, uint16 v)
{
	b[at] = (uint8)v;
	b[at + 1] = (uint8)(v >> 8);
}

// Offset of the first match, or b.size() when there is none, which callers must check before
// writing. Adding length to i, instead of subtracting it from the size, avoids wrapping when b is
// the shorter one.
size_t Find(const Bytes& b, const char* what)
{
	size_t length = strlen(what);
	for (size_t i = 0; i + length <= b.size(); i++) {
		if (memcmp(b.data() + i, what, length) == 0)
			return i;
	}
	return b.size();
}

} // namespace

TEST(MoreDamagedFileTest, TruncatedFilesOfEveryFormat)
{
	auto picture = MakePicture(48, 32, B_RGBA32);
	for (const Kind& kind : kKinds) {
		Bytes file = EncodeKind(kind, *picture);
		ASSERT_FALSE(file.empty()) << kind.name;
		// The whole file has to decode first, or the NULL results below would prove nothing about
		// the cuts.
		ASSERT_NE(Decode(file), nullptr) << kind.name;
		for (double fraction : {0.0, 0.02, 0.1, 0.5, 0.9, 0.99}) {
			// The length is rounded down, so 0.99 still drops at least one byte, and 0.0 gives an
			// empty file.
			Bytes cut(file.begin(), file.begin() + (size_t)(file.size() * fraction));
			EXPECT_EQ(Decode(cut), nullptr) << kind.name << " cut at " << fraction;
		}
	}
}

TEST(MoreDamagedFileTest, CorruptFiles)
{
	auto picture = MakePicture(40, 30, B_RGB32);
	Bytes tiff = Encode(*picture, B_TIFF_FORMAT);
	Bytes gif = Encode(*picture, B_GIF_FORMAT);
	Bytes webp = Encode(*picture, B_WEBP_FORMAT);
	Bytes avif = Encode(*picture, B_AVIF_FORMAT);
	BMessage codestream;
	codestream.AddInt32("jp2/codestream", 1);
	Bytes j2k = Encode(*picture, B_JPEG2000_FORMAT, &codestream);
	Bytes heif = Encode(*picture, B_HEIF_FORMAT);
	Bytes jxl = Encode(*picture, B_JXL_FORMAT);
	ASSERT_TRUE(!tiff.empty() && !gif.empty() && !webp.empty() && !avif.empty() && !j2k.empty());
	ASSERT_TRUE(!heif.empty() && !jxl.empty());

	struct Case {
		const char* what;
		Bytes file;
	};
	std::vector<Case> cases;
	// Each case starts from a fresh copy of an encoded file, so it holds one kind of damage only.
	Bytes b = tiff;
	for (int i = 4; i < 8; i++)
		b[i] = 0xff; // the first directory's offset, far past the end
	cases.push_back({"TIFF directory beyond the end", b});
	b = tiff;
	// The 8 byte header and the last 200 bytes stay as they were.
	for (size_t i = 8; i + 200 < b.size(); i++)
		b[i] = (uint8)(i * 73);
	cases.push_back({"TIFF compressed data overwritten", b});
	b = gif;
	PutLE16(b, 6, 65535); // the screen: 65535 x 65535, above the pixel limit
	PutLE16(b, 8, 65535);
	cases.push_back({"GIF enormous screen", b});
	b = gif;
	b[10] &= 0x7f; // no global colour map, and the picture has no local one
	cases.push_back({"GIF without a colour map", b});
	b = gif;
	// A 13 byte header and a full colour map of 768 bytes end at 781, so 800 lies beyond them; the
	// last byte of the file is kept.
	for (size_t i = 800; i + 1 < b.size(); i++)
		b[i] = 0xff;
	cases.push_back({"GIF picture data overwritten", b});
	b = webp;
	// The RIFF header takes 12 bytes and the first chunk's header 8, so the damage starts in the
	// chunk's data.
	for (size_t i = 20; i < b.size(); i++)
		b[i] = (uint8)(i * 31);
	cases.push_back({"WebP garbage after the chunk header", b});
	b = avif;
	size_t mdat = Find(b, "mdat");
	ASSERT_LT(mdat, b.size());
	// Skipping the four letters keeps the box itself recognisable; only what follows them changes.
	for (size_t i = mdat + 4; i < b.size(); i++)
		b[i] = (uint8)(i * 29);
	cases.push_back({"AVIF coded data overwritten", b});
	b = avif;
	size_t ispe = Find(b, "ispe");
	ASSERT_LT(ispe + 16, b.size());
	// From the box's name, 4 bytes of name and 4 of version and flags come before the width and
	// height, 4 bytes each.
	for (size_t i = ispe + 8; i < ispe + 16; i++)
		b[i] = 0x7f; // width and height about 2 000 000 000
	cases.push_back({"AVIF enormous size", b});
	// Two markers, the segment length and the capabilities, 2 bytes each, come before the width.
	b = j2k;
	// The size marker: width and height at 8 and 12.
	for (size_t i = 8; i < 16; i++)
		b[i] = 0x7f;
	cases.push_back({"JPEG 2000 enormous size", b});
	b = j2k;
	for (size_t i = 60; i + 2 < b.size(); i++)
		b[i] = (uint8)(i * 41);
	cases.push_back({"JPEG 2000 coded data overwritten", b});
	b = heif;
	mdat = Find(b, "mdat");
	ASSERT_LT(mdat, b.size());
	for (size_t i = mdat + 4; i < b.size(); i++)
		b[i] = (uint8)(i * 29);
	cases.push_back({"HEIF coded data overwritten", b});
	b = heif;
	ispe = Find(b, "ispe");
	ASSERT_LT(ispe + 16, b.size());
	for (size_t i = ispe + 8; i < ispe + 16; i++)
		b[i] = 0x7f;
	cases.push_back({"HEIF enormous size", b});
	b = jxl;
	// The two signature bytes stay, so the file can still be told as JPEG XL and the failure has
	// to come from decoding.
	for (size_t i = 2; i < b.size(); i++)
		b[i] = (uint8)(i * 37);
	cases.push_back({"JPEG XL garbage after the signature", b});

	for (const Case& c : cases)
		EXPECT_EQ(Decode(c.file), nullptr) << c.what;
}

TEST(MoreDamagedFileTest, PixelLimitRefusesLargePictures)
{
	auto picture = MakePicture(20, 20, B_RGB32);
	for (const Kind& kind : kKinds) {
		// Encoded before a limit is set, so the limits below act on decoding alone.
		Bytes file = EncodeKind(kind, *picture);
		SCOPED_TRACE(kind.name);
		{
			PixelLimit limit("399");
			EXPECT_EQ(Decode(file), nullptr);
		}
		{
			// 20 x 20 is 400 pixels: a limit of 399 refuses the picture and 400 admits it, so the
			// limit itself is still allowed.
			PixelLimit limit("400");
			EXPECT_NE(Decode(file), nullptr);
		}
	}
}

TEST(MoreDamagedFileTest, JPEGXLIsToldByItsWholeSignature)
{
	// A box length of 12, the type "JXL " and four fixed bytes: all twelve are needed, as the case
	// cut to eleven shows.
	const Bytes container = {0, 0, 0, 0x0c, 'J', 'X', 'L', ' ', 0x0d, 0x0a, 0x87, 0x0a};
	struct Case {
		const char* what;
		Bytes start;
		bool jxl;
	};
	const Case cases[] = {
	    {"a codestream", {0xff, 0x0a, 0, 0}, true},
	    {"a container", container, true},
	    {"a codestream's first byte alone", {0xff}, false},
	    {"another marker", {0xff, 0x0b, 0, 0}, false},
	    {"a container cut short", Bytes(container.begin(), container.end() - 1), false},
	    {"a container's box of another type",
	     {0, 0, 0, 0x0c, 'J', 'X', 'M', ' ', 0x0d, 0x0a, 0x87, 0x0a},
	     false},
	};
	for (const Case& c : cases) {
		BMemoryIO source(c.start.data(), c.start.size());
		translator_info info = {};
		status_t status = BTranslatorRoster::Default()->Identify(&source, nullptr, &info);
		// A false case may fail to identify or be told as another format; it only must not come
		// out as JPEG XL.
		EXPECT_EQ(status == B_OK && info.type == B_JXL_FORMAT, c.jxl) << c.what;
	}
}
