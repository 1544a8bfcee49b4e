// An object that receives messages in a looper's thread. A handler belongs to at most one looper;
// messengers reach it through a token, so a messenger never points at a handler that is gone.
#pragma once

#include <OS.h>
#include <SupportDefs.h>

#include <string>

class BLooper;
class BApplication;
class BMessage;

namespace BPrivate {
class Registry;
}

class BHandler {
public:
	explicit BHandler(const char* name = nullptr);
	virtual ~BHandler();

	// Passes the message to the next handler; with none, answers a waiting sender with
	// B_MESSAGE_NOT_UNDERSTOOD.
	virtual void MessageReceived(BMessage* message);

	BLooper* Looper() const;
	void SetName(const char* name);
	const char* Name() const;

	virtual void SetNextHandler(BHandler* handler);
	BHandler* NextHandler() const;

	// Lock the handler's looper (false, or B_BAD_VALUE, when it has none).
	bool LockLooper();
	status_t LockLooperWithTimeout(bigtime_t timeout);
	void UnlockLooper();

	BHandler(const BHandler&) = delete;
	BHandler& operator=(const BHandler&) = delete;

private:
	friend class BLooper;
	friend class BApplication;
	friend class BMessenger;
	friend class BMessage;
	friend class BPrivate::Registry;

	void SetLooper(BLooper* looper);

	int32 fToken = -1;
	std::string fName;
	bool fHasName = false;
	BLooper* fLooper = nullptr;
	BHandler* fNextHandler = nullptr;
};
