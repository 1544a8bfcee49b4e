// The memory a whole batch may take for its pictures at once. A worker takes its picture's share
// before the reader allocates for it and waits while the others hold too much, so that several
// huge pictures are read one after the other instead of together.
#pragma once

#include <SupportDefs.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

class MemoryBudget {
public:
	// size 0: no budget, nobody waits.
	explicit MemoryBudget(uint64 size) : fSize(size) {}

	// Waits until bytes fit beside what the others hold, then holds them. A worker alone is
	// never held back, however large its picture; a cancel ends the wait (and takes nothing).
	// The bytes taken.
	uint64 Take(uint64 bytes, const std::atomic<bool>* cancel = nullptr);
	void Give(uint64 bytes);

	uint64 Size() const { return fSize; }
	uint64 Held() const;

	// A quarter of the physical memory.
	static uint64 DefaultSize();
	// "512M", "2G", "1500K", "100000" (bytes); false for anything else.
	static bool ParseSize(const char* text, uint64* size);

private:
	static void GiveBackFreedMemory();

	const uint64 fSize;
	mutable std::mutex fLock;
	std::condition_variable fFreed;
	uint64 fHeld = 0;
	int32 fWaiting = 0;
};
