// Edges only: a grey picture of where the brightness changes, from the four direct neighbours of
// every interior pixel; the border stays all zero.
#include <FilterSupport.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

Filter::Filter(long id) : id((int32)id)
{
	SetFilterTexts(this, "Draw only edges of the images.");
}

Filter::~Filter()
{
	FreeFilterTexts(this);
}

// The luminance proxy (B + 2G + R) >> 2 of a pixel in memory order blue, green, red.
static inline int32 Luminance(uint32 p)
{
	return (int32)(((p & 0xff) + 2 * ((p >> 8) & 0xff) + ((p >> 16) & 0xff)) >> 2);
}

// The interior pixels 1 .. count of one row; the row pointers are at pixel 0. Luminances are
// taken once per pixel into short runs, so that both loops vectorise.
__attribute__((target_clones("avx2", "default"))) static void
TraceRow(const uint32* above, const uint32* row, const uint32* below, uint32* out, int32 count)
{
	const int32 kRun = 1024;
	int32 up[kRun];
	int32 down[kRun];
	int32 across[kRun + 2];
	for (int32 start = 1; start <= count; start += kRun) {
		int32 n = std::min(kRun, count - start + 1);
		for (int32 j = 0; j < n; j++) {
			up[j] = Luminance(above[start + j]);
			down[j] = Luminance(below[start + j]);
		}
		for (int32 j = 0; j < n + 2; j++)
			across[j] = Luminance(row[start - 1 + j]);
		for (int32 j = 0; j < n; j++) {
			int32 dx = std::abs(across[j] - across[j + 2]);
			int32 dy = std::abs(up[j] - down[j]);
			uint32 e = (uint32)((dx + dy) >> 1);
			out[start + j] = 0xff000000u | e << 16 | e << 8 | e;
		}
	}
}

void Filter::Process(const BBitmap* in, BBitmap** out)
{
	BBitmap* result = MakeFilterOutput(in, out);
	if (result == nullptr)
		return;
	// Both bitmaps are addressed with rows of exactly W pixels.
	BRect bounds = result->Bounds();
	int64 width = (int64)std::ceil(bounds.right - bounds.left) + 1;
	int64 height = (int64)std::ceil(bounds.bottom - bounds.top) + 1;
	int64 bytes = 4 * width * height;
	if (in->Bits() == nullptr || result->Bits() == nullptr || width < 1 || height < 1 ||
	    in->BitsLength() < bytes || result->BitsLength() < bytes) {
		delete result;
		*out = nullptr;
		return;
	}
	const uint32* source = static_cast<const uint32*>(in->Bits());
	uint32* target = static_cast<uint32*>(result->Bits());
	memset(target, 0, bytes);
	int64 stride = width;
	ForEachRow((int32)height - 1, [&](int32 y) {
		if (y >= 1 && y + 1 < height) {
			TraceRow(source + (y - 1) * stride, source + y * stride, source + (y + 1) * stride,
			         target + y * stride, (int32)(width - 2));
		}
	});
}

void Filter::Configure()
{
	ShowNoOptionsAlert("EdgeTrace Configure");
}

Filter* NewFilter(long id)
{
	return new (std::nothrow) Filter(id);
}
