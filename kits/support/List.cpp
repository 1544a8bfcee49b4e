// BList: a growable array of pointers, grown in steps of the block size.
#include <List.h>

#include <cstdlib>
#include <cstring>

BList::BList(int32 blockSize) : fBlockSize(blockSize > 0 ? blockSize : 1) {}

// The items start out unallocated, so the assignment can reserve. If that fails, the copy is
// empty, and comparing the counts is the way to notice.
BList::BList(const BList& other) : fBlockSize(other.fBlockSize)
{
	*this = other;
}

BList::~BList()
{
	free(fItems);
}

BList& BList::operator=(const BList& other)
{
	if (this == &other)
		return *this;
	// Dropping the count first means that a failed Reserve leaves this list empty. The block size
	// stays this list's own.
	fCount = 0;
	if (Reserve(other.fCount)) {
		// An empty source may have no array at all, and memcpy must not be given null even for
		// zero bytes.
		if (other.fCount > 0)
			memcpy(fItems, other.fItems, other.fCount * sizeof(void*));
		fCount = other.fCount;
	}
	return *this;
}

bool BList::Reserve(int32 count)
{
	if (count <= fCapacity)
		return true;
	// Rounds up to whole blocks: with a block size of 20, a count of 21 gives (21 + 19) / 20 * 20
	// = 40.
	int64 capacity = ((int64)count + fBlockSize - 1) / fBlockSize * fBlockSize;
	// The limit is on the array's size in bytes, not on the number of items.
	if (capacity > INT32_MAX / (int64)sizeof(void*))
		return false;
	// The result is kept apart until it is checked: when realloc fails, the old array is still
	// valid and fItems must go on owning it.
	void** items = (void**)realloc(fItems, capacity * sizeof(void*));
	if (items == nullptr)
		return false;
	fItems = items;
	fCapacity = (int32)capacity;
	return true;
}

bool BList::AddItem(void* item)
{
	return AddItem(item, fCount);
}

bool BList::AddItem(void* item, int32 index)
{
	// An index equal to fCount appends. Reserve is tested last, so a bad index allocates nothing.
	if (index < 0 || index > fCount || !Reserve(fCount + 1))
		return false;
	memmove(fItems + index + 1, fItems + index, (fCount - index) * sizeof(void*));
	fItems[index] = item;
	fCount++;
	return true;
}

bool BList::AddList(const BList* list)
{
	return list != nullptr && AddList(list, fCount);
}

bool BList::AddList(const BList* list, int32 index)
{
	if (list == nullptr || index < 0 || index > fCount)
		return false;
	int32 added = list->fCount;
	if (added == 0)
		return true;
	if (!Reserve(fCount + added))
		return false;
	// Adding a list to itself: the move below would shift the items being copied.
	void** source = list->fItems;
	void** copy = nullptr;
	if (list == this) {
		copy = (void**)malloc(added * sizeof(void*));
		if (copy == nullptr)
			return false;
		// Taken after Reserve, which may have moved fItems.
		memcpy(copy, fItems, added * sizeof(void*));
		source = copy;
	}
	memmove(fItems + index + added, fItems + index, (fCount - index) * sizeof(void*));
	memcpy(fItems + index, source, added * sizeof(void*));
	fCount += added;
	free(copy);
	return true;
}

// Removes the first match only; later duplicates stay.
bool BList::RemoveItem(void* item)
{
	int32 index = IndexOf(item);
	if (index < 0)
		return false;
	RemoveItem(index);
	return true;
}

void* BList::RemoveItem(int32 index)
{
	if (index < 0 || index >= fCount)
		return nullptr;
	void* item = fItems[index];
	RemoveItems(index, 1);
	return item;
}

bool BList::RemoveItems(int32 index, int32 count)
{
	if (index < 0 || index >= fCount || count < 0)
		return false;
	// Compares by subtraction because index + count could overflow. At index 3 of 5 items, a count
	// of 10 is cut to 2.
	if (count > fCount - index)
		count = fCount - index;
	memmove(fItems + index, fItems + index + count, (fCount - index - count) * sizeof(void*));
	fCount -= count;
	return true;
}

bool BList::ReplaceItem(int32 index, void* item)
{
	if (index < 0 || index >= fCount)
		return false;
	fItems[index] = item;
	return true;
}

void BList::MakeEmpty()
{
	// Keeps the array, so refilling the list needs no new allocation up to the old capacity.
	fCount = 0;
}

// The comparison gets the addresses of two slots, so it must dereference them as void** to reach
// the items. Items that compare equal may end in either order.
void BList::SortItems(int (*compare)(const void*, const void*))
{
	if (compare != nullptr && fCount > 1)
		qsort(fItems, fCount, sizeof(void*), compare);
}

bool BList::SwapItems(int32 indexA, int32 indexB)
{
	if (indexA < 0 || indexA >= fCount || indexB < 0 || indexB >= fCount)
		return false;
	void* item = fItems[indexA];
	fItems[indexA] = fItems[indexB];
	fItems[indexB] = item;
	return true;
}

// toIndex is the item's final position: moving 0 to 2 in A B C D gives B C A D.
bool BList::MoveItem(int32 fromIndex, int32 toIndex)
{
	if (fromIndex < 0 || fromIndex >= fCount || toIndex < 0 || toIndex >= fCount)
		return false;
	void* item = fItems[fromIndex];
	if (fromIndex < toIndex) {
		memmove(fItems + fromIndex, fItems + fromIndex + 1, (toIndex - fromIndex) * sizeof(void*));
	} else if (fromIndex > toIndex) {
		memmove(fItems + toIndex + 1, fItems + toIndex, (fromIndex - toIndex) * sizeof(void*));
	}
	fItems[toIndex] = item;
	return true;
}

void* BList::ItemAt(int32 index) const
{
	if (index < 0 || index >= fCount)
		return nullptr;
	return fItems[index];
}

void* BList::FirstItem() const
{
	return fCount > 0 ? fItems[0] : nullptr;
}

void* BList::LastItem() const
{
	return fCount > 0 ? fItems[fCount - 1] : nullptr;
}

int32 BList::IndexOf(void* item) const
{
	for (int32 i = 0; i < fCount; i++) {
		if (fItems[i] == item)
			return i;
	}
	return -1;
}

// Stops as soon as func returns true. The count is read again on each pass, so a func that removes
// its own item makes the walk skip the next one.
void BList::DoForEach(bool (*func)(void* item))
{
	if (func == nullptr)
		return;
	for (int32 i = 0; i < fCount; i++) {
		if (func(fItems[i]))
			break;
	}
}

void BList::DoForEach(bool (*func)(void* item, void* arg), void* arg)
{
	if (func == nullptr)
		return;
	for (int32 i = 0; i < fCount; i++) {
		if (func(fItems[i], arg))
			break;
	}
}
