// Loopers: delivery order and targets, the looper lock across threads, quitting, the loop hook.
#include "Recorder.h"

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Without a handler the message goes to the looper's preferred handler, which for a
// RecordingLooper is its recorder. A failed ASSERT leaves only this function, not the test that
// called it.
void Post(BLooper* looper, uint32 what, int32 number, BHandler* handler = nullptr)
{
	BMessage message(what);
	message.AddInt32("n", number);
	ASSERT_EQ(looper->PostMessage(&message, handler), B_OK);
}

} // namespace

TEST(Looper, DeliversInOrderToEachTarget)
{
	// Allocated with new and never deleted here, because Quit() deletes the looper.
	auto* looper = new RecordingLooper;
	Recorder other("other");
	// Needs no Lock() call: the constructor left the looper locked by this thread, and Run() has
	// not released it yet.
	looper->AddHandler(&other);
	thread_id thread = looper->Run();
	ASSERT_GT(thread, 0);
	char name[B_OS_NAME_LENGTH];
	ASSERT_EQ(get_thread_name(thread, name, sizeof(name)), B_OK);
	EXPECT_STREQ(name, "recording looper");

	for (int32 i = 0; i < 200; i++)
		Post(looper, 'ordr', i, i % 3 == 0 ? &other : nullptr);
	// Of the numbers 0 to 199, the multiples of three are 0, 3, up to 198, which makes 67; the
	// other 133 go to the recorder.
	ASSERT_TRUE(other.WaitFor(67));
	ASSERT_TRUE(looper->recorder.WaitFor(133));

	int32 expectOther = 0;
	for (const Received& received : other.Messages()) {
		EXPECT_EQ(received.number, expectOther);
		EXPECT_EQ(received.thread, thread);
		expectOther += 3;
	}
	int32 last = -1;
	for (const Received& received : looper->recorder.Messages()) {
		// Strictly rising numbers without a multiple of three, 133 of them below 200, leave no
		// room for a lost or repeated message.
		EXPECT_GT(received.number, last);
		EXPECT_NE(received.number % 3, 0);
		last = received.number;
	}

	// The handler is a local variable, so it is taken out before the looper goes. Both
	// RemoveHandler() and Quit() are called with the lock held.
	looper->Lock();
	looper->RemoveHandler(&other);
	looper->Quit();
}

TEST(Looper, TargetsFollowHandlersAndPreferredHandler)
{
	auto* looper = new RecordingLooper;
	Recorder foreign;
	BLooper elsewhere("elsewhere");
	elsewhere.AddHandler(&foreign);
	// The handler belongs to another looper, so the post is refused instead of being delivered
	// there.
	EXPECT_EQ(looper->PostMessage('forn', &foreign), B_MISMATCHED_VALUES);
	// The looper counts as its own first handler; the recorder is the second.
	EXPECT_EQ(looper->CountHandlers(), 2);
	EXPECT_EQ(looper->HandlerAt(0), looper);
	EXPECT_EQ(looper->IndexOf(&looper->recorder), 1);
	EXPECT_EQ(looper->recorder.Looper(), looper);
	EXPECT_EQ(looper->recorder.NextHandler(), looper);
	looper->Run();

	Post(looper, 'pref', 1);
	ASSERT_TRUE(looper->recorder.WaitFor(1));

	// Without a preferred handler a message goes to the looper itself, whose default answers
	// a waiting sender with "not understood".
	looper->Lock();
	looper->SetPreferredHandler(nullptr);
	looper->Unlock();
	BMessenger messenger(nullptr, looper);
	BMessage reply;
	ASSERT_EQ(messenger.SendMessage('self', &reply), B_OK);
	EXPECT_EQ(reply.what, (uint32)B_MESSAGE_NOT_UNDERSTOOD);
	// Still only the 'pref' message: 'self' did not reach the recorder.
	EXPECT_EQ(looper->recorder.Messages().size(), 1u);

	elsewhere.RemoveHandler(&foreign);
	looper->Lock();
	looper->Quit();
}

TEST(Looper, ConstructorLocksAndRunReleases)
{
	auto* looper = new RecordingLooper;
	EXPECT_TRUE(looper->IsLocked());
	EXPECT_EQ(looper->LockingThread(), find_thread(nullptr));
	std::atomic<status_t> fromOther{B_OK};
	// Joined at once, so the result is settled before it is checked. The wait is 10 milliseconds,
	// and this thread keeps the lock throughout.
	std::thread([&] { fromOther = looper->LockWithTimeout(10000); }).join();
	EXPECT_EQ(fromOther, B_TIMED_OUT);
	looper->Run();
	EXPECT_FALSE(looper->IsLocked());
	std::thread([&] {
		fromOther = looper->LockWithTimeout(1000000);
		looper->Unlock();
	}).join();
	EXPECT_EQ(fromOther, B_OK);
	looper->Lock();
	looper->Quit();
}

TEST(Looper, LockIsRecursiveAndExcludesOtherThreads)
{
	auto* looper = new RecordingLooper;
	looper->Run();

	ASSERT_TRUE(looper->Lock());
	ASSERT_TRUE(looper->Lock());
	// Each nested Lock() counts, and the looper is free only after as many Unlock() calls.
	EXPECT_EQ(looper->CountLocks(), 2);
	EXPECT_TRUE(looper->IsLocked());
	EXPECT_EQ(looper->LockingThread(), find_thread(nullptr));
	std::atomic<bool> lockedElsewhere{true};
	std::thread([&] { lockedElsewhere = looper->IsLocked(); }).join();
	EXPECT_FALSE(lockedElsewhere);

	// While this thread holds the lock nothing is dispatched.
	Post(looper, 'hold', 1);
	snooze(50000);
	EXPECT_TRUE(looper->recorder.Messages().empty());
	// Takes the count from 2 to 1, so the message must still wait; only the second Unlock() lets
	// it through.
	looper->Unlock();
	snooze(20000);
	EXPECT_TRUE(looper->recorder.Messages().empty());
	looper->Unlock();
	EXPECT_TRUE(looper->recorder.WaitFor(1));

	// The looper's dispatching and other threads' locked sections never overlap.
	struct Counting : BHandler {
		int64 count = 0;
		void MessageReceived(BMessage*) override
		{
			// Reading, sleeping and writing back is deliberately not atomic: if another thread's
			// locked section came in between, its increment would be lost and the final count too
			// low.
			int64 seen = count;
			snooze(10);
			count = seen + 1;
		}
	} counting;
	looper->Lock();
	looper->AddHandler(&counting);
	looper->Unlock();
	std::vector<std::thread> threads;
	for (int t = 0; t < 3; t++) {
		threads.emplace_back([&] {
			for (int i = 0; i < 300; i++) {
				// Each round adds two to the count, one through this message on the looper's
				// thread and one directly under the lock.
				looper->PostMessage('cnt1', &counting);
				looper->Lock();
				int64 seen = counting.count;
				counting.count = seen + 1;
				looper->Unlock();
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	BMessenger messenger(&counting);
	BMessage reply;
	// A synchronous round trip puts this thread behind every message posted before it.
	BMessage last('cnt1');
	// The handler sends no reply of its own, yet the call returns once the message has been dealt
	// with.
	ASSERT_EQ(messenger.SendMessage(&last, &reply), B_OK);
	looper->Lock();
	// Three threads with 300 rounds of two increments give 1800, and the last synchronous message
	// makes it 1801.
	EXPECT_EQ(counting.count, 3 * 300 * 2 + 1);
	looper->RemoveHandler(&counting);
	looper->Quit();
}

TEST(Looper, LockWithTimeoutGivesUp)
{
	auto* looper = new RecordingLooper;
	looper->Run();
	std::atomic<bool> held{false};
	std::atomic<bool> release{false};
	std::thread holder([&] {
		looper->Lock();
		held = true;
		while (!release)
			snooze(1000);
		looper->Unlock();
	});
	// Without this wait the main thread could take the lock first, and the timeouts below would
	// not happen.
	while (!held)
		snooze(1000);

	bigtime_t start = system_time();
	EXPECT_EQ(looper->LockWithTimeout(50000), B_TIMED_OUT);
	EXPECT_GE(system_time() - start, 50000);
	// A timeout of zero does not wait at all and has its own error code, distinct from
	// B_TIMED_OUT.
	EXPECT_EQ(looper->LockWithTimeout(0), B_WOULD_BLOCK);
	EXPECT_FALSE(looper->IsLocked());
	release = true;
	// The holder checks the flag about every millisecond, so five seconds is ample. The lock
	// gained here is the one Quit() needs.
	EXPECT_EQ(looper->LockWithTimeout(5000000), B_OK);
	holder.join();
	looper->Quit();
}

TEST(Looper, CurrentMessageCanBeKept)
{
	struct Keeper : BHandler {
		BMessage* kept = nullptr;
		bool sawCurrent = false;
		void MessageReceived(BMessage* message) override
		{
			sawCurrent = Looper()->CurrentMessage() == message;
			// Detaching hands the message over to the handler; otherwise the looper would dispose
			// of it after this call, and the test could not read it later.
			kept = Looper()->DetachCurrentMessage();
		}
	};
	auto* looper = new BLooper("keeper");
	Keeper keeper;
	looper->AddHandler(&keeper);
	looper->Run();
	BMessage message('keep');
	message.AddString("text", "still here");
	BMessenger(&keeper).SendMessage(&message);
	BMessage reply;
	BMessenger(looper).SendMessage('sync', &reply); // everything before it is done

	looper->Lock();
	ASSERT_NE(keeper.kept, nullptr);
	EXPECT_TRUE(keeper.sawCurrent);
	EXPECT_STREQ(keeper.kept->GetString("text", nullptr), "still here");
	EXPECT_TRUE(keeper.kept->WasDelivered());
	// Outside a dispatch there is no current message, and the detached one must not linger as
	// such.
	EXPECT_EQ(looper->CurrentMessage(), nullptr);
	// The looper gave up the message when it was detached, so the test has to delete it.
	delete keeper.kept;
	looper->RemoveHandler(&keeper);
	looper->Quit();
}

TEST(Looper, QuitFromAnotherThreadDeletesItBeforeReturning)
{
	bool deleted = false;
	auto* looper = new RecordingLooper("quitter", &deleted);
	thread_id thread = looper->Run();
	Post(looper, 'busy', 1);
	looper->Lock();
	looper->Lock(); // nested locks are all given up by Quit
	looper->Quit();
	// Read without waiting: Quit() returns to another thread only after the looper has been
	// destroyed.
	EXPECT_TRUE(deleted);
	EXPECT_EQ(BLooper::LooperForThread(thread), nullptr);

	// A looper that never ran is deleted at once.
	bool idleDeleted = false;
	(new RecordingLooper("idle", &idleDeleted))->Quit();
	EXPECT_TRUE(idleDeleted);
}

TEST(Looper, QuitRequestedDecides)
{
	// The answer and the count are atomic because the test's thread and the looper's both use
	// them. The deleted flag lives in the test, since it is read when the object is gone.
	struct Reluctant : BLooper {
		std::atomic<bool> agree{false};
		std::atomic<int> asked{0};
		bool* deleted;
		explicit Reluctant(bool* flag) : BLooper("reluctant"), deleted(flag) {}
		~Reluctant() override { *deleted = true; }
		bool QuitRequested() override
		{
			asked++;
			return agree;
		}
	};
	bool deleted = false;
	auto* looper = new Reluctant(&deleted);
	looper->Run();
	BMessenger messenger(looper);
	BMessage reply;
	ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED, &reply), B_OK);
	EXPECT_EQ(reply.what, (uint32)B_REPLY);
	// The default is the opposite of the expected value, so a reply without a "result" field fails
	// the check too.
	EXPECT_FALSE(reply.GetBool("result", true));
	EXPECT_EQ(looper->asked, 1);
	EXPECT_TRUE(messenger.IsValid());

	looper->agree = true;
	ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED, &reply), B_OK);
	EXPECT_TRUE(reply.GetBool("result", false));
	// The looper deletes itself on its own thread right after the reply.
	for (int i = 0; i < 500 && messenger.IsValid(); i++)
		snooze(1000);
	// The loop above waits at most about half a second for the messenger to lose its target.
	EXPECT_FALSE(messenger.IsValid());
	EXPECT_TRUE(deleted);
}

TEST(Looper, LoopCycleRunsAfterMessagesAndAtWakeUp)
{
	// Counts the hook's two kinds of call apart: after a message, and when the wake-up time has
	// come.
	struct Ticking : BLooper {
		std::atomic<int> afterMessage{0};
		std::atomic<int> wokenUp{0};
		std::atomic<thread_id> thread{-1};
		std::atomic<bool> locked{false};
		Ticking() : BLooper("ticking") {}
		// The wake-up time is absolute, here 10 milliseconds from now.
		void Start() { SetWakeUpTime(system_time() + 10000); }
		void LoopCycle(bool timedOut) override
		{
			thread = find_thread(nullptr);
			locked = IsLocked();
			if (!timedOut) {
				afterMessage++;
				return;
			}
			// A wake-up time serves once. The first and second wake-ups set a new one and the
			// third does not, so the count stops at 3.
			if (++wokenUp < 3)
				SetWakeUpTime(system_time() + 10000);
		}
	};
	auto* looper = new Ticking;
	thread_id thread = looper->Run();
	looper->PostMessage('one');
	looper->PostMessage('two');
	looper->Start();
	for (int i = 0; i < 2000 && looper->wokenUp < 3; i++)
		snooze(1000);
	snooze(50000); // no further wake-up without a new time
	looper->Lock();
	EXPECT_EQ(looper->wokenUp, 3);
	// One call for each of the two posted messages; the wake-ups are not counted here.
	EXPECT_EQ(looper->afterMessage, 2);
	EXPECT_EQ(looper->thread, thread);
	EXPECT_TRUE(looper->locked);
	EXPECT_EQ(BLooper::LooperForThread(thread), looper);
	// The test's own thread runs no looper, so the lookup finds none.
	EXPECT_EQ(BLooper::LooperForThread(find_thread(nullptr)), nullptr);
	looper->Quit();
}
