// The add-on-wide state of roundcrop: its settings file, its background colour and its
// configuration window.
#pragma once

#include <GraphicsDefs.h>
#include <Point.h>
#include <Rect.h>

#include <atomic>
#include <string>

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

// The configuration window "Roundcrop Configure" (it comes with the interface kit).
void OpenConfigWindow();
void CloseConfigWindow();
