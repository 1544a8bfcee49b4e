// An inclusive rectangle: (0, 0, 9, 9) covers 10 × 10 pixels, Width() is right − left.
#pragma once

#include <Point.h>
#include <algorithm>

// Nothing keeps the edges in order, so operations can yield an invalid rectangle; IsValid() tells.
// A single pixel has left == right and a width of 0.
class BRect {
public:
	float left = 0;
	float top = 0;
	// One less than left, so a default rectangle is invalid and covers no pixels.
	float right = -1;
	float bottom = -1;

	constexpr BRect() = default;
	constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
	constexpr BRect(BPoint leftTop, BPoint rightBottom)
	    : left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y)
	{
	}

	void Set(float l, float t, float r, float b)
	{
		left = l;
		top = t;
		right = r;
		bottom = b;
	}
	void PrintToStream() const;

	BPoint LeftTop() const { return BPoint(left, top); }
	BPoint RightBottom() const { return BPoint(right, bottom); }
	BPoint LeftBottom() const { return BPoint(left, bottom); }
	BPoint RightTop() const { return BPoint(right, top); }
	void SetLeftTop(BPoint p)
	{
		left = p.x;
		top = p.y;
	}
	void SetRightBottom(BPoint p)
	{
		right = p.x;
		bottom = p.y;
	}
	void SetLeftBottom(BPoint p)
	{
		left = p.x;
		bottom = p.y;
	}
	void SetRightTop(BPoint p)
	{
		right = p.x;
		top = p.y;
	}

	// Negative values grow the rectangle. Nothing stops the edges from crossing: (0, 0, 9, 9)
	// inset by 5 becomes (5, 5, 4, 4), which is invalid.
	void InsetBy(float dx, float dy)
	{
		left += dx;
		top += dy;
		right -= dx;
		bottom -= dy;
	}
	void InsetBy(BPoint d) { InsetBy(d.x, d.y); }
	BRect& InsetBySelf(float dx, float dy)
	{
		InsetBy(dx, dy);
		return *this;
	}
	BRect InsetByCopy(float dx, float dy) const
	{
		BRect r = *this;
		r.InsetBy(dx, dy);
		return r;
	}
	void OffsetBy(float dx, float dy)
	{
		left += dx;
		right += dx;
		top += dy;
		bottom += dy;
	}
	void OffsetBy(BPoint d) { OffsetBy(d.x, d.y); }
	BRect& OffsetBySelf(float dx, float dy)
	{
		OffsetBy(dx, dy);
		return *this;
	}
	BRect OffsetByCopy(float dx, float dy) const
	{
		BRect r = *this;
		r.OffsetBy(dx, dy);
		return r;
	}
	void OffsetTo(float x, float y)
	{
		// The far edges go first, while left and top still hold the old position. Moving (2, 2, 5,
		// 5) to (10, 0) gives right 5 + 8 = 13 and bottom 5 - 2 = 3.
		right += x - left;
		bottom += y - top;
		left = x;
		top = y;
	}
	void OffsetTo(BPoint p) { OffsetTo(p.x, p.y); }
	BRect& OffsetToSelf(float x, float y)
	{
		OffsetTo(x, y);
		return *this;
	}
	BRect OffsetToCopy(float x, float y) const
	{
		BRect r = *this;
		r.OffsetTo(x, y);
		return r;
	}

	float Width() const { return right - left; }
	float Height() const { return bottom - top; }
	// The cast cuts toward zero, so 9.8 gives 9 and -0.5 gives 0. Add 1 for a count of pixels.
	int32 IntegerWidth() const { return (int32)(right - left); }
	int32 IntegerHeight() const { return (int32)(bottom - top); }
	bool IsValid() const { return left <= right && top <= bottom; }

	bool Contains(BPoint p) const
	{
		return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
	}
	// Compares edges without asking whether r is valid: the default (0, 0, -1, -1) counts as
	// inside (0, 0, 9, 9).
	bool Contains(BRect r) const
	{
		return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
	}
	bool Intersects(BRect r) const
	{
		// A shared edge is enough: spans 0 to 9 and 9 to 12 intersect, 0 to 9 and 10 to 12 do not.
		return IsValid() && r.IsValid() && std::max(left, r.left) <= std::min(right, r.right) &&
		       std::max(top, r.top) <= std::min(bottom, r.bottom);
	}

	// Intersection and union.
	BRect operator&(BRect r) const
	{
		// Rectangles that do not meet give an invalid result: spans 0 to 4 and 6 to 9 become left
		// 6, right 4.
		return BRect(std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
		             std::min(bottom, r.bottom));
	}
	BRect operator|(BRect r) const
	{
		// Invalid operands count too: a default rectangle joined with (5, 5, 9, 9) gives (0, 0, 9,
		// 9), so start a running union from a real rectangle.
		return BRect(std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
		             std::max(bottom, r.bottom));
	}
	bool operator==(BRect r) const
	{
		return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
	}
	bool operator!=(BRect r) const { return !(*this == r); }
};
