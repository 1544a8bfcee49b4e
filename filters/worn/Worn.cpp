// Worn look: a fixed 3 x 3 convolution of every colour channel.
#include <Convolve3x3.h>

#include <new>

// Applies one constant kernel whose weights sum to 1 (4 - 8 + 5), so evenly coloured areas keep
// their colour while differences between neighbouring pixels grow.
static constexpr Kernel3x3 kWornKernel = {{{1, -2, 1}, {-2, 5, -2}, {1, -2, 1}}};

Filter::Filter(long id) : id((int32)id)
{
	SetFilterTexts(this, "Makes the images look older and worn.");
}

Filter::~Filter()
{
	FreeFilterTexts(this);
}

void Filter::Process(const BBitmap* in, BBitmap** out)
{
	Convolve3x3<kWornKernel>(in, out);
}

void Filter::Configure()
{
	ShowNoOptionsAlert("Worn Configure");
}

Filter* NewFilter(long id)
{
	return new (std::nothrow) Filter(id);
}
