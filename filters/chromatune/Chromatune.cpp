// Colour levels: shifts every blue, green and red byte by its channel factor minus 256, with
// saturation. The factors come from the add-on's settings file, read again on every call.
#include "ChromatuneSettings.h"

#include <FilterSettings.h>
#include <FilterSupport.h>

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

void Filter::Process(const BBitmap* in, BBitmap** out)
{
	ChannelFactors factors = ReadChannelFactors();
	BBitmap* result = MakeFilterOutput(in, out);
	if (result == nullptr)
		return;
	uint8 blue[256];
	uint8 green[256];
	uint8 red[256];
	MakeLevelTable(factors.blue, blue);
	MakeLevelTable(factors.green, green);
	MakeLevelTable(factors.red, red);

	PixelExtent e = FilterExtent(in, result);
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
