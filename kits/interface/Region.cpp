// BRegion as a list of disjoint rectangles. Regions here are small (update areas, a view's
// visible part), so plain splitting beats a banded structure in simplicity at no real cost.
#include <Region.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Both edges belong to the rectangle, so {3, 3, 3, 3} is one pixel and valid, while {0, 0, -1, -1}
// is empty.
bool IsValid(const clipping_rect& r)
{
	return r.left <= r.right && r.top <= r.bottom;
}

// Sharing a single column or row is enough to overlap, but columns 0 to 4 and 5 to 9 only touch.
bool Overlap(const clipping_rect& a, const clipping_rect& b)
{
	return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Meaningful only for rectangles that overlap; otherwise the result is inverted.
clipping_rect Intersection(const clipping_rect& a, const clipping_rect& b)
{
	return clipping_rect{std::max(a.left, b.left), std::max(a.top, b.top),
	                     std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

int64 Area(const clipping_rect& r)
{
	return (int64)(r.right - r.left + 1) * (r.bottom - r.top + 1);
}

// Halves round up: 2.5 gives 3 and -2.5 gives -2. Clamping to half the int32 range keeps huge or
// infinite values within what the cast can hold.
int32 Round(float v)
{
	double rounded = std::floor((double)v + 0.5);
	return (int32)std::clamp(rounded, (double)INT32_MIN / 2, (double)INT32_MAX / 2);
}

// Appends the parts of r outside cut.
void Subtract(const clipping_rect& r, const clipping_rect& cut, std::vector<clipping_rect>& out)
{
	if (!Overlap(r, cut)) {
		out.push_back(r);
		return;
	}
	// The strips above and below take the full width, and those at the sides only the rows
	// between, so the pieces never overlap. Cutting {3, 3, 5, 5} out of {0, 0, 9, 9} gives {0, 0,
	// 9, 2}, {0, 6, 9, 9}, {0, 3, 2, 5} and {6, 3, 9, 5}: 91 pixels, which is 100 minus 9.
	if (r.top < cut.top)
		out.push_back(clipping_rect{r.left, r.top, r.right, cut.top - 1});
	if (r.bottom > cut.bottom)
		out.push_back(clipping_rect{r.left, cut.bottom + 1, r.right, r.bottom});
	int32 top = std::max(r.top, cut.top);
	int32 bottom = std::min(r.bottom, cut.bottom);
	if (r.left < cut.left)
		out.push_back(clipping_rect{r.left, top, cut.left - 1, bottom});
	if (r.right > cut.right)
		out.push_back(clipping_rect{cut.right + 1, top, r.right, bottom});
}

int64 TotalArea(const std::vector<clipping_rect>& rects)
{
	int64 area = 0;
	for (const clipping_rect& r : rects)
		area += Area(r);
	return area;
}

} // namespace

BRegion::BRegion(BRect rect)
{
	Set(rect);
}

// The same area can be split into rectangles in different ways, so the lists are not compared. Two
// regions are equal when their areas match and their intersection is just as large, which counts
// correctly only because the rectangles are disjoint.
bool BRegion::operator==(const BRegion& other) const
{
	if (TotalArea(fRects) != TotalArea(other.fRects))
		return false;
	BRegion common(*this);
	common.IntersectWith(&other);
	return TotalArea(common.fRects) == TotalArea(fRects);
}

clipping_rect BRegion::ToClipping(BRect rect)
{
	return clipping_rect{Round(rect.left), Round(rect.top), Round(rect.right), Round(rect.bottom)};
}

void BRegion::Set(BRect rect)
{
	Set(ToClipping(rect));
}

void BRegion::Set(clipping_rect rect)
{
	fRects.clear();
	if (IsValid(rect))
		fRects.push_back(rect);
}

void BRegion::MakeEmpty()
{
	fRects.clear();
}

void BRegion::Include(BRect rect)
{
	Include(ToClipping(rect));
}

void BRegion::Include(clipping_rect rect)
{
	if (!IsValid(rect))
		return;
	// Only the parts of rect not yet covered are added, which keeps the list disjoint. Including
	// {5, 0, 14, 9} in a region of {0, 0, 9, 9} leaves the piece {10, 0, 14, 9}, which AddMerged
	// joins to {0, 0, 14, 9}.
	std::vector<clipping_rect> pieces{rect};
	std::vector<clipping_rect> next;
	for (const clipping_rect& existing : fRects) {
		if (!Overlap(existing, rect))
			continue;
		next.clear();
		for (const clipping_rect& piece : pieces)
			Subtract(piece, existing, next);
		pieces.swap(next);
		if (pieces.empty())
			return;
	}
	// Added after the walk over fRects has ended, because AddMerged erases and inserts there.
	for (const clipping_rect& piece : pieces)
		AddMerged(piece);
}

void BRegion::Include(const BRegion* region)
{
	if (region == nullptr || region == this)
		return;
	for (const clipping_rect& r : region->fRects)
		Include(r);
}

void BRegion::Exclude(BRect rect)
{
	Exclude(ToClipping(rect));
}

void BRegion::Exclude(clipping_rect rect)
{
	if (!IsValid(rect))
		return;
	std::vector<clipping_rect> result;
	result.reserve(fRects.size() + 4);
	for (const clipping_rect& r : fRects)
		Subtract(r, rect, result);
	fRects.swap(result);
	Normalize();
}

void BRegion::Exclude(const BRegion* region)
{
	if (region == nullptr)
		return;
	// Excluding the region from itself rectangle by rectangle would replace fRects while the loop
	// below walks it.
	if (region == this) {
		MakeEmpty();
		return;
	}
	for (const clipping_rect& r : region->fRects)
		Exclude(r);
}

void BRegion::IntersectWith(const BRegion* region)
{
	// A null region leaves this one unchanged; an empty one empties it.
	if (region == nullptr || region == this)
		return;
	std::vector<clipping_rect> result;
	// Both lists are disjoint, so the pairwise intersections are disjoint too and need only
	// joining and sorting.
	for (const clipping_rect& a : fRects) {
		for (const clipping_rect& b : region->fRects) {
			if (Overlap(a, b))
				result.push_back(Intersection(a, b));
		}
	}
	fRects.swap(result);
	Normalize();
}

void BRegion::IntersectWith(BRect rect)
{
	BRegion other(rect);
	IntersectWith(&other);
}

void BRegion::OffsetBy(int32 dx, int32 dy)
{
	// Moving all rectangles alike keeps them disjoint and in order, so Normalize is not needed.
	for (clipping_rect& r : fRects) {
		r.left += dx;
		r.right += dx;
		r.top += dy;
		r.bottom += dy;
	}
}

bool BRegion::Contains(BPoint point) const
{
	// Rounds as ToClipping does: with a right edge of 9, x = 9.4 is inside and 9.5 is not.
	return Contains(Round(point.x), Round(point.y));
}

bool BRegion::Contains(int32 x, int32 y) const
{
	for (const clipping_rect& r : fRects) {
		if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
			return true;
	}
	return false;
}

bool BRegion::Intersects(BRect rect) const
{
	return Intersects(ToClipping(rect));
}

bool BRegion::Intersects(clipping_rect rect) const
{
	if (!IsValid(rect))
		return false;
	for (const clipping_rect& r : fRects) {
		if (Overlap(r, rect))
			return true;
	}
	return false;
}

clipping_rect BRegion::FrameInt() const
{
	// An empty region gives an inverted rectangle, which IsValid rejects.
	if (fRects.empty())
		return clipping_rect{0, 0, -1, -1};
	clipping_rect frame = fRects[0];
	for (const clipping_rect& r : fRects) {
		frame.left = std::min(frame.left, r.left);
		frame.top = std::min(frame.top, r.top);
		frame.right = std::max(frame.right, r.right);
		frame.bottom = std::max(frame.bottom, r.bottom);
	}
	return frame;
}

BRect BRegion::Frame() const
{
	clipping_rect frame = FrameInt();
	return BRect(frame.left, frame.top, frame.right, frame.bottom);
}

BRect BRegion::RectAt(int32 index) const
{
	clipping_rect r = RectAtInt(index);
	return BRect(r.left, r.top, r.right, r.bottom);
}

clipping_rect BRegion::RectAtInt(int32 index) const
{
	if (index < 0 || index >= (int32)fRects.size())
		return clipping_rect{0, 0, -1, -1};
	return fRects[index];
}

void BRegion::PrintToStream() const
{
	clipping_rect frame = FrameInt();
	printf("BRegion(%d rects, frame %d, %d, %d, %d)\n", CountRects(), frame.left, frame.top,
	       frame.right, frame.bottom);
	for (const clipping_rect& r : fRects)
		printf("  (%d, %d, %d, %d)\n", r.left, r.top, r.right, r.bottom);
}

// Adds a rectangle that overlaps none of the region's, joined with any neighbour it forms a
// rectangle with, keeping the order. Linear, so that building an update region from many small
// rectangles stays fast.
void BRegion::AddMerged(clipping_rect r)
{
	bool joined = true;
	// A joined rectangle may now fit another neighbour, so the search starts over. Adding {5, 0,
	// 9, 4} to {0, 0, 4, 4} and {0, 5, 9, 9} first gives {0, 0, 9, 4}, then {0, 0, 9, 9}.
	while (joined) {
		joined = false;
		for (size_t i = 0; i < fRects.size(); i++) {
			const clipping_rect& e = fRects[i];
			bool sideBySide = e.top == r.top && e.bottom == r.bottom &&
			                  (e.right + 1 == r.left || r.right + 1 == e.left);
			bool stacked = e.left == r.left && e.right == r.right &&
			               (e.bottom + 1 == r.top || r.bottom + 1 == e.top);
			if (sideBySide || stacked) {
				// Computed before the erase, which invalidates the reference e.
				r = clipping_rect{std::min(e.left, r.left), std::min(e.top, r.top),
				                  std::max(e.right, r.right), std::max(e.bottom, r.bottom)};
				fRects.erase(fRects.begin() + i);
				joined = true;
				break;
			}
		}
	}
	// The binary search relies on fRects being sorted by top, then left, as Normalize leaves it.
	auto position = std::lower_bound(fRects.begin(), fRects.end(), r,
	                                 [](const clipping_rect& a, const clipping_rect& b) {
		                                 return a.top != b.top ? a.top < b.top : a.left < b.left;
	                                 });
	fRects.insert(position, r);
}

// Joins neighbours that together form a rectangle, so that repeated splitting does not fragment
// the region without end, and sorts the result by top, then left. Each pass is a sort and a walk.
void BRegion::Normalize()
{
	// Comparing bottom before left puts rectangles that span the same rows next to each other, so
	// the walk need only look at the last one joined. byColumn does the same for equal columns.
	auto byRow = [](const clipping_rect& a, const clipping_rect& b) {
		if (a.top != b.top)
			return a.top < b.top;
		if (a.bottom != b.bottom)
			return a.bottom < b.bottom;
		return a.left < b.left;
	};
	auto byColumn = [](const clipping_rect& a, const clipping_rect& b) {
		if (a.left != b.left)
			return a.left < b.left;
		if (a.right != b.right)
			return a.right < b.right;
		return a.top < b.top;
	};
	bool merged = true;
	// A join in one direction can make one possible in the other. From {0, 0, 4, 9}, {5, 0, 9, 4}
	// and {5, 5, 9, 9}, the first pass stacks the last two and the second joins the halves to {0,
	// 0, 9, 9}. Every join shortens the list, so the loop ends.
	while (merged && fRects.size() > 1) {
		merged = false;
		std::sort(fRects.begin(), fRects.end(), byRow);
		std::vector<clipping_rect> joined;
		joined.reserve(fRects.size());
		for (const clipping_rect& r : fRects) {
			clipping_rect* last = joined.empty() ? nullptr : &joined.back();
			if (last != nullptr && last->top == r.top && last->bottom == r.bottom &&
			    last->right + 1 == r.left) {
				last->right = r.right;
				merged = true;
			} else {
				joined.push_back(r);
			}
		}
		std::sort(joined.begin(), joined.end(), byColumn);
		fRects.clear();
		for (const clipping_rect& r : joined) {
			clipping_rect* last = fRects.empty() ? nullptr : &fRects.back();
			if (last != nullptr && last->left == r.left && last->right == r.right &&
			    last->bottom + 1 == r.top) {
				last->bottom = r.bottom;
				merged = true;
			} else {
				fRects.push_back(r);
			}
		}
	}
	// The column pass leaves the list ordered by left, so the order AddMerged searches by is
	// restored here.
	std::sort(fRects.begin(), fRects.end(), [](const clipping_rect& a, const clipping_rect& b) {
		return a.top != b.top ? a.top < b.top : a.left < b.left;
	});
}
