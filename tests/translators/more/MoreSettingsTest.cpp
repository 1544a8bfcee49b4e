// The settings of the TIFF, GIF, WebP, AVIF and JPEG 2000 writers change what they write.

#include "TranslatorTestSupport.h"

#include <Message.h>

#include <gtest/gtest.h>

#include <tiffio.h>

#include <cstring>

namespace {

// The compression tag of a TIFF file's first directory, read back with libtiff; 0 when the
// file does not open.
uint16_t TIFFCompression(const Bytes& file)
{
	std::string path = WriteTemporaryFile("compression.tif", file);
	TIFFSetErrorHandler(nullptr);
	TIFF* tiff = TIFFOpen(path.c_str(), "r");
	if (tiff == nullptr)
		return 0;
	uint16_t compression = 0;
	TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
	TIFFClose(tiff);
	return compression;
}

BMessage With(const char* key, int32 value)
{
	BMessage message;
	message.AddInt32(key, value);
	return message;
}

// How often neighbouring pixels in a row differ: dithering breaks bands into many changes.
int Changes(const BBitmap& picture)
{
	int changes = 0;
	for (int32 y = 0; y <= picture.Bounds().IntegerHeight(); y++) {
		for (int32 x = 1; x <= picture.Bounds().IntegerWidth(); x++) {
			uint8 a[4], b[4];
			PixelAt(picture, x - 1, y, a);
			PixelAt(picture, x, y, b);
			changes += memcmp(a, b, 3) != 0;
		}
	}
	return changes;
}

} // namespace

TEST(MoreSettingsTest, TIFFCompression)
{
	auto picture = MakePicture(64, 48, B_RGB32);
	struct Case {
		int32 setting;
		uint16_t tag;
	};
	const Case cases[] = {
	    {0, COMPRESSION_NONE}, {1, COMPRESSION_LZW}, {2, COMPRESSION_ADOBE_DEFLATE}};
	size_t uncompressed = 0;
	for (const Case& c : cases) {
		BMessage settings = With("tiff/compression", c.setting);
		Bytes file = Encode(*picture, B_TIFF_FORMAT, &settings);
		EXPECT_EQ(TIFFCompression(file), c.tag) << c.setting;
		if (c.setting == 0)
			uncompressed = file.size();
		else
			EXPECT_LT(file.size() * 2, uncompressed) << "gradients compress well";
	}
	EXPECT_GT(uncompressed, 64u * 48 * 3);
}

TEST(MoreSettingsTest, WebPQualityAndLossless)
{
	auto picture = MakePicture(96, 64, B_RGB32);
	BMessage low = With("webp/quality", 5), high = With("webp/quality", 95);
	Bytes small = Encode(*picture, B_WEBP_FORMAT, &low);
	Bytes large = Encode(*picture, B_WEBP_FORMAT, &high);
	ASSERT_FALSE(small.empty());
	EXPECT_LT(small.size() * 2, large.size());

	// The first chunk says which coder wrote the picture.
	BMessage lossless = With("webp/lossless", 1);
	Bytes exact = Encode(*picture, B_WEBP_FORMAT, &lossless);
	ASSERT_GT(exact.size(), 16u);
	ASSERT_GT(large.size(), 16u);
	EXPECT_EQ(memcmp(exact.data() + 12, "VP8L", 4), 0);
	EXPECT_EQ(memcmp(large.data() + 12, "VP8 ", 4), 0);
}

TEST(MoreSettingsTest, GIFDithering)
{
	// A smooth gradient of far more than 256 colours.
	auto picture = MakePicture(200, 120, B_RGB32);
	BMessage on = With("gif/dither", 1), off = With("gif/dither", 0);
	auto dithered = Decode(Encode(*picture, B_GIF_FORMAT, &on));
	auto banded = Decode(Encode(*picture, B_GIF_FORMAT, &off));
	ASSERT_NE(dithered, nullptr);
	ASSERT_NE(banded, nullptr);
	EXPECT_GT(Changes(*dithered), Changes(*banded) * 3 / 2);
	EXPECT_GT(ColourPSNR(*picture, *dithered), 28);
	EXPECT_GT(ColourPSNR(*picture, *banded), 28);
}

TEST(MoreSettingsTest, AVIFQualityAndSpeed)
{
	auto picture = MakePicture(64, 48, B_RGBA32);
	BMessage low = With("avif/quality", 10), high = With("avif/quality", 90);
	Bytes small = Encode(*picture, B_AVIF_FORMAT, &low);
	Bytes large = Encode(*picture, B_AVIF_FORMAT, &high);
	ASSERT_FALSE(small.empty());
	EXPECT_LT(small.size() * 2, large.size());
	auto back = Decode(large);
	ASSERT_NE(back, nullptr);
	EXPECT_GT(ColourPSNR(*picture, *back), ColourPSNR(*picture, *Decode(small)));

	// Every speed writes a picture that reads back.
	for (int32 speed : {0, 10}) {
		BMessage settings = With("avif/speed", speed);
		EXPECT_NE(Decode(Encode(*picture, B_AVIF_FORMAT, &settings)), nullptr) << speed;
	}
}

TEST(MoreSettingsTest, JPEG2000QualityAndContainer)
{
	auto picture = MakePicture(96, 64, B_RGB32);
	BMessage low, high;
	low.AddInt32("jp2/lossless", 0);
	low.AddInt32("jp2/quality", 30);
	high.AddInt32("jp2/lossless", 0);
	high.AddInt32("jp2/quality", 95);
	Bytes small = Encode(*picture, B_JPEG2000_FORMAT, &low);
	Bytes large = Encode(*picture, B_JPEG2000_FORMAT, &high);
	Bytes lossless = Encode(*picture, B_JPEG2000_FORMAT);
	ASSERT_FALSE(small.empty());
	EXPECT_LT(small.size() * 4, large.size());
	EXPECT_LT(large.size(), lossless.size());

	// A JP2 file starts with its signature box, a codestream with its start marker.
	static const uint8 kSignature[] = {0, 0, 0, 12, 'j', 'P', ' ', ' '};
	static const uint8 kStart[] = {0xff, 0x4f, 0xff, 0x51};
	BMessage bare = With("jp2/codestream", 1);
	Bytes codestream = Encode(*picture, B_JPEG2000_FORMAT, &bare);
	ASSERT_GT(codestream.size(), 8u);
	EXPECT_EQ(memcmp(lossless.data(), kSignature, 8), 0);
	EXPECT_EQ(memcmp(codestream.data(), kStart, 4), 0);
}
