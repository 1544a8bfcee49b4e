// The add-on-wide state of chromatune: its settings file, its channel factors and its
// configuration window.
#pragma once

#include <Point.h>
#include <Rect.h>

#include <atomic>
#include <string>

class FCView;
class FCWindow;

extern std::atomic<bool> windowopen;
extern std::atomic<FCWindow*> configWin;
extern BPoint WINDOW_TOP_LEFT;
extern BRect CONFIG_WINDOW_SIZE;
extern std::string FilterSavePath;
extern float red_fac;
extern float green_fac;
extern float blue_fac;

struct ChannelFactors {
	float red = 256;
	float green = 256;
	float blue = 256;
};

// Reads the settings file into the add-on-wide variables; false when it cannot be opened.
bool LoadPrefs();

// The factors for one Process call, read from the settings file into values of the call's own
// (256 for what the file lacks); the add-on-wide variables stay untouched.
ChannelFactors ReadChannelFactors();

// Writes the window position and the view's three slider values into the settings file.
void SavePrefs(FCView* view);

// Opens the configuration window "Color Levels Configure" unless it is open.
void OpenConfigWindow();
// Closes an open configuration window and waits for it to be gone.
void CloseConfigWindow();
