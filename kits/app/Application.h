// The application object: a looper whose loop runs in the thread that calls Run(), normally the
// main thread. There is one, reached through be_app; be_app_messenger addresses it.
//
// Command line: the classic API hands argv over by itself. Here the program passes it with
// SetCommandLine(argc, argv) before Run(), usually first thing in main(). Run() then delivers,
// before B_READY_TO_RUN, one B_ARGV_RECEIVED ("argc" int32, "argv" strings, "cwd" string) when
// there is more than the program name, so ArgvReceived sees the whole command line. With
// refsReceived true, the arguments that name existing entries also arrive, as "refs" of one
// B_REFS_RECEIVED, after the B_ARGV_RECEIVED.
//
// Windows: the interface kit registers each window (AddWindowLooper) so that the application's
// QuitRequested asks every window and quits them all; a window is forgotten when its looper is
// deleted. CountWindows/WindowAt are the interface kit's, built on CountWindowLoopers.
#pragma once

#include <Looper.h>
#include <Messenger.h>

#include <memory>
#include <string>

class BMessage;
struct app_info;

namespace BPrivate {
class LaunchService;
}

class BApplication : public BLooper {
public:
	explicit BApplication(const char* signature);
	BApplication(const char* signature, status_t* error);
	~BApplication() override;

	// Hooks
	virtual void ReadyToRun();
	virtual void ArgvReceived(int32 argc, char** argv);
	virtual void RefsReceived(BMessage* message);
	virtual void AboutRequested();
	virtual void Pulse();
	void MessageReceived(BMessage* message) override;
	void DispatchMessage(BMessage* message, BHandler* handler) override;
	// Asks every registered window's QuitRequested (each locked in turn); when all agree, quits
	// them and returns true.
	bool QuitRequested() override;

	// Runs the loop in the calling thread; returns when the application quits. The object is not
	// deleted. Quit() from another thread asks the loop to end and returns at once.
	thread_id Run() override;
	void Quit() override;

	status_t InitCheck() const;
	const char* Signature() const;
	status_t GetAppInfo(app_info* info) const;
	bool IsLaunching() const; // true until ReadyToRun has returned

	// Pulse() is called at this rate (0, the default, turns pulses off).
	void SetPulseRate(bigtime_t rate);
	bigtime_t PulseRate() const;

	static void SetCommandLine(int argc, char** argv, bool refsReceived = false);

	static void AddWindowLooper(BLooper* window);
	static void RemoveWindowLooper(BLooper* window);
	static int32 CountWindowLoopers();
	// The window at index, or null. The caller locks it before use; it may quit at any time.
	static BLooper* WindowLooperAt(int32 index);

protected:
	void LoopCycle(bool timedOut) override;

private:
	void Init(const char* signature, status_t* error);
	void PostLaunchMessages();
	void StartLaunchService();

	std::string fSignature;
	status_t fInitStatus = B_NO_INIT;
	bigtime_t fPulseRate = 0;
	bigtime_t fNextPulse = 0;
	bool fReadyToRunCalled = false;
	uint32 fLaunchFlags = 0;
	std::unique_ptr<BPrivate::LaunchService> fLaunchService;
};

extern BApplication* be_app;
extern BMessenger be_app_messenger;
