/*
 * Runs the program's one application object: a looper that runs in the thread calling Run() and
 * turns launch, pulse and about messages into hook calls. The command line is stored first, then
 * the constructor claims be_app and, for a program not marked multiple launch, either hands its
 * arguments to a running instance and exits or starts listening. Run() queues the launch messages
 * ahead of its loop, which dispatches them to the hooks. Windows are tracked as tokens in the
 * shared registry and are resolved anew at each use, since their loopers may end at any time.
 */
#include <Application.h>

#include <AppDefs.h>
#include <Message.h>
#include <Roster.h>

#include "AppPrivate.h"
#include "LaunchService.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

BApplication* be_app = nullptr;
BMessenger be_app_messenger;

namespace {

// The arguments as SetCommandLine() stored them, index 0 being the program name. Readers copy them
// under the mutex and work on the copy.
struct CommandLine {
	std::mutex mutex;
	std::vector<std::string> arguments;
	bool refsReceived = false;
};

CommandLine& TheCommandLine()
{
	static CommandLine commandLine;
	return commandLine;
}

std::string CurrentFolder()
{
	char buffer[PATH_MAX];
	if (getcwd(buffer, sizeof(buffer)) == nullptr)
		return std::string();
	return buffer;
}

// The ref of an existing entry: its folder's device and inode, and its own name. The entry
// itself is not followed when it is a link.
bool RefForExistingPath(const std::string& path, entry_ref* ref)
{
	// Using lstat() lets a dangling link count as an existing entry.
	struct stat entry;
	if (path.empty() || lstat(path.c_str(), &entry) != 0)
		return false;
	char resolved[PATH_MAX];
	std::string folder;
	std::string leaf;
	size_t slash = path.find_last_of('/');
	leaf = slash == std::string::npos ? path : path.substr(slash + 1);
	// "/etc/hosts" gives folder "/etc" and leaf "hosts"; "/hosts" keeps the slash and gives "/";
	// "notes" gives ".".
	folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
	if (leaf.empty() || leaf == "." || leaf == "..") {
		// Name the folder itself through its parent.
		if (realpath(path.c_str(), resolved) == nullptr)
			return false;
		std::string full = resolved;
		// The root has no parent to be named through, so it becomes the entry "." in itself.
		if (full == "/") {
			folder = "/";
			leaf = ".";
		} else {
			slash = full.find_last_of('/');
			folder = slash == 0 ? "/" : full.substr(0, slash);
			leaf = full.substr(slash + 1);
		}
	}
	struct stat parent;
	if (stat(folder.c_str(), &parent) != 0)
		return false;
	ref->device = parent.st_dev;
	ref->directory = parent.st_ino;
	return ref->set_name(leaf.c_str()) == B_OK;
}

} // namespace

BApplication::BApplication(const char* signature) : BLooper(signature)
{
	Init(signature, nullptr);
}

BApplication::BApplication(const char* signature, status_t* error) : BLooper(signature)
{
	Init(signature, error);
}

void BApplication::Init(const char* signature, status_t* error)
{
	// The prefix is 12 characters long and compared without regard to case. A signature must also
	// leave room for its ending NUL within B_MIME_TYPE_LENGTH.
	if (signature == nullptr || strncasecmp(signature, "application/", 12) != 0 ||
	    strlen(signature) >= B_MIME_TYPE_LENGTH)
		fInitStatus = B_BAD_VALUE;
	else if (be_app != nullptr)
		fInitStatus = B_ALREADY_RUNNING;
	else
		fInitStatus = B_OK;
	if (signature != nullptr)
		fSignature = signature;
	// An object that failed the checks never becomes be_app and starts no launch service; Run()
	// later returns its error.
	if (fInitStatus == B_OK) {
		be_app = this;
		be_app_messenger = BMessenger(this);
		StartLaunchService();
	}
	if (error != nullptr)
		*error = fInitStatus;
}

// A single-launch program started again gives its command line to the one that runs, and ends
// before it has made anything of its own.
void BApplication::StartLaunchService()
{
	fLaunchFlags = BPrivate::OwnLaunchFlags();
	if ((fLaunchFlags & B_LAUNCH_MASK) == B_MULTIPLE_LAUNCH)
		return;
	std::vector<std::string> arguments;
	{
		CommandLine& commandLine = TheCommandLine();
		std::lock_guard<std::mutex> lock(commandLine.mutex);
		arguments = commandLine.arguments;
	}
	// With no command line stored, the signature stands in as argument 0, so the list handed over
	// is never empty.
	if (arguments.empty())
		arguments.push_back(fSignature);
	fLaunchService =
	    std::make_unique<BPrivate::LaunchService>(fSignature.c_str(), arguments, CurrentFolder());
	if (fLaunchService->HandedOver()) {
		// _exit() skips exit handlers, static destructors and the flushing of streams, so buffered
		// output has to be written first.
		fflush(nullptr);
		_exit(0);
	}
	fLaunchService->Listen(this);
}

BApplication::~BApplication()
{
	// The service was given this object in Listen(), so it goes first, while the application is
	// still whole.
	fLaunchService.reset();
	if (be_app == this) {
		be_app = nullptr;
		be_app_messenger = BMessenger();
	}
}

void BApplication::ReadyToRun() {}

void BApplication::ArgvReceived(int32, char**) {}

void BApplication::RefsReceived(BMessage*) {}

void BApplication::AboutRequested() {}

void BApplication::Pulse() {}

void BApplication::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

void BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (handler != this) {
		BLooper::DispatchMessage(message, handler);
		return;
	}
	switch (message->what) {
	case B_ARGV_RECEIVED: {
		std::vector<char*> argv;
		const char* argument;
		for (int32 i = 0; message->FindString("argv", i, &argument) == B_OK; i++)
			argv.push_back(const_cast<char*>(argument));
		int32 argc = (int32)argv.size();
		// The ending null pointer follows C's argv convention and is added after counting, so argc
		// leaves it out.
		argv.push_back(nullptr);
		if (argc > 0)
			ArgvReceived(argc, argv.data());
		break;
	}
	case B_REFS_RECEIVED:
		RefsReceived(message);
		break;
	case B_READY_TO_RUN:
		// ReadyToRun() runs once however often the message arrives. The flag is set after the hook
		// returns, so IsLaunching() still answers true inside it.
		if (!fReadyToRunCalled) {
			ReadyToRun();
			fReadyToRunCalled = true;
		}
		break;
	case B_ABOUT_REQUESTED:
		AboutRequested();
		break;
	case B_PULSE:
		Pulse();
		break;
	default:
		BLooper::DispatchMessage(message, handler);
		break;
	}
}

// Stops at the first window that refuses. Windows asked before it have already been told to quit
// by then.
bool BApplication::QuitRequested()
{
	// Ask and quit one window at a time, each while it is locked, as its own thread would.
	for (int32 token : BPrivate::Registry::Default().Windows()) {
		std::shared_ptr<BPrivate::LooperPort> port;
		BLooper* window = nullptr;
		if (BPrivate::Registry::Default().Resolve(token, -1, &port, &window) != B_OK)
			continue;
		{
			// A window that never ran is still locked by the thread that made it, and belongs
			// to whoever made it (a file panel keeps its window hidden until first shown).
			std::lock_guard<std::mutex> lock(port->lockMutex);
			if (port->thread == -1)
				continue;
		}
		// Lock() takes lockMutex itself, so the block above must have released it. The window
		// pointer is used only once this succeeds, because a looper that has ended fails the call.
		if (port->Lock(B_INFINITE_TIMEOUT) != B_OK)
			continue; // it quit meanwhile
		if (!window->QuitRequested()) {
			port->Unlock();
			return false;
		}
		window->Quit();
	}
	return true;
}

thread_id BApplication::Run()
{
	if (fInitStatus != B_OK)
		return fInitStatus;
	if (fRunning)
		return B_ALREADY_RUNNING;
	fThread = find_thread(nullptr);
	{
		// Other threads read the port's thread under this mutex: Registry::LooperForThread() finds
		// the application by it.
		std::lock_guard<std::mutex> lock(fPort->lockMutex);
		fPort->thread = fThread;
	}
	fRunning = true;
	// Gives up whatever locks this thread still holds from before the loop, so that other threads
	// can lock the application.
	UnlockFully();
	PostLaunchMessages();
	RunLoop(false);
	{
		std::lock_guard<std::mutex> lock(fPort->lockMutex);
		fPort->thread = -1;
	}
	return fThread;
}

void BApplication::Quit()
{
	if (fRunning && find_thread(nullptr) == fThread) {
		// The loop ends after the current message; Run() returns in its own thread.
		BLooper::Quit();
		return;
	}
	// From another thread, or before Run(): the loop ends when it reaches this request.
	if (!Lock())
		return;
	auto quit = std::make_unique<BMessage>(BPrivate::kQuitLooperMessage);
	// The target is what marks a real quit request; a message that merely has the same code is not
	// taken for one.
	quit->fDelivery.targetToken = BPrivate::kQuitTarget;
	QueueMessage(std::move(quit), 0);
	// Releases every level, including any the caller held before, since the loop needs the lock to
	// get as far as the request.
	UnlockFully();
}

status_t BApplication::InitCheck() const
{
	return fInitStatus;
}

const char* BApplication::Signature() const
{
	return fSignature.c_str();
}

bool BApplication::IsLaunching() const
{
	return !fReadyToRunCalled;
}

status_t BApplication::GetAppInfo(app_info* info) const
{
	if (info == nullptr)
		return B_BAD_VALUE;
	char path[PATH_MAX];
	// readlink() adds no ending NUL, so one byte is kept free for it.
	ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length <= 0)
		return B_ENTRY_NOT_FOUND;
	path[length] = '\0';
	*info = app_info();
	if (!RefForExistingPath(path, &info->ref))
		return B_ENTRY_NOT_FOUND;
	info->thread = fThread;
	info->team = (team_id)getpid();
	// The looper's token serves as the port number here.
	info->port = fToken;
	info->flags = fLaunchFlags;
	// The structure was zeroed above, so the last byte stays NUL even for the longest signature.
	strncpy(info->signature, fSignature.c_str(), B_MIME_TYPE_LENGTH - 1);
	return B_OK;
}

void BApplication::SetPulseRate(bigtime_t rate)
{
	// Zero and negative rates both turn pulses off.
	fPulseRate = rate > 0 ? rate : 0;
	if (fPulseRate == 0) {
		SetWakeUpTime(B_INFINITE_TIMEOUT);
		return;
	}
	fNextPulse = system_time() + fPulseRate;
	SetWakeUpTime(fNextPulse);
}

bigtime_t BApplication::PulseRate() const
{
	return fPulseRate;
}

void BApplication::LoopCycle(bool)
{
	if (fPulseRate <= 0)
		return;
	bigtime_t now = system_time();
	if (now >= fNextPulse) {
		BMessage pulse(B_PULSE);
		DispatchMessage(&pulse, this);
		// A late pulse is not caught up; the next one keeps the rate from now.
		fNextPulse += fPulseRate;
		// With a rate of 500000, a pulse due at 1000000 and handled at 1100000 leaves the next at
		// 1500000, so small delays do not add up. Handled at 1700000, 1500000 is already past and
		// the next is set to 2200000.
		if (fNextPulse <= now)
			fNextPulse = now + fPulseRate;
	}
	// Tested again because Pulse() may have called SetPulseRate(0). The wake-up time must be set
	// anew, as the port clears it when it fires.
	if (fPulseRate > 0)
		SetWakeUpTime(fNextPulse);
}

void BApplication::PostLaunchMessages()
{
	CommandLine& commandLine = TheCommandLine();
	std::vector<std::string> arguments;
	bool refsWanted;
	{
		std::lock_guard<std::mutex> lock(commandLine.mutex);
		arguments = commandLine.arguments;
		refsWanted = commandLine.refsReceived;
	}
	// A program name alone is no command line worth reporting, so ArgvReceived() is not called for
	// it.
	if (arguments.size() > 1) {
		BMessage argv(B_ARGV_RECEIVED);
		argv.AddInt32("argc", (int32)arguments.size());
		for (const std::string& argument : arguments)
			argv.AddString("argv", argument);
		argv.AddString("cwd", CurrentFolder());
		PostMessage(&argv);
	}
	if (refsWanted && arguments.size() > 1) {
		BMessage refs(B_REFS_RECEIVED);
		for (size_t i = 1; i < arguments.size(); i++) {
			entry_ref ref;
			// Arguments that name no existing entry, such as options, are left out; if none
			// remains, no refs message is posted.
			if (RefForExistingPath(arguments[i], &ref))
				refs.AddRef("refs", &ref);
		}
		if (!refs.IsEmpty())
			PostMessage(&refs);
	}
	// Posted last, so that ReadyToRun() comes after the hooks for the arguments and refs queued
	// above.
	PostMessage(B_READY_TO_RUN);
}

// Has to run before the application is constructed, since the constructor may already hand these
// arguments to a running instance. A new call replaces the earlier list.
void BApplication::SetCommandLine(int argc, char** argv, bool refsReceived)
{
	CommandLine& commandLine = TheCommandLine();
	std::lock_guard<std::mutex> lock(commandLine.mutex);
	commandLine.arguments.clear();
	for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; i++)
		commandLine.arguments.emplace_back(argv[i]);
	commandLine.refsReceived = refsReceived;
}

void BApplication::AddWindowLooper(BLooper* window)
{
	if (window != nullptr)
		BPrivate::Registry::Default().AddWindow(window->fToken);
}

void BApplication::RemoveWindowLooper(BLooper* window)
{
	if (window != nullptr)
		BPrivate::Registry::Default().RemoveWindow(window->fToken);
}

int32 BApplication::CountWindowLoopers()
{
	return (int32)BPrivate::Registry::Default().Windows().size();
}

BLooper* BApplication::WindowLooperAt(int32 index)
{
	// Each call takes a fresh list, so an index below an earlier CountWindowLoopers() may be out
	// of range by now. That, like a window which has just ended, gives null.
	std::vector<int32> windows = BPrivate::Registry::Default().Windows();
	if (index < 0 || index >= (int32)windows.size())
		return nullptr;
	BLooper* looper = nullptr;
	if (BPrivate::Registry::Default().Resolve(windows[index], -1, nullptr, &looper) != B_OK)
		return nullptr;
	return looper;
}
