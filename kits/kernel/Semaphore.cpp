// Counting semaphores with names, timed acquisition and deletion that wakes every waiter.
#include <OS.h>
#include <Waitable.h>

#include <cstdio>
#include <map>
#include <string>

using namespace BPrivate;

namespace {

struct Semaphore : Waitable {
	std::string name;
	// Guarded by lock.
	int32 count = 0;
	int64 waiting = 0; // units asked for by blocked threads
	bool deleted = false;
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
	if (semaphore->count >= count) {
		semaphore->count -= count;
		return B_OK;
	}
	if (poll)
		return B_WOULD_BLOCK;

	semaphore->waiting += count;
	WaitResult result = WaitFor(semaphore, held, deadline,
	                            [&] { return semaphore->deleted || semaphore->count >= count; });
	semaphore->waiting -= count;
	if (result == WaitResult::kCancelled) {
		held.unlock();
		ExitCancelledThread();
	}
	if (semaphore->deleted)
		return B_BAD_SEM_ID;
	if (result == WaitResult::kTimedOut)
		return B_TIMED_OUT;
	semaphore->count -= count;
	return B_OK;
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
	// Waiters may ask for different counts, so each one looks for itself.
	if (count > 0)
		semaphore->condition.notify_all();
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
	int64 value = semaphore->count;
	if (semaphore->waiting > 0)
		value -= semaphore->waiting;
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
