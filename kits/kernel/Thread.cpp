// Threads: ids over POSIX threads, the start gate of suspended threads, exit values kept until
// collected, and the cancellation requests of kill_thread.
#include <OS.h>
#include <Waitable.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <pthread.h>
#include <unistd.h>

using namespace BPrivate;

namespace {

enum class ThreadState { kSuspended, kRunning, kEnded };

struct ThreadInfo : Waitable {
	thread_id id = -1;
	bool adopted = false; // a thread the kit did not create
	thread_func func = nullptr;
	void* data = nullptr;
	std::atomic<bool> cancelRequested{false};

	// Guarded by lock.
	char name[B_OS_NAME_LENGTH] = {};
	int32 priority = B_NORMAL_PRIORITY;
	ThreadState state = ThreadState::kSuspended;
	// The system's thread is gone too, its thread-local objects destroyed: what a waiter waits
	// for, so that nothing of the thread runs on after wait_for_thread (at the program's exit,
	// say, where a leak checker must not meet a thread half torn down).
	bool exited = false;
	status_t exitValue = B_INTERRUPTED; // written only by the thread itself

	// What the thread is blocked on, for kill_thread to wake it.
	std::mutex blockLock;
	std::shared_ptr<Waitable> blockedOn;

	void SetName(const char* newName) { snprintf(name, sizeof(name), "%s", newName); }
};

// Exit values of threads nobody waited for are kept for this many ended threads.
constexpr size_t kMaxEndedThreads = 1024;

struct ThreadRegistry {
	std::mutex lock;
	std::map<thread_id, std::shared_ptr<ThreadInfo>> threads;
	std::deque<thread_id> ended; // oldest first
	thread_id nextId = 1;
};

// Never destroyed: threads may still end while the program exits.
ThreadRegistry& Registry()
{
	static ThreadRegistry* registry = new ThreadRegistry;
	return *registry;
}

thread_id Register(const std::shared_ptr<ThreadInfo>& info)
{
	ThreadRegistry& registry = Registry();
	std::lock_guard<std::mutex> locker(registry.lock);
	info->id = registry.nextId++;
	if (registry.nextId <= 0)
		registry.nextId = 1;
	registry.threads[info->id] = info;
	return info->id;
}

void Unregister(const std::shared_ptr<ThreadInfo>& info)
{
	ThreadRegistry& registry = Registry();
	std::lock_guard<std::mutex> locker(registry.lock);
	auto found = registry.threads.find(info->id);
	if (found != registry.threads.end() && found->second == info)
		registry.threads.erase(found);
}

std::shared_ptr<ThreadInfo> Find(thread_id id)
{
	ThreadRegistry& registry = Registry();
	std::lock_guard<std::mutex> locker(registry.lock);
	auto found = registry.threads.find(id);
	if (found == registry.threads.end())
		return nullptr;
	return found->second;
}

void MarkExited(ThreadInfo& info)
{
	std::lock_guard<std::mutex> locker(info.lock);
	info.exited = true;
	info.condition.notify_all();
}

// Joins the kit's threads as they end, so that each is known gone once the system has torn it
// down. Never destroyed: it waits on while the program exits.
class Reaper {
public:
	// Called by the ending thread itself, for its own system thread.
	static void Collect(pthread_t thread, std::shared_ptr<ThreadInfo> info)
	{
		static Reaper* reaper = new Reaper;
		if (!reaper->fStarted) {
			// No thread to join with: the system's thread is left to end by itself.
			pthread_detach(thread);
			MarkExited(*info);
			return;
		}
		std::lock_guard<std::mutex> locker(reaper->fLock);
		reaper->fEnding.push_back({thread, std::move(info)});
		reaper->fArrived.notify_one();
	}

private:
	Reaper()
	{
		pthread_attr_t attributes;
		pthread_attr_init(&attributes);
		pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
		pthread_t thread;
		fStarted = pthread_create(&thread, &attributes, Run, this) == 0;
		pthread_attr_destroy(&attributes);
		if (fStarted)
			pthread_setname_np(thread, "thread reaper");
	}

	static void* Run(void* data)
	{
		auto* reaper = static_cast<Reaper*>(data);
		for (;;) {
			std::pair<pthread_t, std::shared_ptr<ThreadInfo>> ending;
			{
				std::unique_lock<std::mutex> locker(reaper->fLock);
				reaper->fArrived.wait(locker, [&] { return !reaper->fEnding.empty(); });
				ending = std::move(reaper->fEnding.front());
				reaper->fEnding.pop_front();
			}
			pthread_join(ending.first, nullptr);
			MarkExited(*ending.second);
		}
		return nullptr;
	}

	bool fStarted = false;
	std::mutex fLock;
	std::condition_variable fArrived;
	std::deque<std::pair<pthread_t, std::shared_ptr<ThreadInfo>>> fEnding;
};

void MarkEnded(ThreadInfo& info)
{
	{
		std::lock_guard<std::mutex> locker(info.lock);
		if (info.state == ThreadState::kEnded)
			return;
		info.state = ThreadState::kEnded;
		// A thread the kit did not create is not joined: it counts as gone once it ended.
		if (info.adopted)
			info.exited = true;
		info.condition.notify_all();
	}
	ThreadRegistry& registry = Registry();
	std::lock_guard<std::mutex> locker(registry.lock);
	registry.ended.push_back(info.id);
	// Every id in the list has ended (or was collected already).
	while (registry.ended.size() > kMaxEndedThreads) {
		registry.threads.erase(registry.ended.front());
		registry.ended.pop_front();
	}
}

// The calling thread's record; threads the kit did not create get one when first asked.
struct CurrentThread {
	std::shared_ptr<ThreadInfo> info;

	~CurrentThread()
	{
		if (info && info->adopted)
			MarkEnded(*info);
	}
};

thread_local CurrentThread tCurrent;

const std::shared_ptr<ThreadInfo>& Current()
{
	if (!tCurrent.info) {
		auto info = std::make_shared<ThreadInfo>();
		info->adopted = true;
		info->state = ThreadState::kRunning;
		info->exitValue = B_OK;
		char name[16] = {};
		if (pthread_getname_np(pthread_self(), name, sizeof(name)) == 0 && name[0] != '\0')
			info->SetName(name);
		else
			info->SetName("thread");
		Register(info);
		tCurrent.info = info;
	}
	return tCurrent.info;
}

void* ThreadEntry(void* argument)
{
	auto* handed = static_cast<std::shared_ptr<ThreadInfo>*>(argument);
	std::shared_ptr<ThreadInfo> info = std::move(*handed);
	delete handed;

	// Only kill_thread ends a kit thread early, and only at the kit's own waits.
	pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
	tCurrent.info = info;

	// Runs on return, exit_thread and cancellation alike.
	struct EndGuard {
		std::shared_ptr<ThreadInfo> info;
		~EndGuard()
		{
			MarkEnded(*info);
			Reaper::Collect(pthread_self(), std::move(info));
		}
	} guard{info};

	{
		std::unique_lock<std::mutex> held(info->lock);
		WaitResult result = WaitFor(info, held, B_INFINITE_TIMEOUT,
		                            [&] { return info->state != ThreadState::kSuspended; });
		if (result == WaitResult::kCancelled) {
			held.unlock();
			ExitCancelledThread();
		}
	}
	info->exitValue = info->func(info->data);
	return nullptr;
}

void WakeBlocked(ThreadInfo& info)
{
	std::shared_ptr<Waitable> waitable;
	{
		std::lock_guard<std::mutex> locker(info.blockLock);
		waitable = info.blockedOn;
	}
	if (waitable) {
		std::lock_guard<std::mutex> locker(waitable->lock);
		waitable->condition.notify_all();
	}
}

// Deadlines this far out are waited for without a timeout; the clock's nanoseconds would
// overflow.
constexpr bigtime_t kForever = INT64_MAX / 2000;

} // namespace

namespace BPrivate {

void BeginWait(const std::shared_ptr<Waitable>& waitable)
{
	ThreadInfo& info = *Current();
	std::lock_guard<std::mutex> locker(info.blockLock);
	info.blockedOn = waitable;
}

void EndWait()
{
	ThreadInfo& info = *Current();
	std::shared_ptr<Waitable> last;
	std::lock_guard<std::mutex> locker(info.blockLock);
	last.swap(info.blockedOn);
}

bool CancelRequested()
{
	return tCurrent.info && tCurrent.info->cancelRequested.load();
}

bool WaitOnce(Waitable& waitable, std::unique_lock<std::mutex>& held, bigtime_t deadline)
{
	if (deadline >= kForever) {
		waitable.condition.wait(held);
		return true;
	}
	if (system_time() >= deadline)
		return false;
	auto until = std::chrono::steady_clock::time_point(std::chrono::microseconds(deadline));
	return waitable.condition.wait_until(held, until) == std::cv_status::no_timeout;
}

void ExitCancelledThread()
{
	Current()->exitValue = B_INTERRUPTED;
	pthread_exit(nullptr);
}

} // namespace BPrivate

thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data)
{
	if (func == nullptr)
		return B_BAD_VALUE;
	auto info = std::make_shared<ThreadInfo>();
	info->func = func;
	info->data = data;
	info->priority = priority;
	info->SetName(name != nullptr ? name : "unnamed thread");
	thread_id id = Register(info);

	// Joinable: the reaper joins it when it ends.
	auto* handed = new std::shared_ptr<ThreadInfo>(info);
	pthread_t thread;
	int error = pthread_create(&thread, nullptr, ThreadEntry, handed);
	if (error != 0) {
		delete handed;
		Unregister(info);
		return B_NO_MORE_THREADS;
	}
	// The system's name is for debuggers and shows at most 15 bytes.
	char shortName[16] = {};
	memcpy(shortName, info->name, std::min(strlen(info->name), sizeof(shortName) - 1));
	pthread_setname_np(thread, shortName);
	return id;
}

status_t resume_thread(thread_id thread)
{
	std::shared_ptr<ThreadInfo> info = Find(thread);
	if (!info)
		return B_BAD_THREAD_ID;
	std::lock_guard<std::mutex> locker(info->lock);
	if (info->state == ThreadState::kEnded)
		return B_BAD_THREAD_ID;
	if (info->state != ThreadState::kSuspended)
		return B_BAD_THREAD_STATE;
	info->state = ThreadState::kRunning;
	info->condition.notify_all();
	return B_OK;
}

status_t wait_for_thread(thread_id thread, status_t* exitValue)
{
	if (thread == Current()->id)
		return B_DONT_DO_THAT;
	std::shared_ptr<ThreadInfo> info = Find(thread);
	if (!info)
		return B_BAD_THREAD_ID;
	std::unique_lock<std::mutex> held(info->lock);
	if (info->state == ThreadState::kSuspended) {
		info->state = ThreadState::kRunning;
		info->condition.notify_all();
	}
	WaitResult result = WaitFor(info, held, B_INFINITE_TIMEOUT, [&] {
		return info->state == ThreadState::kEnded && info->exited;
	});
	if (result == WaitResult::kCancelled) {
		held.unlock();
		ExitCancelledThread();
	}
	status_t value = info->exitValue;
	held.unlock();
	Unregister(info);
	if (exitValue != nullptr)
		*exitValue = value;
	return B_OK;
}

status_t kill_thread(thread_id thread)
{
	std::shared_ptr<ThreadInfo> info = Find(thread);
	if (!info)
		return B_BAD_THREAD_ID;
	{
		std::lock_guard<std::mutex> locker(info->lock);
		if (info->state == ThreadState::kEnded)
			return B_BAD_THREAD_ID;
	}
	if (info->adopted)
		return B_NOT_ALLOWED;
	if (info == tCurrent.info)
		ExitCancelledThread();
	info->cancelRequested = true;
	WakeBlocked(*info);
	return B_OK;
}

void exit_thread(status_t status)
{
	Current()->exitValue = status;
	pthread_exit(nullptr);
}

thread_id find_thread(const char* name)
{
	if (name == nullptr)
		return Current()->id;
	ThreadRegistry& registry = Registry();
	std::lock_guard<std::mutex> locker(registry.lock);
	for (const auto& [id, info] : registry.threads) {
		std::lock_guard<std::mutex> infoLocker(info->lock);
		if (info->state != ThreadState::kEnded && strcmp(info->name, name) == 0)
			return id;
	}
	return B_NAME_NOT_FOUND;
}

status_t get_thread_info(thread_id thread, thread_info* threadInfo)
{
	if (threadInfo == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<ThreadInfo> info = Find(thread);
	if (!info)
		return B_BAD_THREAD_ID;
	bool blocked;
	{
		std::lock_guard<std::mutex> locker(info->blockLock);
		blocked = info->blockedOn != nullptr;
	}
	std::lock_guard<std::mutex> locker(info->lock);
	if (info->state == ThreadState::kEnded)
		return B_BAD_THREAD_ID;
	threadInfo->thread = info->id;
	threadInfo->team = getpid();
	memcpy(threadInfo->name, info->name, sizeof(threadInfo->name));
	threadInfo->priority = info->priority;
	if (info->state == ThreadState::kSuspended)
		threadInfo->state = B_THREAD_SUSPENDED;
	else
		threadInfo->state = blocked ? B_THREAD_WAITING : B_THREAD_RUNNING;
	return B_OK;
}

status_t rename_thread(thread_id thread, const char* newName)
{
	if (newName == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<ThreadInfo> info = Find(thread);
	if (!info)
		return B_BAD_THREAD_ID;
	std::lock_guard<std::mutex> locker(info->lock);
	if (info->state == ThreadState::kEnded)
		return B_BAD_THREAD_ID;
	info->SetName(newName);
	return B_OK;
}

status_t set_thread_priority(thread_id thread, int32 newPriority)
{
	std::shared_ptr<ThreadInfo> info = Find(thread);
	if (!info)
		return B_BAD_THREAD_ID;
	std::lock_guard<std::mutex> locker(info->lock);
	if (info->state == ThreadState::kEnded)
		return B_BAD_THREAD_ID;
	int32 previous = info->priority;
	info->priority = newPriority;
	return previous;
}

status_t get_thread_name(thread_id thread, char* name, size_t size)
{
	if (name == nullptr || size == 0)
		return B_BAD_VALUE;
	std::shared_ptr<ThreadInfo> info = Find(thread);
	if (!info)
		return B_BAD_THREAD_ID;
	std::lock_guard<std::mutex> locker(info->lock);
	if (info->state == ThreadState::kEnded)
		return B_BAD_THREAD_ID;
	snprintf(name, size, "%s", info->name);
	return B_OK;
}

void check_thread_cancel()
{
	if (CancelRequested())
		ExitCancelledThread();
}

bool thread_cancel_requested()
{
	return CancelRequested();
}

status_t snooze_until(bigtime_t time, int /*timeBase*/)
{
	const std::shared_ptr<ThreadInfo>& info = Current();
	std::unique_lock<std::mutex> held(info->lock);
	WaitResult result = WaitFor(info, held, time, [] { return false; });
	if (result == WaitResult::kCancelled) {
		held.unlock();
		ExitCancelledThread();
	}
	return B_OK;
}

status_t snooze(bigtime_t microseconds)
{
	if (microseconds <= 0) {
		check_thread_cancel();
		return B_OK;
	}
	bigtime_t now = system_time();
	if (microseconds >= B_INFINITE_TIMEOUT - now)
		return snooze_until(B_INFINITE_TIMEOUT, B_SYSTEM_TIMEBASE);
	return snooze_until(now + microseconds, B_SYSTEM_TIMEBASE);
}
