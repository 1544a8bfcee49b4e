// A test add-on that changes the size: its result is the left half of the picture.
#include <Bitmap.h>
#include <Filter.h>

#include <cstdlib>
#include <cstring>
#include <new>

Filter::Filter(long id) : id((int32)id)
{
	description = strdup("left half");
}

Filter::~Filter()
{
	free(description);
}

void Filter::Process(const BBitmap* in, BBitmap** out)
{
	if (in == nullptr || in->Bounds().IntegerWidth() < 1)
		return;
	BRect half(0, 0, (in->Bounds().IntegerWidth() + 1) / 2 - 1, in->Bounds().bottom);
	*out = new BBitmap(half, in->ColorSpace());
	for (int32 y = 0; y <= half.IntegerHeight(); y++) {
		memcpy(static_cast<uint8*>((*out)->Bits()) + y * (*out)->BytesPerRow(),
		       static_cast<const uint8*>(in->Bits()) + y * in->BytesPerRow(),
		       (*out)->BytesPerRow());
	}
}

void Filter::Configure() {}

Filter* NewFilter(long id)
{
	return new (std::nothrow) Filter(id);
}
