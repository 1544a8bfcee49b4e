// Edge enhancement: a fixed 3 x 3 convolution of every colour channel.
#include <Convolve3x3.h>

#include <new>

// The weights add up to 9 - 8 = 1, so a flat area of 100 stays 900 - 800 = 100, while a centre of
// 110 among 100s becomes 990 - 800 = 190.
static constexpr Kernel3x3 kEdgeLiftKernel = {{{-1, -1, -1}, {-1, 9, -1}, {-1, -1, -1}}};

Filter::Filter(long id) : id((int32)id)
{
	SetFilterTexts(this, "Enhance the edges of the images.");
}

Filter::~Filter()
{
	FreeFilterTexts(this);
}

void Filter::Process(const BBitmap* in, BBitmap** out)
{
	Convolve3x3<kEdgeLiftKernel>(in, out);
}

void Filter::Configure()
{
	ShowNoOptionsAlert("Enhance Edges Configure");
}

Filter* NewFilter(long id)
{
	return new (std::nothrow) Filter(id);
}
