// An address of a handler in a looper, or of a looper's preferred handler. It holds tokens,
// not pointers: once its looper or handler is gone, IsValid() is false and sending reports
// B_BAD_PORT_ID (looper gone) or B_BAD_HANDLER (handler gone or moved to another looper).
//
// A synchronous SendMessage from the target looper's own thread, or from a thread that holds
// the target looper's lock, could never be answered: it fails at once with B_MESSAGE_TO_SELF.
// A message that is destroyed without a reply gives the waiting sender a reply whose `what` is
// B_NO_REPLY.
#pragma once

#include <OS.h>
#include <SupportDefs.h>

#include <memory>

class BHandler;
class BLooper;
class BMessage;

namespace BPrivate {
struct ReplySlot;
}

typedef int32 team_id;

class BMessenger {
public:
	BMessenger() = default;
	// handler null: the looper's preferred handler. result: B_OK, B_BAD_VALUE (no looper),
	// B_BAD_HANDLER (the handler is in no looper, or in another one than looper).
	BMessenger(const BHandler* handler, const BLooper* looper = nullptr,
	           status_t* result = nullptr);
	// The running application, when signature is its own; invalid otherwise.
	explicit BMessenger(const char* signature, team_id team = -1, status_t* result = nullptr);
	BMessenger(const BMessenger& other) = default;
	~BMessenger() = default;

	BMessenger& operator=(const BMessenger& other) = default;
	bool operator==(const BMessenger& other) const;
	bool operator!=(const BMessenger& other) const { return !(*this == other); }
	bool operator<(const BMessenger& other) const;

	status_t SetTo(const BHandler* handler, const BLooper* looper = nullptr);

	bool IsValid() const;
	bool IsTargetLocal() const; // true for every valid messenger: all loopers are in-process
	team_id Team() const;
	// The target handler (null for a looper's preferred handler) and its looper.
	BHandler* Target(BLooper** looper) const;
	bool LockTarget() const;
	status_t LockTargetWithTimeout(bigtime_t timeout) const;

	status_t SendMessage(uint32 command, BHandler* replyTo = nullptr) const;
	status_t SendMessage(BMessage* message, BHandler* replyTo = nullptr,
	                     bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	status_t SendMessage(BMessage* message, BMessenger replyTo,
	                     bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	// Synchronous: waits for the reply and copies it into reply.
	status_t SendMessage(uint32 command, BMessage* reply) const;
	status_t SendMessage(BMessage* message, BMessage* reply,
	                     bigtime_t deliveryTimeout = B_INFINITE_TIMEOUT,
	                     bigtime_t replyTimeout = B_INFINITE_TIMEOUT) const;

private:
	friend class BMessage;
	friend class BLooper;

	// Queues a copy of message; a reply goes to replyTo, or to waiter when one is given.
	status_t Deliver(const BMessage* message, const BMessenger& replyTo, bigtime_t timeout,
	                 std::shared_ptr<BPrivate::ReplySlot> waiter = nullptr) const;

	int32 fLooperToken = -1;
	int32 fHandlerToken = -1; // -1: the looper's preferred handler
};
