// Colour levels: shifts every blue, green and red byte by its channel factor minus 256, with
// saturation. The factors come from the add-on's settings file, read again on every call.
#include "ChromatuneSettings.h"

#include <FilterSettings.h>
#include <FilterSupport.h>

#include <cmath>
#include <new>

Filter::Filter(long id) : id((int32)id)
{
	SetFilterTexts(this, "Change color levels in image.");
	configWin = nullptr;
	FilterSavePath = FilterSettingsPath("Chromatune");
}

Filter::~Filter()
{
	FreeFilterTexts(this);
	CloseConfigWindow();
}

// One table per channel: the same offset applies to every pixel, so 256 entries say it all.
static void MakeLevelTable(float factor, uint8 table[256])
{
	float offset = factor - 256;
	for (int b = 0; b < 256; b++) {
		float v = b + offset;
		table[b] = v > 255 ? 255 : (v < 0 ? 0 : (uint8)v);
	}
}

// Whole-number offsets (what the sliders give) shift with saturation directly, in a loop the
// compiler vectorises; the result is the same as the tables'.
__attribute__((target_clones("avx2", "default"))) static void
ShiftRow(const uint8* source, uint8* target, int32 pixels, int32 blue, int32 green, int32 red)
{
	for (int32 x = 0; x < pixels; x++, source += 4, target += 4) {
		int32 b = source[0] + blue;
		int32 g = source[1] + green;
		int32 r = source[2] + red;
		target[0] = (uint8)(b < 0 ? 0 : (b > 255 ? 255 : b));
		target[1] = (uint8)(g < 0 ? 0 : (g > 255 ? 255 : g));
		target[2] = (uint8)(r < 0 ? 0 : (r > 255 ? 255 : r));
		target[3] = source[3];
	}
}

static bool WholeOffset(float factor, int32* offset)
{
	float value = factor - 256;
	if (!(value >= -512 && value <= 512) || value != std::floor(value))
		return false;
	*offset = (int32)value;
	return true;
}

void Filter::Process(const BBitmap* in, BBitmap** out)
{
	ChannelFactors factors = ReadChannelFactors();
	BBitmap* result = MakeFilterOutput(in, out);
	if (result == nullptr)
		return;
	PixelExtent e = FilterExtent(in, result);
	int32 shift[3];
	if (WholeOffset(factors.blue, &shift[0]) && WholeOffset(factors.green, &shift[1]) &&
	    WholeOffset(factors.red, &shift[2])) {
		for (int32 y = 0; y <= e.maxY; y++) {
			ShiftRow(reinterpret_cast<const uint8*>(FilterRow(in, y)),
			         reinterpret_cast<uint8*>(FilterRow(result, y)), e.maxX + 1, shift[0], shift[1],
			         shift[2]);
		}
		return;
	}
	uint8 blue[256];
	uint8 green[256];
	uint8 red[256];
	MakeLevelTable(factors.blue, blue);
	MakeLevelTable(factors.green, green);
	MakeLevelTable(factors.red, red);

	for (int32 y = 0; y <= e.maxY; y++) {
		const uint8* source = reinterpret_cast<const uint8*>(FilterRow(in, y));
		uint8* target = reinterpret_cast<uint8*>(FilterRow(result, y));
		for (int32 x = 0; x <= e.maxX; x++, source += 4, target += 4) {
			target[0] = blue[source[0]];
			target[1] = green[source[1]];
			target[2] = red[source[2]];
			target[3] = source[3];
		}
	}
}

void Filter::Configure()
{
	OpenConfigWindow();
}

Filter* NewFilter(long id)
{
	return new (std::nothrow) Filter(id);
}
