// Something that sends a message to a target when it is invoked: controls, list views and menu
// items all derive from it.
#pragma once

#include <Messenger.h>

class BHandler;
class BLooper;
class BMessage;

class BInvoker {
public:
	BInvoker() = default;
	BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = nullptr);
	BInvoker(BMessage* message, BMessenger target);
	virtual ~BInvoker();
	BInvoker(const BInvoker&) = delete;
	BInvoker& operator=(const BInvoker&) = delete;

	// Takes ownership of message (null clears it).
	virtual status_t SetMessage(BMessage* message);
	BMessage* Message() const { return fMessage; }
	uint32 Command() const;

	// A handler not yet attached to a looper is remembered and resolved when a message is sent.
	virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = nullptr);
	virtual status_t SetTarget(BMessenger messenger);
	bool IsTargetLocal() const;
	BHandler* Target(BLooper** looper = nullptr) const;
	BMessenger Messenger() const;

	status_t SetHandlerForReply(BHandler* handler);
	BHandler* HandlerForReply() const { return fReplyTo; }

	// Sends message, or a copy of Message() when message is null.
	virtual status_t Invoke(BMessage* message = nullptr);
	// Invoke with "be:notify" set to kind, used by controls that report changes.
	status_t InvokeNotify(BMessage* message, uint32 kind = 0);

protected:
	// What an invocation by source sends: a copy of message, or of Message() when message is
	// null, with "when" and "source" added; false, and nothing made, when there is neither.
	bool MakeInvocation(BMessage* message, const void* source, BMessage* invocation) const;

private:
	BMessage* fMessage = nullptr;
	BMessenger fMessenger;
	const BHandler* fPendingHandler = nullptr; // target given before it had a looper
	BHandler* fReplyTo = nullptr;
};
