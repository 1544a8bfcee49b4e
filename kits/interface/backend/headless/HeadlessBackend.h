// A virtual screen without a display: windows are pixel buffers stacked front to back, and input
// is whatever a test injects. Injected input becomes the same DisplayEvents the x11 backend makes,
// delivered to the window under the pointer (or the one that holds the pointer while a button is
// down, as an X server's implicit grab does).
#pragma once

#include "../DisplayBackend.h"

#include <atomic>
#include <map>
#include <mutex>

namespace BPrivate {

class HeadlessBackend : public DisplayBackend {
public:
	HeadlessBackend();

	const char* Name() const override { return "headless"; }
	BRect ScreenFrame() override;

	native_window_id CreateWindow(const NativeWindowTraits& traits,
	                              DisplayListener* listener) override;
	void DestroyWindow(native_window_id id) override;
	void ShowWindow(native_window_id id, bool show) override;
	void MoveWindow(native_window_id id, BPoint leftTop) override;
	void ResizeWindow(native_window_id id, float width, float height) override;
	void SetTitle(native_window_id id, const char* title) override;
	void SetSizeLimits(native_window_id id, float minWidth, float maxWidth, float minHeight,
	                   float maxHeight) override;
	void SetLook(native_window_id id, window_look look, window_feel feel, uint32 flags) override;
	void MinimizeWindow(native_window_id id, bool minimize) override;
	void ActivateWindow(native_window_id id) override;
	std::vector<native_window_id> Stacking() override;

	void Present(native_window_id id, const void* bits, int32 bytesPerRow, int32 width,
	             int32 height, BRect rect) override;
	void Sync() override {}

	PointerState Pointer() override;
	native_window_id WindowAt(BPoint screenPoint) override;

	bool SetClipboardText(const std::string& text) override;
	bool GetClipboardText(std::string* text) override;
	void Beep() override { fBeeps++; }

	// Injection, for tests.
	void MovePointer(BPoint screenPoint);
	void PressButtons(uint32 buttons, int32 clicks);
	void ReleaseButtons(uint32 buttons);
	void Wheel(float dx, float dy);
	void SetModifiers(uint32 modifiers);
	void Key(bool down, const std::string& bytes, int32 key, int32 rawChar, uint32 modifiers);
	void DropFiles(BPoint screenPoint, const std::vector<std::string>& paths);
	void DropColor(BPoint screenPoint, rgb_color color);
	void RequestClose(native_window_id id);

	// What the screen shows of a window: its pixels (B_RGB32, width × height) as presented.
	bool CopyPixels(native_window_id id, std::vector<uint32>* pixels, int32* width, int32* height);
	BRect WindowFrame(native_window_id id);
	std::string WindowTitle(native_window_id id);
	bool IsVisible(native_window_id id);
	native_window_id ActiveWindow();
	int32 Beeps() const { return fBeeps; }

private:
	struct Window {
		NativeWindowTraits traits;
		DisplayListener* listener = nullptr;
		bool visible = false;
		bool minimized = false;
		int32 width = 0;
		int32 height = 0;
		std::vector<uint32> pixels;
	};

	Window* Find(native_window_id id);
	native_window_id WindowAtLocked(BPoint screenPoint);
	void Resize(Window& window, int32 width, int32 height);
	void SetActiveLocked(native_window_id id, EventList* out);
	DisplayListener* ListenerOf(native_window_id id) override;
	DisplayEvent PointerEvent(DisplayEvent::Kind kind, native_window_id id);
	// Hands a drop to the window under screenPoint, filling in where and when.
	void Drop(BPoint screenPoint, DisplayEvent event);

	std::mutex fLock;
	BRect fScreen;
	std::map<native_window_id, Window> fWindows;
	std::vector<native_window_id> fStack; // front first
	native_window_id fNextId = 1;
	native_window_id fActive = 0;
	native_window_id fGrab = 0;  // holds the pointer while a button is down
	native_window_id fHover = 0; // under the pointer when no button is down
	PointerState fPointer;
	std::string fClipboard;
	std::atomic<int32> fBeeps = 0;
};

} // namespace BPrivate
