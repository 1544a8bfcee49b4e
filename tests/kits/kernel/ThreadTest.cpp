// Threads: the start gate, exit values, ids and names.
#include <OS.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Runs small functions on the kit's threads and checks what a caller sees before, during and
// after. spawn_thread gives the id of a thread that has not started; resume_thread or
// wait_for_thread starts it, and the wait collects the exit value and retires the id. Thread
// functions are plain function pointers that cannot capture, so they report through atomics at
// file scope, which the tests reset before use. Where a thread has to stay alive, it blocks on a
// semaphore until the test releases it.
std::atomic<int> gRuns{0};

// Counts the run and returns its argument as the exit value. The cast goes through intptr_t
// because a pointer may be wider than status_t; small negative values such as -9 survive it.
status_t CountRun(void* data)
{
	gRuns++;
	return (status_t)(intptr_t)data;
}

TEST(Thread, StartsSuspendedAndRunsAtResume)
{
	gRuns = 0;
	thread_id thread = spawn_thread(CountRun, "counter", B_NORMAL_PRIORITY, (void*)7);
	ASSERT_GT(thread, 0);
	// Time for a thread that wrongly started by itself to raise the count.
	snooze(20000);
	EXPECT_EQ(gRuns, 0);
	thread_info info;
	ASSERT_EQ(get_thread_info(thread, &info), B_OK);
	EXPECT_EQ(info.state, B_THREAD_SUSPENDED);
	EXPECT_STREQ(info.name, "counter");
	EXPECT_EQ(info.priority, B_NORMAL_PRIORITY);
	// The call returns the priority from before the change, not a plain B_OK.
	EXPECT_EQ(set_thread_priority(thread, B_LOW_PRIORITY), B_NORMAL_PRIORITY);
	ASSERT_EQ(get_thread_info(thread, &info), B_OK);
	EXPECT_EQ(info.priority, B_LOW_PRIORITY);

	EXPECT_EQ(resume_thread(thread), B_OK);
	status_t exitValue = 0;
	EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_EQ(exitValue, 7);
	EXPECT_EQ(gRuns, 1);
	// The first wait collected it.
	EXPECT_EQ(wait_for_thread(thread, &exitValue), B_BAD_THREAD_ID);
	EXPECT_EQ(resume_thread(thread), B_BAD_THREAD_ID);
}

TEST(Thread, WaitResumesASuspendedThreadAndKeepsTheValueOfAnEndedOne)
{
	gRuns = 0;
	thread_id waited = spawn_thread(CountRun, "waited", B_LOW_PRIORITY, (void*)3);
	status_t exitValue = 0;
	// Nobody resumed this thread, so the wait has to start it or it would block for good.
	EXPECT_EQ(wait_for_thread(waited, &exitValue), B_OK);
	EXPECT_EQ(exitValue, 3);

	thread_id ended = spawn_thread(CountRun, "ended", B_NORMAL_PRIORITY, (void*)-9);
	resume_thread(ended);
	thread_info info;
	// The lookup fails once the thread has ended, although its exit value is still kept for the
	// wait below.
	while (get_thread_info(ended, &info) == B_OK)
		snooze(1000);
	EXPECT_EQ(wait_for_thread(ended, &exitValue), B_OK);
	EXPECT_EQ(exitValue, -9);
	EXPECT_EQ(gRuns, 2);
}

TEST(Thread, BadIdsAndStates)
{
	EXPECT_EQ(spawn_thread(nullptr, "none", B_NORMAL_PRIORITY, nullptr), B_BAD_VALUE);
	EXPECT_EQ(wait_for_thread(-1, nullptr), B_BAD_THREAD_ID);
	EXPECT_EQ(wait_for_thread(0x7ffffff0, nullptr), B_BAD_THREAD_ID);
	EXPECT_EQ(resume_thread(0x7ffffff0), B_BAD_THREAD_ID);
	// A thread waiting for itself could not end, so the call refuses at once.
	EXPECT_EQ(wait_for_thread(find_thread(nullptr), nullptr), B_DONT_DO_THAT);

	sem_id gate = create_sem(0, "gate");
	thread_id thread =
	    spawn_thread([](void* data) -> status_t { return acquire_sem((sem_id)(intptr_t)data); },
	                 "blocked", B_NORMAL_PRIORITY, (void*)(intptr_t)gate);
	EXPECT_EQ(resume_thread(thread), B_OK);
	// The gate keeps the thread alive here, so the error is about its state; a thread already gone
	// would give B_BAD_THREAD_ID.
	EXPECT_EQ(resume_thread(thread), B_BAD_THREAD_STATE);
	release_sem(gate);
	status_t exitValue = -1;
	EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_EQ(exitValue, B_OK);
	delete_sem(gate);
}

// Sets the flag when its scope is left, which shows whether the stack was unwound. It holds a
// reference, so the flag has to outlive it.
struct Flagger {
	std::atomic<bool>& flag;
	~Flagger() { flag = true; }
};

std::atomic<bool> gUnwound{false};
std::atomic<bool> gPastExit{false};

TEST(Thread, ExitThreadEndsWithItsValueAndUnwinds)
{
	gUnwound = false;
	gPastExit = false;
	thread_id thread = spawn_thread(
	    [](void*) -> status_t {
		    Flagger flagger{gUnwound};
		    // Has to run flagger's destructor on the way out, yet not go on to the next line.
		    exit_thread(-42);
		    gPastExit = true;
		    return 0;
	    },
	    "exiter", B_NORMAL_PRIORITY, nullptr);
	status_t exitValue = 0;
	EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_EQ(exitValue, -42);
	EXPECT_TRUE(gUnwound);
	EXPECT_FALSE(gPastExit);
}

// A thread-local object whose destruction takes a while, as freeing a large cache may.
std::atomic<bool> gTornDown{false};
// Its destructor sleeps first and sets the flag afterwards, so a wait that returned too early
// would find the flag still false.
struct SlowToDestroy {
	bool used = false;
	~SlowToDestroy()
	{
		// Keeps a thread that did not mark the object from sleeping or setting the flag.
		if (!used)
			return;
		snooze(50000);
		gTornDown = true;
	}
};
thread_local SlowToDestroy tSlow;

TEST(Thread, WaitReturnsOnceTheThreadIsTornDown)
{
	// Nothing of a waited-for thread may run on: at the program's exit a leak checker reads
	// every thread still there, and a waiter frees what the thread's objects may touch.
	for (bool exits : {false, true}) {
		gTornDown = false;
		// The argument serves as a yes or no: a non-null pointer makes the thread leave through
		// exit_thread, null through a plain return. Both ways end with 7.
		thread_id thread = spawn_thread(
		    [](void* exits) -> status_t {
			    // Using the object is what creates it in this thread and has it destroyed at the
			    // thread's end.
			    tSlow.used = true;
			    if (exits != nullptr)
				    exit_thread(7);
			    return 7;
		    },
		    "slow to end", B_NORMAL_PRIORITY, exits ? &gTornDown : nullptr);
		ASSERT_GE(thread, 0);
		status_t exitValue = 0;
		EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
		EXPECT_EQ(exitValue, 7);
		EXPECT_TRUE(gTornDown) << (exits ? "exit_thread" : "return");
	}
}

std::atomic<thread_id> gSeenId{0};

TEST(Thread, FindThreadGivesEveryThreadItsOwnId)
{
	thread_id main = find_thread(nullptr);
	EXPECT_GT(main, 0);
	EXPECT_EQ(find_thread(nullptr), main);

	// A thread of another library's making gets an id too, the same at each call.
	thread_id foreign = 0;
	bool stable = false;
	// Joined in the same statement, so the two plain variables can be read afterwards without a
	// lock.
	std::thread([&] {
		foreign = find_thread(nullptr);
		stable = find_thread(nullptr) == foreign;
	}).join();
	EXPECT_GT(foreign, 0);
	EXPECT_NE(foreign, main);
	EXPECT_TRUE(stable);

	gSeenId = 0;
	thread_id thread = spawn_thread(
	    [](void*) -> status_t {
		    gSeenId = find_thread(nullptr);
		    return B_OK;
	    },
	    "self finder", B_NORMAL_PRIORITY, nullptr);
	// Starts the thread as well, since it was not resumed.
	wait_for_thread(thread, nullptr);
	EXPECT_EQ(gSeenId, thread);
}

TEST(Thread, FindsAndRenamesLiveThreadsByName)
{
	sem_id gate = create_sem(0, "gate");
	thread_id thread = spawn_thread(
	    [](void* data) -> status_t { return acquire_sem((sem_id)(intptr_t)data); },
	    "a name longer than thirty-one bytes", B_NORMAL_PRIORITY, (void*)(intptr_t)gate);
	char name[B_OS_NAME_LENGTH];
	ASSERT_EQ(get_thread_name(thread, name, sizeof(name)), B_OK);
	// B_OS_NAME_LENGTH counts the closing zero, so 31 characters of the longer name remain.
	EXPECT_STREQ(name, "a name longer than thirty-one b");
	EXPECT_EQ(find_thread(name), thread);

	EXPECT_EQ(rename_thread(thread, "renamed"), B_OK);
	EXPECT_EQ(find_thread("renamed"), thread);
	// Renaming replaces the name; the old one no longer leads to the thread.
	EXPECT_EQ(find_thread("a name longer than thirty-one b"), B_NAME_NOT_FOUND);

	resume_thread(thread);
	release_sem(gate);
	wait_for_thread(thread, nullptr);
	// A thread that has ended is found neither by name nor by id.
	EXPECT_EQ(find_thread("renamed"), B_NAME_NOT_FOUND);
	EXPECT_EQ(get_thread_name(thread, name, sizeof(name)), B_BAD_THREAD_ID);
	delete_sem(gate);
}

TEST(Time, SnoozeWaitsAtLeastItsTimeOnTheSystemClock)
{
	bigtime_t start = system_time();
	EXPECT_EQ(snooze(20000), B_OK);
	EXPECT_GE(system_time() - start, 20000);
	start = system_time();
	// Takes a moment on the system clock, not a duration, so start is read anew just before.
	EXPECT_EQ(snooze_until(start + 10000, B_SYSTEM_TIMEBASE), B_OK);
	EXPECT_GE(system_time() - start, 10000);
	// The wall clock is in microseconds since 1970: later than 2020.
	EXPECT_GT(real_time_clock_usecs(), 1577836800LL * 1000000);
}

} // namespace
