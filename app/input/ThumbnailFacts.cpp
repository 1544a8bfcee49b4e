/*
 * Three independent helpers without shared state: two turn a number into text, the third fits one
 * rectangle into another.
 */
#include "ThumbnailFacts.h"

#include <cstdio>

std::string SizeText(off_t size)
{
	char text[96];
	long long s = size;
	long long k = s / 1024;
	// k counts units of 1024 and picks the form, while the groups in brackets are decimal
	// thousands. 2,005 bytes give k = 1 and the groups 2 and 5, the last padded to "005".
	if (k >= 1000) {
		snprintf(text, sizeof(text), "Size: %.1fMB (%d,%0*d,%0*d bytes)", s / 1048576.0f,
		         (int)(s / 1000000), 3, (int)((s % 1000000) / 1000), 3, (int)(s % 1000));
	} else if (s >= 1000) {
		snprintf(text, sizeof(text), "Size: %dK (%d,%0*d bytes)", (int)k, (int)(s / 1000), 3,
		         (int)(s % 1000));
	} else {
		snprintf(text, sizeof(text), "Size: %dK (%d bytes)", (int)k, (int)s);
	}
	return text;
}

const char* ColorSpaceName(color_space space)
{
	switch ((uint32)space) {
	case 0x0000:
		return "B_NO_COLOR_SPACE";
	case 0x0001:
		return "B_GRAY1";
	case 0x0002:
		return "B_GRAY8";
	case 0x0003:
		return "B_RGB24";
	case 0x0004:
		return "B_CMAP8";
	case 0x0005:
		return "B_RGB16";
	case 0x0008:
		return "B_RGB32";
	case 0x0010:
		return "B_RGB15";
	case 0x1003:
		return "B_RGB24_BIG";
	case 0x1005:
		return "B_RGB16_BIG";
	case 0x1008:
		return "B_RGB32_BIG";
	case 0x1010:
		return "B_RGB15_BIG";
	case 0x2008:
		return "B_RGBA32";
	case 0x2010:
		return "B_RGBA15";
	case 0x3008:
		return "B_RGBA32_BIG";
	case 0x3010:
		return "B_RGBA15_BIG";
	}
	return "unknown";
}

BRect ThumbnailDestination(BRect bounds, BRect frame)
{
	BRect destination = frame;
	float h = bounds.bottom - bounds.top;
	float w = bounds.right - bounds.left;
	// The longer side fills the frame and the shorter one shrinks by the ratio. Bounds 50 wide and
	// 100 high in a frame 200 by 200 give width 100, so left moves in by 50. The test for h keeps
	// a picture with both extents 0 from dividing by zero.
	if (h >= w) {
		float width = h > 0 ? (w / h) * (frame.right - frame.left) : 0;
		float old = destination.Width();
		destination.left += (old - width) * 0.5f;
		destination.right = destination.left + width;
	} else {
		float height = (h / w) * (frame.bottom - frame.top);
		float old = destination.Height();
		destination.top += (old - height) * 0.5f;
		destination.bottom = destination.top + height;
	}
	return destination;
}
