// The controls demo: opens one window with one of each control.
//   controls-demo                    runs until the window is closed
//   controls-demo --screenshot F.png on the headless backend, saves the window as a PNG and quits
#include "DemoWindow.h"

#include <Application.h>
#include <OS.h>
#include <backend/headless/HeadlessScreen.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
	const char* screenshot = nullptr;
	for (int i = 1; i + 1 < argc; i++)
		if (strcmp(argv[i], "--screenshot") == 0)
			screenshot = argv[i + 1];

	BApplication app("application/x-vnd.Ostrel-Quernix-ControlsDemo");
	DemoWindow* window = new DemoWindow();
	window->Show();
	if (screenshot != nullptr) {
		if (!HeadlessScreen::IsRunning()) {
			fprintf(stderr, "--screenshot needs QUERNIX_BACKEND=headless\n");
			return 1;
		}
		HeadlessScreen::WaitForIdle(window);
		status_t status = HeadlessScreen::SavePNG(window, screenshot);
		if (window->Lock())
			window->Quit();
		return status == B_OK ? 0 : 1;
	}
	app.Run();
	return 0;
}
