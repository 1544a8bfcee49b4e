// Internals shared by the app kit's classes: the token registry that lets messengers find live
// loopers and handlers, a looper's queue and lock, and the slot a synchronous sender waits on.
#pragma once

#include <Message.h>
#include <OS.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class BHandler;
class BLooper;

namespace BPrivate {

// Asks a looper's thread to leave its loop; never seen by handlers. It is told apart from any
// message of the same code by its delivery target.
enum { kQuitLooperMessage = '_QIT' };
const int32 kQuitTarget = -2;

// A delivery time-out that queues the message even into a full queue: PostMessage never blocks,
// so that a thread feeding a busy looper (the display's event thread) is never held up.
const bigtime_t kQueueAlways = -1;

// A looper's queue and its recursive lock. It outlives the looper, so that a thread holding a
// messenger can still ask it safely; once the looper is gone it is closed.
struct LooperPort {
	explicit LooperPort(int32 capacity) : capacity(capacity > 0 ? capacity : 1) {}

	// Queue; with the queue full, waits up to timeout (0: not at all) unless force is set.
	status_t Enqueue(std::unique_ptr<BMessage> message, bigtime_t timeout, bool force);
	// Waits until a message is queued (true) or the wake-up time passed (true, timedOut set).
	// Messages stay queued until Pop(), so that they count while the looper waits for its
	// lock. Returns false once the port is closed.
	bool WaitForWork(bool* timedOut);
	std::unique_ptr<BMessage> Pop();
	void SetWakeUpTime(bigtime_t when);
	bigtime_t WakeUpTime() const;
	bool IsMessageWaiting() const;
	// Closes the queue and hands back what it still held.
	std::deque<std::unique_ptr<BMessage>> Close();

	status_t Lock(bigtime_t timeout);
	void Unlock();
	// Gives up every nesting level the calling thread holds; returns how many there were.
	int32 UnlockFully();
	bool IsLockedBy(thread_id thread) const;
	thread_id Owner() const;
	int32 LockCount() const;
	void MarkDead(); // wakes lock waiters, which then fail

	const int32 capacity;

	mutable std::mutex queueMutex;
	std::condition_variable queueChanged;
	std::condition_variable spaceFreed;
	std::deque<std::unique_ptr<BMessage>> queue;
	bigtime_t wakeUp = B_INFINITE_TIMEOUT;
	bool closed = false;

	mutable std::mutex lockMutex;
	std::condition_variable lockFreed;
	thread_id owner = -1;
	int32 lockCount = 0;
	bool dead = false;

	thread_id thread = -1; // the looper's thread, once it runs (under lockMutex)
};

// Where a synchronous sender waits for its reply.
struct ReplyWaiter {
	// Hands over the reply (null: no reply); false when one was given already.
	bool Complete(std::unique_ptr<BMessage> reply);
	// The reply, a B_NO_REPLY message, or null after the time-out.
	std::unique_ptr<BMessage> Wait(bigtime_t timeout);

	std::mutex mutex;
	std::condition_variable done;
	bool completed = false;
	std::unique_ptr<BMessage> reply;
};

// Held by the delivered message and its copies; the last one to go answers B_NO_REPLY unless a
// reply was given.
struct ReplySlot {
	explicit ReplySlot(std::shared_ptr<ReplyWaiter> waiter) : waiter(std::move(waiter)) {}
	~ReplySlot();

	std::shared_ptr<ReplyWaiter> waiter;
};

// Every live handler and looper by token.
class Registry {
public:
	static Registry& Default();

	int32 AddHandler(BHandler* handler);
	void RemoveHandler(int32 token);
	void AddLooper(int32 token, std::shared_ptr<LooperPort> port, BLooper* looper);
	void RemoveLooper(int32 token);

	// The port of the looper token and whether the handler token (-1: preferred) is in it.
	// Returns B_OK, B_BAD_PORT_ID or B_BAD_HANDLER.
	status_t Resolve(int32 looperToken, int32 handlerToken,
	                 std::shared_ptr<LooperPort>* port = nullptr, BLooper** looper = nullptr,
	                 BHandler** handler = nullptr);
	// The handler of a token, if it is in that looper.
	BHandler* HandlerIn(int32 handlerToken, const BLooper* looper);
	BLooper* LooperForThread(thread_id thread);
	// The port of a handler's looper (null when it has none).
	std::shared_ptr<LooperPort> PortOfHandler(const BHandler* handler, BLooper** looper);

	void AddWindow(int32 token);
	void RemoveWindow(int32 token);
	std::vector<int32> Windows();

	// Guards every handler's looper pointer as well as the tables.
	std::mutex mutex;

private:
	struct LooperEntry {
		std::shared_ptr<LooperPort> port;
		BLooper* looper = nullptr;
	};

	int32 fNextToken = 1;
	std::unordered_map<int32, BHandler*> fHandlers;
	std::unordered_map<int32, LooperEntry> fLoopers;
	std::vector<int32> fWindows;
};

} // namespace BPrivate
