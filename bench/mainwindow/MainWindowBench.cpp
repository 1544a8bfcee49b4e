// Start-up of the main window on the headless screen until it is drawn (the aim: 150 ms), cold
// and warm, and a folder of 100 000 mixed files added to the image list with the non-image
// filter on (the aim: within a second).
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
#include <filesystem>
#include <future>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const int kFiles = 100000;

// What a folder of a user holds: pictures and videos among documents, sources and notes, each
// file with real first bytes, so that identification is timed as users meet it.
struct Kind {
	const char* extension;
	std::string head;
	bool listed;
};

const std::vector<Kind>& Kinds()
{
	static const std::vector<Kind> kinds = {
	    {"png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16), true},
	    {"jpg", std::string("\xff\xd8\xff\xe0\0\x10JFIF\0", 11), true},
	    {"JPG",
	     std::string("\xff\xd8\xff\xe1\0\x10"
	                 "Exif\0",
	                 11),
	     true},
	    {"mp4",
	     std::string("\0\0\0\x20"
	                 "ftypisom\0\0\x02\0isomiso2",
	                 24),
	     true},
	    {"txt", "Notes of a day, in plain words.\n", false},
	    {"html", "<!DOCTYPE html>\n<html><body>a page</body></html>\n", false},
	    {"c", "#include <stdio.h>\nint main(void) { return 0; }\n", false},
	    {"pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n", false},
	};
	return kinds;
}

// The folder of files, made on first use; removed when the benchmarks end.
std::string gFilesFolder;

std::string FilledFolder(int* listed)
{
	std::string& folder = gFilesFolder;
	static int pictures = 0;
	*listed = pictures;
	if (!folder.empty())
		return folder;
	char name[] = "/tmp/quernix-bench-XXXXXX";
	folder = mkdtemp(name);
	for (int i = 0; i < kFiles; i++) {
		std::string path = folder + "/d" + std::to_string(i % 100);
		if (i < 100)
			mkdir(path.c_str(), 0755);
		const Kind& kind = Kinds()[i % Kinds().size()];
		path += "/file" + std::to_string(i) + "." + kind.extension;
		int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
		if (fd >= 0) {
			if (write(fd, kind.head.data(), kind.head.size()) != (ssize_t)kind.head.size())
				perror(path.c_str());
			close(fd);
		}
		pictures += kind.listed ? 1 : 0;
	}
	*listed = pictures;
	return folder;
}

// With "Filter non-image/non-video files" on, as it is by default.
void AddFolder(benchmark::State& state)
{
	int listed = 0;
	std::string folder = FilledFolder(&listed);
	for (auto _ : state) {
		ImageListView list(BRect(0, 0, 300, 200), "list");
		InputReader reader(&list, nullptr, true);
		reader.Add(folder.c_str());
		reader.Finish(true);
		if (list.CountItems() != listed)
			state.SkipWithError("the pictures and videos were not listed, or more was");
	}
	state.counters["files"] = kFiles;
	state.counters["listed"] = listed;
}
// The first addition of the process also reads the desktop's file-name patterns; the later ones
// find them read. Both find the files in the operating system's cache, just written.
void AddFolderOf100000FilesCold(benchmark::State& state)
{
	AddFolder(state);
}
BENCHMARK(AddFolderOf100000FilesCold)->Unit(benchmark::kMillisecond)->Iterations(1);

void AddFolderOf100000FilesWarm(benchmark::State& state)
{
	AddFolder(state);
}
BENCHMARK(AddFolderOf100000FilesWarm)->Unit(benchmark::kMillisecond)->Iterations(3);

// From the application's construction until the main window has drawn and shown its first
// frame.
void StartUp(benchmark::State& state)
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

// The first start of the process also loads the translators and the filters; the later ones
// find them loaded, as the operating system's caches are warm for a second start of the program.
void StartUpCold(benchmark::State& state)
{
	StartUp(state);
}
BENCHMARK(StartUpCold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void StartUpWarm(benchmark::State& state)
{
	StartUp(state);
}
BENCHMARK(StartUpWarm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
	setenv("QUERNIX_BACKEND", "headless", 0);
	// A settings folder of its own: a user's settings cannot change the figures.
	char settings[] = "/tmp/quernix-bench-settings-XXXXXX";
	if (mkdtemp(settings) == nullptr)
		return 1;
	setenv("XDG_CONFIG_HOME", settings, 1);
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	std::error_code ignored;
	if (!gFilesFolder.empty())
		std::filesystem::remove_all(gFilesFolder, ignored);
	std::filesystem::remove_all(settings, ignored);
	return 0;
}
