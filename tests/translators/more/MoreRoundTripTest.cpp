// TIFF, GIF, WebP, AVIF, JPEG 2000, HEIF and JPEG XL written through the roster and read back, in
// every pixel layout: exact where the format is lossless, close (colour PSNR) where it is lossy,
// alpha kept where the format holds it (GIF holds one bit of it).

#include "TranslatorTestSupport.h"

#include <Message.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace {

enum Exactness { kExact, kExactTo256Colours, kClose };
enum AlphaKind { kFullAlpha, kOneBitAlpha };

struct Variant {
	const char* name;
	uint32 type;
	std::vector<std::pair<const char*, int32>> settings; // int32 fields of the extension message
	Exactness exactness;
	AlphaKind alpha;
	double psnr; // the least colour PSNR, for kClose (and GIF above 256 colours)
};

const Variant kVariants[] = {
    {"TIFF LZW", B_TIFF_FORMAT, {}, kExact, kFullAlpha, 0},
    {"TIFF uncompressed", B_TIFF_FORMAT, {{"tiff/compression", 0}}, kExact, kFullAlpha, 0},
    {"TIFF Deflate", B_TIFF_FORMAT, {{"tiff/compression", 2}}, kExact, kFullAlpha, 0},
    {"GIF", B_GIF_FORMAT, {}, kExactTo256Colours, kOneBitAlpha, 30},
    {"WebP lossless", B_WEBP_FORMAT, {{"webp/lossless", 1}}, kExact, kFullAlpha, 0},
    {"WebP lossy", B_WEBP_FORMAT, {}, kClose, kFullAlpha, 30},
    {"AVIF lossy", B_AVIF_FORMAT, {}, kClose, kFullAlpha, 30},
    {"AVIF quality 100", B_AVIF_FORMAT, {{"avif/quality", 100}}, kExact, kFullAlpha, 0},
    {"JPEG 2000 lossless", B_JPEG2000_FORMAT, {}, kExact, kFullAlpha, 0},
    {"JPEG 2000 codestream", B_JPEG2000_FORMAT, {{"jp2/codestream", 1}}, kExact, kFullAlpha, 0},
    // Headers weigh on tiny pictures: the default ratio would leave them little data.
    {"JPEG 2000 lossy",
     B_JPEG2000_FORMAT,
     {{"jp2/lossless", 0}, {"jp2/quality", 90}},
     kClose,
     kFullAlpha,
     30},
    {"HEIF lossy", B_HEIF_FORMAT, {}, kClose, kFullAlpha, 30},
    {"HEIF quality 100", B_HEIF_FORMAT, {{"heif/quality", 100}}, kExact, kFullAlpha, 0},
    {"JPEG XL lossy", B_JXL_FORMAT, {}, kClose, kFullAlpha, 30},
    {"JPEG XL quality 100", B_JXL_FORMAT, {{"jxl/quality", 100}}, kExact, kFullAlpha, 0},
};

// The shared layouts and one with far more than 256 colours, for GIF's quantising.
std::vector<PictureLayout> Layouts()
{
	std::vector<PictureLayout> layouts = kPictureLayouts;
	layouts.push_back({"many colours", B_RGB32, 64, 48});
	return layouts;
}

int ColourCount(const BBitmap& picture)
{
	std::set<uint32> colours;
	for (int32 y = 0; y <= picture.Bounds().IntegerHeight(); y++) {
		for (int32 x = 0; x <= picture.Bounds().IntegerWidth(); x++) {
			uint8 p[4];
			PixelAt(picture, x, y, p);
			colours.insert((uint32)p[0] | p[1] << 8 | p[2] << 16 | (uint32)p[3] << 24);
		}
	}
	return (int)colours.size();
}

// Pixels that differ, with the first few reported.
int Mismatches(const BBitmap& want, const BBitmap& got, AlphaKind alpha, bool hasAlpha)
{
	int mismatches = 0;
	for (int32 y = 0; y <= want.Bounds().IntegerHeight(); y++) {
		for (int32 x = 0; x <= want.Bounds().IntegerWidth(); x++) {
			uint8 w[4], g[4];
			PixelAt(want, x, y, w);
			PixelAt(got, x, y, g);
			if (!hasAlpha)
				w[3] = 255;
			else if (alpha == kOneBitAlpha)
				w[3] = w[3] < 128 ? 0 : 255;
			// Under clear alpha a one-bit format need not keep the colour.
			if (alpha == kOneBitAlpha && w[3] == 0)
				memcpy(w, g, 3);
			if (memcmp(w, g, 4) != 0 && mismatches++ < 3) {
				ADD_FAILURE() << "pixel " << x << ", " << y << ": want " << (int)w[0] << ","
				              << (int)w[1] << "," << (int)w[2] << "," << (int)w[3] << " got "
				              << (int)g[0] << "," << (int)g[1] << "," << (int)g[2] << ","
				              << (int)g[3];
			}
		}
	}
	return mismatches;
}

// Colour PSNR over the pixels that stay visible: lossy coders and one-bit formats drop the
// colour of clear ones.
double VisiblePSNR(const BBitmap& want, const BBitmap& got, AlphaKind alpha)
{
	double sum = 0;
	int count = 0;
	for (int32 y = 0; y <= want.Bounds().IntegerHeight(); y++) {
		for (int32 x = 0; x <= want.Bounds().IntegerWidth(); x++) {
			uint8 w[4], g[4];
			PixelAt(want, x, y, w);
			PixelAt(got, x, y, g);
			if (w[3] == 0 || (alpha == kOneBitAlpha && w[3] < 128))
				continue;
			for (int i = 0; i < 3; i++)
				sum += (w[i] - g[i]) * (w[i] - g[i]);
			count += 3;
		}
	}
	double mse = count == 0 ? 0 : sum / count;
	return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace

TEST(MoreRoundTripTest, EveryFormatAndLayout)
{
	for (const Variant& variant : kVariants) {
		for (const PictureLayout& layout : Layouts()) {
			SCOPED_TRACE(std::string(variant.name) + ", " + layout.name);
			BMessage settings;
			for (const auto& [key, value] : variant.settings)
				settings.AddInt32(key, value);
			auto picture = MakePicture(layout.width, layout.height, layout.space);
			Bytes file = Encode(*picture, variant.type, &settings);
			auto result = Decode(file);
			if (result == nullptr || result->Bounds() != picture->Bounds()) {
				ADD_FAILURE() << "no picture back from " << file.size() << " bytes";
				continue;
			}

			bool alpha = layout.space == B_RGBA32;
			if (layout.space == B_RGB32 || layout.space == B_RGBA32)
				EXPECT_EQ(result->ColorSpace(), alpha ? B_RGBA32 : B_RGB32);
			else
				EXPECT_EQ(result->ColorSpace(), B_RGB32);

			bool exact = variant.exactness == kExact ||
			             (variant.exactness == kExactTo256Colours && ColourCount(*picture) <= 256);
			if (exact) {
				EXPECT_EQ(Mismatches(*picture, *result, variant.alpha, alpha), 0);
				continue;
			}
			// Tiny pictures suffer most from the codecs' block structure, palette ones from
			// their noise.
			bool tiny = layout.width * layout.height < 200;
			double least = tiny                      ? variant.psnr - 10
			               : layout.space == B_CMAP8 ? variant.psnr - 5
			                                         : variant.psnr;
			EXPECT_GT(VisiblePSNR(*picture, *result, variant.alpha), least);
			if (alpha) {
				// Alpha within a few steps of the source's on average.
				double error = 0;
				int32 w = layout.width, h = layout.height;
				for (int32 y = 0; y < h; y++) {
					for (int32 x = 0; x < w; x++) {
						uint8 p[4], q[4];
						PixelAt(*picture, x, y, p);
						PixelAt(*result, x, y, q);
						int want = variant.alpha == kOneBitAlpha ? (p[3] < 128 ? 0 : 255) : p[3];
						error += std::abs(want - q[3]);
					}
				}
				EXPECT_LT(error / (w * h), variant.alpha == kOneBitAlpha ? 1 : tiny ? 16 : 12);
			}
		}
	}
}

TEST(MoreRoundTripTest, ConversionBetweenEveryPairOfFormats)
{
	// Picture → A → picture → B → picture, over every translator at its default settings: equal
	// to the source when A and B are lossless, close (colour PSNR) when either is lossy. GIF is
	// lossy here: the picture has far more than 256 colours.
	const std::vector<ConversionFormat> formats = {
	    {"PNG", B_PNG_FORMAT, true},    {"JPEG", B_JPEG_FORMAT, false},
	    {"BMP", B_BMP_FORMAT, true},    {"TGA", B_TGA_FORMAT, true},
	    {"PPM", B_PPM_FORMAT, true},    {"TIFF", B_TIFF_FORMAT, true},
	    {"GIF", B_GIF_FORMAT, false},   {"WebP", B_WEBP_FORMAT, false},
	    {"AVIF", B_AVIF_FORMAT, false}, {"JPEG 2000", B_JPEG2000_FORMAT, true},
	};
	auto source = MakePicture(64, 48, B_RGB32);
	ASSERT_GT(ColourCount(*source), 256);
	ExpectConversionBetweenEveryPair(*source, formats);
}
