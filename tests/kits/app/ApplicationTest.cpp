// The application object: its loop in the calling thread, launch messages, quitting, pulses.
#include <AppDefs.h>
#include <Application.h>
#include <Looper.h>
#include <Message.h>
#include <Roster.h>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char* kSignature = "application/x-vnd.Quernix-app-test";

// Records which hooks ran and in what order. The onReady and onPulse callbacks run inside the
// loop, so a test can act from there. The vectors are plain because tests read them only after
// Run() has returned; ready and handlerThread are atomic because other threads may poll them.
class TestApp : public BApplication {
public:
	TestApp() : BApplication(kSignature) {}

	void ArgvReceived(int32 argc, char** argv) override
	{
		events.push_back("argv");
		for (int32 i = 0; i < argc; i++)
			arguments.push_back(argv[i]);
	}

	void RefsReceived(BMessage* message) override
	{
		events.push_back("refs");
		entry_ref ref;
		// FindRef fails for the first index past the last ref, which ends the loop.
		for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
			refs.push_back(ref);
	}

	void ReadyToRun() override
	{
		events.push_back("ready");
		// Set before onReady runs, so a thread waiting for it may send messages early. They are
		// still handled only after this hook returns, since the same thread does both.
		ready = true;
		if (onReady)
			onReady();
	}

	void Pulse() override
	{
		if (onPulse)
			onPulse();
	}

	void MessageReceived(BMessage* message) override
	{
		// The reply shows that the loop is alive, and the recorded thread shows where it runs.
		if (message->what == 'ping') {
			handlerThread = find_thread(nullptr);
			message->SendReply('pong');
			return;
		}
		BApplication::MessageReceived(message);
	}

	std::vector<std::string> events;
	std::vector<std::string> arguments;
	std::vector<entry_ref> refs;
	std::atomic<bool> ready{false};
	std::atomic<thread_id> handlerThread{-1};
	std::function<void()> onReady;
	std::function<void()> onPulse;
};

// A window stand-in: a looper registered with the application.
class FakeWindow : public BLooper {
public:
	// Both flags belong to the test and must outlive the window: the destructor writes through
	// fDeleted, and the test reads it when the object is gone.
	FakeWindow(std::atomic<bool>* agree, bool* deleted)
	    : BLooper("window"), fAgree(agree), fDeleted(deleted)
	{
		BApplication::AddWindowLooper(this);
	}
	~FakeWindow() override { *fDeleted = true; }

	bool QuitRequested() override
	{
		askedWhileLocked = IsLocked();
		return *fAgree;
	}

	std::atomic<bool> askedWhileLocked{false};

private:
	std::atomic<bool>* fAgree;
	bool* fDeleted;
};

std::string HomeFolder()
{
	const char* home = getenv("HOME");
	return home != nullptr ? home : "/tmp";
}

} // namespace

TEST(Application, CommandLineArrivesBeforeReadyToRun)
{
	std::string file = HomeFolder() + "/launch file.png";
	// Only the file's existence matters, so it stays empty; the second path is never created.
	close(open(file.c_str(), O_CREAT | O_WRONLY, 0644));
	std::string missing = HomeFolder() + "/no such file";
	const char* argv[] = {"quernix", file.c_str(), missing.c_str(), nullptr};

	// With argc 1 only the program's name is passed, and neither the argv nor the refs hook is
	// expected. With refsWanted false the same paths arrive as arguments alone.
	struct {
		bool refsWanted;
		int argc;
		std::vector<std::string> events;
	} cases[] = {
	    {true, 3, {"argv", "refs", "ready"}},
	    {false, 3, {"argv", "ready"}},
	    {true, 1, {"ready"}},
	};
	for (const auto& test : cases) {
		BApplication::SetCommandLine(test.argc, const_cast<char**>(argv), test.refsWanted);
		TestApp app;
		app.onReady = [&] { app.Quit(); };
		EXPECT_EQ(app.Run(), find_thread(nullptr));
		EXPECT_EQ(app.events, test.events);
		if (test.argc == 3 && test.refsWanted) {
			EXPECT_EQ(app.arguments, std::vector<std::string>({"quernix", file, missing}));
			// Both paths are among the arguments, but only the one that exists becomes a ref.
			ASSERT_EQ(app.refs.size(), 1u);
			struct stat folder;
			ASSERT_EQ(stat(HomeFolder().c_str(), &folder), 0);
			EXPECT_STREQ(app.refs[0].name, "launch file.png");
			// A ref identifies its folder by inode and device number, so these are compared with
			// stat() of the folder.
			EXPECT_EQ(app.refs[0].directory, folder.st_ino);
			EXPECT_EQ(app.refs[0].device, folder.st_dev);
		}
	}
	// The command line is set on the class, not on an object, so it is emptied for the tests that
	// follow.
	BApplication::SetCommandLine(0, nullptr);
}

TEST(Application, RunsInTheCallingThreadAndQuitsFromAnother)
{
	TestApp app;
	EXPECT_EQ(be_app, &app);
	std::atomic<uint32> answer{0};
	std::thread other([&] {
		while (!app.ready)
			snooze(1000);
		BMessage reply;
		// Waits for the reply, so the loop has handled the message before Quit() is called.
		if (be_app_messenger.SendMessage('ping', &reply) == B_OK)
			answer = reply.what;
		be_app->Quit();
	});
	thread_id self = find_thread(nullptr);
	EXPECT_EQ(app.Run(), self);
	other.join();
	EXPECT_EQ(answer, (uint32)'pong');
	EXPECT_EQ(app.handlerThread, self);
	EXPECT_FALSE(app.IsLaunching());
}

TEST(Application, QuitRequestedAsksEveryWindow)
{
	TestApp app;
	std::atomic<bool> firstAgrees{false};
	std::atomic<bool> secondAgrees{true};
	bool firstDeleted = false;
	bool secondDeleted = false;
	FakeWindow* first = nullptr;
	app.onReady = [&] {
		first = new FakeWindow(&firstAgrees, &firstDeleted);
		// Run() gives up the lock that the constructor took; until then no other thread could lock
		// the window.
		first->Run();
		(new FakeWindow(&secondAgrees, &secondDeleted))->Run();
	};
	std::atomic<int32> windowsAfterRefusal{-1};
	std::atomic<bool> aliveAfterRefusal{false};
	std::thread other([&] {
		while (!app.ready)
			snooze(1000);
		BMessage reply;
		// Waiting for the reply makes sure the refusal is settled before the ping and the count.
		be_app_messenger.SendMessage(B_QUIT_REQUESTED, &reply);
		aliveAfterRefusal =
		    be_app_messenger.SendMessage('ping', &reply) == B_OK && reply.what == 'pong';
		// The second window agreed, yet it must still be there: one refusal keeps them all, so the
		// count is 2.
		windowsAfterRefusal = BApplication::CountWindowLoopers();
		firstAgrees = true;
		// This time every window agrees, so the request ends Run() in the main thread.
		be_app_messenger.SendMessage(B_QUIT_REQUESTED);
	});
	app.Run();
	other.join();
	EXPECT_TRUE(aliveAfterRefusal);
	EXPECT_EQ(windowsAfterRefusal, 2);
	EXPECT_TRUE(firstDeleted);
	EXPECT_TRUE(secondDeleted);
	EXPECT_EQ(BApplication::CountWindowLoopers(), 0);
}

TEST(Application, QuitLeavesWindowsThatNeverRanToTheirOwner)
{
	// A window made but never shown (a file panel's, say) is still locked by the thread that
	// made it; quitting the application must neither wait for that lock nor delete the window.
	TestApp app;
	std::atomic<bool> agree{true};
	bool deleted = false;
	FakeWindow* hidden = nullptr;
	// Made in a thread of its own, so that the lock its constructor takes is not held by the
	// thread that runs the application.
	std::thread maker([&] { hidden = new FakeWindow(&agree, &deleted); });
	maker.join();
	app.onReady = [&] { be_app->PostMessage(B_QUIT_REQUESTED); };
	app.Run();
	EXPECT_FALSE(deleted);
	// The window stays registered until its destructor runs.
	EXPECT_EQ(BApplication::CountWindowLoopers(), 1);
	std::thread owner([&] {
		// The owner deletes it, as the thread that made it would.
		delete hidden;
	});
	owner.join();
	EXPECT_TRUE(deleted);
}

TEST(Application, PulsesAtItsRate)
{
	TestApp app;
	int pulses = 0;
	bigtime_t start = 0;
	bigtime_t last = 0;
	app.onReady = [&] {
		// Taken before the rate is set, so that the measured time includes the whole first period.
		start = system_time();
		app.SetPulseRate(10000);
	};
	app.onPulse = [&] {
		last = system_time();
		if (++pulses == 5)
			app.Quit();
	};
	// Ends the test should pulses never come.
	std::atomic<bool> done{false};
	// Gives up after 5000 sleeps of 1000 microseconds, about five seconds.
	std::thread watchdog([&] {
		for (int i = 0; i < 5000 && !done; i++)
			snooze(1000);
		if (!done)
			be_app->Quit();
	});
	app.Run();
	// Lets the watchdog leave at its next check, so join() does not wait out the five seconds.
	done = true;
	watchdog.join();
	// Exactly five: once the fifth pulse has called Quit(), no sixth may follow.
	EXPECT_EQ(pulses, 5);
	// Each pulse waits for its turn: the fifth comes five periods after the rate was set.
	EXPECT_GE(last - start, 5 * 10000);
}

TEST(Application, IdentityAndOneAtATime)
{
	TestApp app;
	EXPECT_EQ(app.InitCheck(), B_OK);
	status_t error = B_OK;
	// A second application object reports its failure through the status pointer and must leave
	// be_app pointing at the first.
	BApplication second("application/x-vnd.Quernix-second", &error);
	EXPECT_EQ(error, B_ALREADY_RUNNING);
	// The malformed signature is reported even though an application already exists, so that check
	// takes precedence.
	BApplication bad("text/plain", &error);
	EXPECT_EQ(error, B_BAD_VALUE);
	EXPECT_EQ(be_app, &app);

	app_info info;
	ASSERT_EQ(app.GetAppInfo(&info), B_OK);
	EXPECT_STREQ(info.signature, kSignature);
	EXPECT_EQ(info.team, (team_id)getpid());
	char exe[PATH_MAX] = {};
	// readlink() writes no terminating zero; the zeroed buffer and the byte held back supply it.
	ASSERT_GT(readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
	std::string path = exe;
	std::string folder = path.substr(0, path.rfind('/'));
	struct stat folderStat;
	ASSERT_EQ(stat(folder.c_str(), &folderStat), 0);
	EXPECT_EQ(std::string(info.ref.name), path.substr(path.rfind('/') + 1));
	EXPECT_EQ(info.ref.directory, folderStat.st_ino);

	app_info byRoster;
	ASSERT_EQ(be_roster->GetAppInfo(kSignature, &byRoster), B_OK);
	EXPECT_EQ(byRoster.ref, info.ref);
	EXPECT_TRUE(be_roster->IsRunning(kSignature));
	EXPECT_FALSE(be_roster->IsRunning("application/x-vnd.Nobody"));
	EXPECT_EQ(BMessenger(kSignature), be_app_messenger);
	EXPECT_FALSE(BMessenger("application/x-vnd.Nobody").IsValid());
}

TEST(Application, QuitBeforeRunIsNotLost)
{
	// Asked before the loop runs, the quit still ends it; a lost request would hang here.
	TestApp app;
	std::thread other([&] { app.Quit(); }); // waits for the lock that Run() gives up
	// Gives the other thread time to be waiting inside Quit() before the loop starts.
	snooze(20000);
	EXPECT_EQ(app.Run(), find_thread(nullptr));
	other.join();
}
