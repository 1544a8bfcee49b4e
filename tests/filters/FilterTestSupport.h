// Loads the built filter add-ons and makes small pictures for the filter tests.
#pragma once

#include <Bitmap.h>
#include <Filter.h>
#include <image.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A filter add-on loaded from the program's filters folder, unloaded with its object.
class LoadedFilter {
public:
	explicit LoadedFilter(const char* name);
	~LoadedFilter();
	LoadedFilter(const LoadedFilter&) = delete;
	LoadedFilter& operator=(const LoadedFilter&) = delete;

	Filter* operator->() const { return fFilter; }
	Filter* Get() const { return fFilter; }

	// Runs Process with out pointing at null and returns what it stored.
	std::unique_ptr<BBitmap> Run(const BBitmap* in) const;

private:
	image_id fImage = -1;
	Filter* fFilter = nullptr;
};

// Pixels in memory order blue, green, red, fourth byte, as one little-endian word.
constexpr uint32 Pixel(uint8 blue, uint8 green, uint8 red, uint8 fourth = 255)
{
	return (uint32)fourth << 24 | (uint32)red << 16 | (uint32)green << 8 | blue;
}
constexpr uint32 Grey(uint8 v, uint8 fourth = 255)
{
	return Pixel(v, v, v, fourth);
}

// A width x height bitmap at (left, top) filled row by row from pixels (repeated if shorter).
std::unique_ptr<BBitmap> MakeBitmap(int32 width, int32 height, const std::vector<uint32>& pixels,
                                    color_space space = B_RGB32, float left = 0, float top = 0);
// A picture of pseudo-random pixels, the same for one seed.
std::unique_ptr<BBitmap> NoiseBitmap(int32 width, int32 height, uint32 seed,
                                     color_space space = B_RGBA32);

uint32 PixelAt(const BBitmap* bitmap, int32 x, int32 y);
// The colour bytes only (the fourth byte masked off).
inline uint32 ColorAt(const BBitmap* bitmap, int32 x, int32 y)
{
	return PixelAt(bitmap, x, y) & 0x00ffffffu;
}
// Every pixel's colour bytes, row by row.
std::vector<uint32> Colors(const BBitmap* bitmap);
std::vector<uint32> Pixels(const BBitmap* bitmap);

// The seven filters of the system.
extern const char* const kAllFilters[7];

// Writes the settings file of a configurable filter: string attributes, and a colour if given.
void WriteFilterSettings(const char* settingsName,
                         const std::vector<std::pair<std::string, std::string>>& texts,
                         const rgb_color* color = nullptr);
void RemoveFilterSettings(const char* settingsName);
