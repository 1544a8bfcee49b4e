// Edges only: a grey picture of where the brightness changes, from the four direct neighbours of
// every interior pixel; the border stays all zero.
#include <FilterSupport.h>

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
static inline int Luminance(const uint8* p)
{
	return (p[0] + 2 * p[1] + p[2]) >> 2;
}

__attribute__((target_clones("avx2", "default"))) static void
TraceRow(const uint8* above, const uint8* row, const uint8* below, uint8* out, int32 count)
{
	// Pixels 1 .. count of the row; pointers at pixel 0.
	for (int32 x = 1; x <= count; x++) {
		int dx = std::abs(Luminance(row + 4 * (x - 1)) - Luminance(row + 4 * (x + 1)));
		int dy = std::abs(Luminance(above + 4 * x) - Luminance(below + 4 * x));
		uint8 e = (uint8)((dx + dy) >> 1);
		uint8* p = out + 4 * x;
		p[0] = e;
		p[1] = e;
		p[2] = e;
		p[3] = 255;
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
	const uint8* source = static_cast<const uint8*>(in->Bits());
	uint8* target = static_cast<uint8*>(result->Bits());
	memset(target, 0, bytes);
	int64 stride = 4 * width;
	for (int64 y = 1; y + 1 < height; y++) {
		TraceRow(source + (y - 1) * stride, source + y * stride, source + (y + 1) * stride,
		         target + y * stride, (int32)(width - 2));
	}
}

void Filter::Configure()
{
	ShowNoOptionsAlert("EdgeTrace Configure");
}

Filter* NewFilter(long id)
{
	return new (std::nothrow) Filter(id);
}
