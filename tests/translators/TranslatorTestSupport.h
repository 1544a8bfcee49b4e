// Pictures made in the tests, and encoding and decoding them through the default roster.
#pragma once

#include <Bitmap.h>
#include <TranslatorFormats.h>

#include <memory>
#include <string>
#include <vector>

class BMessage;

typedef std::vector<uint8> Bytes;

// A width × height picture in space with smooth gradients (and, for B_RGBA32, varied alpha).
std::unique_ptr<BBitmap> MakePicture(int32 width, int32 height, color_space space);

// The picture written as type through the default roster; empty when translation fails.
Bytes Encode(const BBitmap& picture, uint32 type, BMessage* ioExtension = nullptr);
// A file's bytes read through the default roster (BTranslationUtils::GetBitmap); NULL on failure.
std::unique_ptr<BBitmap> Decode(const Bytes& file, BMessage* ioExtension = nullptr);

// Pixel (x, y) of a picture as B, G, R, A (alpha 255 for spaces without alpha).
void PixelAt(const BBitmap& picture, int32 x, int32 y, uint8 bgra[4]);

// Peak signal-to-noise ratio of the colour channels of two pictures of one size, in dB.
double ColourPSNR(const BBitmap& a, const BBitmap& b);

// Writes bytes to a file in the test's temporary folder and returns its path.
std::string WriteTemporaryFile(const std::string& name, const Bytes& bytes);

// The id of the installed translator of that name; 0 when there is none.
translator_id TranslatorNamed(const char* name);

struct ConversionFormat {
	const char* name;
	uint32 type;
	bool lossless;
};

// Source → A → picture → B → picture over every pair of formats: equal to the source when A and
// B are lossless, close (colour PSNR) when either is lossy.
void ExpectConversionBetweenEveryPair(const BBitmap& source,
                                      const std::vector<ConversionFormat>& formats);

// A picture shape the round trips go through: every pixel layout, and tiny and odd sizes.
struct PictureLayout {
	const char* name;
	color_space space;
	int32 width;
	int32 height;
};

extern const std::vector<PictureLayout> kPictureLayouts;
