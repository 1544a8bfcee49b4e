// The add-on-wide state of roundcrop: its settings file, its background colour and its
// configuration window.
#pragma once

#include <GraphicsDefs.h>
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
extern rgb_color back_color;

// Reads the settings file into the add-on-wide variables; false when it cannot be opened.
bool LoadPrefs();

// The background colour for one Process call, from the settings file, black when the file
// lacks it; the add-on-wide variables stay untouched.
rgb_color ReadBackgroundColor();

// Takes the view's colour into back_color and writes it with the window position.
void SavePrefs(FCView* view);

// Opens the configuration window "Roundcrop Configure" unless it is open.
void OpenConfigWindow();
// Closes an open configuration window and waits for it to be gone.
void CloseConfigWindow();
