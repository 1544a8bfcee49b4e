// Start-up of the main window on the headless screen until it is drawn (the aim: 150 ms), and a
// folder of 100 000 files added to the image list (the aim: within a second).
#include "App.h"
#include "ImageListView.h"
#include "InputReader.h"
#include "Window.h"

#include <AppDefs.h>
#include <Messenger.h>
#include <backend/headless/HeadlessScreen.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const int kFiles = 100000;

std::string FilledFolder()
{
	static std::string folder;
	if (!folder.empty())
		return folder;
	char name[] = "/tmp/quernix-bench-XXXXXX";
	folder = mkdtemp(name);
	for (int i = 0; i < kFiles; i++) {
		std::string path = folder + "/d" + std::to_string(i % 100);
		if (i < 100)
			mkdir(path.c_str(), 0755);
		path += "/picture" + std::to_string(i) + ".png";
		int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
		if (fd >= 0)
			close(fd);
	}
	return folder;
}

void AddFolderOf100000Files(benchmark::State& state)
{
	std::string folder = FilledFolder();
	for (auto _ : state) {
		ImageListView list(BRect(0, 0, 300, 200), "list");
		InputReader reader(&list, nullptr, false);
		reader.Add(folder.c_str());
		reader.Finish(true);
		if (list.CountItems() != kFiles)
			state.SkipWithError("not every file was listed");
	}
	state.counters["files"] = kFiles;
}
BENCHMARK(AddFolderOf100000Files)->Unit(benchmark::kMillisecond)->Iterations(3);

// From the application's construction until the main window has drawn and shown its first
// frame. The first run also loads the translators, as a program start does.
void StartUpToTheFirstDrawnWindow(benchmark::State& state)
{
	for (auto _ : state) {
		bigtime_t start = system_time();
		std::promise<App*> started;
		std::future<App*> ready = started.get_future();
		std::thread thread([&started] {
			App* app = new App();
			started.set_value(app);
			app->Run();
			delete app;
		});
		App* app = ready.get();
		HeadlessScreen::WaitForIdle(app->MainWindow());
		state.SetIterationTime((system_time() - start) / 1e6);
		BMessenger(app->MainWindow()).SendMessage(B_QUIT_REQUESTED);
		thread.join();
	}
}
BENCHMARK(StartUpToTheFirstDrawnWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
	setenv("QUERNIX_BACKEND", "headless", 0);
	std::string settings = "/tmp/quernix-bench-settings";
	setenv("XDG_CONFIG_HOME", settings.c_str(), 0);
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
