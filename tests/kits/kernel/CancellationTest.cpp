// kill_thread: a request honoured at the kit's waits and at explicit checks, with the thread's
// own clean-up run.
#include <OS.h>

#include <gtest/gtest.h>

#include <atomic>
#include <unistd.h>

namespace {

// Gives a semaphore unit back when the thread unwinds, as code holding a lock would.
class SemHolder {
public:
	// fHeld records whether the unit was really taken, so a failed acquire gives nothing back. If
	// the thread unwinds out of this very wait, the object was never completed and its destructor
	// does not run.
	explicit SemHolder(sem_id sem) : fSem(sem) { fHeld = acquire_sem(sem) == B_OK; }
	~SemHolder()
	{
		if (fHeld)
			release_sem(fSem);
	}
	bool Held() const { return fHeld; }

private:
	sem_id fSem;
	bool fHeld = false;
};

// Shared by the test and its thread, hence the atomic flags. It lives on the test's stack, so a
// test collects its thread with wait_for_thread() before leaving.
struct Scenario {
	sem_id held = -1;  // taken by the thread and given back by its clean-up
	sem_id never = -1; // never released
	std::atomic<bool> cleanedUp{false};
	std::atomic<bool> pastTheWait{false};
	std::atomic<bool> started{false};
	int pipe[2] = {-1, -1};
	// -1 until read() has returned; 0 would mean the end of the file.
	std::atomic<int> readBytes{-1};

	Scenario()
	{
		held = create_sem(1, "held");
		never = create_sem(0, "never");
	}
	~Scenario()
	{
		delete_sem(held);
		// Deleting the semaphore also wakes a thread still waiting for it, such as the inner one
		// of the wait_for_thread() case.
		delete_sem(never);
		// Only the test that reads from a pipe opens one, and pipe() sets both ends together, so
		// one check covers both.
		if (pipe[0] >= 0) {
			close(pipe[0]);
			close(pipe[1]);
		}
	}
};

struct CleanUp {
	Scenario& scenario;
	// This runs on an ordinary return as well, so the tests check pastTheWait too, to tell a kill
	// from a normal end.
	~CleanUp() { scenario.cleanedUp = true; }
};

// Runs a thread over the scenario, waits until blocked() says it is where it should be, kills
// it and collects it.
status_t KillWhen(thread_func func, Scenario& scenario, bool (*blocked)(Scenario&))
{
	// A spawned thread stays suspended until resume_thread().
	thread_id thread = spawn_thread(func, "victim", B_NORMAL_PRIORITY, &scenario);
	EXPECT_GT(thread, 0);
	resume_thread(thread);
	// Polls every millisecond, 5000 times at most, so a thread that never gets there fails the
	// check after some 5 seconds instead of hanging the test.
	for (int i = 0; i < 5000 && !blocked(scenario); i++)
		snooze(1000);
	EXPECT_TRUE(blocked(scenario));
	EXPECT_EQ(kill_thread(thread), B_OK);
	// Starts as B_OK, so a value that was never filled in cannot pass for the B_INTERRUPTED the
	// callers expect.
	status_t exitValue = B_OK;
	EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	return exitValue;
}

bool WaitingForNever(Scenario& scenario)
{
	int32 count = 0;
	get_sem_count(scenario.never, &count);
	// A negative count is the number of waiting threads. The semaphore starts at 0, so -1 means
	// the one thread is really blocked in acquire_sem().
	return count == -1;
}

bool Started(Scenario& scenario)
{
	// The flag is set just before the blocking call, so the kill may arrive shortly before the
	// wait or during it. Both have to end the same way.
	return scenario.started;
}

TEST(Cancellation, WakesAThreadBlockedInAcquireSem)
{
	Scenario scenario;
	status_t exitValue = KillWhen(
	    [](void* data) -> status_t {
		    Scenario& s = *(Scenario*)data;
		    CleanUp cleanUp{s};
		    // Declared after cleanUp and so destroyed before it: the unit is back by the time
		    // cleanedUp is set.
		    SemHolder holder(s.held);
		    acquire_sem(s.never);
		    s.pastTheWait = true;
		    return B_OK;
	    },
	    scenario, WaitingForNever);
	EXPECT_EQ(exitValue, B_INTERRUPTED);
	EXPECT_TRUE(scenario.cleanedUp);
	EXPECT_FALSE(scenario.pastTheWait);
	// The unit it held is back, and the one it waited for was not taken.
	int32 count = -1;
	EXPECT_EQ(get_sem_count(scenario.held, &count), B_OK);
	EXPECT_EQ(count, 1);
	// 0 and not -1: the killed thread no longer counts as a waiter.
	EXPECT_EQ(get_sem_count(scenario.never, &count), B_OK);
	EXPECT_EQ(count, 0);
}

TEST(Cancellation, WakesThreadsInEveryBlockingCall)
{
	thread_func blockers[] = {
	    [](void* data) -> status_t {
		    Scenario& s = *(Scenario*)data;
		    CleanUp cleanUp{s};
		    s.started = true;
		    snooze(B_INFINITE_TIMEOUT);
		    s.pastTheWait = true;
		    return B_OK;
	    },
	    [](void* data) -> status_t {
		    Scenario& s = *(Scenario*)data;
		    CleanUp cleanUp{s};
		    s.started = true;
		    // The timeout is 60 seconds, far beyond the 5 that KillWhen() polls, so it is the kill
		    // that ends the wait.
		    acquire_sem_etc(s.never, 1, B_RELATIVE_TIMEOUT, 60000000);
		    s.pastTheWait = true;
		    return B_OK;
	    },
	    [](void* data) -> status_t {
		    Scenario& s = *(Scenario*)data;
		    CleanUp cleanUp{s};
		    // Waits for a thread that waits for a semaphore nobody releases.
		    thread_id inner = spawn_thread(
		        [](void* sem) -> status_t { return acquire_sem((sem_id)(intptr_t)sem); }, "inner",
		        B_NORMAL_PRIORITY, (void*)(intptr_t)s.never);
		    resume_thread(inner);
		    s.started = true;
		    wait_for_thread(inner, nullptr);
		    s.pastTheWait = true;
		    return B_OK;
	    },
	};
	for (size_t i = 0; i < std::size(blockers); i++) {
		SCOPED_TRACE(i);
		// A fresh scenario each time, as a flag left from the blocker before would make Started()
		// true too early.
		Scenario scenario;
		EXPECT_EQ(KillWhen(blockers[i], scenario, Started), B_INTERRUPTED);
		EXPECT_TRUE(scenario.cleanedUp);
		EXPECT_FALSE(scenario.pastTheWait);
	}
}

TEST(Cancellation, LongWorkStopsAtItsChecks)
{
	Scenario scenario;
	status_t exitValue = KillWhen(
	    [](void* data) -> status_t {
		    Scenario& s = *(Scenario*)data;
		    CleanUp cleanUp{s};
		    s.started = true;
		    volatile uint64 work = 0;
		    // This call only reports the request and lets the loop end in its own time. The thread
		    // is ended by check_thread_cancel() after it, before pastTheWait can be set.
		    while (!thread_cancel_requested())
			    work = work + 1;
		    check_thread_cancel();
		    s.pastTheWait = true;
		    return B_OK;
	    },
	    scenario, Started);
	EXPECT_EQ(exitValue, B_INTERRUPTED);
	EXPECT_TRUE(scenario.cleanedUp);
	EXPECT_FALSE(scenario.pastTheWait);
}

TEST(Cancellation, DoesNotCancelCallsOutsideTheKit)
{
	Scenario scenario;
	ASSERT_EQ(pipe(scenario.pipe), 0);
	thread_id thread = spawn_thread(
	    [](void* data) -> status_t {
		    Scenario& s = *(Scenario*)data;
		    CleanUp cleanUp{s};
		    s.started = true;
		    char buffer[4];
		    s.readBytes = (int)read(s.pipe[0], buffer, sizeof(buffer));
		    // The first wait of the kit after the kill. The request left pending during read()
		    // takes effect here, so readBytes is set but pastTheWait is not.
		    snooze(1000);
		    s.pastTheWait = true;
		    return B_OK;
	    },
	    "reader", B_NORMAL_PRIORITY, &scenario);
	resume_thread(thread);
	while (!scenario.started)
		snooze(1000);
	EXPECT_EQ(kill_thread(thread), B_OK);
	// Leaves 20 milliseconds in which a kill that wrongly broke into read() would show.
	snooze(20000);
	// Still inside read(), which the request does not interrupt.
	thread_info info;
	EXPECT_EQ(get_thread_info(thread, &info), B_OK);
	EXPECT_EQ(scenario.readBytes, -1);
	// Three bytes fit the buffer of four, so read() returns 3 and the thread goes on to its
	// snooze().
	ASSERT_EQ(write(scenario.pipe[1], "abc", 3), 3);
	status_t exitValue = B_OK;
	EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_EQ(scenario.readBytes, 3);
	EXPECT_EQ(exitValue, B_INTERRUPTED);
	EXPECT_FALSE(scenario.pastTheWait);
	EXPECT_TRUE(scenario.cleanedUp);
}

TEST(Cancellation, ASuspendedThreadEndsWithoutRunning)
{
	Scenario scenario;
	thread_id thread = spawn_thread(
	    [](void* data) -> status_t {
		    ((Scenario*)data)->started = true;
		    return B_OK;
	    },
	    "never started", B_NORMAL_PRIORITY, &scenario);
	// The thread was never resumed, so the kill has to work on one that is still suspended. The
	// flag shows that its function was not entered.
	EXPECT_EQ(kill_thread(thread), B_OK);
	status_t exitValue = B_OK;
	EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_EQ(exitValue, B_INTERRUPTED);
	EXPECT_FALSE(scenario.started);
}

TEST(Cancellation, KillingItselfExitsAtOnce)
{
	Scenario scenario;
	thread_id thread = spawn_thread(
	    [](void* data) -> status_t {
		    Scenario& s = *(Scenario*)data;
		    CleanUp cleanUp{s};
		    // find_thread(nullptr) is the calling thread. The kill must not return, since no other
		    // wait or check follows at which it could take effect.
		    kill_thread(find_thread(nullptr));
		    s.pastTheWait = true;
		    return B_OK;
	    },
	    "suicidal", B_NORMAL_PRIORITY, &scenario);
	resume_thread(thread);
	status_t exitValue = B_OK;
	EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_EQ(exitValue, B_INTERRUPTED);
	EXPECT_TRUE(scenario.cleanedUp);
	EXPECT_FALSE(scenario.pastTheWait);
}

TEST(Cancellation, RefusedForEndedUnknownAndForeignThreads)
{
	thread_id thread =
	    spawn_thread([](void*) -> status_t { return B_OK; }, "short", B_NORMAL_PRIORITY, nullptr);
	resume_thread(thread);
	thread_info info;
	// The thread's info is gone once it has ended, even before anyone collects it. The kill is
	// thus refused in both states: ended but not collected, and collected.
	while (get_thread_info(thread, &info) == B_OK)
		snooze(1000);
	EXPECT_EQ(kill_thread(thread), B_BAD_THREAD_ID);
	EXPECT_EQ(wait_for_thread(thread, nullptr), B_OK);
	EXPECT_EQ(kill_thread(thread), B_BAD_THREAD_ID);
	EXPECT_EQ(kill_thread(-1), B_BAD_THREAD_ID);
	// The main thread is not the kit's to stop.
	EXPECT_EQ(kill_thread(find_thread(nullptr)), B_NOT_ALLOWED);
}

} // namespace
