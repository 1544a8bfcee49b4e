// The one interface between the interface kit and a display: native windows, their pixels, the
// pointer, the clipboard. Two implementations: x11 and headless (a virtual screen for tests).
// Nothing above this interface knows which one runs.
//
// Input arrives as DisplayEvents handed to the window's DisplayListener, from the backend's own
// thread (x11) or from the thread that injects it (headless). Listeners turn them into messages
// posted to the window's looper and never wait for the window's lock.
#pragma once

#include <GraphicsDefs.h>
#include <InterfaceDefs.h>
#include <Rect.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace BPrivate {

struct DisplayEvent {
	enum Kind {
		kMouseDown,
		kMouseUp,
		kMouseMoved,
		kMouseExited, // the pointer left the window (no button held)
		kWheel,
		kKeyDown,
		kKeyUp,
		kModifiersChanged,
		kMoved,   // frame: the new content frame, screen coordinates
		kResized, // frame as for kMoved
		kActivated,
		kDeactivated,
		kMinimized,
		kRestored,
		kCloseRequested,
		kExposed,      // rect: the part to redraw, window coordinates
		kDropFiles,    // paths: local files; screenWhere: the drop point
		kDropColor,    // color; screenWhere: the drop point
		kScreenChanged // frame: the new screen frame
	};

	Kind kind = kMouseMoved;
	bigtime_t when = 0;
	BPoint where;       // window (content) coordinates
	BPoint screenWhere; // screen coordinates
	uint32 buttons = 0;
	uint32 modifiers = 0;
	int32 clicks = 1;
	float wheelX = 0;
	float wheelY = 0;  // positive: down, away from the user
	std::string bytes; // UTF-8 of a key, empty for a key without a character
	int32 key = 0;     // the key's code
	int32 rawChar = 0; // the character without modifiers
	bool repeat = false;
	BRect frame;
	BRect rect;
	std::vector<std::string> paths;
	rgb_color color = {0, 0, 0, 255};
};

class DisplayListener {
public:
	virtual ~DisplayListener() = default;
	virtual void DisplayEventArrived(const DisplayEvent& event) = 0;
};

struct NativeWindowTraits {
	BRect frame; // content area, screen coordinates
	std::string title;
	window_look look = B_TITLED_WINDOW_LOOK;
	window_feel feel = B_NORMAL_WINDOW_FEEL;
	uint32 flags = 0;
	float minWidth = 0;
	float maxWidth = 32768;
	float minHeight = 0;
	float maxHeight = 32768;
};

struct PointerState {
	BPoint where; // screen coordinates
	uint32 buttons = 0;
	uint32 modifiers = 0;
};

// A drag that leaves the program's windows, for backends that can offer it to other programs.
struct DragOffer {
	std::vector<std::string> types; // MIME types, in order of preference
	std::string fileName;           // proposed name for a direct save, empty: none
	std::string saveType;           // the type a direct save or a file drop writes
};

class DragSource {
public:
	virtual ~DragSource() = default;
	// The data of one offered type, for a drop on another program.
	virtual bool DataForType(const std::string& type, std::vector<uint8>* data) = 0;
	// A file manager asks for the file to be written at a local path (direct save).
	virtual bool SaveTo(const std::string& path, const std::string& type) = 0;
	// Another program took the drop (dropped) or nobody did; the program's own drag ends at
	// its button's release as always.
	virtual void Finished(bool dropped) = 0;
	// The user gave the drag up while the button is still down (Escape).
	virtual void Cancelled() = 0;
};

typedef int32 native_window_id; // > 0; 0 is no window

class DisplayBackend {
public:
	virtual ~DisplayBackend() = default;

	// The backend chosen by QUERNIX_BACKEND ("headless" or "x11"), otherwise x11 when DISPLAY is
	// set and headless when not. Created at the first call; never null.
	static DisplayBackend* Default();
	// True when the chosen backend could not connect to a display (x11 without a server).
	static bool Failed();

	virtual const char* Name() const = 0;
	virtual BRect ScreenFrame() = 0;

	virtual native_window_id CreateWindow(const NativeWindowTraits& traits,
	                                      DisplayListener* listener) = 0;
	// After this returns, the listener receives no further events.
	virtual void DestroyWindow(native_window_id id) = 0;
	virtual void ShowWindow(native_window_id id, bool show) = 0;
	// Places the content area's top left corner at a screen point.
	virtual void MoveWindow(native_window_id id, BPoint leftTop) = 0;
	virtual void ResizeWindow(native_window_id id, float width, float height) = 0;
	virtual void SetTitle(native_window_id id, const char* title) = 0;
	virtual void SetSizeLimits(native_window_id id, float minWidth, float maxWidth, float minHeight,
	                           float maxHeight) = 0;
	virtual void SetLook(native_window_id id, window_look look, window_feel feel, uint32 flags) = 0;
	virtual void MinimizeWindow(native_window_id id, bool minimize) = 0;
	virtual void ActivateWindow(native_window_id id) = 0;
	// The window stays with owner (0: none) from its next showing: the window manager keeps it
	// above owner and may place it over it.
	virtual void SetOwner(native_window_id id, native_window_id owner)
	{
		(void)id;
		(void)owner;
	}
	// Front first: the program's visible windows.
	virtual std::vector<native_window_id> Stacking() = 0;

	// Copies the rect (window coordinates) of a B_RGB32 buffer of the window's size to the screen.
	virtual void Present(native_window_id id, const void* bits, int32 bytesPerRow, int32 width,
	                     int32 height, BRect rect) = 0;
	// Waits until everything presented is on screen.
	virtual void Sync() = 0;

	// The pointer as it is now, kept outside every window's thread.
	virtual PointerState Pointer() = 0;
	// The program's topmost visible window whose content area holds the screen point, or 0.
	virtual native_window_id WindowAt(BPoint screenPoint) = 0;

	virtual bool SetClipboardText(const std::string& text) = 0;
	virtual bool GetClipboardText(std::string* text) = 0;
	virtual void Beep() = 0;

	// The picture that follows the pointer during a drag of the program's own: B_RGB32 pixels
	// (width × height, copied), its top left corner offset from the pointer's hot spot.
	virtual void ShowDragImage(const void* bits, int32 bytesPerRow, int32 width, int32 height,
	                           BPoint offset, BPoint screenWhere)
	{
		(void)bits;
		(void)bytesPerRow;
		(void)width;
		(void)height;
		(void)offset;
		(void)screenWhere;
	}
	virtual void MoveDragImage(BPoint screenWhere) { (void)screenWhere; }
	virtual void HideDragImage() {}

	// A drag of the program's own left its windows with the button held. A backend that can hand
	// it to other programs takes it over and returns true; the source hears the outcome.
	virtual bool DragLeftWindows(const DragOffer& offer, std::shared_ptr<DragSource> source)
	{
		(void)offer;
		(void)source;
		return false;
	}

protected:
	typedef std::vector<std::pair<native_window_id, DisplayEvent>> EventList;

	// Hands events to their windows' listeners in order. A backend makes them under its own
	// lock and calls this after releasing it, so a listener that waits for a full queue cannot
	// hold up the window threads that use the backend. A window destroyed meanwhile gets none.
	void Deliver(EventList& events);
	// The listener of a window, or null when it is gone; takes the backend's own lock.
	virtual DisplayListener* ListenerOf(native_window_id id) = 0;

	// Held while a listener runs; destroying a window waits for it.
	std::mutex fDeliveryLock;
};

} // namespace BPrivate
