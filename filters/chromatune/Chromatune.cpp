// Colour levels: shifts every blue, green and red byte by its channel factor minus 256, with
// saturation. The factors come from the add-on's settings file, read again on every call.
#include "ChromatuneSettings.h"

#include <FilterSettings.h>
#include <FilterSupport.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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

// Whole-number offsets (what the sliders give) shift with saturation directly, 32 bytes at a
// time; the result is the same as the tables'. raise and lower hold each channel's positive and
// negative part (0 for the fourth byte), repeated for every pixel.
typedef uint8 Bytes32 __attribute__((vector_size(32)));

__attribute__((target_clones("avx2", "default"))) static void ShiftRow(const uint8* source,
                                                                       uint8* target, int32 pixels,
                                                                       const uint8 raise[4],
                                                                       const uint8 lower[4])
{
	Bytes32 up;
	Bytes32 down;
	Bytes32 top;
	for (int i = 0; i < 32; i++) {
		up[i] = raise[i & 3];
		down[i] = lower[i & 3];
		top[i] = 255;
	}
	int32 bytes = 4 * pixels;
	int32 k = 0;
	for (; k + 32 <= bytes; k += 32) {
		Bytes32 v;
		memcpy(&v, source + k, 32);
		v = v > top - up ? top : v + up;
		v = v < down ? (Bytes32){} : v - down;
		memcpy(target + k, &v, 32);
	}
	for (; k < bytes; k++) {
		int32 v = source[k] + raise[k & 3] - lower[k & 3];
		target[k] = (uint8)(v < 0 ? 0 : (v > 255 ? 255 : v));
	}
}

// Splits a whole-number offset into its raising and lowering part, each at most 255.
static bool WholeOffset(float factor, uint8* raise, uint8* lower)
{
	float value = factor - 256;
	if (!(value >= -1e6f && value <= 1e6f) || value != std::floor(value))
		return false;
	*raise = (uint8)std::min(255.0f, std::max(0.0f, value));
	*lower = (uint8)std::min(255.0f, std::max(0.0f, -value));
	return true;
}

void Filter::Process(const BBitmap* in, BBitmap** out)
{
	ChannelFactors factors = ReadChannelFactors();
	BBitmap* result = MakeFilterOutput(in, out);
	if (result == nullptr)
		return;
	PixelExtent e = FilterExtent(in, result);
	uint8 raise[4] = {0, 0, 0, 0};
	uint8 lower[4] = {0, 0, 0, 0};
	if (WholeOffset(factors.blue, &raise[0], &lower[0]) &&
	    WholeOffset(factors.green, &raise[1], &lower[1]) &&
	    WholeOffset(factors.red, &raise[2], &lower[2])) {
		ForEachRow(e.maxY, [&](int32 y) {
			ShiftRow(reinterpret_cast<const uint8*>(FilterRow(in, y)),
			         reinterpret_cast<uint8*>(FilterRow(result, y)), e.maxX + 1, raise, lower);
		});
		return;
	}
	uint8 blue[256];
	uint8 green[256];
	uint8 red[256];
	MakeLevelTable(factors.blue, blue);
	MakeLevelTable(factors.green, green);
	MakeLevelTable(factors.red, red);

	ForEachRow(e.maxY, [&](int32 y) {
		const uint8* source = reinterpret_cast<const uint8*>(FilterRow(in, y));
		uint8* target = reinterpret_cast<uint8*>(FilterRow(result, y));
		for (int32 x = 0; x <= e.maxX; x++, source += 4, target += 4) {
			target[0] = blue[source[0]];
			target[1] = green[source[1]];
			target[2] = red[source[2]];
			target[3] = source[3];
		}
	});
}

void Filter::Configure()
{
	OpenConfigWindow();
}

Filter* NewFilter(long id)
{
	return new (std::nothrow) Filter(id);
}
