#include "PictureThreads.h"

#include "CpuCount.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace BPrivate {

namespace {

// One call of run_in_parallel: its tasks are claimed one index at a time by whoever is free.
struct Job {
	const std::function<void(int32)>* task;
	int32 count;
	std::atomic<int32> next{0};
	int32 done = 0; // under the pool's lock
	std::condition_variable finished;

	// Runs unclaimed tasks until none is left; how many this thread ran.
	int32 RunTasks()
	{
		int32 ran = 0;
		for (int32 index; (index = next.fetch_add(1)) < count; ran++)
			(*task)(index);
		return ran;
	}
};

class Pool {
public:
	// The calling thread works too, so one thread fewer than there are processors.
	Pool()
	{
		int32 threads = usable_cpu_count() - 1;
		for (int32 i = 0; i < threads; i++)
			std::thread([this] { Serve(); }).detach();
	}

	void Run(int32 count, const std::function<void(int32)>& task)
	{
		auto job = std::make_shared<Job>();
		job->task = &task;
		job->count = count;
		{
			std::lock_guard<std::mutex> lock(fLock);
			fJobs.push_back(job);
		}
		fWork.notify_all();
		int32 ran = job->RunTasks();
		std::unique_lock<std::mutex> lock(fLock);
		Forget(job);
		job->done += ran;
		job->finished.wait(lock, [&] { return job->done == job->count; });
	}

private:
	void Serve()
	{
		std::unique_lock<std::mutex> lock(fLock);
		for (;;) {
			fWork.wait(lock, [this] { return !fJobs.empty(); });
			std::shared_ptr<Job> job = fJobs.front();
			lock.unlock();
			int32 ran = job->RunTasks();
			lock.lock();
			// Every task is claimed: the job needs no more helpers.
			Forget(job);
			job->done += ran;
			if (job->done == job->count)
				job->finished.notify_all();
		}
	}

	void Forget(const std::shared_ptr<Job>& job)
	{
		for (auto it = fJobs.begin(); it != fJobs.end(); ++it) {
			if (*it == job) {
				fJobs.erase(it);
				return;
			}
		}
	}

	std::mutex fLock;
	std::condition_variable fWork;
	std::deque<std::shared_ptr<Job>> fJobs;
};

} // namespace

void run_in_parallel(int32 count, const std::function<void(int32)>& task)
{
	if (count <= 0)
		return;
	if (count == 1) {
		task(0);
		return;
	}
	// Made once and kept to the end of the process: its threads never stop.
	static Pool* pool = new Pool();
	pool->Run(count, task);
}

} // namespace BPrivate
