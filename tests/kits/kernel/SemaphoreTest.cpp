// Counting semaphores across threads: counts, time-outs and deletion.
#include <OS.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Waits until the semaphore's count shows that many units are waited for.
void AwaitWaiters(sem_id sem, int32 units)
{
	int32 count = 0;
	// Polls up to 5000 times with a pause of 1000 microseconds, so it gives up after five seconds
	// or a little more.
	for (int i = 0; i < 5000; i++) {
		ASSERT_EQ(get_sem_count(sem, &count), B_OK);
		// A count below zero is the number of units missing, not of threads: one waiter for three
		// units on an empty semaphore shows as -3.
		if (count == -units)
			return;
		snooze(1000);
	}
	// FAIL returns from this helper alone; the calling test or thread goes on after it.
	FAIL() << "waiters never blocked, count " << count;
}

TEST(Semaphore, CountsUnits)
{
	sem_id sem = create_sem(2, "units");
	ASSERT_GT(sem, 0);
	char name[B_OS_NAME_LENGTH];
	EXPECT_EQ(get_sem_name(sem, name, sizeof(name)), B_OK);
	EXPECT_STREQ(name, "units");

	// Two units at the start: this poll and the next take the count from 2 to 0.
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0), B_OK);
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0), B_OK);
	// A time-out of 0 polls.
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0), B_WOULD_BLOCK);
	// A release may raise the count above what the semaphore was created with, here from 0 to 3.
	EXPECT_EQ(release_sem_etc(sem, 3, 0), B_OK);
	int32 count = 0;
	EXPECT_EQ(get_sem_count(sem, &count), B_OK);
	EXPECT_EQ(count, 3);
	// An acquire takes its units together or not at all. Asking for 4 of 3 leaves the 3 in place,
	// which the next line then takes.
	EXPECT_EQ(acquire_sem_etc(sem, 4, B_RELATIVE_TIMEOUT, 0), B_WOULD_BLOCK);
	EXPECT_EQ(acquire_sem_etc(sem, 3, B_RELATIVE_TIMEOUT, 0), B_OK);
	EXPECT_EQ(get_sem_count(sem, &count), B_OK);
	EXPECT_EQ(count, 0);
	EXPECT_EQ(delete_sem(sem), B_OK);
}

TEST(Semaphore, RefusesBadValues)
{
	EXPECT_EQ(create_sem(-1, "negative"), B_BAD_VALUE);
	// A missing name is accepted, unlike a negative count.
	sem_id sem = create_sem(1, nullptr);
	ASSERT_GT(sem, 0);
	EXPECT_EQ(acquire_sem_etc(sem, 0, 0, 0), B_BAD_VALUE);
	EXPECT_EQ(acquire_sem_etc(sem, -2, 0, 0), B_BAD_VALUE);
	EXPECT_EQ(release_sem_etc(sem, -1, 0), B_BAD_VALUE);
	// The count is 1 here, so adding INT32_MAX would overflow an int32.
	EXPECT_EQ(release_sem_etc(sem, INT32_MAX, 0), B_BAD_VALUE);
	EXPECT_EQ(get_sem_count(sem, nullptr), B_BAD_VALUE);
	int32 count = 0;
	EXPECT_EQ(get_sem_count(sem, &count), B_OK);
	// None of the refused calls may have moved the count.
	EXPECT_EQ(count, 1);
	delete_sem(sem);
}

TEST(Semaphore, DeletedAndUnknownIds)
{
	sem_id deleted = create_sem(1, "deleted");
	ASSERT_EQ(delete_sem(deleted), B_OK);
	sem_id fresh = create_sem(1, "fresh");
	// The id just freed is not handed out again at once, so a stale id cannot reach the new
	// semaphore.
	EXPECT_NE(fresh, deleted);
	for (sem_id id : {deleted, (sem_id)-1, (sem_id)0x7ffffff0}) {
		SCOPED_TRACE(id);
		int32 count;
		char name[8];
		EXPECT_EQ(acquire_sem(id), B_BAD_SEM_ID);
		// A bad id is reported as such and does not turn into a time-out.
		EXPECT_EQ(acquire_sem_etc(id, 1, B_RELATIVE_TIMEOUT, 1000), B_BAD_SEM_ID);
		EXPECT_EQ(release_sem(id), B_BAD_SEM_ID);
		EXPECT_EQ(get_sem_count(id, &count), B_BAD_SEM_ID);
		EXPECT_EQ(get_sem_name(id, name, sizeof(name)), B_BAD_SEM_ID);
		EXPECT_EQ(delete_sem(id), B_BAD_SEM_ID);
	}
	delete_sem(fresh);
}

TEST(Semaphore, TimesOut)
{
	sem_id sem = create_sem(0, "never");
	bigtime_t start = system_time();
	// Time-outs are in microseconds, so this waits 30 ms.
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 30000), B_TIMED_OUT);
	EXPECT_GE(system_time() - start, 30000);

	start = system_time();
	// An absolute time-out is a moment on the clock that system_time reads, not a length of time.
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_ABSOLUTE_TIMEOUT, start + 20000), B_TIMED_OUT);
	EXPECT_GE(system_time() - start, 20000);
	// A moment already past gives up at once.
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_ABSOLUTE_TIMEOUT, start - 1), B_TIMED_OUT);

	// The units a timed-out waiter asked for are not counted against the semaphore.
	int32 count = -1;
	// The starting value of -1 is what one unit still waited for would show, so neither that nor
	// an untouched variable can pass for 0.
	EXPECT_EQ(get_sem_count(sem, &count), B_OK);
	EXPECT_EQ(count, 0);
	delete_sem(sem);
}

TEST(Semaphore, ReleaseFromAnotherThreadWakesAWaiter)
{
	sem_id sem = create_sem(0, "handoff");
	std::thread releaser([&] {
		// Releasing once the main thread is blocked makes this a wake-up, not a unit left ready
		// for a later acquire.
		AwaitWaiters(sem, 1);
		release_sem(sem);
	});
	// Ten seconds bound the wait, so a lost wake-up fails the test where it would otherwise hang.
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 10000000), B_OK);
	releaser.join();

	// A waiter for three units waits until all three are there.
	std::atomic<status_t> result{1};
	std::thread waiter([&] { result = acquire_sem_etc(sem, 3, 0, 0); });
	// The result of 1 set above marks a waiter that has not returned yet.
	AwaitWaiters(sem, 3);
	release_sem_etc(sem, 2, 0);
	// Gives a waiter woken too early the time to store its result.
	snooze(10000);
	EXPECT_EQ(result, 1);
	int32 count = 0;
	get_sem_count(sem, &count);
	// The two released units count at once although nobody was woken: -3 + 2 = -1. One more unit
	// completes the three.
	EXPECT_EQ(count, -1);
	release_sem(sem);
	waiter.join();
	EXPECT_EQ(result, B_OK);
	delete_sem(sem);
}

TEST(Semaphore, ServesWaitersInTheOrderTheyCame)
{
	sem_id sem = create_sem(0, "queue");
	std::atomic<status_t> first{1};
	std::atomic<status_t> second{1};
	// The first waiter asks for more than will be there before it gives up.
	std::thread head([&] { first = acquire_sem_etc(sem, 3, B_RELATIVE_TIMEOUT, 100000); });
	// The second thread starts once the first is queued; without this wait their order would be
	// left to the scheduler.
	AwaitWaiters(sem, 3);
	std::thread behind([&] { second = acquire_sem(sem); });
	AwaitWaiters(sem, 4);

	// Two units are too few for the head, which wants three, but would be enough for the one
	// behind it.
	release_sem_etc(sem, 2, 0);
	// Free units do not go past the head of the queue, not even to a poll.
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0), B_WOULD_BLOCK);
	// Has to be read while the head is still waiting, within the 100 ms it was given.
	EXPECT_EQ(second, 1);
	head.join();
	EXPECT_EQ(first, B_TIMED_OUT);
	// Once the head gave up, the one behind it got its unit and one is left.
	behind.join();
	EXPECT_EQ(second, B_OK);
	int32 count = 0;
	EXPECT_EQ(get_sem_count(sem, &count), B_OK);
	// The sum is -4 for both waiters, +2 released, +3 given back by the head that timed out: 1.
	EXPECT_EQ(count, 1);
	delete_sem(sem);
}

// Lives on the test's stack and is used by its eight threads, so the test has to wait for them
// before it returns.
struct Shared {
	sem_id lock;
	int64 counter = 0; // guarded by lock, deliberately not atomic
};

// Adds 2000 to the counter, taking the lock anew for each step. A failed acquire ends the thread
// with B_ERROR, which the test sees as its exit value.
status_t AddMany(void* data)
{
	Shared& shared = *(Shared*)data;
	for (int i = 0; i < 2000; i++) {
		if (acquire_sem(shared.lock) != B_OK)
			return B_ERROR;
		// Reading and writing in separate steps lets two threads overwrite each other's additions
		// if the lock did not exclude them.
		int64 value = shared.counter;
		shared.counter = value + 1;
		release_sem(shared.lock);
	}
	return B_OK;
}

TEST(Semaphore, ExcludesAcrossThreads)
{
	Shared shared;
	shared.lock = create_sem(1, "counter lock");
	std::vector<thread_id> threads;
	for (int i = 0; i < 8; i++) {
		threads.push_back(spawn_thread(AddMany, "adder", B_NORMAL_PRIORITY, &shared));
		resume_thread(threads.back());
	}
	for (thread_id thread : threads) {
		status_t exitValue = B_ERROR;
		EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
		EXPECT_EQ(exitValue, B_OK);
	}
	// Read after the waits, so no thread is still adding. A lost update would leave less than
	// 16000.
	EXPECT_EQ(shared.counter, 8 * 2000);
	delete_sem(shared.lock);
}

TEST(Semaphore, DeleteWakesEveryWaiter)
{
	sem_id sem = create_sem(0, "doomed");
	// Each thread writes its own element and the vector is not resized, so no lock is needed. The
	// 1 marks a result not yet set.
	std::vector<status_t> results(3, 1);
	std::vector<std::thread> waiters;
	waiters.emplace_back([&] { results[0] = acquire_sem(sem); });
	waiters.emplace_back([&] { results[1] = acquire_sem_etc(sem, 2, 0, 0); });
	waiters.emplace_back(
	    [&] { results[2] = acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 60000000); });
	// The units asked for are 1 + 2 + 1 = 4. Deleting before all three are blocked would test a
	// bad id, not a wake-up.
	AwaitWaiters(sem, 4);
	EXPECT_EQ(delete_sem(sem), B_OK);
	for (std::thread& waiter : waiters)
		waiter.join();
	// The third waiter had a minute left, so its status shows that the deletion ended the wait.
	EXPECT_EQ(results, (std::vector<status_t>{B_BAD_SEM_ID, B_BAD_SEM_ID, B_BAD_SEM_ID}));
}

} // namespace
