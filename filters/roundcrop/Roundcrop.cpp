// Circle cut-out: keeps what lies inside the largest ellipse centred in the picture and paints the
// rest in the background colour of the add-on's settings file, read again on every call.
#include "RoundcropSettings.h"

#include <FilterSettings.h>
#include <FilterSupport.h>

#include <algorithm>
#include <new>

Filter::Filter(long id) : id((int32)id)
{
	SetFilterTexts(this, "Cuts out the image in a circle shape.");
	configWin = nullptr;
	back_color.red = back_color.green = back_color.blue = 0;
	FilterSavePath = FilterSettingsPath("Roundcrop");
}

Filter::~Filter()
{
	FreeFilterTexts(this);
	CloseConfigWindow();
}

// The kept columns of one row: t = (x - a)^2 / a^2 + ty < 1, in double precision. t grows with
// the distance from the centre column, so the kept columns are one run around it; the run is
// found with the very expression the rule gives, so its ends match it exactly. A zero semi-axis
// (pictures one or two pixels across) keeps only its centre line.
static bool KeptRun(int32 a, double ty, int32 maxX, int32* first, int32* last)
{
	auto inside = [&](int32 x) {
		if (a == 0)
			return x == 0 && ty < 1;
		double d = x - a;
		return d * d / ((double)a * a) + ty < 1;
	};
	if (!inside(a))
		return false;
	int32 low = a;
	while (low > 0 && inside(low - 1))
		low--;
	int32 high = a;
	while (high < maxX && inside(high + 1))
		high++;
	*first = low;
	*last = high;
	return true;
}

static double RowTerm(int32 y, int32 b)
{
	if (b == 0)
		return y == 0 ? 0 : 2; // 2: outside, whatever the column
	double d = y - b;
	return d * d / ((double)b * b);
}

void Filter::Process(const BBitmap* in, BBitmap** out)
{
	rgb_color background = ReadBackgroundColor();
	BBitmap* result = MakeFilterOutput(in, out);
	if (result == nullptr)
		return;
	PixelExtent e = FilterExtent(in, result);
	if (e.IsEmpty())
		return;
	int32 a = e.maxX / 2;
	int32 b = e.maxY / 2;
	uint32 paint = (uint32)background.red << 16 | (uint32)background.green << 8 | background.blue;
	for (int32 y = 0; y <= e.maxY; y++) {
		const uint32* source = FilterRow(in, y);
		uint32* target = FilterRow(result, y);
		int32 first = e.maxX + 1;
		int32 last = e.maxX;
		if (!KeptRun(a, RowTerm(y, b), e.maxX, &first, &last))
			first = e.maxX + 1;
		// The fourth byte keeps the input's everywhere.
		for (int32 x = 0; x < first; x++)
			target[x] = (source[x] & 0xff000000u) | paint;
		std::copy(source + first, source + last + 1, target + first);
		for (int32 x = last + 1; x <= e.maxX; x++)
			target[x] = (source[x] & 0xff000000u) | paint;
	}
}

void Filter::Configure()
{
	OpenConfigWindow();
}

Filter* NewFilter(long id)
{
	return new (std::nothrow) Filter(id);
}
