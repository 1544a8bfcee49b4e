// Messengers and replies: across threads, synchronous and not, and targets that are gone.
#include "Recorder.h"
#include "../../support/WaitUntil.h"

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Answers 'ask?' with 'ans!' carrying the question's number plus one; keeps 'keep' messages
// without answering; replies twice to 'twic'.
class Answerer : public BHandler {
public:
	Answerer() : BHandler("answerer") {}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
		case 'ask?': {
			waiting = message->IsSourceWaiting();
			BMessage answer('ans!');
			answer.AddInt32("n", message->GetInt32("n", 0) + 1);
			message->SendReply(&answer);
			break;
		}
		case 'twic':
			first = message->SendReply('one');
			second = message->SendReply('two');
			break;
		case 'keep':
			// Detaching takes the message from the looper, which would otherwise destroy it after
			// this call. Destroying it unanswered would release the waiting sender with
			// B_NO_REPLY.
			kept.reset(Looper()->DetachCurrentMessage());
			break;
		case 'self': {
			BMessage reply;
			selfStatus = BMessenger(this).SendMessage('ask?', &reply);
			break;
		}
		default:
			BHandler::MessageReceived(message);
		}
	}

	// These are written on the looper's thread and read by the test, hence atomic. B_ERROR means
	// that no status has been stored yet. kept is not atomic; the looper's lock guards it instead.
	std::atomic<bool> waiting{false};
	std::atomic<status_t> first{B_ERROR};
	std::atomic<status_t> second{B_ERROR};
	std::atomic<status_t> selfStatus{B_ERROR};
	std::unique_ptr<BMessage> kept;
};

// A running looper holding an answerer, quit at the end of each test.
class MessengerTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		looper = new RecordingLooper("answering");
		looper->AddHandler(&answerer);
		looper->Run();
	}

	void TearDown() override
	{
		if (looper == nullptr)
			return;
		looper->Lock();
		// Quit destroys the looper, while answerer belongs to the fixture, so it is taken out
		// first. Both calls are made with the looper locked.
		looper->RemoveHandler(&answerer);
		looper->Quit();
	}

	RecordingLooper* looper = nullptr;
	Answerer answerer;
};

} // namespace

TEST_F(MessengerTest, SynchronousReplyAcrossThreads)
{
	BMessenger messenger(&answerer);
	EXPECT_TRUE(messenger.IsValid());
	EXPECT_TRUE(messenger.IsTargetLocal());
	std::vector<std::thread> threads;
	std::atomic<int> right{0};
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&, t] {
			for (int i = 0; i < 50; i++) {
				BMessage question('ask?');
				// Gives all 200 questions distinct numbers, so a reply that reaches the wrong
				// thread is noticed: the last question of thread 3 sends 3049 and accepts only
				// 3050.
				question.AddInt32("n", t * 1000 + i);
				BMessage reply;
				if (messenger.SendMessage(&question, &reply) == B_OK && reply.what == 'ans!' &&
				    reply.GetInt32("n", 0) == t * 1000 + i + 1 && reply.IsReply())
					right++;
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	EXPECT_EQ(right, 200);
	EXPECT_TRUE(answerer.waiting);
}

TEST_F(MessengerTest, AsynchronousReplyReachesTheReplyHandler)
{
	auto* asker = new RecordingLooper("asker");
	asker->Run();
	BMessage question('ask?');
	question.AddInt32("n", 41);
	ASSERT_EQ(BMessenger(&answerer).SendMessage(&question, &asker->recorder), B_OK);
	ASSERT_TRUE(asker->recorder.WaitFor(1));
	Received received = asker->recorder.Messages()[0];
	EXPECT_EQ(received.what, (uint32)'ans!');
	EXPECT_EQ(received.number, 42);
	EXPECT_EQ(received.thread, asker->Thread());
	// The answerer stored this before it replied, so it is final by now. A sender that named a
	// reply handler does not count as waiting.
	EXPECT_FALSE(answerer.waiting);

	// Only one reply per message.
	BMessage twice('twic');
	ASSERT_EQ(BMessenger(&answerer).SendMessage(&twice, &asker->recorder), B_OK);
	// The recorder's count is cumulative: the earlier 'ans!' and now 'one' make two.
	ASSERT_TRUE(asker->recorder.WaitFor(2));
	// The reply can arrive before the answerer has stored what the second reply returned.
	EXPECT_TRUE(WaitUntil([&] { return answerer.second != B_ERROR; }));
	EXPECT_EQ(answerer.first, B_OK);
	EXPECT_EQ(answerer.second, B_DUPLICATE_REPLY);
	asker->Lock();
	asker->Quit();
}

TEST_F(MessengerTest, ReplyNamesItsQuestion)
{
	struct Checker : BHandler {
		std::atomic<bool> right{false};
		void MessageReceived(BMessage* message) override
		{
			const BMessage* previous = message->Previous();
			right = message->IsReply() && previous != nullptr && previous->what == 'ask?' &&
			        previous->GetInt32("n", 0) == 7;
		}
	} checker;
	auto* asker = new BLooper("checker");
	asker->AddHandler(&checker);
	asker->Run();
	BMessage question('ask?');
	question.AddInt32("n", 7);
	BMessenger(&answerer).SendMessage(&question, &checker);
	BMessage done;
	// A synchronous send returns after the looper has dealt with the message, and so with what was
	// queued before it. The call to the answerer makes sure the question was answered, and the
	// last one to the asker that this reply was handled. Only then is checker.right final.
	BMessenger(asker).SendMessage('sync', &done);
	BMessenger(&answerer).SendMessage('sync', &done);
	BMessenger(asker).SendMessage('sync', &done);
	EXPECT_TRUE(checker.right);
	asker->Lock();
	asker->RemoveHandler(&checker);
	asker->Quit();
}

TEST_F(MessengerTest, NoReplyUntilTheLastCopyIsGone)
{
	// Not answered: the sender hears B_NO_REPLY once the message is destroyed.
	BMessage reply;
	// The recorder does not answer. The send itself still returns B_OK; only the what code of the
	// reply tells that no answer came.
	ASSERT_EQ(BMessenger(&looper->recorder).SendMessage('hush', &reply), B_OK);
	EXPECT_EQ(reply.what, (uint32)B_NO_REPLY);

	// Kept by the handler: the sender waits, and a later reply from another thread wins.
	std::atomic<bool> answered{false};
	std::thread sender([&] {
		BMessage kept;
		if (BMessenger(&answerer).SendMessage('keep', &kept) == B_OK && kept.what == 'late')
			answered = true;
	});
	while (true) {
		// The lock guards answerer.kept, which the looper's thread fills in. It is released
		// between polls so that the looper can get to the message.
		looper->Lock();
		bool have = answerer.kept != nullptr;
		looper->Unlock();
		if (have)
			break;
		snooze(1000);
	}
	looper->Lock();
	std::unique_ptr<BMessage> kept = std::move(answerer.kept);
	looper->Unlock();
	EXPECT_TRUE(kept->IsSourceWaiting());
	BMessage copy(*kept);
	kept.reset(); // a copy still holds the sender
	// Twenty milliseconds in which the sender would wake up if losing one of the two copies
	// already counted as no reply.
	snooze(20000);
	EXPECT_FALSE(answered);
	std::thread([&] { copy.SendReply('late'); }).join();
	sender.join();
	EXPECT_TRUE(answered);
	EXPECT_FALSE(copy.IsSourceWaiting());
}

TEST_F(MessengerTest, TimeOuts)
{
	// No reply in time.
	BMessage reply;
	bigtime_t start = system_time();
	BMessage keep('keep');
	// Delivery may take any time, but the reply only 30000 microseconds. The answerer keeps the
	// message, so neither an answer nor B_NO_REPLY ends the wait earlier.
	EXPECT_EQ(BMessenger(&answerer).SendMessage(&keep, &reply, B_INFINITE_TIMEOUT, 30000),
	          B_TIMED_OUT);
	EXPECT_GE(system_time() - start, 30000);

	// A full queue: with the looper locked here nothing leaves it.
	auto* small = new RecordingLooper("small", nullptr, 2);
	small->Run();
	BMessenger messenger(nullptr, small);
	small->Lock();
	for (int i = 0; i < 2; i++)
		ASSERT_EQ(messenger.SendMessage('fill'), B_OK);
	BMessage more('more');
	// The two 'fill' messages use up the capacity of 2. A time limit that runs out gives
	// B_TIMED_OUT, while a limit of 0 does not wait at all and gives B_WOULD_BLOCK.
	EXPECT_EQ(messenger.SendMessage(&more, (BHandler*)nullptr, 20000), B_TIMED_OUT);
	EXPECT_EQ(messenger.SendMessage(&more, (BHandler*)nullptr, 0), B_WOULD_BLOCK);
	// PostMessage neither waits nor fails: a thread feeding a busy looper is never held up.
	std::thread poster([&] {
		for (int i = 0; i < 10; i++)
			small->PostMessage('post');
	});
	poster.join();
	EXPECT_TRUE(small->recorder.Messages().empty());
	small->Unlock();
	// Two 'fill' and ten 'post' messages make 12; the refused 'more' messages were never queued.
	EXPECT_TRUE(small->recorder.WaitFor(12));
	small->Lock();
	small->Quit();
}

TEST_F(MessengerTest, SynchronousSendToItselfFails)
{
	BMessenger(&answerer).SendMessage('self');
	BMessage reply;
	// This round trip makes sure that 'self', queued earlier, has been handled and selfStatus
	// stored.
	BMessenger(looper).SendMessage('sync', &reply);
	EXPECT_EQ(answerer.selfStatus, B_MESSAGE_TO_SELF);

	looper->Lock();
	// Holding the looper's lock is refused just like being its thread: waiting for the reply would
	// keep the looper from ever producing it.
	EXPECT_EQ(BMessenger(&answerer).SendMessage('ask?', &reply), B_MESSAGE_TO_SELF);
	looper->Unlock();
}

TEST_F(MessengerTest, TargetsThatAreGone)
{
	// A handler that left its looper.
	Recorder leaving("leaving");
	looper->Lock();
	looper->AddHandler(&leaving);
	looper->Unlock();
	BMessenger toHandler(&leaving);
	EXPECT_TRUE(toHandler.IsValid());
	BLooper* found = nullptr;
	EXPECT_EQ(toHandler.Target(&found), &leaving);
	EXPECT_EQ(found, looper);

	// A message queued for it before it left is dropped: the sender hears B_NO_REPLY.
	looper->Lock();
	std::atomic<uint32> late{0};
	std::thread sender([&] {
		BMessage reply;
		BMessenger(&leaving).SendMessage('gone', &reply);
		late = reply.what;
	});
	// With the lock held here, the message can reach the queue but cannot be dispatched. The loop
	// makes sure it is queued before the handler leaves.
	while (!looper->IsMessageWaiting())
		snooze(1000);
	looper->RemoveHandler(&leaving);
	looper->Unlock();
	sender.join();
	EXPECT_EQ(late, (uint32)B_NO_REPLY);
	EXPECT_TRUE(leaving.Messages().empty());
	EXPECT_FALSE(toHandler.IsValid());
	EXPECT_EQ(toHandler.SendMessage('gone'), B_BAD_HANDLER);

	// A looper that quit.
	BMessenger toLooper(looper);
	BMessenger toPreferred(nullptr, looper);
	looper->Lock();
	looper->RemoveHandler(&answerer);
	looper->Quit();
	// Quit has destroyed the looper; null keeps TearDown from using it again.
	looper = nullptr;
	// Both messengers were made while the looper lived, one naming the looper itself and the other
	// its preferred handler. Either way the lost target must be reported as an error.
	for (const BMessenger& messenger : {toLooper, toPreferred}) {
		EXPECT_FALSE(messenger.IsValid());
		EXPECT_EQ(messenger.SendMessage('gone'), B_BAD_PORT_ID);
		BMessage reply;
		EXPECT_EQ(messenger.SendMessage('gone', &reply), B_BAD_PORT_ID);
		EXPECT_FALSE(messenger.LockTarget());
		EXPECT_EQ(messenger.LockTargetWithTimeout(1000), B_BAD_VALUE);
		BLooper* target = looper;
		EXPECT_EQ(messenger.Target(&target), nullptr);
		EXPECT_EQ(target, nullptr);
	}
	EXPECT_FALSE(BMessenger().IsValid());
}

TEST_F(MessengerTest, LockTargetAndIdentity)
{
	BMessenger messenger(&answerer);
	EXPECT_EQ(messenger, BMessenger(&answerer, looper));
	EXPECT_NE(messenger, BMessenger(looper));
	status_t result = B_OK;
	BLooper other("other");
	BMessenger mismatched(&answerer, &other, &result);
	EXPECT_EQ(result, B_MISMATCHED_VALUES);
	EXPECT_FALSE(mismatched.IsValid());
	Recorder loose;
	// A handler that is in no looper cannot be a target.
	BMessenger(&loose, nullptr, &result);
	EXPECT_EQ(result, B_BAD_HANDLER);

	ASSERT_TRUE(messenger.LockTarget());
	EXPECT_TRUE(looper->IsLocked());
	std::atomic<status_t> fromOther{B_OK};
	std::thread([&] { fromOther = messenger.LockTargetWithTimeout(10000); }).join();
	EXPECT_EQ(fromOther, B_TIMED_OUT);
	// The lock has to be released before the send at the end, because a thread holding the
	// target's lock gets B_MESSAGE_TO_SELF for a synchronous send.
	looper->Unlock();

	// A messenger carried inside a message, flattened and back, still reaches its target.
	BMessage carrier;
	carrier.AddMessenger("target", messenger);
	std::vector<char> flat(carrier.FlattenedSize());
	carrier.Flatten(flat.data(), flat.size());
	BMessage restored;
	ASSERT_EQ(restored.Unflatten(flat.data(), flat.size()), B_OK);
	BMessenger carried;
	ASSERT_EQ(restored.FindMessenger("target", &carried), B_OK);
	EXPECT_EQ(carried, messenger);
	BMessage reply;
	ASSERT_EQ(carried.SendMessage('ask?', &reply), B_OK);
	EXPECT_EQ(reply.what, (uint32)'ans!');
}
