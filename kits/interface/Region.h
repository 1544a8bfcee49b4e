// A set of pixels made of disjoint rectangles: update regions and clipping. Rectangles are
// inclusive and kept in whole pixels: every edge of a BRect is rounded to the nearest integer, so
// (0, 0, 9, 9) is exactly 10 × 10 pixels.
#pragma once

#include <Rect.h>

#include <vector>

// An inclusive rectangle of whole pixels.
struct clipping_rect {
	int32 left;
	int32 top;
	int32 right;
	int32 bottom;
};

class BRegion {
public:
	BRegion() = default;
	explicit BRegion(BRect rect);
	BRegion(const BRegion& other) = default;
	BRegion& operator=(const BRegion& other) = default;
	bool operator==(const BRegion& other) const;
	bool operator!=(const BRegion& other) const { return !(*this == other); }

	void Set(BRect rect);
	void Set(clipping_rect rect);
	void MakeEmpty();

	void Include(BRect rect);
	void Include(clipping_rect rect);
	void Include(const BRegion* region);
	void Exclude(BRect rect);
	void Exclude(clipping_rect rect);
	void Exclude(const BRegion* region);
	void IntersectWith(const BRegion* region);
	void IntersectWith(BRect rect);
	void OffsetBy(int32 dx, int32 dy);
	void OffsetBy(BPoint delta) { OffsetBy((int32)delta.x, (int32)delta.y); }

	bool Contains(BPoint point) const;
	bool Contains(int32 x, int32 y) const;
	bool Intersects(BRect rect) const;
	bool Intersects(clipping_rect rect) const;

	// The smallest rectangle holding the region; an invalid rectangle when empty.
	BRect Frame() const;
	clipping_rect FrameInt() const;
	int32 CountRects() const { return (int32)fRects.size(); }
	BRect RectAt(int32 index) const;
	clipping_rect RectAtInt(int32 index) const;
	bool IsEmpty() const { return fRects.empty(); }

	void PrintToStream() const;

	// Converts a rectangle with fractional edges to whole pixels (edges rounded to nearest).
	static clipping_rect ToClipping(BRect rect);

private:
	void AddMerged(clipping_rect rect);
	void Normalize();

	// Disjoint rectangles, sorted by top, then left.
	std::vector<clipping_rect> fRects;
};
