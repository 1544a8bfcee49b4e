// The add-on-wide state of resize: its settings file, the box pictures are fitted in and its
// configuration window. The settings file "Quernix/filters/Resize" keeps, as number texts, the
// window position ("WindowTopLeftPointX", "WindowTopLeftPointY"), "Width" and "Height" of the
// box, and "Enlarge" (1: pictures smaller than the box grow to fit it; 0: they keep their size).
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

struct FitBox {
	int32 width = 1920;
	int32 height = 1080;
	bool enlarge = false;
};

// The largest side the box takes.
const int32 kLargestSide = 65535;

extern FitBox fit_box;

// Reads the settings file into the add-on-wide variables; false when it cannot be opened.
bool LoadPrefs();

// The box for one Process call, read from the settings file into values of the call's own (the
// defaults for what the file lacks or holds out of range); the add-on-wide variables stay
// untouched.
FitBox ReadFitBox();

// Takes the view's width, height and option into fit_box (sides that are no number from 1 to
// kLargestSide keep their value) and writes them with the window position.
void SavePrefs(FCView* view);

// Opens the configuration window "Resize Configure" unless it is open.
void OpenConfigWindow();
// Closes an open configuration window and waits for it to be gone.
void CloseConfigWindow();
