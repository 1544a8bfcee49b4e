// BRegion against a model: a grid of booleans changed by the same operations.
#include <Region.h>

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace {

const int32 kSize = 24;
using Grid = std::array<std::array<bool, kSize>, kSize>;

// Both edges of the rectangle are inclusive. Only grid cells are visited, so parts outside the
// grid are ignored and an inverted rectangle changes nothing.
void Paint(Grid& grid, BRect r, bool value)
{
	for (int32 y = 0; y < kSize; y++) {
		for (int32 x = 0; x < kSize; x++) {
			if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
				grid[y][x] = value;
		}
	}
}

// The region's rectangles are disjoint and cover exactly the grid's set cells.
void ExpectMatches(const BRegion& region, const Grid& grid)
{
	Grid covered{};
	int32 cells = 0;
	for (int32 i = 0; i < region.CountRects(); i++) {
		clipping_rect r = region.RectAtInt(i);
		ASSERT_LE(r.left, r.right);
		ASSERT_LE(r.top, r.bottom);
		for (int32 y = r.top; y <= r.bottom; y++) {
			for (int32 x = r.left; x <= r.right; x++) {
				// This has to come before covered is indexed, as a stray rectangle would otherwise
				// reach outside the array.
				ASSERT_TRUE(x >= 0 && x < kSize && y >= 0 && y < kSize);
				ASSERT_FALSE(covered[y][x]) << "overlap at " << x << "," << y;
				covered[y][x] = true;
			}
		}
	}
	BRect frame;
	bool any = false;
	for (int32 y = 0; y < kSize; y++) {
		for (int32 x = 0; x < kSize; x++) {
			ASSERT_EQ(covered[y][x], grid[y][x]) << x << "," << y;
			ASSERT_EQ(region.Contains(x, y), grid[y][x]);
			if (grid[y][x]) {
				// The first set cell starts the frame by itself, because the default BRect is not
				// a valid rectangle to join with.
				frame = any ? (frame | BRect(x, y, x, y)) : BRect(x, y, x, y);
				any = true;
				cells++;
			}
		}
	}
	if (any)
		EXPECT_EQ(region.Frame(), frame);
	else
		EXPECT_FALSE(region.Frame().IsValid());
}

// Coordinates run from -3 to 26, so rectangles can hang over the grid or miss it. Sorting each
// pair keeps them valid, and equal values give a width or height of one cell.
BRect RandomRect(std::mt19937& random)
{
	std::uniform_int_distribution<int32> coordinate(-3, kSize + 2);
	int32 a = coordinate(random), b = coordinate(random), c = coordinate(random),
	      d = coordinate(random);
	return BRect(std::min(a, b), std::min(c, d), std::max(a, b), std::max(c, d));
}

TEST(Region, FollowsIncludeExcludeAndIntersect)
{
	// The fixed seed makes a failing round repeatable with the same standard library.
	std::mt19937 random(7);
	for (int round = 0; round < 40; round++) {
		BRegion region;
		Grid grid{};
		for (int step = 0; step < 12; step++) {
			BRect r = RandomRect(random);
			// What is included must stay on the grid, since ExpectMatches rejects cells outside
			// it; Exclude can take the raw rectangle. If r misses the grid, clipped is inverted
			// and must add nothing.
			BRect clipped = r & BRect(0, 0, kSize - 1, kSize - 1);
			switch (random() % 3) {
			case 0:
				region.Include(clipped);
				Paint(grid, clipped, true);
				break;
			case 1:
				region.Exclude(r);
				Paint(grid, r, false);
				break;
			case 2: {
				BRegion other(clipped);
				other.Include(RandomRect(random) & BRect(0, 0, kSize - 1, kSize - 1));
				Grid keep{};
				for (int32 y = 0; y < kSize; y++)
					for (int32 x = 0; x < kSize; x++)
						keep[y][x] = grid[y][x] && other.Contains(x, y);
				region.IntersectWith(&other);
				grid = keep;
				break;
			}
			}
			// An ASSERT inside the helper returns only from the helper, so this wrapper is what
			// ends the test at the first mismatch.
			ASSERT_NO_FATAL_FAILURE(ExpectMatches(region, grid)) << "round " << round;
		}
	}
}

TEST(Region, EqualityIgnoresHowTheRectanglesAreCut)
{
	BRegion one(BRect(0, 0, 9, 9));
	BRegion two(BRect(0, 0, 9, 4));
	// Rows 5 to 9 are added as two halves, making the same 100 cells as the single square.
	two.Include(BRect(0, 5, 4, 9));
	two.Include(BRect(5, 5, 9, 9));
	EXPECT_TRUE(one == two);
	two.Exclude(BRect(9, 9, 9, 9));
	EXPECT_TRUE(one != two);
}

TEST(Region, EdgesRoundToWholePixels)
{
	// The edges become 0, 1, 10 and 2: a half rounds up, and 2.49 rounds down.
	BRegion region(BRect(0.4, 0.5, 9.6, 2.49));
	EXPECT_EQ(region.Frame(), BRect(0, 1, 10, 2));
	region.OffsetBy(5, -1);
	EXPECT_EQ(region.Frame(), BRect(5, 0, 15, 1));
	// Edges are inclusive, so sharing the single pixel (15, 1) counts as intersecting, while
	// starting at column 16 does not.
	EXPECT_TRUE(region.Intersects(BRect(15, 1, 20, 20)));
	EXPECT_FALSE(region.Intersects(BRect(16, 0, 20, 20)));
	BRegion empty(BRect(5, 5, 4, 4));
	EXPECT_EQ(empty.CountRects(), 0);
	empty.Include(&region);
	EXPECT_TRUE(empty == region);
	// The argument is the region being changed, so Exclude must cope with both being the same
	// object.
	region.Exclude(&region);
	EXPECT_TRUE(region.IsEmpty());
}

} // namespace
