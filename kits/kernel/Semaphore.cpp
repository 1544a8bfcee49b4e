// Counting semaphores with names, timed acquisition and deletion that wakes every waiter.
#include <OS.h>
#include <Waitable.h>

#include <cstdio>
#include <list>
#include <map>
#include <string>

using namespace BPrivate;

namespace {

// A blocked acquisition; units go to waiters in the order they came.
struct Waiter {
	int32 count;
	bool granted = false;
};

struct Semaphore : Waitable {
	std::string name;
	// Guarded by lock.
	int32 count = 0;
	int64 waiting = 0;        // units asked for by the queue
	std::list<Waiter*> queue; // the records live on the waiting threads' stacks
	bool deleted = false;

	// Hands the free units to the waiters at the head of the queue, as far as they go. A waiter
	// that asks for more than is free keeps those behind it waiting, so none of them starves.
	void Grant()
	{
		bool granted = false;
		while (!queue.empty() && queue.front()->count <= count) {
			Waiter& head = *queue.front();
			count -= head.count;
			waiting -= head.count;
			head.granted = true;
			queue.pop_front();
			granted = true;
		}
		if (granted)
			condition.notify_all();
	}
};

struct SemaphoreRegistry {
	std::mutex lock;
	std::map<sem_id, std::shared_ptr<Semaphore>> semaphores;
	sem_id nextId = 1;
};

// Never destroyed: semaphores may be used while the program exits.
SemaphoreRegistry& Registry()
{
	static SemaphoreRegistry* registry = new SemaphoreRegistry;
	return *registry;
}

std::shared_ptr<Semaphore> Find(sem_id id)
{
	SemaphoreRegistry& registry = Registry();
	std::lock_guard<std::mutex> locker(registry.lock);
	auto found = registry.semaphores.find(id);
	if (found == registry.semaphores.end())
		return nullptr;
	return found->second;
}

} // namespace

sem_id create_sem(int32 count, const char* name)
{
	if (count < 0)
		return B_BAD_VALUE;
	auto semaphore = std::make_shared<Semaphore>();
	semaphore->count = count;
	semaphore->name =
	    std::string(name != nullptr ? name : "unnamed semaphore").substr(0, B_OS_NAME_LENGTH - 1);
	SemaphoreRegistry& registry = Registry();
	std::lock_guard<std::mutex> locker(registry.lock);
	if (registry.nextId <= 0)
		return B_NO_MORE_SEMS;
	sem_id id = registry.nextId++;
	registry.semaphores[id] = semaphore;
	return id;
}

status_t delete_sem(sem_id id)
{
	std::shared_ptr<Semaphore> semaphore;
	{
		SemaphoreRegistry& registry = Registry();
		std::lock_guard<std::mutex> locker(registry.lock);
		auto found = registry.semaphores.find(id);
		if (found == registry.semaphores.end())
			return B_BAD_SEM_ID;
		semaphore = found->second;
		registry.semaphores.erase(found);
	}
	std::lock_guard<std::mutex> locker(semaphore->lock);
	semaphore->deleted = true;
	semaphore->condition.notify_all();
	return B_OK;
}

status_t acquire_sem(sem_id id)
{
	return acquire_sem_etc(id, 1, 0, 0);
}

status_t acquire_sem_etc(sem_id id, int32 count, uint32 flags, bigtime_t timeout)
{
	if (count < 1)
		return B_BAD_VALUE;
	std::shared_ptr<Semaphore> semaphore = Find(id);
	if (!semaphore)
		return B_BAD_SEM_ID;

	bigtime_t deadline = B_INFINITE_TIMEOUT;
	bool poll = false;
	if ((flags & B_RELATIVE_TIMEOUT) != 0) {
		bigtime_t now = system_time();
		if (timeout <= 0)
			poll = true;
		else if (timeout < B_INFINITE_TIMEOUT - now)
			deadline = now + timeout;
	} else if ((flags & B_ABSOLUTE_TIMEOUT) != 0) {
		deadline = timeout;
	}

	std::unique_lock<std::mutex> held(semaphore->lock);
	if (CancelRequested()) {
		held.unlock();
		ExitCancelledThread();
	}
	if (semaphore->deleted)
		return B_BAD_SEM_ID;
	if (semaphore->queue.empty() && semaphore->count >= count) {
		semaphore->count -= count;
		return B_OK;
	}
	if (poll)
		return B_WOULD_BLOCK;

	// Queued until granted, or until this thread takes itself out.
	Waiter waiter{count};
	auto queued = semaphore->queue.insert(semaphore->queue.end(), &waiter);
	semaphore->waiting += count;
	WaitResult result =
	    WaitFor(semaphore, held, deadline, [&] { return waiter.granted || semaphore->deleted; });
	bool granted = waiter.granted;
	if (!granted && !semaphore->deleted) {
		// Gave up: leaving the queue may let the waiters behind this one through.
		semaphore->waiting -= count;
		semaphore->queue.erase(queued);
		semaphore->Grant();
	}
	if (result == WaitResult::kCancelled) {
		if (granted) {
			semaphore->count += count;
			semaphore->Grant();
		}
		held.unlock();
		ExitCancelledThread();
	}
	if (granted)
		return B_OK;
	if (semaphore->deleted)
		return B_BAD_SEM_ID;
	return B_TIMED_OUT;
}

status_t release_sem(sem_id id)
{
	return release_sem_etc(id, 1, 0);
}

status_t release_sem_etc(sem_id id, int32 count, uint32 /*flags*/)
{
	if (count < 0)
		return B_BAD_VALUE;
	std::shared_ptr<Semaphore> semaphore = Find(id);
	if (!semaphore)
		return B_BAD_SEM_ID;
	std::lock_guard<std::mutex> locker(semaphore->lock);
	if (semaphore->deleted)
		return B_BAD_SEM_ID;
	if (count > INT32_MAX - semaphore->count)
		return B_BAD_VALUE;
	semaphore->count += count;
	semaphore->Grant();
	return B_OK;
}

status_t get_sem_count(sem_id id, int32* count)
{
	if (count == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<Semaphore> semaphore = Find(id);
	if (!semaphore)
		return B_BAD_SEM_ID;
	std::lock_guard<std::mutex> locker(semaphore->lock);
	if (semaphore->deleted)
		return B_BAD_SEM_ID;
	int64 value = semaphore->count - semaphore->waiting;
	*count = value < INT32_MIN ? INT32_MIN : (int32)value;
	return B_OK;
}

status_t get_sem_name(sem_id id, char* name, size_t size)
{
	if (name == nullptr || size == 0)
		return B_BAD_VALUE;
	std::shared_ptr<Semaphore> semaphore = Find(id);
	if (!semaphore)
		return B_BAD_SEM_ID;
	snprintf(name, size, "%s", semaphore->name.c_str());
	return B_OK;
}
