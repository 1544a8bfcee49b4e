// A delivered message's return address, replies and drop information.
#include <Message.h>

#include <AppDefs.h>
#include <Handler.h>
#include <Messenger.h>

#include "AppPrivate.h"

bool BMessage::WasDelivered() const
{
	return fDelivery.delivered;
}

// `replied` belongs to this copy alone, while `completed` is shared through the waiter, so a reply
// sent from another copy ends the wait here too. The flag is read under the waiter's mutex because
// another thread may be setting it.
bool BMessage::IsSourceWaiting() const
{
	if (!fDelivery.waiter || fDelivery.replied)
		return false;
	BPrivate::ReplyWaiter& waiter = *fDelivery.waiter->waiter;
	std::lock_guard<std::mutex> lock(waiter.mutex);
	return !waiter.completed;
}

bool BMessage::IsSourceRemote() const
{
	return false;
}

// For a synchronous sender both tokens are -1, since it is reached through the waiter; the result
// then equals a default BMessenger.
BMessenger BMessage::ReturnAddress() const
{
	BMessenger messenger;
	messenger.fLooperToken = fDelivery.replyLooperToken;
	messenger.fHandlerToken = fDelivery.replyHandlerToken;
	return messenger;
}

const BMessage* BMessage::Previous() const
{
	return fPrevious.get();
}

bool BMessage::WasDropped() const
{
	return HasPoint("_drop_point_");
}

BPoint BMessage::DropPoint(BPoint* offset) const
{
	BPoint point;
	FindPoint("_drop_point_", &point);
	// The reset comes first so that a message without an offset does not leave the caller's old
	// value in place.
	if (offset != nullptr) {
		*offset = BPoint();
		FindPoint("_drop_offset_", offset);
	}
	return point;
}

status_t BMessage::SendReply(uint32 command, BHandler* replyTo)
{
	BMessage reply(command);
	return SendReply(&reply, replyTo);
}

status_t BMessage::SendReply(BMessage* reply, BHandler* replyTo, bigtime_t timeout)
{
	// Without a handler the reply carries no return address; there is no fallback to the
	// application as in BMessenger::SendMessage.
	BMessenger messenger;
	if (replyTo != nullptr)
		messenger = BMessenger(replyTo);
	return SendReply(reply, messenger, timeout);
}

status_t BMessage::SendReply(BMessage* reply, BMessenger replyTo, bigtime_t timeout)
{
	if (reply == nullptr)
		return B_BAD_VALUE;
	if (fDelivery.replied)
		return B_DUPLICATE_REPLY;

	auto answer = std::make_unique<BMessage>(*reply);
	// The reply may itself have been delivered earlier, so its old state is dropped. The tokens
	// set below matter to a waiting sender, who gets this very object; Deliver sets them again
	// from replyTo.
	answer->fDelivery = Delivery();
	answer->fDelivery.isReply = true;
	answer->fDelivery.replyLooperToken = replyTo.fLooperToken;
	answer->fDelivery.replyHandlerToken = replyTo.fHandlerToken;
	answer->fPrevious = std::make_unique<BMessage>(*this);
	// Clearing this state keeps the reply from holding on to the sender's waiter; dropping the
	// older predecessor limits the history to one message.
	answer->fPrevious->fDelivery = Delivery();
	answer->fPrevious->fPrevious.reset();

	if (fDelivery.waiter) {
		// Every copy of this message shares the waiter: the first reply wins.
		if (!fDelivery.waiter->waiter->Complete(std::move(answer)))
			return B_DUPLICATE_REPLY;
		fDelivery.replied = true;
		return B_OK;
	}
	if (fDelivery.replyLooperToken < 0)
		return B_BAD_REPLY;
	status_t status = ReturnAddress().Deliver(answer.get(), replyTo, timeout);
	// After a failed delivery `replied` stays false, so the caller may try again.
	if (status == B_OK)
		fDelivery.replied = true;
	return status;
}

status_t BMessage::SendReply(uint32 command, BMessage* replyToReply)
{
	BMessage reply(command);
	return SendReply(&reply, replyToReply);
}

status_t BMessage::SendReply(BMessage* reply, BMessage* replyToReply, bigtime_t sendTimeout,
                             bigtime_t replyTimeout)
{
	if (reply == nullptr || replyToReply == nullptr)
		return B_BAD_VALUE;
	if (fDelivery.replied)
		return B_DUPLICATE_REPLY;
	if (fDelivery.waiter) {
		// A sender waiting in SendMessage cannot answer back.
		status_t status = SendReply(reply, BMessenger(), sendTimeout);
		// No answer can follow, so the caller gets B_NO_REPLY at once instead of blocking.
		if (status == B_OK) {
			replyToReply->MakeEmpty();
			replyToReply->what = B_NO_REPLY;
		}
		return status;
	}
	if (fDelivery.replyLooperToken < 0)
		return B_BAD_REPLY;
	BMessage answer(*reply);
	answer.fDelivery = Delivery();
	// Deliver clears the other delivery state but carries this flag over.
	answer.fDelivery.isReply = true;
	status_t status = ReturnAddress().SendMessage(&answer, replyToReply, sendTimeout, replyTimeout);
	if (status == B_OK)
		fDelivery.replied = true;
	return status;
}
