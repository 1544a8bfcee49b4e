// Every format and pixel layout written through the roster and read back: exact for the
// lossless formats, close (colour PSNR) for JPEG, alpha kept where the format holds it.

#include "TranslatorTestSupport.h"

#include <DataIO.h>
#include <TranslatorRoster.h>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

struct Format {
	uint32 type;
	const char* name;
	bool lossless;
	bool keepsAlpha;
};

const Format kFormats[] = {
    {B_PNG_FORMAT, "PNG", true, true},  {B_JPEG_FORMAT, "JPEG", false, false},
    {B_BMP_FORMAT, "BMP", true, true},  {B_TGA_FORMAT, "TGA", true, true},
    {B_PPM_FORMAT, "PPM", true, false},
};

} // namespace

TEST(RoundTripTest, EveryFormatAndLayout)
{
	for (const Format& format : kFormats) {
		for (const PictureLayout& layout : kPictureLayouts) {
			SCOPED_TRACE(std::string(format.name) + ", " + layout.name);
			auto picture = MakePicture(layout.width, layout.height, layout.space);
			Bytes file = Encode(*picture, format.type);
			auto result = Decode(file);
			if (result == nullptr || result->Bounds() != picture->Bounds()) {
				ADD_FAILURE() << "no picture back from " << file.size() << " bytes";
				continue;
			}

			bool alpha = layout.space == B_RGBA32 && format.keepsAlpha;
			if (layout.space == B_RGB32 || layout.space == B_RGBA32)
				EXPECT_EQ(result->ColorSpace(), alpha ? B_RGBA32 : B_RGB32);
			else
				EXPECT_TRUE(result->ColorSpace() == B_RGB32 || result->ColorSpace() == B_RGBA32);

			if (!format.lossless) {
				// Gradients at the default quality; tiny pictures suffer most from 4:2:0.
				EXPECT_GT(ColourPSNR(*picture, *result), layout.width < 8          ? 20
				                                         : layout.space == B_CMAP8 ? 25
				                                                                   : 30);
				continue;
			}
			int mismatches = 0;
			for (int32 y = 0; y <= picture->Bounds().IntegerHeight(); y++) {
				for (int32 x = 0; x <= picture->Bounds().IntegerWidth(); x++) {
					uint8 want[4], got[4];
					PixelAt(*picture, x, y, want);
					PixelAt(*result, x, y, got);
					if (!alpha)
						want[3] = 255;
					if (memcmp(want, got, 4) != 0 && mismatches++ < 3) {
						ADD_FAILURE() << "pixel " << x << ", " << y << ": want " << (int)want[0]
						              << "," << (int)want[1] << "," << (int)want[2] << ","
						              << (int)want[3] << " got " << (int)got[0] << ","
						              << (int)got[1] << "," << (int)got[2] << "," << (int)got[3];
					}
				}
			}
			EXPECT_EQ(mismatches, 0);
		}
	}
}

TEST(RoundTripTest, ConversionBetweenEveryPairOfFormats)
{
	// Picture → A → picture → B → picture: equal to the source when A and B are lossless, close
	// (colour PSNR) when either is lossy.
	auto source = MakePicture(64, 48, B_RGB32);
	std::vector<ConversionFormat> formats;
	for (const Format& format : kFormats)
		formats.push_back({format.name, format.type, format.lossless});
	ExpectConversionBetweenEveryPair(*source, formats);
}

TEST(RoundTripTest, NativeFormatThroughPlainStreams)
{
	// Translators move rows straight into and out of a BBitmapStream's bitmap; through any
	// other stream the native format must come out and go in the same.
	auto picture = MakePicture(29, 11, B_RGBA32);
	for (const Format& format : kFormats) {
		SCOPED_TRACE(format.name);
		Bytes file = Encode(*picture, format.type);
		auto direct = Decode(file);
		ASSERT_NE(direct, nullptr);

		BMemoryIO source(file.data(), file.size());
		BMallocIO bits;
		ASSERT_EQ(BTranslatorRoster::Default()->Translate(&source, nullptr, nullptr, &bits,
		                                                  B_TRANSLATOR_BITMAP),
		          B_OK);
		ASSERT_EQ(bits.BufferLength(), 32u + direct->BitsLength());
		EXPECT_EQ(memcmp((const uint8*)bits.Buffer() + 32, direct->Bits(), direct->BitsLength()),
		          0);

		// And back: the same file from the plain stream as from the bitmap stream.
		BMemoryIO nativeSource(bits.Buffer(), bits.BufferLength());
		BMallocIO again;
		ASSERT_EQ(BTranslatorRoster::Default()->Translate(&nativeSource, nullptr, nullptr, &again,
		                                                  format.type),
		          B_OK);
		EXPECT_EQ(Encode(*direct, format.type),
		          Bytes((const uint8*)again.Buffer(),
		                (const uint8*)again.Buffer() + again.BufferLength()));
	}
}
