/*
 * Addresses loopers and handlers by token and sends messages to them. Tokens are looked up in the
 * registry at each use, so a messenger can outlive its target and merely stops resolving. The
 * sending calls end in Deliver, which queues a private copy on the looper's port. A synchronous
 * send also attaches a reply slot to that copy and then blocks on the waiter behind it.
 */
#include <Messenger.h>

#include <AppDefs.h>
#include <Application.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>

#include "AppPrivate.h"

#include <strings.h>
#include <tuple>
#include <unistd.h>

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
{
	status_t status = SetTo(handler, looper);
	if (result != nullptr)
		*result = status;
}

// A negative team matches any; otherwise it must be this process. The signature is compared
// without regard to case. On a mismatch the tokens keep their initial -1 and the result is
// B_BAD_VALUE.
BMessenger::BMessenger(const char* signature, team_id team, status_t* result)
{
	status_t status = B_BAD_VALUE;
	if (signature != nullptr && be_app != nullptr && (team < 0 || team == (team_id)getpid()) &&
	    strcasecmp(signature, be_app->Signature()) == 0)
		status = SetTo(be_app);
	if (result != nullptr)
		*result = status;
}

status_t BMessenger::SetTo(const BHandler* handler, const BLooper* looper)
{
	// Both tokens are cleared first and set only after the checks, so a failed call leaves no
	// trace of the previous target.
	fLooperToken = -1;
	fHandlerToken = -1;
	if (handler == nullptr) {
		if (looper == nullptr)
			return B_BAD_VALUE;
		fLooperToken = looper->fToken;
		return B_OK;
	}
	BLooper* owner = handler->Looper();
	if (owner == nullptr)
		return B_BAD_HANDLER;
	if (looper != nullptr && looper != owner)
		return B_MISMATCHED_VALUES;
	fLooperToken = owner->fToken;
	fHandlerToken = handler->fToken;
	return B_OK;
}

// Compares tokens, not resolved targets: (5, -1) and (5, 9) differ even if handler 9 is the
// preferred handler of looper 5.
bool BMessenger::operator==(const BMessenger& other) const
{
	return fLooperToken == other.fLooperToken && fHandlerToken == other.fHandlerToken;
}

// Orders by looper first, then by handler, so (3, 9) comes before (5, -1). This agrees with
// operator== and suits sorted containers.
bool BMessenger::operator<(const BMessenger& other) const
{
	return std::tie(fLooperToken, fHandlerToken) <
	       std::tie(other.fLooperToken, other.fHandlerToken);
}

bool BMessenger::IsValid() const
{
	return BPrivate::Registry::Default().Resolve(fLooperToken, fHandlerToken) == B_OK;
}

bool BMessenger::IsTargetLocal() const
{
	return IsValid();
}

team_id BMessenger::Team() const
{
	return IsValid() ? (team_id)getpid() : -1;
}

// A null handler with a looper means the preferred handler; when both are null, the target did not
// resolve. No lock is held on return, so the caller must ensure that the target stays alive.
BHandler* BMessenger::Target(BLooper** looper) const
{
	BLooper* targetLooper = nullptr;
	BHandler* handler = nullptr;
	if (BPrivate::Registry::Default().Resolve(fLooperToken, fHandlerToken, nullptr, &targetLooper,
	                                          &handler) != B_OK) {
		targetLooper = nullptr;
		handler = nullptr;
	}
	if (looper != nullptr)
		*looper = targetLooper;
	return handler;
}

bool BMessenger::LockTarget() const
{
	return LockTargetWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BMessenger::LockTargetWithTimeout(bigtime_t timeout) const
{
	std::shared_ptr<BPrivate::LooperPort> port;
	// Only the looper is resolved: its lock can be taken even when the handler is gone.
	status_t status = BPrivate::Registry::Default().Resolve(fLooperToken, -1, &port);
	if (status != B_OK)
		return B_BAD_VALUE;
	// The port outlives its looper: locking a looper that quits meanwhile fails cleanly.
	return port->Lock(timeout);
}

status_t BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
	BMessage message(command);
	return SendMessage(&message, replyTo);
}

status_t BMessenger::SendMessage(BMessage* message, BHandler* replyTo, bigtime_t timeout) const
{
	BMessenger replyAddress;
	// Without a handler, replies go to the application; without an application the message has no
	// return address.
	if (replyTo != nullptr)
		replyAddress = BMessenger(replyTo);
	else if (be_app != nullptr)
		replyAddress = be_app_messenger;
	return SendMessage(message, replyAddress, timeout);
}

status_t BMessenger::SendMessage(BMessage* message, BMessenger replyTo, bigtime_t timeout) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	return Deliver(message, replyTo, timeout);
}

status_t BMessenger::SendMessage(uint32 command, BMessage* reply) const
{
	BMessage message(command);
	return SendMessage(&message, reply);
}

status_t BMessenger::SendMessage(BMessage* message, BMessage* reply, bigtime_t deliveryTimeout,
                                 bigtime_t replyTimeout) const
{
	if (message == nullptr || reply == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<BPrivate::LooperPort> port;
	status_t status = BPrivate::Registry::Default().Resolve(fLooperToken, fHandlerToken, &port);
	if (status != B_OK)
		return status;
	// The target could only answer after this thread let go of it.
	thread_id self = find_thread(nullptr);
	{
		// This scope must close before Deliver, which locks the same non-recursive mutex again.
		std::lock_guard<std::mutex> lock(port->lockMutex);
		if (port->thread == self || (port->owner == self && port->lockCount > 0))
			return B_MESSAGE_TO_SELF;
	}

	auto waiter = std::make_shared<BPrivate::ReplyWaiter>();
	// The slot is handed over and not kept here, so it lives only as long as the copies of the
	// message. This thread keeps just the waiter.
	status = Deliver(message, BMessenger(), deliveryTimeout,
	                 std::make_shared<BPrivate::ReplySlot>(waiter));
	if (status != B_OK)
		return status;
	std::unique_ptr<BMessage> answer = waiter->Wait(replyTimeout);
	if (!answer)
		return B_TIMED_OUT;
	*reply = *answer;
	// B_OK says only that something came back: callers must still check reply->what for
	// B_NO_REPLY.
	return B_OK;
}

status_t BMessenger::Deliver(const BMessage* message, const BMessenger& replyTo, bigtime_t timeout,
                             std::shared_ptr<BPrivate::ReplySlot> waiter) const
{
	std::shared_ptr<BPrivate::LooperPort> port;
	status_t status = BPrivate::Registry::Default().Resolve(fLooperToken, fHandlerToken, &port);
	if (status != B_OK)
		return status;

	// The caller keeps its message. The copy starts with fresh delivery state, so forwarding a
	// received message does not pass on its old waiter or return address; only isReply survives.
	auto copy = std::make_unique<BMessage>(*message);
	bool isReply = copy->fDelivery.isReply;
	copy->fDelivery = BMessage::Delivery();
	copy->fDelivery.isReply = isReply;
	copy->fDelivery.targetToken = fHandlerToken;
	copy->fDelivery.replyLooperToken = replyTo.fLooperToken;
	copy->fDelivery.replyHandlerToken = replyTo.fHandlerToken;
	copy->fDelivery.waiter = std::move(waiter);

	// The looper's own thread never waits for room in its own queue.
	bool force = timeout == BPrivate::kQueueAlways;
	// Waiting there would never end, as that thread is the one that empties the queue. A timeout
	// of kQueueAlways asks for the same treatment from any thread.
	if (!force) {
		std::lock_guard<std::mutex> lock(port->lockMutex);
		force = port->thread == find_thread(nullptr);
	}
	return port->Enqueue(std::move(copy), force ? 0 : timeout, force);
}
