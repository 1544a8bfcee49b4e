// Writes pixels of one drawing operation: clipped to the target and the clip region, coloured by
// the pattern, the drawing mode and the blending mode. Each span drawn once touches each of its
// visible pixels exactly once, which the inverting and blending modes rely on.
#pragma once

#include "Painter.h"

#include <algorithm>
#include <vector>

namespace BPrivate {

class PixelWriter {
public:
	PixelWriter(const RenderTarget& target, const DrawState& state, const pattern& pat);

	// The rectangle holding every pixel that can be drawn; invalid when there is none.
	const clipping_rect& Visible() const { return fVisible; }
	bool IsEmpty() const { return fVisible.left > fVisible.right; }

	// Calls f(x0, x1) for each visible part of the pixels x0..x1 of row y.
	template <typename F>
	void ForEachVisible(int32 y, int32 x0, int32 x1, F&& f) const
	{
		if (y < fVisible.top || y > fVisible.bottom || x0 > fVisible.right || x1 < fVisible.left)
			return;
		for (const clipping_rect& r : fClip) {
			if (r.top > y)
				break;
			if (r.bottom < y || r.left > x1 || r.right < x0)
				continue;
			f(std::max(x0, r.left), std::min(x1, r.right));
		}
	}

	// Shapes: the pattern in the state's colours and mode.
	void Span(int32 y, int32 x0, int32 x1);
	// Text: the high colour (the low colour when erasing) at coverage 0..255 a pixel.
	void CoverageSpan(int32 y, int32 x0, const uint8* coverage, int32 count);
	// Bitmaps: count source pixels (B, G, R, A) at row y from x on; the caller clips.
	void SourceRun(int32 y, int32 x, const uint8* bgra, int32 count);
	// Bitmaps already in the target's palette (B_CMAP8 onto B_CMAP8).
	void IndexRun(int32 y, int32 x, const uint8* indices, int32 count);

	uint8* PixelAddress(int32 x, int32 y) const
	{
		return fBits + (int64)y * fBytesPerRow + (int64)x * fBytesPerPixel;
	}

private:
	void PatternPixel(uint8* p, bool high);
	void Put(uint8* p, const uint8* bgra, uint8 index);
	void PutColor(uint8* p, const uint8* bgra);
	void Blend(uint8* p, const uint8* bgra, uint32 alpha);
	void Combine(uint8* p, const uint8* bgra);
	void Invert(uint8* p);
	void Select(uint8* p);
	void Read(const uint8* p, uint8* bgra) const;
	void Write(uint8* p, const uint8* bgra);

	uint8* fBits;
	int32 fBytesPerRow;
	int32 fBytesPerPixel;
	bool fIndexed;
	drawing_mode fMode;
	source_alpha fAlphaSource;
	pattern fPattern;
	uint8 fHigh[4];
	uint8 fLow[4];
	uint8 fHighIndex;
	uint8 fLowIndex;
	bool fSolidHigh;
	std::vector<clipping_rect> fClip; // sorted by top, inside the target
	clipping_rect fVisible;
};

} // namespace BPrivate
