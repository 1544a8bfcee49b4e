// An ordered list of untyped pointers; the list never owns what its items point to.
#pragma once

#include <SupportDefs.h>

// The first fCount slots of fItems are the list; slots from there up to fCapacity are spare.
// Copying a list copies the pointers, so both lists refer to the same objects.
class BList {
public:
	explicit BList(int32 blockSize = 20);
	BList(const BList& other);
	~BList();
	BList& operator=(const BList& other);

	bool AddItem(void* item);
	bool AddItem(void* item, int32 index);
	bool AddList(const BList* list);
	bool AddList(const BList* list, int32 index);
	bool RemoveItem(void* item);
	void* RemoveItem(int32 index);
	bool RemoveItems(int32 index, int32 count);
	bool ReplaceItem(int32 index, void* item);
	void MakeEmpty();

	void SortItems(int (*compare)(const void*, const void*));
	bool SwapItems(int32 indexA, int32 indexB);
	bool MoveItem(int32 fromIndex, int32 toIndex);

	void* ItemAt(int32 index) const;
	// Has no range check: index must be below CountItems() and not negative.
	void* ItemAtFast(int32 index) const { return fItems[index]; }
	void* FirstItem() const;
	void* LastItem() const;
	// Null until something has been allocated. Adding items may move the array and leave this
	// pointer stale.
	void* Items() const { return fItems; }

	bool HasItem(void* item) const { return IndexOf(item) >= 0; }
	int32 IndexOf(void* item) const;
	int32 CountItems() const { return fCount; }
	bool IsEmpty() const { return fCount == 0; }

	void DoForEach(bool (*func)(void* item));
	void DoForEach(bool (*func)(void* item, void* arg), void* arg);

private:
	bool Reserve(int32 count);

	void** fItems = nullptr;
	int32 fCount = 0;
	int32 fCapacity = 0;
	// At least 1, since Reserve divides by it.
	int32 fBlockSize = 20;
};
