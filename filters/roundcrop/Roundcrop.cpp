// Circle cut-out: keeps what lies inside the largest ellipse centred in the picture and paints the
// rest in the background colour of the add-on's settings file, read again on every call.
#include "RoundcropSettings.h"

#include <FilterSettings.h>
#include <FilterSupport.h>

#include <algorithm>
#include <cmath>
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
// the distance from the centre column, so the kept columns are one run around it, as far to the
// left as to the right. Its half-width is first estimated and then settled with the very
// expression of the rule, so that its ends match the rule exactly. A zero semi-axis (pictures one
// or two pixels across) keeps only its centre line.
static bool KeptRun(int32 a, double ty, int32 maxX, int32* first, int32* last)
{
	auto inside = [&](int32 d) {
		if (a == 0)
			return d == 0 && ty < 1;
		double x = d;
		return x * x / ((double)a * a) + ty < 1;
	};
	if (!inside(0))
		return false;
	int32 d = a > 0 ? (int32)(a * std::sqrt(std::max(0.0, 1 - ty))) : 0;
	d = std::min(d, a);
	while (d > 0 && !inside(d))
		d--;
	while (d < a && inside(d + 1))
		d++;
	*first = std::max(0, a - d);
	*last = std::min(maxX, a + d);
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
	ForEachRow(e.maxY, [&](int32 y) {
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
	});
}

void Filter::Configure()
{
	OpenConfigWindow();
}

Filter* NewFilter(long id)
{
	return new (std::nothrow) Filter(id);
}
