// Mirror: flips a picture left to right; rows keep their order.
#include <FilterSupport.h>

#include <new>

Filter::Filter(long id) : id((int32)id)
{
	SetFilterTexts(this, "Mirror the images.");
}

Filter::~Filter()
{
	FreeFilterTexts(this);
}

// Whole pixels move, so the fourth byte travels with its colours. The source is read forwards
// (the stores go backwards), which the memory system streams better than backward reads.
__attribute__((target_clones("avx2", "default"))) static void MirrorRow(const uint32* in,
                                                                        uint32* out, int32 maxX)
{
	uint32* target = out + maxX;
	for (int32 x = 0; x <= maxX; x++)
		target[-x] = in[x];
}

void Filter::Process(const BBitmap* in, BBitmap** out)
{
	BBitmap* result = MakeFilterOutput(in, out);
	if (result == nullptr)
		return;
	PixelExtent e = FilterExtent(in, result);
	ForEachRow(e.maxY, [&](int32 y) { MirrorRow(FilterRow(in, y), FilterRow(result, y), e.maxX); });
}

void Filter::Configure()
{
	ShowNoOptionsAlert("Mirror Configure");
}

Filter* NewFilter(long id)
{
	return new (std::nothrow) Filter(id);
}
