/*
 * Supplies the steps around a filter's own pixel rule, from its heap-copied texts to a parallel
 * row loop. MakeFilterOutput comes first, its result goes to FilterExtent, and the maxY found
 * there drives ForEachRow. An extent of -1 means there is nothing to visit.
 */
#include "FilterSupport.h"

#include <PictureThreads.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

char* CopyFilterText(const char* text)
{
	size_t length = strlen(text) + 1;
	char* copy = new (std::nothrow) char[length];
	if (copy != nullptr)
		memcpy(copy, text, length);
	return copy;
}

void FreeFilterText(char*& text)
{
	delete[] text;
	// Nulling the caller's pointer makes a repeated call harmless, since delete[] accepts null.
	text = nullptr;
}

void SetFilterTexts(Filter* filter, const char* description)
{
	filter->author = CopyFilterText("Kestrovan");
	filter->version = CopyFilterText("1.00");
	filter->description = CopyFilterText(description);
}

void FreeFilterTexts(Filter* filter)
{
	FreeFilterText(filter->author);
	FreeFilterText(filter->version);
	FreeFilterText(filter->description);
}

bool IsFilterSpace(color_space space)
{
	return space == B_RGB32 || space == B_RGBA32;
}

BBitmap* MakeFilterOutput(const BBitmap* in, BBitmap** out)
{
	// Rejected input leaves *out untouched; a failed allocation sets it to null.
	if (in == nullptr || out == nullptr || !IsFilterSpace(in->ColorSpace()))
		return nullptr;
	BBitmap* bitmap = new (std::nothrow) BBitmap(in->Bounds(), in->ColorSpace());
	if (bitmap != nullptr && (!bitmap->IsValid() || bitmap->Bits() == nullptr)) {
		delete bitmap;
		bitmap = nullptr;
	}
	*out = bitmap;
	return bitmap;
}

static int32 Extent(float low, float high)
{
	// Bounds are inclusive, so 0 to 99 gives 99, the last index of 100 pixels.
	float extent = std::ceil(high - low);
	if (!(extent >= 0)) // also catches NaN
		return -1;
	if (extent > 1e9f)
		return 1000000000;
	return (int32)extent;
}

static void LimitToMemory(const BBitmap* bitmap, PixelExtent& extent)
{
	int32 bytesPerRow = bitmap->BytesPerRow();
	if (bitmap->Bits() == nullptr || bytesPerRow < 4) {
		extent.maxX = extent.maxY = -1;
		return;
	}
	// A 40-byte row holds 10 pixels, which caps maxX at 9.
	extent.maxX = std::min(extent.maxX, bytesPerRow / 4 - 1);
	int32 rows = bitmap->BitsLength() / bytesPerRow;
	extent.maxY = std::min(extent.maxY, rows - 1);
}

PixelExtent FilterExtent(const BBitmap* in, const BBitmap* out)
{
	BRect bounds = out->Bounds();
	PixelExtent extent;
	extent.maxX = Extent(bounds.left, bounds.right);
	extent.maxY = Extent(bounds.top, bounds.bottom);
	LimitToMemory(in, extent);
	LimitToMemory(out, extent);
	return extent;
}

void ForEachRow(int32 maxY, const std::function<void(int32 y)>& row)
{
	if (maxY < 0)
		return;
	// With maxY = 16 this gives 16 / 16 + 1 = 2 bands, the second holding row 16 alone. Bands may
	// run at the same time, so row must not write to anything another row uses.
	int32 bands = maxY / kFilterBandRows + 1;
	BPrivate::run_in_parallel(bands, [&](int32 band) {
		int32 end = std::min(maxY + 1, (band + 1) * kFilterBandRows);
		for (int32 y = band * kFilterBandRows; y < end; y++)
			row(y);
	});
}
