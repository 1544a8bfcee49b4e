// What a window keeps beside its looper: the native window, the back buffer the views draw into,
// the pending update, the pointer and keyboard routing, pulses. Changed only with the window
// locked, except where a member says otherwise.
#pragma once

#include <Message.h>
#include <Messenger.h>
#include <Region.h>
#include <Window.h>
#include <backend/DisplayBackend.h>
#include <render/Painter.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class BBitmap;
class BMenuItem;

namespace BPrivate {

// Private message codes of the window.
enum {
	kMsgWindowSync = '_WSY',    // answered once everything before it is drawn
	kMsgDragMoved = '_DGM',     // a drag of this program over the window ("be:drag_message")
	kMsgDragExited = '_DGX',    // that drag left the window
	kMsgPointerExited = '_PEX', // the pointer left the window
	kMsgDisplayClosed = '_DCL', // the display asks the window to close
	kMsgModalPressed = '_MPR',  // a press on a window this modal one keeps input from
};

struct Shortcut {
	uint32 key = 0;
	uint32 modifiers = 0;
	std::unique_ptr<BMessage> message;
	BHandler* target = nullptr; // null: the focus view, or the window
	BMenuItem* item = nullptr;
};

struct WindowState : public DisplayListener {
	explicit WindowState(BWindow* owner) : window(owner) {}

	// Called by the backend; posts the matching message to the window.
	void DisplayEventArrived(const DisplayEvent& event) override;
	// Whether a modal window on screen keeps this input from the window.
	bool KeptByModal(const DisplayEvent& event);

	RenderTarget Target();
	// Resizes the back buffer to the frame's size, keeping what it shows.
	void ResizeBuffer();
	void MarkDirty(BRect windowRect);
	// Draws the pending update now.
	void DrawUpdate();
	// Hands the dirty part of the buffer to the display.
	void Present();
	void ScheduleWakeUp();
	void InvalidateAll();

	BWindow* window;
	native_window_id nativeId = 0;

	std::string title;
	window_look look = B_TITLED_WINDOW_LOOK;
	window_feel feel = B_NORMAL_WINDOW_FEEL;
	uint32 flags = 0;
	uint32 workspaces = B_CURRENT_WORKSPACE;
	BRect frame; // the content area, screen coordinates
	float minWidth = 0;
	float maxWidth = 32768;
	float minHeight = 0;
	float maxHeight = 32768;
	float maxZoomWidth = 32768;
	float maxZoomHeight = 32768;
	BRect unzoomedFrame;
	bool zoomed = false;

	int32 showLevel = 1; // hidden while above 0
	bool minimized = false;
	std::atomic<bool> active = false;
	std::vector<BWindow*> subset;

	bigtime_t pulseRate = 500000;
	bigtime_t nextPulse = 0;

	BView* topView = nullptr;
	BView* focus = nullptr;
	BButton* defaultButton = nullptr;
	BMenuBar* keyMenuBar = nullptr;
	std::vector<Shortcut> shortcuts;

	// The back buffer, B_RGB32, one pixel for each pixel of the content area.
	std::vector<uint32> pixels;
	int32 width = 0;
	int32 height = 0;
	BRect dirty;
	BRegion pendingUpdate; // window coordinates
	BRegion drawingUpdate; // the update being drawn, clipping every view's drawing
	// What the display asks to redraw, kept outside the queue so that a window busy in a hook
	// that calls UpdateIfNeeded (an alert's Go) still repaints. Under exposeLock.
	std::mutex exposeLock;
	BRegion exposed;
	bool inUpdate = false;
	uint32 updateSerial = 1; // bumped when an update starts or ends
	int32 updatesDisabled = 0;
	uint32 treeGeneration = 1; // counts changes of the view tree, for cached clipping

	// The pointer.
	BView* lastMouseMoved = nullptr;
	BView* pressedView = nullptr;    // the view that took the last press
	BView* mouseEventView = nullptr; // SetMouseEventMask: the rest of a press goes here
	uint32 mouseEventOptions = 0;
	uint32 lastButtons = 0;
	bool pressBlocked = false; // a modal window took the press; its release is dropped too
	// The same, decided as the press arrived from the display: touched by its thread only.
	bool pressDiscarded = false;
	std::vector<BView*> pointerListeners; // SetEventMask(B_POINTER_EVENTS)
	BMessenger dragWindowUnder;           // where our drag was last seen

	BMessenger messenger; // the window as its own target, for the backend's events
};

// A drag of this program in progress; one at a time, shared by every window.
struct DragSession {
	std::unique_ptr<BMessage> message;
	std::unique_ptr<BBitmap> bitmap;
	BPoint offset;
	BMessenger replyTo;
	BMessenger source;           // the window that started it
	bool offeredOutside = false; // the backend heard that it left our windows
};

// The running drag (or null), under its own lock.
std::shared_ptr<DragSession> CurrentDrag();
void SetCurrentDrag(std::shared_ptr<DragSession> drag);

// The BWindow whose native window that is, for the headless test API.
BWindow* WindowForNative(native_window_id id);

} // namespace BPrivate
