// Pixel runs gathered row by row and merged before drawing, so that a shape made of several
// parts (a polygon's outline and inside, a stroked polygon's edges) touches each pixel once.
#pragma once

#include "PixelWriter.h"

#include <algorithm>
#include <vector>

namespace BPrivate {

class SpanSet {
public:
	// Rows top..bottom only (the visible ones); runs on other rows are dropped.
	SpanSet(int32 top, int32 bottom)
	    : fTop(top), fRows(bottom >= top ? (size_t)(bottom - top + 1) : 0)
	{
	}

	int32 Top() const { return fTop; }
	int32 Bottom() const { return fTop + (int32)fRows.size() - 1; }

	void Add(int32 y, int32 x0, int32 x1)
	{
		if (y < fTop || y > Bottom() || x0 > x1)
			return;
		fRows[y - fTop].push_back(Run{x0, x1});
	}

	void Draw(PixelWriter& writer)
	{
		for (size_t i = 0; i < fRows.size(); i++) {
			std::vector<Run>& runs = fRows[i];
			if (runs.empty())
				continue;
			std::sort(runs.begin(), runs.end(),
			          [](const Run& a, const Run& b) { return a.x0 < b.x0; });
			int32 y = fTop + (int32)i;
			Run current = runs[0];
			for (size_t k = 1; k < runs.size(); k++) {
				if (runs[k].x0 <= current.x1 + 1) {
					current.x1 = std::max(current.x1, runs[k].x1);
				} else {
					writer.Span(y, current.x0, current.x1);
					current = runs[k];
				}
			}
			writer.Span(y, current.x0, current.x1);
		}
	}

private:
	struct Run {
		int32 x0;
		int32 x1;
	};

	int32 fTop;
	std::vector<std::vector<Run>> fRows;
};

} // namespace BPrivate
