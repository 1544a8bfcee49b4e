/*
 * Answers a lone --version without needing a screen, ends with status 1 when no screen is usable,
 * and otherwise passes on the command line, then makes and runs the application.
 */
#include "App.h"

#include <Screen.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Whether there is a screen to show the windows on: a display, or the virtual screen asked for
// on purpose with QUERNIX_BACKEND=headless.
static bool HaveScreen()
{
	const char* backend = getenv("QUERNIX_BACKEND");
	if (backend != nullptr && strcmp(backend, "headless") == 0)
		return true;
	const char* display = getenv("DISPLAY");
	// A missing or empty DISPLAY settles the matter only when QUERNIX_BACKEND is unset; with a
	// backend value other than "headless" the BScreen test decides.
	if (backend == nullptr && (display == nullptr || display[0] == '\0'))
		return false;
	return BScreen(B_MAIN_SCREEN_ID).IsValid();
}

int main(int argc, char** argv)
{
	if (argc == 2 && strcmp(argv[1], "--version") == 0) {
		printf("Quernix %s\n", QUERNIX_VERSION);
		return 0;
	}
	if (!HaveScreen()) {
		const char* display = getenv("DISPLAY");
		fprintf(stderr,
		        "Quernix needs a display to show its window, and none could be reached%s%s.\n",
		        display != nullptr && display[0] != '\0' ? " at DISPLAY=" : " (DISPLAY is not set)",
		        display != nullptr && display[0] != '\0' ? display : "");
		fprintf(stderr,
		        "Start it from a desktop session, or give it a virtual screen:\n"
		        "    xvfb-run -s '-screen 0 1280x1024x24' %s\n"
		        "For converting without a window there is quernix-batch.\n",
		        argv[0]);
		return 1;
	}
	BApplication::SetCommandLine(argc, argv);
	App* app = new App();
	app->Run();
	return 0;
}
