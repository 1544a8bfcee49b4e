// What the seven filters share: their texts, the output bitmap of the common steps and the
// pixel extent they visit.
#pragma once

#include <Bitmap.h>
#include <Filter.h>

#include <functional>

// A heap copy of text, exactly as long as the text plus its NUL; freed with FreeFilterText.
char* CopyFilterText(const char* text);
void FreeFilterText(char*& text);

// Fills the three texts of a filter of this system ("Kestrovan", "1.00", description).
void SetFilterTexts(Filter* filter, const char* description);
void FreeFilterTexts(Filter* filter);

// The pixels a filter visits: x = 0..maxX, y = 0..maxY, both inclusive, limited to what the
// bitmap's memory holds, so that no filter reads or writes past it.
struct PixelExtent {
	int32 maxX = -1;
	int32 maxY = -1;

	int32 Width() const { return maxX + 1; }
	int32 Height() const { return maxY + 1; }
	bool IsEmpty() const { return maxX < 0 || maxY < 0; }
};

// True for the colour spaces filters work on: B_RGB32 and B_RGBA32.
bool IsFilterSpace(color_space space);

// The common steps before a filter's own rule: null unless in is a 32-bit bitmap; otherwise a
// new bitmap with in's bounds and colour space, stored in *out (null when it cannot be made).
BBitmap* MakeFilterOutput(const BBitmap* in, BBitmap** out);

// Wm = ceil(right - left), Hm = ceil(bottom - top), truncated, then kept within the rows and
// row bytes that both bitmaps really have.
PixelExtent FilterExtent(const BBitmap* in, const BBitmap* out);

// Row y of a 32-bit bitmap, addressed with its own row stride (in 32-bit words).
inline const uint32* FilterRow(const BBitmap* bitmap, int32 y)
{
	return static_cast<const uint32*>(bitmap->Bits()) + (int64)y * (bitmap->BytesPerRow() / 4);
}
inline uint32* FilterRow(BBitmap* bitmap, int32 y)
{
	return static_cast<uint32*>(bitmap->Bits()) + (int64)y * (bitmap->BytesPerRow() / 4);
}

// Rows in one band of ForEachRow.
const int32 kFilterBandRows = 16;

// Runs row(y) for y = 0 … maxY in bands of kFilterBandRows rows on the shared picture threads.
// No filter's output row depends on another output row, so the pixels are those of one pass.
void ForEachRow(int32 maxY, const std::function<void(int32 y)>& row);

// The modal information alert of the filters without options, titled title.
void ShowNoOptionsAlert(const char* title);
