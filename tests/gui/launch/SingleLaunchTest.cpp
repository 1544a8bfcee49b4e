// Single launch under Xvfb: while the program runs, starting it again with files hands them to
// the running program, whose image list takes them, and the second start ends at once.
#include "../../support/TempFolders.h"
#include "../../support/WaitUntil.h"

#include "App.h"
#include "ImageListView.h"
#include "InputGlobals.h"
#include "View.h"
#include "Window.h"

#include <AppDefs.h>
#include <ListItem.h>
#include <Messenger.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Runs the App inside the test process on a thread of its own, then spawns the built program as a
// child that has to find it. SetUp puts XDG_RUNTIME_DIR into the environment before either starts,
// and RunProgram passes that environment on, so both sides see the same runtime folder. The test
// reads the window's image list under the window's lock, and TearDown quits the window and joins
// the thread.
extern char** environ;

namespace {

void WritePicture(const std::string& path)
{
	std::ofstream out(path, std::ios::binary);
	// Two by two pixels of three bytes each make the 12 bytes after the header.
	out << "P6\n2 2\n255\n" << std::string(12, '\x40');
}

// Starts the program file in folder with arguments; its exit status, or -1 when it did not end
// within the time.
int RunProgram(const std::string& folder, const std::vector<std::string>& arguments)
{
	std::string program = QUERNIX_DIR "/quernix";
	std::vector<char*> argv = {const_cast<char*>(program.c_str())};
	// The pointers refer to the caller's strings, which outlive the spawn call.
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
	pid_t child = -1;
	int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	if (spawned != 0)
		return -1;
	int status = 0;
	bool ended = WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; }, 30000000);
	if (!ended) {
		kill(child, SIGKILL);
		// After the kill this blocks until the child is reaped, so no zombie is left.
		waitpid(child, &status, 0);
		return -1;
	}
	// A child ended by a signal also gives -1, as does a failed spawn.
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SingleLaunch : public testing::Test {
protected:
	void SetUp() override
	{
		std::string runtime = std::string(getenv("HOME")) + "/runtime";
		mkdir(runtime.c_str(), 0700);
		// mkdir leaves the mode of an existing folder alone, so it is set here.
		chmod(runtime.c_str(), 0700);
		setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
		std::promise<App*> started;
		std::future<App*> ready = started.get_future();
		fThread = std::thread([&started] {
			App* app = new App();
			started.set_value(app);
			app->Run();
			delete app;
		});
		// Blocks until the constructor has finished on the other thread; fApp is not usable
		// before.
		fApp = ready.get();
		fWindow = fApp->MainWindow();
		ASSERT_TRUE(WaitUntil([&] {
			bool shown = false;
			if (fWindow->Lock()) {
				shown = !fWindow->IsHidden();
				fWindow->Unlock();
			}
			return shown;
		}));
	}
	void TearDown() override
	{
		WaitUntil([] { return !gDirDropInProgress; });
		BMessenger(fWindow).SendMessage(B_QUIT_REQUESTED);
		fThread.join();
	}

	std::vector<std::string> Paths()
	{
		std::vector<std::string> paths;
		// If the lock fails the result is empty, and a polling caller simply tries again.
		if (fWindow->Lock()) {
			ImageListView* list = fWindow->MainView()->ImageList();
			for (int32 i = 0; i < list->CountItems(); i++)
				paths.push_back(static_cast<BStringItem*>(list->ItemAt(i))->Text());
			fWindow->Unlock();
		}
		return paths;
	}

	App* fApp = nullptr;
	Window* fWindow = nullptr;
	std::thread fThread;
};

TEST_F(SingleLaunch, ASecondStartHandsItsFilesToTheRunningProgram)
{
	std::string folder = TempFolder("launch");
	WritePicture(folder + "/first.ppm");
	WritePicture(folder + "/second.ppm");
	// One path given whole, one relative to the second start's folder.
	EXPECT_EQ(RunProgram("/", {folder + "/first.ppm"}), 0);
	EXPECT_EQ(RunProgram(folder, {"second.ppm"}), 0);
	// The child's exit does not prove that the list has been filled yet, hence the wait.
	EXPECT_TRUE(WaitUntil([&] { return Paths().size() == 2; }, 10000000));
	EXPECT_EQ(Paths(), (std::vector<std::string>{folder + "/first.ppm", folder + "/second.ppm"}));
	EXPECT_EQ(BWindow::CountWindows(), 1) << "the second start made no window here";
	std::string command = "rm -rf '" + folder + "'";
	EXPECT_EQ(system(command.c_str()), 0);
}

} // namespace
