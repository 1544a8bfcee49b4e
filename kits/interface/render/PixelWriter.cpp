// Pixel writing for every drawing mode, into 32-bit and palette targets.
#include "PixelWriter.h"

#include <SystemPalette.h>

#include <algorithm>
#include <cstring>

namespace BPrivate {

namespace {

// Read gives this palette entry alpha 0, and IndexRun skips it in B_OP_OVER.
const uint8 kTransparentIndex = 255;

// The grey 119, 116, 119 counts as transparent whatever its alpha.
bool IsTransparentColor(const rgb_color& c)
{
	return c.alpha == 0 || (c.red == 119 && c.green == 116 && c.blue == 119);
}

uint8 IndexForColor(const rgb_color& c)
{
	return IsTransparentColor(c) ? kTransparentIndex : index_for_color(c);
}

// The weights add up to 1000 and the sum is not scaled back, since Combine only compares two
// results; white gives 255000.
inline uint32 Luminance(const uint8* bgra)
{
	return bgra[2] * 299u + bgra[1] * 587u + bgra[0] * 114u;
}

// Adding 127 rounds to nearest: source 200 over 100 at alpha 128 gives 38427 / 255 = 150. The
// alpha must not exceed 255, or 255 - alpha wraps.
inline uint8 Mix(uint32 source, uint32 destination, uint32 alpha)
{
	return (uint8)((source * alpha + destination * (255 - alpha) + 127) / 255);
}

} // namespace

// The inverted fVisible set here makes IsEmpty true and ForEachVisible call nothing, so both early
// returns leave a writer whose clipped spans draw nothing.
PixelWriter::PixelWriter(const RenderTarget& target, const DrawState& state, const pattern& pat)
    : fBits((uint8*)target.bits), fBytesPerRow(target.bytesPerRow),
      fBytesPerPixel(target.space == B_CMAP8 ? 1 : 4), fIndexed(target.space == B_CMAP8),
      fMode(state.mode), fAlphaSource(state.alphaSource),
      fPattern(pat), fHigh{state.high.blue, state.high.green, state.high.red, state.high.alpha},
      fLow{state.low.blue, state.low.green, state.low.red, state.low.alpha},
      fHighIndex(IndexForColor(state.high)), fLowIndex(IndexForColor(state.low)),
      fSolidHigh(pat == B_SOLID_HIGH), fVisible{0, 0, -1, -1}
{
	if (!target.IsValid())
		return;
	clipping_rect bounds{0, 0, target.width - 1, target.height - 1};
	// No clip region means the whole target, whereas a region without rectangles leaves fClip
	// empty and nothing visible.
	if (state.clip == nullptr) {
		fClip.push_back(bounds);
	} else {
		for (int32 i = 0; i < state.clip->CountRects(); i++) {
			clipping_rect r = state.clip->RectAtInt(i);
			r.left = std::max(r.left, bounds.left);
			r.top = std::max(r.top, bounds.top);
			r.right = std::min(r.right, bounds.right);
			r.bottom = std::min(r.bottom, bounds.bottom);
			if (r.left <= r.right && r.top <= r.bottom)
				fClip.push_back(r);
		}
		// ForEachVisible stops at the first rectangle whose top lies below its row, so it would
		// miss later ones if the order were different.
		std::sort(fClip.begin(), fClip.end(),
		          [](const clipping_rect& a, const clipping_rect& b) { return a.top < b.top; });
	}
	if (fClip.empty())
		return;
	fVisible = fClip[0];
	// This is only the bounding box: gaps between the clip rectangles lie inside it, so
	// ForEachVisible still tests each rectangle.
	for (const clipping_rect& r : fClip) {
		fVisible.left = std::min(fVisible.left, r.left);
		fVisible.top = std::min(fVisible.top, r.top);
		fVisible.right = std::max(fVisible.right, r.right);
		fVisible.bottom = std::max(fVisible.bottom, r.bottom);
	}
}

void PixelWriter::Span(int32 y, int32 x0, int32 x1)
{
	ForEachVisible(y, x0, x1, [&](int32 a, int32 b) {
		uint8* p = PixelAddress(a, y);
		// With a solid high pattern both modes simply store the high colour, so the per-pixel mode
		// choice can be skipped.
		if (fSolidHigh && (fMode == B_OP_COPY || fMode == B_OP_OVER)) {
			if (fIndexed) {
				memset(p, fHighIndex, b - a + 1);
			} else {
				uint32 value;
				memcpy(&value, fHigh, 4);
				for (int32 x = a; x <= b; x++, p += 4)
					memcpy(p, &value, 4);
			}
			return;
		}
		// The pattern is anchored to the target's origin, not to the span, so neighbouring spans
		// join without a seam. At x = 10, 10 & 7 is 2 and the mask is 0x20.
		uint8 bits = fPattern.data[y & 7];
		for (int32 x = a; x <= b; x++, p += fBytesPerPixel)
			PatternPixel(p, (bits & (0x80 >> (x & 7))) != 0);
	});
}

void PixelWriter::CoverageSpan(int32 y, int32 x0, const uint8* coverage, int32 count)
{
	const uint8* color = fMode == B_OP_ERASE ? fLow : fHigh;
	uint8 index = fMode == B_OP_ERASE ? fLowIndex : fHighIndex;
	// Only the alpha mode honours the colour's own alpha; the others draw it opaque.
	uint32 colorAlpha = fMode == B_OP_ALPHA ? color[3] : 255;
	ForEachVisible(y, x0, x0 + count - 1, [&](int32 a, int32 b) {
		uint8* p = PixelAddress(a, y);
		for (int32 x = a; x <= b; x++, p += fBytesPerPixel) {
			// Coverage is indexed from the unclipped x0, so pixels clipped off at the left also
			// skip their coverage values.
			uint32 c = coverage[x - x0];
			if (c == 0)
				continue;
			if (fMode == B_OP_INVERT) {
				// An inversion has no partial form here, so coverage is cut at half: 127 leaves
				// the pixel alone, 128 inverts it.
				if (c >= 128)
					Invert(p);
				continue;
			}
			// Coverage scales the colour's alpha, rounding down: coverage 128 with alpha 128 gives
			// 64. Only full coverage of an opaque colour takes the Put path, which needs no read
			// of the target.
			uint32 alpha = c * colorAlpha / 255;
			if (alpha == 255 && colorAlpha == 255)
				Put(p, color, index);
			else
				Blend(p, color, alpha);
		}
	});
}

void PixelWriter::SourceRun(int32 y, int32 x, const uint8* bgra, int32 count)
{
	uint8* p = PixelAddress(x, y);
	// Rows are copied whole, alpha included, so transparent source pixels overwrite the target
	// too.
	if (fMode == B_OP_COPY && !fIndexed) {
		memcpy(p, bgra, (size_t)count * 4);
		return;
	}
	for (int32 i = 0; i < count; i++, p += fBytesPerPixel, bgra += 4) {
		// Outside B_OP_ALPHA, transparency is all or nothing: a source alpha of 1 already counts
		// as opaque.
		bool transparent = bgra[3] == 0;
		switch (fMode) {
		case B_OP_COPY:
			PutColor(p, bgra);
			break;
		case B_OP_OVER:
			if (!transparent)
				PutColor(p, bgra);
			break;
		case B_OP_ERASE:
			if (!transparent)
				Put(p, fLow, fLowIndex);
			break;
		case B_OP_INVERT:
			if (!transparent)
				Invert(p);
			break;
		case B_OP_ALPHA:
			// With B_CONSTANT_ALPHA the high colour's alpha replaces the alpha of each source
			// pixel.
			Blend(p, bgra, fAlphaSource == B_CONSTANT_ALPHA ? fHigh[3] : bgra[3]);
			break;
		case B_OP_SELECT:
			break;
		default:
			if (!transparent)
				Combine(p, bgra);
			break;
		}
	}
}

void PixelWriter::IndexRun(int32 y, int32 x, const uint8* indices, int32 count)
{
	uint8* p = PixelAddress(x, y);
	if (fMode == B_OP_COPY) {
		// Transparent indices are copied like the others; only the loop below skips them.
		memcpy(p, indices, count);
		return;
	}
	// B_OP_OVER; the other modes go through SourceRun.
	for (int32 i = 0; i < count; i++) {
		if (indices[i] != kTransparentIndex)
			p[i] = indices[i];
	}
}

void PixelWriter::PatternPixel(uint8* p, bool high)
{
	switch (fMode) {
	case B_OP_COPY:
		if (high)
			Put(p, fHigh, fHighIndex);
		else
			Put(p, fLow, fLowIndex);
		break;
	case B_OP_OVER:
		if (high)
			Put(p, fHigh, fHighIndex);
		break;
	case B_OP_ERASE:
		if (high)
			Put(p, fLow, fLowIndex);
		break;
	case B_OP_INVERT:
		if (high)
			Invert(p);
		break;
	// Both pattern colours are drawn, each weighted by its own alpha.
	case B_OP_ALPHA: {
		const uint8* color = high ? fHigh : fLow;
		Blend(p, color, color[3]);
		break;
	}
	case B_OP_SELECT:
		if (high)
			Select(p);
		break;
	default:
		Combine(p, high ? fHigh : fLow);
		break;
	}
}

// A colour whose palette index is known.
void PixelWriter::Put(uint8* p, const uint8* bgra, uint8 index)
{
	// The stored index avoids a colour lookup for each pixel and keeps a transparent colour at
	// kTransparentIndex.
	if (fIndexed)
		*p = index;
	else
		memcpy(p, bgra, 4);
}

// A colour from a bitmap: into a palette, the transparent pixels become the transparent index.
void PixelWriter::PutColor(uint8* p, const uint8* bgra)
{
	// The top five bits of each channel form a 15-bit table index: red 255, green 128, blue 0
	// gives 31 << 10 | 16 << 5 | 0 = 32256.
	if (fIndexed) {
		*p = bgra[3] == 0
		         ? kTransparentIndex
		         : system_colors()
		               ->index_map[(bgra[2] >> 3) << 10 | (bgra[1] >> 3) << 5 | bgra[0] >> 3];
	} else {
		memcpy(p, bgra, 4);
	}
}

// Source-over: the colour weighs alpha / 255; the alpha channel composes the same way.
void PixelWriter::Blend(uint8* p, const uint8* bgra, uint32 alpha)
{
	// Returning early also keeps a palette pixel's index, which a Read and Write round trip could
	// change.
	if (alpha == 0)
		return;
	uint8 d[4];
	Read(p, d);
	uint8 out[4] = {Mix(bgra[0], d[0], alpha), Mix(bgra[1], d[1], alpha), Mix(bgra[2], d[2], alpha),
	                (uint8)(alpha + d[3] * (255 - alpha) / 255)};
	Write(p, out);
}

void PixelWriter::Combine(uint8* p, const uint8* s)
{
	uint8 d[4];
	Read(p, d);
	// Starting from the destination keeps its alpha, because the cases below change only the three
	// colour channels.
	uint8 out[4] = {d[0], d[1], d[2], d[3]};
	switch (fMode) {
	case B_OP_ADD:
		for (int i = 0; i < 3; i++)
			out[i] = (uint8)std::min<uint32>(255, d[i] + s[i]);
		break;
	case B_OP_SUBTRACT:
		// The difference is a signed int, so 50 - 80 is -30 and clamps to 0 instead of wrapping.
		for (int i = 0; i < 3; i++)
			out[i] = (uint8)std::max<int32>(0, d[i] - s[i]);
		break;
	case B_OP_BLEND:
		for (int i = 0; i < 3; i++)
			out[i] = (uint8)((d[i] + s[i] + 1) / 2);
		break;
	// One whole colour wins by luminance rather than channel by channel; on a tie the destination
	// stays.
	case B_OP_MIN:
		if (Luminance(s) < Luminance(d))
			memcpy(out, s, 3);
		break;
	case B_OP_MAX:
		if (Luminance(s) > Luminance(d))
			memcpy(out, s, 3);
		break;
	default:
		return;
	}
	Write(p, out);
}

void PixelWriter::Invert(uint8* p)
{
	if (fIndexed) {
		*p = system_colors()->inversion_map[*p];
		return;
	}
	// Alpha stays as it is, and a second inversion restores the colour.
	p[0] = 255 - p[0];
	p[1] = 255 - p[1];
	p[2] = 255 - p[2];
}

// Swaps the high and low colours where either is found.
void PixelWriter::Select(uint8* p)
{
	if (fIndexed) {
		// The tests must exclude each other, or a pixel just changed to the low index would be
		// changed straight back.
		if (*p == fHighIndex)
			*p = fLowIndex;
		else if (*p == fLowIndex)
			*p = fHighIndex;
		return;
	}
	// Three bytes are compared and copied, so alpha neither affects the match nor changes.
	if (memcmp(p, fHigh, 3) == 0)
		memcpy(p, fLow, 3);
	else if (memcmp(p, fLow, 3) == 0)
		memcpy(p, fHigh, 3);
}

void PixelWriter::Read(const uint8* p, uint8* bgra) const
{
	if (fIndexed) {
		const rgb_color& c = system_colors()->color_list[*p];
		bgra[0] = c.blue;
		bgra[1] = c.green;
		bgra[2] = c.red;
		bgra[3] = *p == kTransparentIndex ? 0 : 255;
	} else {
		memcpy(bgra, p, 4);
	}
}

// A palette target drops the alpha byte; the index comes from the colour alone.
void PixelWriter::Write(uint8* p, const uint8* bgra)
{
	if (fIndexed)
		*p = system_colors()->index_map[(bgra[2] >> 3) << 10 | (bgra[1] >> 3) << 5 | bgra[0] >> 3];
	else
		memcpy(p, bgra, 4);
}

} // namespace BPrivate
