/*
 * Makes test pictures by formula and passes them through the default translator roster in memory,
 * so that tests can compare what comes back. The usual path is MakePicture, Encode, Decode;
 * PixelAt then brings pixels of any colour space into one B, G, R, A form, on which ColourPSNR
 * builds. Encode and Decode report failure by an empty vector or a null pointer, which the caller
 * has to check. ExpectConversionBetweenEveryPair chains these steps and reports through gtest
 * itself.
 */
#include "TranslatorTestSupport.h"

#include <BitmapStream.h>
#include <DataIO.h>
#include <SystemPalette.h>
#include <TranslationUtils.h>
#include <TranslatorRoster.h>
#include <render/ColorConversion.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// Odd widths exercise row padding: 37 pixels of 3 bytes are 111 bytes, which a BMP row pads to
// 112.
const std::vector<PictureLayout> kPictureLayouts = {
    {"opaque RGB", B_RGB32, 37, 23},    {"RGBA with alpha", B_RGBA32, 31, 17},
    {"grey", B_GRAY8, 19, 11},          {"palette", B_CMAP8, 16, 9},
    {"1 x 1", B_RGB32, 1, 1},           {"3 x 5", B_RGB32, 3, 5},
    {"odd RGBA 5 x 3", B_RGBA32, 5, 3},
};

std::unique_ptr<BBitmap> MakePicture(int32 width, int32 height, color_space space)
{
	// The recursion is one level deep, since B_RGB32 takes the direct path below.
	if (space != B_RGB32 && space != B_RGBA32 && space != B_GRAY8 && space != B_CMAP8) {
		// The other spaces the kits produce, converted from the 32-bit picture.
		auto source = MakePicture(width, height, B_RGB32);
		// BRect edges are inclusive, so a width of 1 is the rectangle from 0 to 0.
		auto picture = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), space);
		for (int32 y = 0; y < height; y++) {
			BPrivate::row_from_rgba32(
			    (const uint8*)source->Bits() + (size_t)y * source->BytesPerRow(), width,
			    (uint8*)picture->Bits() + (size_t)y * picture->BytesPerRow(), space);
		}
		return picture;
	}
	auto picture = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), space);
	uint8* bits = (uint8*)picture->Bits();
	for (int32 y = 0; y < height; y++) {
		uint8* row = bits + (size_t)y * picture->BytesPerRow();
		for (int32 x = 0; x < width; x++) {
			// Red runs from 40 to 220 and green from 30 to 230, so neither overflows a byte. The
			// max keeps a picture one pixel wide or high from dividing by zero.
			uint8 r = (uint8)(40 + 180 * x / std::max(1, width - 1));
			uint8 g = (uint8)(30 + 200 * y / std::max(1, height - 1));
			// Blue falls by 3 a step and jumps back to 200 when x + y reaches 50: at 49 it is 200
			// - 147 = 53, at 50 it is 200 - 0.
			uint8 b = (uint8)(200 - (x + y) * 3 % 150);
			switch (space) {
			case B_GRAY8:
				row[x] = (uint8)(r / 2 + g / 2);
				break;
			case B_CMAP8:
				row[x] = index_for_color(r, g, b); // never the transparent index
				break;
			default:
				row[x * 4 + 0] = b;
				row[x * 4 + 1] = g;
				row[x * 4 + 2] = r;
				// Alpha covers fully transparent pixels too, such as 0 at (0, 0), whose colours a
				// lossless round trip must still keep.
				row[x * 4 + 3] = space == B_RGBA32 ? (uint8)((x * 37 + y * 11) % 256) : 255;
				break;
			}
		}
	}
	return picture;
}

Bytes Encode(const BBitmap& picture, uint32 type, BMessage* ioExtension)
{
	// The stream takes the copy and destroys it.
	BBitmapStream stream(new BBitmap(&picture));
	BMallocIO out;
	// The null argument names no translator, so the roster chooses by the source data and the
	// wanted type.
	if (BTranslatorRoster::Default()->Translate(&stream, nullptr, ioExtension, &out, type) != B_OK)
		return Bytes();
	const uint8* data = (const uint8*)out.Buffer();
	// The bytes are copied out because the buffer belongs to out, which ends with this function.
	return Bytes(data, data + out.BufferLength());
}

std::unique_ptr<BBitmap> Decode(const Bytes& file, BMessage* ioExtension)
{
	BMemoryIO source(file.data(), file.size());
	if (ioExtension == nullptr)
		return std::unique_ptr<BBitmap>(BTranslationUtils::GetBitmap(&source));
	BBitmapStream out;
	if (BTranslatorRoster::Default()->Translate(&source, nullptr, ioExtension, &out,
	                                            B_TRANSLATOR_BITMAP) != B_OK)
		return nullptr;
	BBitmap* bitmap = nullptr;
	// Takes the bitmap over from the stream, which would otherwise destroy it on return.
	out.DetachBitmap(&bitmap);
	return std::unique_ptr<BBitmap>(bitmap);
}

// The coordinates are not checked; x and y must lie inside the picture.
void PixelAt(const BBitmap& picture, int32 x, int32 y, uint8 bgra[4])
{
	const uint8* row = (const uint8*)picture.Bits() + (size_t)y * picture.BytesPerRow();
	switch (picture.ColorSpace()) {
	case B_GRAY8:
		bgra[0] = bgra[1] = bgra[2] = row[x];
		bgra[3] = 255;
		break;
	case B_CMAP8: {
		rgb_color c = system_colors()->color_list[row[x]];
		bgra[0] = c.blue;
		bgra[1] = c.green;
		bgra[2] = c.red;
		// Only the transparent index gets alpha 0.
		bgra[3] = row[x] == B_TRANSPARENT_MAGIC_CMAP8 ? 0 : 255;
		break;
	}
	case B_RGB32:
	case B_RGBA32:
		for (int i = 0; i < 4; i++)
			bgra[i] = row[x * 4 + i];
		// The fourth byte of B_RGB32 is not alpha, so it is replaced to let opaque pixels compare
		// equal.
		if (picture.ColorSpace() != B_RGBA32)
			bgra[3] = 255;
		break;
	default:
		BPrivate::pixel_to_rgba32(row, picture.ColorSpace(), x, bgra);
		break;
	}
}

// The size is taken from a, so b must be at least as large. Alpha is left out.
double ColourPSNR(const BBitmap& a, const BBitmap& b)
{
	int32 width = a.Bounds().IntegerWidth() + 1;
	int32 height = a.Bounds().IntegerHeight() + 1;
	double sum = 0;
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++) {
			uint8 p[4], q[4];
			PixelAt(a, x, y, p);
			PixelAt(b, x, y, q);
			for (int i = 0; i < 3; i++)
				sum += (p[i] - q[i]) * (p[i] - q[i]);
		}
	}
	double mse = sum / ((double)width * height * 3);
	// Equal pictures would divide by zero, so 99 stands for an exact match, and
	// ExpectConversionBetweenEveryPair tests for that value. A mean squared error of 65.025 gives
	// 65025 / 65.025 = 1000, or 30 dB.
	return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

std::string WriteTemporaryFile(const std::string& name, const Bytes& bytes)
{
	const char* home = getenv("HOME");
	std::string path = std::string(home != nullptr ? home : "/tmp") + "/" + name;
	// Folders within the name must already exist. The path is returned even when the file cannot
	// be opened.
	FILE* file = fopen(path.c_str(), "wb");
	if (file != nullptr) {
		if (!bytes.empty())
			fwrite(bytes.data(), 1, bytes.size(), file);
		fclose(file);
	}
	return path;
}

translator_id TranslatorNamed(const char* wanted)
{
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	translator_id* ids = nullptr;
	int32 count = 0;
	roster->GetAllTranslators(&ids, &count);
	translator_id found = 0;
	// The loop has no early exit, so among translators of equal name the last one wins.
	for (int32 i = 0; i < count; i++) {
		const char* name;
		const char* info;
		int32 version;
		if (roster->GetTranslatorInfo(ids[i], &name, &info, &version) == B_OK &&
		    strcmp(name, wanted) == 0)
			found = ids[i];
	}
	delete[] ids;
	return found;
}

void ExpectConversionBetweenEveryPair(const BBitmap& source,
                                      const std::vector<ConversionFormat>& formats)
{
	for (const ConversionFormat& a : formats) {
		auto first = Decode(Encode(source, a.type));
		// A failed ASSERT leaves only this function, skipping the remaining pairs, while the
		// calling test goes on.
		ASSERT_NE(first, nullptr) << a.name;
		for (const ConversionFormat& b : formats) {
			SCOPED_TRACE(std::string(a.name) + " to " + b.name);
			auto second = Decode(Encode(*first, b.type));
			ASSERT_NE(second, nullptr);
			ASSERT_EQ(second->Bounds(), source.Bounds());
			// Each format is also paired with itself. One lossy step must stay above 30 dB; two
			// add their errors, so 28 is enough.
			if (a.lossless && b.lossless)
				EXPECT_EQ(ColourPSNR(source, *second), 99) << "exact";
			else
				EXPECT_GT(ColourPSNR(source, *second), a.lossless || b.lossless ? 30 : 28);
		}
	}
}
