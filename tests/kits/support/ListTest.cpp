// BList: order, bounds, sorting and moving.
#include <List.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each number equals its index, so the address Item() hands out can be read back as the number it
// was asked for.
int gItems[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

void* Item(int i)
{
	return &gItems[i];
}

// The list's items as the numbers they point to.
std::vector<int> Contents(const BList& list)
{
	std::vector<int> values;
	for (int32 i = 0; i < list.CountItems(); i++)
		values.push_back(*(int*)list.ItemAt(i));
	return values;
}

// A small blockSize lets a test make the list outgrow its first block with few items.
BList Numbers(std::initializer_list<int> values, int32 blockSize = 20)
{
	BList list(blockSize);
	for (int v : values)
		list.AddItem(Item(v));
	return list;
}

TEST(List, AddsAndInsertsInOrderPastItsBlockSize)
{
	// Seven items against a block size of three make the list grow while it is being filled.
	BList list(3);
	for (int i = 0; i < 7; i++)
		EXPECT_TRUE(list.AddItem(Item(i)));
	// Index 0 pushes everything back, giving 9, 0, 1, 2, 3 and so on, so index 4 then puts the 8
	// between 2 and 3. An index equal to the count appends; one more than that is refused and
	// leaves the list as it was.
	EXPECT_TRUE(list.AddItem(Item(9), 0));
	EXPECT_TRUE(list.AddItem(Item(8), 4));
	EXPECT_TRUE(list.AddItem(Item(8), list.CountItems()));
	EXPECT_FALSE(list.AddItem(Item(8), list.CountItems() + 1));
	EXPECT_FALSE(list.AddItem(Item(8), -1));
	EXPECT_EQ(Contents(list), (std::vector<int>{9, 0, 1, 2, 8, 3, 4, 5, 6, 8}));
	EXPECT_EQ(*(int*)list.FirstItem(), 9);
	EXPECT_EQ(*(int*)list.LastItem(), 8);
	// The same pointer is in the list twice, at 4 and at 9; the first place is the one reported.
	EXPECT_EQ(list.IndexOf(Item(8)), 4);
	EXPECT_TRUE(list.HasItem(Item(6)));
	EXPECT_FALSE(list.HasItem(Item(7)));
}

TEST(List, IndicesOutOfRangeAreRefused)
{
	BList list = Numbers({1, 2, 3});
	EXPECT_EQ(list.ItemAt(-1), nullptr);
	EXPECT_EQ(list.ItemAt(3), nullptr);
	EXPECT_EQ(list.RemoveItem(3), nullptr);
	EXPECT_FALSE(list.RemoveItems(3, 1));
	EXPECT_FALSE(list.ReplaceItem(3, Item(0)));
	EXPECT_FALSE(list.SwapItems(0, 3));
	EXPECT_FALSE(list.MoveItem(-1, 0));
	EXPECT_FALSE(list.RemoveItem(Item(9)));
	EXPECT_EQ(Contents(list), (std::vector<int>{1, 2, 3}));

	BList empty;
	EXPECT_TRUE(empty.IsEmpty());
	EXPECT_EQ(empty.FirstItem(), nullptr);
	EXPECT_EQ(empty.LastItem(), nullptr);
	// The cast picks removal by index, since a bare 0 can also stand for a null pointer.
	EXPECT_EQ(empty.RemoveItem((int32)0), nullptr);
}

TEST(List, Removes)
{
	BList list = Numbers({0, 1, 2, 3, 4, 5, 6});
	// Removal by index returns the item taken out, while removal by pointer returns whether it was
	// found.
	EXPECT_EQ(list.RemoveItem(1), Item(1));
	EXPECT_TRUE(list.RemoveItem(Item(4)));
	EXPECT_EQ(Contents(list), (std::vector<int>{0, 2, 3, 5, 6}));
	// A count past the end removes up to the end.
	EXPECT_TRUE(list.RemoveItems(3, 10));
	EXPECT_EQ(Contents(list), (std::vector<int>{0, 2, 3}));
	EXPECT_TRUE(list.ReplaceItem(1, Item(9)));
	EXPECT_EQ(Contents(list), (std::vector<int>{0, 9, 3}));
	list.MakeEmpty();
	EXPECT_EQ(list.CountItems(), 0);
	EXPECT_TRUE(list.AddItem(Item(5)));
	EXPECT_EQ(Contents(list), (std::vector<int>{5}));
}

TEST(List, MoveItemShiftsTheItemsBetween)
{
	// The target index counts in the list without the moved item. For 1 to 4, taking out 1 leaves
	// 0, 2, 3, 4, 5, and putting it back at index 4 gives 0, 2, 3, 4, 1, 5.
	struct Case {
		int32 from;
		int32 to;
		std::vector<int> expected;
	} cases[] = {
	    {1, 4, {0, 2, 3, 4, 1, 5}}, {4, 1, {0, 4, 1, 2, 3, 5}}, {0, 5, {1, 2, 3, 4, 5, 0}},
	    {5, 0, {5, 0, 1, 2, 3, 4}}, {2, 2, {0, 1, 2, 3, 4, 5}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
		BList list = Numbers({0, 1, 2, 3, 4, 5});
		EXPECT_TRUE(list.MoveItem(c.from, c.to));
		EXPECT_EQ(Contents(list), c.expected);
	}
	BList list = Numbers({0, 1});
	// Index 2 is one past the end here: AddItem would take it, MoveItem does not.
	EXPECT_FALSE(list.MoveItem(0, 2));
	EXPECT_TRUE(list.SwapItems(0, 1));
	EXPECT_EQ(Contents(list), (std::vector<int>{1, 0}));
}

int CompareDescending(const void* a, const void* b)
{
	// The compare function gets pointers to the items, not the items.
	int left = **(int* const*)a;
	int right = **(int* const*)b;
	// Positive when the right number is larger, which sorts larger numbers first. The difference
	// cannot overflow with numbers from 0 to 9.
	return right - left;
}

TEST(List, SortItemsPassesPointersToTheItems)
{
	BList list = Numbers({3, 9, 0, 5, 5, 1});
	list.SortItems(CompareDescending);
	EXPECT_EQ(Contents(list), (std::vector<int>{9, 5, 5, 3, 1, 0}));
}

TEST(List, AddListAtAnIndexAndToItself)
{
	BList list = Numbers({0, 1, 2});
	BList other = Numbers({7, 8});
	EXPECT_TRUE(list.AddList(&other, 1));
	EXPECT_EQ(Contents(list), (std::vector<int>{0, 7, 8, 1, 2}));
	EXPECT_FALSE(list.AddList(&other, 6));
	EXPECT_FALSE(list.AddList(nullptr));

	// Source and destination are the same list, and the small block size makes it likely to grow
	// in the middle of the job. The items to insert must be those from before the call: 1, 2, 3
	// put in at index 1 gives 1, 1, 2, 3, 2, 3.
	BList self = Numbers({1, 2, 3}, 2);
	EXPECT_TRUE(self.AddList(&self, 1));
	EXPECT_EQ(Contents(self), (std::vector<int>{1, 1, 2, 3, 2, 3}));
	EXPECT_TRUE(self.AddList(&self));
	EXPECT_EQ(self.CountItems(), 12);
}

TEST(List, CopiesAreIndependent)
{
	BList list = Numbers({1, 2, 3});
	BList copy(list);
	copy.RemoveItem((int32)0);
	BList assigned;
	assigned = list;
	list.AddItem(Item(4));
	EXPECT_EQ(Contents(copy), (std::vector<int>{2, 3}));
	EXPECT_EQ(Contents(assigned), (std::vector<int>{1, 2, 3}));
	EXPECT_EQ(Contents(list), (std::vector<int>{1, 2, 3, 4}));
}

// The second argument of DoForEach arrives here as arg. Returning true ends the walk, so the 2
// behind the 5 is not visited.
bool StopAtFive(void* item, void* arg)
{
	auto* visited = (std::vector<int>*)arg;
	visited->push_back(*(int*)item);
	return *(int*)item == 5;
}

TEST(List, DoForEachStopsWhenTheFunctionSaysSo)
{
	BList list = Numbers({1, 5, 2});
	std::vector<int> visited;
	list.DoForEach(StopAtFive, &visited);
	EXPECT_EQ(visited, (std::vector<int>{1, 5}));

	// The lambda captures nothing, so its counter must be static. It is set to 0 separately
	// because a static initialiser runs just once, even if the test is repeated in the same
	// process.
	static int sCount;
	sCount = 0;
	list.DoForEach([](void*) {
		sCount++;
		return false;
	});
	EXPECT_EQ(sCount, 3);
}

} // namespace
