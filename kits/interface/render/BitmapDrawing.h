// What a bitmap that accepts views keeps for them: the attached views and the lock that the
// views' drawing calls hold, like a window's.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

class BView;

struct BitmapDrawing {
	std::recursive_mutex lock;
	std::atomic<std::thread::id> owner{};
	int32_t lockCount = 0; // changed only by the owner
	std::vector<BView*> children;
};
