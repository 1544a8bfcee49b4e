// An ordered list of corner points, drawn by BView's StrokePolygon and FillPolygon.
#pragma once

#include <Rect.h>

#include <cstdio>
#include <vector>

class BPolygon {
public:
	BPolygon() = default;
	BPolygon(const BPoint* points, int32 count) { AddPoints(points, count); }
	BPolygon(const BPolygon& other) = default;
	BPolygon& operator=(const BPolygon& other) = default;

	void AddPoints(const BPoint* points, int32 count)
	{
		if (points == nullptr || count <= 0)
			return;
		fPoints.insert(fPoints.end(), points, points + count);
	}
	int32 CountPoints() const { return (int32)fPoints.size(); }
	const BPoint* Points() const { return fPoints.data(); }

	// The smallest rectangle holding every point; an invalid rectangle when empty.
	BRect Frame() const
	{
		if (fPoints.empty())
			return BRect();
		BRect frame(fPoints[0], fPoints[0]);
		for (const BPoint& p : fPoints)
			frame = frame | BRect(p, p);
		return frame;
	}

	// Maps the points from rectangle from to rectangle to (scaled and moved).
	void MapTo(BRect from, BRect to)
	{
		float sx = from.Width() != 0 ? to.Width() / from.Width() : 1;
		float sy = from.Height() != 0 ? to.Height() / from.Height() : 1;
		for (BPoint& p : fPoints)
			p.Set(to.left + (p.x - from.left) * sx, to.top + (p.y - from.top) * sy);
	}

	void PrintToStream() const
	{
		printf("BPolygon(%d points)", CountPoints());
		for (const BPoint& p : fPoints)
			printf(" (%.1f, %.1f)", p.x, p.y);
		printf("\n");
	}

private:
	std::vector<BPoint> fPoints;
};
