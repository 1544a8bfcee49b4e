#include <Handler.h>

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>

#include "AppPrivate.h"

BHandler::BHandler(const char* name)
{
	SetName(name);
	fToken = BPrivate::Registry::Default().AddHandler(this);
}

BHandler::~BHandler()
{
	// A looper removes its own handlers as it goes; a handler deleted while still in a
	// looper leaves it first, so that the looper never sees a dangling pointer.
	if (fLooper != nullptr && fLooper != this)
		fLooper->RemoveHandler(this);
	BPrivate::Registry::Default().RemoveHandler(fToken);
}

void BHandler::MessageReceived(BMessage* message)
{
	if (fNextHandler != nullptr) {
		fNextHandler->MessageReceived(message);
		return;
	}
	if (message != nullptr && message->IsSourceWaiting()) {
		BMessage reply(B_MESSAGE_NOT_UNDERSTOOD);
		message->SendReply(&reply);
	}
}

BLooper* BHandler::Looper() const
{
	std::lock_guard<std::mutex> lock(BPrivate::Registry::Default().mutex);
	return fLooper;
}

void BHandler::SetName(const char* name)
{
	fHasName = name != nullptr;
	fName = name != nullptr ? name : "";
}

const char* BHandler::Name() const
{
	return fHasName ? fName.c_str() : nullptr;
}

void BHandler::SetNextHandler(BHandler* handler)
{
	if (handler == this)
		return;
	fNextHandler = handler;
}

BHandler* BHandler::NextHandler() const
{
	return fNextHandler;
}

bool BHandler::LockLooper()
{
	return LockLooperWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BHandler::LockLooperWithTimeout(bigtime_t timeout)
{
	BLooper* looper = nullptr;
	std::shared_ptr<BPrivate::LooperPort> port =
	    BPrivate::Registry::Default().PortOfHandler(this, &looper);
	if (!port)
		return B_BAD_VALUE;
	status_t status = port->Lock(timeout);
	if (status != B_OK)
		return status;
	// The handler may have moved to another looper while this thread waited.
	if (Looper() != looper) {
		port->Unlock();
		return B_MISMATCHED_VALUES;
	}
	return B_OK;
}

void BHandler::UnlockLooper()
{
	BLooper* looper = Looper();
	if (looper != nullptr)
		looper->Unlock();
}

void BHandler::SetLooper(BLooper* looper)
{
	std::lock_guard<std::mutex> lock(BPrivate::Registry::Default().mutex);
	fLooper = looper;
}
