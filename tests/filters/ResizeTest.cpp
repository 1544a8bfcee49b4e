// The resize filter: pictures fitted inside the box of its settings file, aspect kept, shrunk
// only unless the settings say to enlarge, and resampled as a reference Lanczos-3 resampler
// (ImageMagick's) does it.
#include "FilterTestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A photo-like picture made by ImageMagick (a plasma with a sharp-edged box and a caption, detail
// that tells resampling filters apart) as a bitmap; null when ImageMagick fails.
std::unique_ptr<BBitmap> Photo(const std::string& raw, int32 width, int32 height)
{
	std::string command = "convert -seed 11 -size " + std::to_string(width) + "x" +
	                      std::to_string(height) +
	                      " plasma:fractal -fill white -draw 'rectangle 100,100 180,160' -fill "
	                      "black -font DejaVu-Sans -pointsize 30 -annotate +200+200 'Harbour 42' "
	                      "-depth 8 'bgra:" +
	                      raw + "'";
	if (system(command.c_str()) != 0)
		return nullptr;
	std::vector<uint32> pixels((size_t)width * height);
	FILE* file = fopen(raw.c_str(), "rb");
	if (file == nullptr)
		return nullptr;
	size_t got = fread(pixels.data(), 4, pixels.size(), file);
	fclose(file);
	return got == pixels.size() ? MakeBitmap(width, height, pixels) : nullptr;
}

// ImageMagick's Lanczos resize of a raw BGRA file, to exactly width × height.
std::unique_ptr<BBitmap> ReferenceResize(const std::string& raw, int32 inWidth, int32 inHeight,
                                         int32 width, int32 height)
{
	std::string out = raw + ".resized";
	std::string command = "convert -size " + std::to_string(inWidth) + "x" +
	                      std::to_string(inHeight) + " -depth 8 'bgra:" + raw +
	                      "' -filter Lanczos -resize " + std::to_string(width) + "x" +
	                      std::to_string(height) + "! -depth 8 'bgra:" + out + "'";
	if (system(command.c_str()) != 0)
		return nullptr;
	std::vector<uint32> pixels((size_t)width * height);
	FILE* file = fopen(out.c_str(), "rb");
	if (file == nullptr)
		return nullptr;
	size_t got = fread(pixels.data(), 4, pixels.size(), file);
	fclose(file);
	return got == pixels.size() ? MakeBitmap(width, height, pixels) : nullptr;
}

double ColourPSNR(const BBitmap* a, const BBitmap* b)
{
	std::vector<uint32> p = Colors(a), q = Colors(b);
	double sum = 0;
	for (size_t i = 0; i < p.size(); i++) {
		for (int shift = 0; shift < 24; shift += 8) {
			double d = (double)(p[i] >> shift & 0xff) - (q[i] >> shift & 0xff);
			sum += d * d;
		}
	}
	double mse = sum / (p.size() * 3.0);
	return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

void SetBox(const char* width, const char* height, const char* enlarge)
{
	WriteFilterSettings("Resize", {{"Width", width}, {"Height", height}, {"Enlarge", enlarge}});
}

class ResizeTest : public testing::Test {
protected:
	void TearDown() override { RemoveFilterSettings("Resize"); }

	LoadedFilter fFilter{"resize"};
};

} // namespace

TEST_F(ResizeTest, FitsInsideTheBoxWithItsAspectKept)
{
	struct Case {
		int32 width, height;
		const char* boxWidth;
		const char* boxHeight;
		const char* enlarge;
		int32 wantWidth, wantHeight;
	};
	const Case cases[] = {
	    {400, 300, "200", "200", "0", 200, 150}, // the width decides
	    {300, 400, "200", "200", "0", 150, 200}, // the height decides
	    {64, 48, "100", "100", "0", 64, 48},     // fits already: kept
	    {64, 48, "100", "100", "1", 100, 75},    // enlarged on request
	    {1, 500, "50", "50", "0", 1, 50},        // no side below one pixel
	    {90, 60, "90", "60", "0", 90, 60},       // exactly the box
	    {100, 40, "abc", "-5", "0", 100, 40},    // nonsense: the default box, 1920 x 1080
	    {3000, 2000, "abc", "-5", "0", 1620, 1080},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " in " +
		             c.boxWidth + " x " + c.boxHeight);
		SetBox(c.boxWidth, c.boxHeight, c.enlarge);
		auto in = NoiseBitmap(c.width, c.height, 5, B_RGB32);
		auto out = fFilter.Run(in.get());
		ASSERT_NE(out, nullptr);
		EXPECT_EQ(out->Bounds().IntegerWidth() + 1, c.wantWidth);
		EXPECT_EQ(out->Bounds().IntegerHeight() + 1, c.wantHeight);
		EXPECT_EQ(out->ColorSpace(), B_RGB32);
		if (c.wantWidth == c.width && c.wantHeight == c.height) {
			EXPECT_EQ(Colors(out.get()), Colors(in.get())) << "unchanged";
		}
	}
}

TEST_F(ResizeTest, ResamplesAsTheReferenceLanczosDoes)
{
	// Shrinking by uneven factors and enlarging, on a photo-like picture.
	std::string raw = std::string(getenv("HOME")) + "/photo.bgra";
	auto photo = Photo(raw, 480, 320);
	ASSERT_NE(photo, nullptr) << "ImageMagick makes the photo";
	struct Case {
		const char* box;
		const char* enlarge;
		int32 width, height;
	};
	for (const Case& c :
	     {Case{"150", "0", 150, 100}, Case{"331", "0", 331, 221}, Case{"1000", "1", 1000, 667}}) {
		SCOPED_TRACE(c.box);
		SetBox(c.box, c.box, c.enlarge);
		auto ours = fFilter.Run(photo.get());
		ASSERT_NE(ours, nullptr);
		ASSERT_EQ(ours->Bounds(), BRect(0, 0, c.width - 1, c.height - 1));
		auto reference = ReferenceResize(raw, 480, 320, c.width, c.height);
		ASSERT_NE(reference, nullptr);
		// A bilinear (triangle) filter comes to about 43 dB of the reference.
		EXPECT_GT(ColourPSNR(ours.get(), reference.get()), 48);
	}
}

TEST_F(ResizeTest, ClearPixelsLendNoColourAndAlphaIsKept)
{
	// Left half clear red, right half opaque blue: shrunk, no visible pixel turns red.
	std::vector<uint32> pixels;
	for (int32 y = 0; y < 40; y++) {
		for (int32 x = 0; x < 40; x++)
			pixels.push_back(x < 20 ? Pixel(0, 0, 255, 0) : Pixel(255, 0, 0, 255));
	}
	SetBox("10", "10", "0");
	auto out = fFilter.Run(MakeBitmap(40, 40, pixels, B_RGBA32).get());
	ASSERT_NE(out, nullptr);
	ASSERT_EQ(out->ColorSpace(), B_RGBA32);
	EXPECT_EQ(PixelAt(out.get(), 0, 5) >> 24, 0u);
	EXPECT_EQ(PixelAt(out.get(), 9, 5), Pixel(255, 0, 0, 255));
	for (int32 x = 0; x < 10; x++) {
		uint32 p = PixelAt(out.get(), x, 5);
		if (p >> 24 != 0) {
			EXPECT_EQ(p >> 16 & 0xff, 0u) << "red at " << x;
		}
	}
}
