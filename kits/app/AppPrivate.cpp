// The token registry, looper ports and reply slots.
#include "AppPrivate.h"

#include <AppDefs.h>
#include <Handler.h>
#include <Looper.h>

#include <algorithm>
#include <chrono>

namespace BPrivate {

namespace {

// Waits on cond until pred holds or timeout (µs, B_INFINITE_TIMEOUT: no limit) passes.
template <typename Predicate>
bool WaitFor(std::condition_variable& cond, std::unique_lock<std::mutex>& lock, bigtime_t timeout,
             Predicate pred)
{
	// Handled apart because the constant is a marker for no limit, not a duration to count down.
	if (timeout == B_INFINITE_TIMEOUT) {
		cond.wait(lock, pred);
		return true;
	}
	// With no time to wait the condition is tested once and the lock is never released, so a
	// time-out of 0 works as a plain try.
	if (timeout <= 0)
		return pred();
	return cond.wait_for(lock, std::chrono::microseconds(timeout), pred);
}

} // namespace

// #pragma mark - LooperPort

status_t LooperPort::Enqueue(std::unique_ptr<BMessage> message, bigtime_t timeout, bool force)
{
	std::unique_lock<std::mutex> lock(queueMutex);
	if (closed)
		return B_BAD_PORT_ID;
	// A forced message skips this wait and may push the queue past its capacity. With capacity 100
	// and 101 messages queued, an unforced sender waits until two pops have left 99.
	if (!force && (int32)queue.size() >= capacity) {
		bool room = WaitFor(spaceFreed, lock, timeout,
		                    [this] { return closed || (int32)queue.size() < capacity; });
		// The wait also ends when the port closes, so this is tested before room; otherwise a
		// message could land in a queue that Close() has already emptied.
		if (closed)
			return B_BAD_PORT_ID;
		if (!room)
			return timeout == 0 ? B_WOULD_BLOCK : B_TIMED_OUT;
	}
	queue.push_back(std::move(message));
	queueChanged.notify_one();
	return B_OK;
}

// Sleeps without a predicate and tests everything again after each wake-up, spurious ones
// included. A queued message goes before a wake-up time that has passed; that time then stays set
// for a later call.
bool LooperPort::WaitForWork(bool* timedOut)
{
	*timedOut = false;
	std::unique_lock<std::mutex> lock(queueMutex);
	while (true) {
		if (closed)
			return false;
		if (!queue.empty())
			return true;
		if (wakeUp == B_INFINITE_TIMEOUT) {
			queueChanged.wait(lock);
			continue;
		}
		bigtime_t remaining = wakeUp - system_time();
		if (remaining <= 0) {
			// Cleared so that one setting fires once; whoever wants another wake-up has to set a
			// new time, as BApplication::LoopCycle() does.
			wakeUp = B_INFINITE_TIMEOUT;
			*timedOut = true;
			return true;
		}
		queueChanged.wait_for(lock, std::chrono::microseconds(remaining));
	}
}

std::unique_ptr<BMessage> LooperPort::Pop()
{
	std::lock_guard<std::mutex> lock(queueMutex);
	if (queue.empty())
		return nullptr;
	std::unique_ptr<BMessage> message = std::move(queue.front());
	queue.pop_front();
	// One message out makes room for one sender. After forced messages the queue may still be
	// full, and the woken sender then goes on waiting.
	spaceFreed.notify_one();
	return message;
}

void LooperPort::SetWakeUpTime(bigtime_t when)
{
	std::lock_guard<std::mutex> lock(queueMutex);
	wakeUp = when;
	// Wakes the looper so that it works out its remaining sleep from the new time instead of
	// finishing the old one.
	queueChanged.notify_one();
}

bigtime_t LooperPort::WakeUpTime() const
{
	std::lock_guard<std::mutex> lock(queueMutex);
	return wakeUp;
}

bool LooperPort::IsMessageWaiting() const
{
	std::lock_guard<std::mutex> lock(queueMutex);
	return !queue.empty();
}

std::deque<std::unique_ptr<BMessage>> LooperPort::Close()
{
	std::lock_guard<std::mutex> lock(queueMutex);
	closed = true;
	queueChanged.notify_all();
	spaceFreed.notify_all();
	// Handing the messages out lets them be destroyed after queueMutex is released; the end of a
	// message may complete a waiting sender through its ReplySlot.
	return std::move(queue);
}

// The lock itself is the owner's thread id and a count; lockMutex guards only these fields and is
// not held while the looper is locked. A nested call by the owner returns at once, and a dead port
// refuses even its former owner.
status_t LooperPort::Lock(bigtime_t timeout)
{
	thread_id self = find_thread(nullptr);
	std::unique_lock<std::mutex> lock(lockMutex);
	if (dead)
		return B_BAD_VALUE;
	if (owner == self) {
		lockCount++;
		return B_OK;
	}
	bool free = WaitFor(lockFreed, lock, timeout, [this] { return dead || owner == -1; });
	if (dead)
		return B_BAD_VALUE;
	if (!free)
		return timeout == 0 ? B_WOULD_BLOCK : B_TIMED_OUT;
	owner = self;
	lockCount = 1;
	return B_OK;
}

void LooperPort::Unlock()
{
	std::lock_guard<std::mutex> lock(lockMutex);
	// A call from a thread that does not hold the lock is ignored.
	if (owner != find_thread(nullptr) || lockCount <= 0)
		return;
	if (--lockCount == 0) {
		owner = -1;
		lockFreed.notify_one();
	}
}

// Drops all nesting in one step: with lockCount at 3 it returns 3 and the lock is free, where
// Unlock() would have to be called three times.
int32 LooperPort::UnlockFully()
{
	std::lock_guard<std::mutex> lock(lockMutex);
	if (owner != find_thread(nullptr))
		return 0;
	int32 count = lockCount;
	lockCount = 0;
	owner = -1;
	lockFreed.notify_one();
	return count;
}

bool LooperPort::IsLockedBy(thread_id thread) const
{
	std::lock_guard<std::mutex> lock(lockMutex);
	return owner == thread && lockCount > 0;
}

thread_id LooperPort::Owner() const
{
	std::lock_guard<std::mutex> lock(lockMutex);
	return owner;
}

int32 LooperPort::LockCount() const
{
	std::lock_guard<std::mutex> lock(lockMutex);
	return lockCount;
}

void LooperPort::MarkDead()
{
	std::lock_guard<std::mutex> lock(lockMutex);
	dead = true;
	owner = -1;
	lockCount = 0;
	// Every waiter has to wake here, since none of them can get the lock any more.
	lockFreed.notify_all();
}

// #pragma mark - replies

bool ReplyWaiter::Complete(std::unique_ptr<BMessage> message)
{
	std::lock_guard<std::mutex> lock(mutex);
	// The first answer wins. A later one is refused and its message dropped, which lets
	// ReplySlot's destructor call this without checking whether a reply was given.
	if (completed)
		return false;
	completed = true;
	reply = std::move(message);
	done.notify_all();
	return true;
}

std::unique_ptr<BMessage> ReplyWaiter::Wait(bigtime_t timeout)
{
	std::unique_lock<std::mutex> lock(mutex);
	if (!WaitFor(done, lock, timeout, [this] { return completed; }))
		return nullptr;
	// Completed without a message means that nobody will answer; null is kept for the time-out.
	// The reply is moved out below, so a second call would also end up here.
	if (!reply)
		return std::make_unique<BMessage>(B_NO_REPLY);
	return std::move(reply);
}

ReplySlot::~ReplySlot()
{
	waiter->Complete(nullptr);
}

// #pragma mark - Registry

Registry& Registry::Default()
{
	// Never destroyed: loopers may still be torn down while the program exits.
	static Registry* registry = new Registry;
	return *registry;
}

int32 Registry::AddHandler(BHandler* handler)
{
	std::lock_guard<std::mutex> lock(mutex);
	// Tokens count up from 1 and a removed one is not handed out again, so an old token does not
	// reach a newer handler.
	int32 token = fNextToken++;
	fHandlers[token] = handler;
	return token;
}

void Registry::RemoveHandler(int32 token)
{
	std::lock_guard<std::mutex> lock(mutex);
	fHandlers.erase(token);
}

void Registry::AddLooper(int32 token, std::shared_ptr<LooperPort> port, BLooper* looper)
{
	std::lock_guard<std::mutex> lock(mutex);
	fLoopers[token] = LooperEntry{std::move(port), looper};
}

void Registry::RemoveLooper(int32 token)
{
	std::lock_guard<std::mutex> lock(mutex);
	fLoopers.erase(token);
	// The window list goes along with the looper, so that Windows() does not keep a token that no
	// longer resolves.
	fWindows.erase(std::remove(fWindows.begin(), fWindows.end(), token), fWindows.end());
}

status_t Registry::Resolve(int32 looperToken, int32 handlerToken, std::shared_ptr<LooperPort>* port,
                           BLooper** looper, BHandler** handler)
{
	std::lock_guard<std::mutex> lock(mutex);
	auto entry = fLoopers.find(looperToken);
	if (entry == fLoopers.end())
		return B_BAD_PORT_ID;
	BHandler* target = nullptr;
	if (handlerToken >= 0) {
		auto found = fHandlers.find(handlerToken);
		// A live handler is not enough: one that has moved to another looper is refused too. The
		// results are written only after both checks, so a failed call leaves the caller's
		// variables untouched.
		if (found == fHandlers.end() || found->second->fLooper != entry->second.looper)
			return B_BAD_HANDLER;
		target = found->second;
	}
	if (port != nullptr)
		*port = entry->second.port;
	if (looper != nullptr)
		*looper = entry->second.looper;
	if (handler != nullptr)
		*handler = target;
	return B_OK;
}

BHandler* Registry::HandlerIn(int32 handlerToken, const BLooper* looper)
{
	std::lock_guard<std::mutex> lock(mutex);
	auto found = fHandlers.find(handlerToken);
	if (found == fHandlers.end() || found->second->fLooper != looper)
		return nullptr;
	return found->second;
}

BLooper* Registry::LooperForThread(thread_id thread)
{
	// A port whose looper is not running has thread -1, which a search for -1 would otherwise
	// match.
	if (thread < 0)
		return nullptr;
	std::lock_guard<std::mutex> lock(mutex);
	for (auto& [token, entry] : fLoopers) {
		// Takes a port's lockMutex while holding the registry's mutex. Code that holds a lockMutex
		// must therefore not call into the registry, or the two could deadlock.
		std::lock_guard<std::mutex> portLock(entry.port->lockMutex);
		if (entry.port->thread == thread)
			return entry.looper;
	}
	return nullptr;
}

std::shared_ptr<LooperPort> Registry::PortOfHandler(const BHandler* handler, BLooper** looper)
{
	std::lock_guard<std::mutex> lock(mutex);
	// The handler's looper pointer may change in another thread and is read only under the
	// registry's mutex.
	BLooper* owner = handler->fLooper;
	if (owner == nullptr)
		return nullptr;
	auto entry = fLoopers.find(owner->fToken);
	if (entry == fLoopers.end())
		return nullptr;
	if (looper != nullptr)
		*looper = owner;
	return entry->second.port;
}

void Registry::AddWindow(int32 token)
{
	std::lock_guard<std::mutex> lock(mutex);
	// Takes only tokens of registered loopers, and each of them once.
	if (fLoopers.count(token) != 0 &&
	    std::find(fWindows.begin(), fWindows.end(), token) == fWindows.end())
		fWindows.push_back(token);
}

void Registry::RemoveWindow(int32 token)
{
	std::lock_guard<std::mutex> lock(mutex);
	fWindows.erase(std::remove(fWindows.begin(), fWindows.end(), token), fWindows.end());
}

std::vector<int32> Registry::Windows()
{
	std::lock_guard<std::mutex> lock(mutex);
	// A copy, so the caller can walk it without holding the mutex. A window may go meanwhile, so
	// each token must be resolved again before use.
	return fWindows;
}

} // namespace BPrivate
