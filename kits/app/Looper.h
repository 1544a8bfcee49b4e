// A handler with a thread and a message queue of its own.
//
// A new looper is locked by the thread that constructs it; Run() starts the thread and releases
// that lock. The thread takes the messages off the queue one by one and, holding the looper's
// lock, hands each to DispatchMessage. The lock is recursive and is the same lock other threads
// take with Lock(): while another thread holds it, no message is dispatched.
//
// Quit() from the looper's own thread ends the loop once the current message returns; the thread
// then deletes the looper. From another thread, Quit() locks the looper, asks its thread to quit
// and waits until the thread has deleted it. A looper that never ran is deleted at once.
//
// Between messages, a subclass runs code on the looper's thread through LoopCycle(): it is
// called with the looper locked after every dispatched message and when the queue has stayed
// empty until the wake-up time set by SetWakeUpTime(). The wake-up time is used once: LoopCycle
// sets the next one. Windows use this to flush drawing after each message and to send pulses.
#pragma once

#include <Handler.h>
#include <OS.h>

#include <atomic>
#include <memory>
#include <vector>

class BApplication;
class BMessage;

namespace BPrivate {
struct LooperPort;
class Registry;
} // namespace BPrivate

#define B_LOOPER_PORT_DEFAULT_CAPACITY 200

typedef int32 team_id;

class BLooper : public BHandler {
public:
	explicit BLooper(const char* name = nullptr, int32 priority = B_NORMAL_PRIORITY,
	                 int32 portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
	~BLooper() override;

	void MessageReceived(BMessage* message) override;

	// Hands the message to the handler. Handles B_QUIT_REQUESTED sent to the looper itself:
	// QuitRequested(), then Quit() when it agrees.
	virtual void DispatchMessage(BMessage* message, BHandler* handler);

	virtual thread_id Run();
	virtual void Quit();
	virtual bool QuitRequested();

	// Queue a message for the handler (null: the looper's preferred handler, or the looper).
	// Replies go to replyTo, or to the application when it is null. The message is copied.
	// PostMessage never blocks: the message is queued even when the queue holds its capacity,
	// which only BMessenger::SendMessage waits for.
	status_t PostMessage(uint32 command);
	status_t PostMessage(BMessage* message);
	status_t PostMessage(uint32 command, BHandler* handler, BHandler* replyTo = nullptr);
	status_t PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo = nullptr);

	// The message being dispatched; DetachCurrentMessage hands its ownership to the caller.
	BMessage* CurrentMessage() const;
	BMessage* DetachCurrentMessage();
	bool IsMessageWaiting() const;

	void AddHandler(BHandler* handler);
	bool RemoveHandler(BHandler* handler);
	int32 CountHandlers() const;
	BHandler* HandlerAt(int32 index) const;
	int32 IndexOf(BHandler* handler) const;

	BHandler* PreferredHandler() const;
	void SetPreferredHandler(BHandler* handler);

	bool Lock();
	void Unlock();
	status_t LockWithTimeout(bigtime_t timeout);
	bool IsLocked() const; // locked by the calling thread
	thread_id LockingThread() const;
	int32 CountLocks() const;

	thread_id Thread() const;
	team_id Team() const;
	// The looper whose thread that is, or null.
	static BLooper* LooperForThread(thread_id thread);

protected:
	// Called on the looper's thread, locked, after each dispatched message and at the wake-up
	// time. timedOut tells which. The default does nothing.
	virtual void LoopCycle(bool timedOut);
	// The next time (system_time()) at which the thread wakes up by itself to call LoopCycle;
	// B_INFINITE_TIMEOUT (the default) never. Callable from any thread.
	void SetWakeUpTime(bigtime_t when);
	bigtime_t WakeUpTime() const;

	// Runs the message loop in the calling thread until the looper quits (BApplication::Run).
	// With deleteWhenDone, the looper deletes itself at the end.
	void RunLoop(bool deleteWhenDone);
	// True once Quit() was asked for from the looper's thread and the loop is ending.
	bool IsQuitting() const;

private:
	friend class BApplication;
	friend class BMessenger;
	friend class BHandler;
	friend class BMessage;
	friend class BPrivate::Registry;

	static status_t ThreadEntry(void* data);
	status_t QueueMessage(std::unique_ptr<BMessage> message, bigtime_t timeout);
	BHandler* ResolveTarget(const BMessage* message);
	void Dispatch(std::unique_ptr<BMessage> message);
	void UnlockFully();

	std::shared_ptr<BPrivate::LooperPort> fPort;
	std::vector<BHandler*> fHandlers;
	BHandler* fPreferredHandler = nullptr;
	std::unique_ptr<BMessage> fCurrentMessage;
	std::atomic<thread_id> fThread{-1};
	int32 fPriority = B_NORMAL_PRIORITY;
	std::atomic<bool> fRunning{false};
	bool fQuitting = false;
};
