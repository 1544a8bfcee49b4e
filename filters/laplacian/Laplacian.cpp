// Laplacian: a fixed 3 x 3 convolution of every colour channel.
#include <Convolve3x3.h>

#include <new>

// The weights add up to 4 - 4 = 0, so a flat area of 100 becomes 400 - 400 = 0, while a centre of
// 110 among 100s becomes 440 - 400 = 40.
static constexpr Kernel3x3 kLaplacianKernel = {{{0, -1, 0}, {-1, 4, -1}, {0, -1, 0}}};

Filter::Filter(long id) : id((int32)id)
{
	SetFilterTexts(this, "Enhances discontinuities in the images.");
}

Filter::~Filter()
{
	FreeFilterTexts(this);
}

void Filter::Process(const BBitmap* in, BBitmap** out)
{
	Convolve3x3<kLaplacianKernel>(in, out);
}

void Filter::Configure()
{
	ShowNoOptionsAlert("Laplacian Configure");
}

Filter* NewFilter(long id)
{
	return new (std::nothrow) Filter(id);
}
