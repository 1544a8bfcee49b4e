// Resize: fits pictures inside the box of the add-on's settings file (read again on every call),
// aspect kept, with a Lanczos-3 filter; pictures that fit already keep their size unless the
// settings say to enlarge them. The one filter whose output differs in size from its input.
#include "ResizeSettings.h"

#include <FilterSettings.h>
#include <FilterSupport.h>
#include <Resampler.h>

#include <algorithm>
#include <cstring>
#include <new>

Filter::Filter(long id) : id((int32)id)
{
	SetFilterTexts(this, "Fits the image inside a width and height.");
	configWin = nullptr;
	FilterSavePath = FilterSettingsPath("Resize");
}

Filter::~Filter()
{
	FreeFilterTexts(this);
	CloseConfigWindow();
}

void Filter::Process(const BBitmap* in, BBitmap** out)
{
	if (in == nullptr || !IsFilterSpace(in->ColorSpace()))
		return;
	FitBox box = ReadFitBox();
	int32 width = in->Bounds().IntegerWidth() + 1;
	int32 height = in->Bounds().IntegerHeight() + 1;
	int32 fittedWidth, fittedHeight;
	FitInside(width, height, box.width, box.height, box.enlarge, &fittedWidth, &fittedHeight);
	if (fittedWidth == width && fittedHeight == height) {
		// Already inside the box: the picture goes on as it is.
		BBitmap* copy = MakeFilterOutput(in, out);
		if (copy != nullptr)
			memcpy(copy->Bits(), in->Bits(), std::min(copy->BitsLength(), in->BitsLength()));
		return;
	}
	*out = ResampleBitmap(in, fittedWidth, fittedHeight);
}

void Filter::Configure()
{
	OpenConfigWindow();
}

Filter* NewFilter(long id)
{
	return new (std::nothrow) Filter(id);
}
