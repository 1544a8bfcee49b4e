#include "MemoryBudget.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <malloc.h>
#include <strings.h>
#include <unistd.h>

// A program may keep freed memory for its next pictures (quernix-batch does); each worker's
// malloc arena then keeps its own, and pictures taken in turn would still add up. Once pictures
// wait for room, freed memory goes back to the system as it is freed.
void MemoryBudget::GiveBackFreedMemory()
{
	static std::atomic<bool> done{false};
	if (!done.exchange(true))
		mallopt(M_TRIM_THRESHOLD, 4 << 20);
}

uint64 MemoryBudget::Take(uint64 bytes, const std::atomic<bool>* cancel)
{
	if (fSize == 0 || bytes == 0)
		return 0;
	std::unique_lock<std::mutex> locker(fLock);
	if (fHeld != 0 && fHeld + bytes > fSize)
		GiveBackFreedMemory();
	fWaiting++;
	while (fHeld != 0 && fHeld + bytes > fSize) {
		if (cancel != nullptr && cancel->load()) {
			fWaiting--;
			return 0;
		}
		fFreed.wait_for(locker, std::chrono::milliseconds(50));
	}
	fWaiting--;
	fHeld += bytes;
	return bytes;
}

void MemoryBudget::Give(uint64 bytes)
{
	if (bytes == 0)
		return;
	bool waited;
	{
		std::lock_guard<std::mutex> locker(fLock);
		fHeld = bytes > fHeld ? 0 : fHeld - bytes;
		waited = fWaiting > 0;
	}
	// What the arenas still hold in the middle of their heaps goes back too.
	if (waited)
		malloc_trim(0);
	fFreed.notify_all();
}

uint64 MemoryBudget::Held() const
{
	std::lock_guard<std::mutex> locker(fLock);
	return fHeld;
}

uint64 MemoryBudget::DefaultSize()
{
	long pages = sysconf(_SC_PHYS_PAGES);
	long pageSize = sysconf(_SC_PAGESIZE);
	if (pages <= 0 || pageSize <= 0)
		return 0;
	return (uint64)pages * (uint64)pageSize / 4;
}

bool MemoryBudget::ParseSize(const char* text, uint64* size)
{
	if (text == nullptr || *text < '0' || *text > '9')
		return false;
	char* end = nullptr;
	errno = 0;
	unsigned long long value = strtoull(text, &end, 10);
	if (errno != 0 || end == text)
		return false;
	int shift = 0;
	if (*end != '\0') {
		switch (*end) {
		case 'k':
		case 'K':
			shift = 10;
			break;
		case 'm':
		case 'M':
			shift = 20;
			break;
		case 'g':
		case 'G':
			shift = 30;
			break;
		case 't':
		case 'T':
			shift = 40;
			break;
		default:
			return false;
		}
		end++;
		// "512MB", "512MiB" read as the unit alone.
		if (strcasecmp(end, "") != 0 && strcasecmp(end, "b") != 0 && strcasecmp(end, "ib") != 0)
			return false;
	}
	if (value > (~0ULL >> shift))
		return false;
	*size = (uint64)value << shift;
	return true;
}
