/*
 * Holds an owned message and a target, and sends the one to the other on request. A target is
 * either a messenger or a handler that had no looper when it was set; Messenger() picks between
 * them at each send. InvokeNotify() goes through the virtual Invoke(), so a derived class can add
 * its own data to both kinds of message.
 */
#include "Invoker.h"

#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <OS.h>

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper)
    : fMessage(message)
{
	SetTarget(handler, looper);
}

BInvoker::BInvoker(BMessage* message, BMessenger target) : fMessage(message), fMessenger(target) {}

BInvoker::~BInvoker()
{
	delete fMessage;
}

status_t BInvoker::SetMessage(BMessage* message)
{
	// Setting the current message again must not reach the delete, which would free the message
	// being kept.
	if (message == fMessage)
		return B_OK;
	delete fMessage;
	fMessage = message;
	return B_OK;
}

uint32 BInvoker::Command() const
{
	return fMessage != nullptr ? fMessage->what : 0;
}

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
	// The old target is dropped first, so a failed call leaves no target rather than the previous
	// one.
	fPendingHandler = nullptr;
	fMessenger = BMessenger();
	if (handler == nullptr && looper == nullptr)
		return B_BAD_VALUE;
	if (handler != nullptr && handler->Looper() == nullptr) {
		fPendingHandler = handler;
		return B_OK;
	}
	status_t status = B_OK;
	fMessenger = BMessenger(handler, looper, &status);
	return status;
}

status_t BInvoker::SetTarget(BMessenger messenger)
{
	fPendingHandler = nullptr;
	fMessenger = messenger;
	return B_OK;
}

BMessenger BInvoker::Messenger() const
{
	// The looper is looked up at each call and the result is not stored, so a handler attached
	// after SetTarget() is found without setting the target again.
	if (fPendingHandler != nullptr && fPendingHandler->Looper() != nullptr)
		return BMessenger(fPendingHandler);
	return fMessenger;
}

bool BInvoker::IsTargetLocal() const
{
	return fPendingHandler != nullptr || Messenger().IsTargetLocal();
}

BHandler* BInvoker::Target(BLooper** looper) const
{
	if (fPendingHandler != nullptr) {
		if (looper != nullptr)
			*looper = fPendingHandler->Looper();
		return const_cast<BHandler*>(fPendingHandler);
	}
	return fMessenger.Target(looper);
}

status_t BInvoker::SetHandlerForReply(BHandler* handler)
{
	fReplyTo = handler;
	return B_OK;
}

status_t BInvoker::Invoke(BMessage* message)
{
	if (message == nullptr)
		message = fMessage;
	if (message == nullptr)
		return B_BAD_VALUE;
	BMessenger target = Messenger();
	if (!target.IsValid())
		return B_BAD_PORT_ID;
	return target.SendMessage(message, fReplyTo);
}

bool BInvoker::MakeInvocation(BMessage* message, const void* source, BMessage* invocation) const
{
	if (message == nullptr)
		message = fMessage;
	if (message == nullptr)
		return false;
	*invocation = *message;
	invocation->AddInt64("when", system_time());
	invocation->AddPointer("source", source);
	return true;
}

status_t BInvoker::InvokeNotify(BMessage* message, uint32 kind)
{
	if (message == nullptr)
		message = fMessage;
	if (message == nullptr)
		return B_BAD_VALUE;
	// The notification field goes into a copy, so the caller's or the stored message does not
	// collect "be:notify" entries.
	BMessage copy(*message);
	if (kind != 0)
		copy.AddInt32("be:notify", (int32)kind);
	return Invoke(&copy);
}
