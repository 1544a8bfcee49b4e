// BRegion as a list of disjoint rectangles. Regions here are small (update areas, a view's
// visible part), so plain splitting beats a banded structure in simplicity at no real cost.
#include <Region.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

bool IsValid(const clipping_rect& r)
{
	return r.left <= r.right && r.top <= r.bottom;
}

bool Overlap(const clipping_rect& a, const clipping_rect& b)
{
	return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

clipping_rect Intersection(const clipping_rect& a, const clipping_rect& b)
{
	return clipping_rect{std::max(a.left, b.left), std::max(a.top, b.top),
	                     std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

int64 Area(const clipping_rect& r)
{
	return (int64)(r.right - r.left + 1) * (r.bottom - r.top + 1);
}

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
	fRects.insert(fRects.end(), pieces.begin(), pieces.end());
	Normalize();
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
	if (region == this) {
		MakeEmpty();
		return;
	}
	for (const clipping_rect& r : region->fRects)
		Exclude(r);
}

void BRegion::IntersectWith(const BRegion* region)
{
	if (region == nullptr || region == this)
		return;
	std::vector<clipping_rect> result;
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
	for (clipping_rect& r : fRects) {
		r.left += dx;
		r.right += dx;
		r.top += dy;
		r.bottom += dy;
	}
}

bool BRegion::Contains(BPoint point) const
{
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

// Sorts the rectangles (each pass sorts first, and the last pass changes nothing) and joins
// neighbours that form a rectangle together, so that repeated splitting does not fragment the
// region without end.
void BRegion::Normalize()
{
	bool merged = true;
	while (merged && fRects.size() > 1) {
		merged = false;
		std::sort(fRects.begin(), fRects.end(), [](const clipping_rect& a, const clipping_rect& b) {
			return a.top != b.top ? a.top < b.top : a.left < b.left;
		});
		for (size_t i = 0; i < fRects.size(); i++) {
			for (size_t j = i + 1; j < fRects.size(); j++) {
				clipping_rect& a = fRects[i];
				const clipping_rect& b = fRects[j];
				bool sideBySide = a.top == b.top && a.bottom == b.bottom && a.right + 1 == b.left;
				bool stacked = a.left == b.left && a.right == b.right && a.bottom + 1 == b.top;
				if (sideBySide || stacked) {
					a.right = std::max(a.right, b.right);
					a.bottom = std::max(a.bottom, b.bottom);
					fRects.erase(fRects.begin() + j);
					merged = true;
					break;
				}
			}
		}
	}
}
