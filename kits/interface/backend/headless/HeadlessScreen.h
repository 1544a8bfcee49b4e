// The headless screen as tests drive it: move the pointer, press buttons, type, drop files and
// colours, then wait for a window to catch up and read what it shows. Input goes through the
// same path as the x11 backend's: it is posted to the window under the pointer (or the active
// window, for keys). Every call fails quietly when another backend runs.
#pragma once

#include <GraphicsDefs.h>
#include <InterfaceDefs.h>
#include <Rect.h>

#include <string>
#include <vector>

class BBitmap;
class BWindow;

class HeadlessScreen {
public:
	// True when the headless backend runs (QUERNIX_BACKEND=headless, or no DISPLAY).
	static bool IsRunning();
	static BRect Frame();

	static void MovePointer(BPoint screenPoint);
	// A point in the window's coordinates.
	static void MovePointer(BWindow* window, BPoint windowPoint);
	static void Press(uint32 buttons = B_PRIMARY_MOUSE_BUTTON, int32 clicks = 1);
	static void Release(uint32 buttons = B_PRIMARY_MOUSE_BUTTON);
	// Moves there, presses and releases.
	static void Click(BPoint screenPoint, uint32 buttons = B_PRIMARY_MOUSE_BUTTON,
	                  int32 clicks = 1);
	static void Wheel(float dx, float dy);
	static void SetModifiers(uint32 modifiers);
	// Presses and releases one key. bytes is what KeyDown receives (UTF-8, or one of B_TAB,
	// B_ENTER ...); with B_COMMAND_KEY it is the plain character of a shortcut.
	static void TypeKey(const char* bytes, uint32 modifiers = 0, int32 key = 0);
	// Types each character of UTF-8 text as one key.
	static void TypeText(const char* text);
	// What the x11 backend delivers for files and colours dropped from another program.
	static void DropFiles(BPoint screenPoint, const std::vector<std::string>& paths);
	static void DropColor(BPoint screenPoint, rgb_color color);
	// The window manager's close button.
	static void RequestClose(BWindow* window);

	// Waits until the window has handled everything posted to it so far and has drawn and
	// shown its pending updates. False when it did not answer in time.
	static bool WaitForIdle(BWindow* window, bigtime_t timeout = 5000000);

	// What the screen shows of the window's content area.
	static BBitmap* ReadPixels(BWindow* window); // a new B_RGB32 bitmap, or null
	static rgb_color PixelAt(BWindow* window, BPoint windowPoint);
	static status_t SavePNG(BWindow* window, const char* path);

	static BRect NativeFrame(BWindow* window);
	static std::string NativeTitle(BWindow* window);
	static bool IsNativeVisible(BWindow* window);
	static BWindow* ActiveWindow();
	static int32 Beeps();
};
