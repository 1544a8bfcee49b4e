/*
 * Runs a message loop on top of a LooperPort, which holds the queue and the recursive lock.
 * PostMessage addresses a message by tokens and gives it to BMessenger::Deliver; RunLoop waits for
 * work, takes the lock and pops a message, and Dispatch finds the handler and calls
 * DispatchMessage. The loop ends once fQuitting is set, by Quit on the loop's own thread or by a
 * marker message that Quit queues from another thread. The handler list, the preferred handler and
 * the current message have no lock of their own and rely on the looper's.
 */
#include <Looper.h>

#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <Messenger.h>

#include "AppPrivate.h"

#include <algorithm>
#include <unistd.h>

BLooper::BLooper(const char* name, int32 priority, int32 portCapacity)
    : BHandler(name), fPriority(priority)
{
	fPort = std::make_shared<BPrivate::LooperPort>(portCapacity);
	BPrivate::Registry::Default().AddLooper(fToken, fPort, this);
	AddHandler(this);
	fPort->Lock(B_INFINITE_TIMEOUT);
}

BLooper::~BLooper()
{
	// The looper leaves the registry before it is taken apart, so that lookups by token stop
	// finding it. Its handlers are detached but not deleted; they belong to others.
	BPrivate::Registry::Default().RemoveLooper(fToken);
	std::deque<std::unique_ptr<BMessage>> pending = fPort->Close();
	for (BHandler* handler : fHandlers) {
		if (handler != this) {
			handler->SetLooper(nullptr);
			handler->SetNextHandler(nullptr);
		}
	}
	fHandlers.clear();
	fPreferredHandler = nullptr;
	SetLooper(nullptr);
	fCurrentMessage.reset();
	{
		std::lock_guard<std::mutex> lock(fPort->lockMutex);
		fPort->thread = -1;
	}
	fPort->MarkDead();
	// Senders still waiting on the queued messages hear B_NO_REPLY now.
	pending.clear();
}

void BLooper::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	// Only a quit request aimed at the looper itself is handled here; one for another handler goes
	// to its MessageReceived. A waiting sender gets the answer of QuitRequested as "result", also
	// when it is false.
	if (message->what == B_QUIT_REQUESTED && handler == this) {
		bool quit = QuitRequested();
		if (message->IsSourceWaiting()) {
			BMessage reply(B_REPLY);
			reply.AddBool("result", quit);
			message->SendReply(&reply);
		}
		if (quit)
			Quit();
		return;
	}
	handler->MessageReceived(message);
}

thread_id BLooper::Run()
{
	if (fRunning)
		return B_ALREADY_RUNNING;
	const char* name = Name() != nullptr ? Name() : "looper";
	thread_id thread = spawn_thread(ThreadEntry, name, fPriority, this);
	if (thread < 0)
		return thread;
	// A spawned thread stays suspended until resume_thread, so its id and fRunning are in place
	// before the loop starts.
	fThread = thread;
	{
		std::lock_guard<std::mutex> lock(fPort->lockMutex);
		fPort->thread = thread;
	}
	fRunning = true;
	// The lock the constructor took is handed over to the running loop.
	fPort->Unlock();
	// Once resumed, the thread may quit and delete the looper at any moment, so from here on only
	// local variables are used.
	status_t status = resume_thread(thread);
	if (status != B_OK)
		return status;
	return thread;
}

status_t BLooper::ThreadEntry(void* data)
{
	static_cast<BLooper*>(data)->RunLoop(true);
	return B_OK;
}

void BLooper::RunLoop(bool deleteWhenDone)
{
	while (true) {
		bool timedOut;
		if (!fPort->WaitForWork(&timedOut))
			return;
		// The wait above is done without the lock, which lets other threads lock the looper
		// between messages. The message is popped only after the lock is held.
		if (fPort->Lock(B_INFINITE_TIMEOUT) != B_OK)
			return;
		std::unique_ptr<BMessage> message;
		if (!timedOut)
			message = fPort->Pop();
		if (message && message->fDelivery.targetToken == BPrivate::kQuitTarget)
			fQuitting = true;
		else if (message)
			Dispatch(std::move(message));
		// LoopCycle may call Quit itself, which is why fQuitting is tested again right after it.
		if (!fQuitting)
			LoopCycle(timedOut);
		if (fQuitting)
			break;
		fPort->Unlock();
	}

	// Still locked here.
	if (deleteWhenDone) {
		// Deleted with the lock still held, so no other thread gets in before the destructor marks
		// the port dead. No member may be touched afterwards.
		delete this;
		return;
	}
	// This looper outlives its loop, so the flags go back to their state before the run and every
	// level of the lock is released.
	fQuitting = false;
	fRunning = false;
	UnlockFully();
}

void BLooper::Dispatch(std::unique_ptr<BMessage> message)
{
	BHandler* handler = ResolveTarget(message.get());
	if (handler == nullptr)
		return; // the handler is gone; a waiting sender hears B_NO_REPLY
	message->fDelivery.delivered = true;
	// A dispatch can start inside another one; the outer message is put aside and is current again
	// afterwards. The last assignment deletes the inner message unless DetachCurrentMessage took
	// it.
	std::unique_ptr<BMessage> outer = std::move(fCurrentMessage);
	fCurrentMessage = std::move(message);
	DispatchMessage(fCurrentMessage.get(), handler);
	fCurrentMessage = std::move(outer);
}

BHandler* BLooper::ResolveTarget(const BMessage* message)
{
	// A negative token means that no handler was named. RunLoop has already taken out the quit
	// marker, so it does not arrive here.
	int32 token = message->fDelivery.targetToken;
	if (token < 0)
		return fPreferredHandler != nullptr ? fPreferredHandler : this;
	return BPrivate::Registry::Default().HandlerIn(token, this);
}

void BLooper::Quit()
{
	if (!fRunning) {
		// Never ran: nobody else is going to delete it.
		if (Lock())
			delete this;
		return;
	}
	if (find_thread(nullptr) == fThread) {
		// Only the flag is set, since the current message is still in use up the stack; RunLoop
		// ends after it returns.
		fQuitting = true;
		return;
	}
	if (!Lock())
		return;
	auto quit = std::make_unique<BMessage>(BPrivate::kQuitLooperMessage);
	quit->fDelivery.targetToken = BPrivate::kQuitTarget;
	QueueMessage(std::move(quit), 0);
	// The id is copied first because the looper may be gone as soon as the lock is free. All
	// levels must go: if the caller already held one lock, Lock() made it two, and a single Unlock
	// would leave the loop blocked while this thread waits for it forever.
	thread_id thread = fThread;
	UnlockFully();
	status_t result;
	wait_for_thread(thread, &result);
}

bool BLooper::QuitRequested()
{
	return true;
}

status_t BLooper::QueueMessage(std::unique_ptr<BMessage> message, bigtime_t timeout)
{
	return fPort->Enqueue(std::move(message), timeout, true);
}

status_t BLooper::PostMessage(uint32 command)
{
	BMessage message(command);
	return PostMessage(&message, nullptr, nullptr);
}

status_t BLooper::PostMessage(BMessage* message)
{
	return PostMessage(message, nullptr, nullptr);
}

status_t BLooper::PostMessage(uint32 command, BHandler* handler, BHandler* replyTo)
{
	BMessage message(command);
	return PostMessage(&message, handler, replyTo);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	BMessenger target;
	target.fLooperToken = fToken;
	if (handler != nullptr) {
		// A handler of another looper, or of none, is refused rather than reached through the
		// wrong queue.
		if (handler->Looper() != this)
			return B_MISMATCHED_VALUES;
		target.fHandlerToken = handler->fToken;
	}
	BMessenger replyAddress;
	if (replyTo != nullptr)
		replyAddress = BMessenger(replyTo);
	else if (be_app != nullptr)
		replyAddress = be_app_messenger;
	return target.Deliver(message, replyAddress, BPrivate::kQueueAlways);
}

BMessage* BLooper::CurrentMessage() const
{
	return fCurrentMessage.get();
}

BMessage* BLooper::DetachCurrentMessage()
{
	// After this CurrentMessage returns null and Dispatch has nothing left to delete; the caller
	// must delete the message.
	return fCurrentMessage.release();
}

bool BLooper::IsMessageWaiting() const
{
	return fPort->IsMessageWaiting();
}

void BLooper::AddHandler(BHandler* handler)
{
	if (handler == nullptr)
		return;
	BLooper* owner = handler->Looper();
	// A handler that already has a looper is ignored without notice, this one included, so the
	// list holds no duplicates. To move a handler, remove it from its old looper first.
	if (owner == this || owner != nullptr)
		return;
	fHandlers.push_back(handler);
	handler->SetLooper(this);
	// What a handler does not understand goes on to the looper, where the chain ends.
	if (handler != this)
		handler->SetNextHandler(this);
}

bool BLooper::RemoveHandler(BHandler* handler)
{
	if (handler == nullptr || handler == this)
		return false;
	auto found = std::find(fHandlers.begin(), fHandlers.end(), handler);
	if (found == fHandlers.end())
		return false;
	fHandlers.erase(found);
	handler->SetLooper(nullptr);
	handler->SetNextHandler(nullptr);
	// Otherwise ResolveTarget would go on choosing a handler that may soon be deleted.
	if (fPreferredHandler == handler)
		fPreferredHandler = nullptr;
	return true;
}

int32 BLooper::CountHandlers() const
{
	return (int32)fHandlers.size();
}

BHandler* BLooper::HandlerAt(int32 index) const
{
	// Index 0 is the looper itself: the constructor adds it first and RemoveHandler refuses to
	// take it out. A new looper thus counts 1 handler.
	if (index < 0 || index >= (int32)fHandlers.size())
		return nullptr;
	return fHandlers[index];
}

int32 BLooper::IndexOf(BHandler* handler) const
{
	auto found = std::find(fHandlers.begin(), fHandlers.end(), handler);
	return found == fHandlers.end() ? -1 : (int32)(found - fHandlers.begin());
}

BHandler* BLooper::PreferredHandler() const
{
	return fPreferredHandler;
}

void BLooper::SetPreferredHandler(BHandler* handler)
{
	// A handler from elsewhere leaves the old choice in place; null makes the looper the default
	// target again.
	if (handler != nullptr && handler->Looper() != this)
		return;
	fPreferredHandler = handler;
}

bool BLooper::Lock()
{
	return fPort->Lock(B_INFINITE_TIMEOUT) == B_OK;
}

void BLooper::Unlock()
{
	fPort->Unlock();
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
	return fPort->Lock(timeout);
}

bool BLooper::IsLocked() const
{
	return fPort->IsLockedBy(find_thread(nullptr));
}

thread_id BLooper::LockingThread() const
{
	return fPort->Owner();
}

int32 BLooper::CountLocks() const
{
	return fPort->LockCount();
}

thread_id BLooper::Thread() const
{
	return fThread;
}

team_id BLooper::Team() const
{
	return (team_id)getpid();
}

BLooper* BLooper::LooperForThread(thread_id thread)
{
	return BPrivate::Registry::Default().LooperForThread(thread);
}

void BLooper::LoopCycle(bool) {}

void BLooper::SetWakeUpTime(bigtime_t when)
{
	fPort->SetWakeUpTime(when);
}

bigtime_t BLooper::WakeUpTime() const
{
	return fPort->WakeUpTime();
}

bool BLooper::IsQuitting() const
{
	return fQuitting;
}

void BLooper::UnlockFully()
{
	// Drops all levels of the recursive lock at once, where Unlock drops one.
	fPort->UnlockFully();
}
