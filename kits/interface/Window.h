// A window on screen: a looper with its own thread that dispatches mouse, key, pulse and update
// messages to its views, which draw into the window's buffer. Frame() is the content area in
// screen coordinates; the window manager's decorations lie outside it.
#pragma once

#include <InterfaceDefs.h>
#include <Looper.h>
#include <Point.h>
#include <Rect.h>

#include <memory>

class BButton;
class BMenuBar;
class BMenuItem;
class BMessage;
class BView;

namespace BPrivate {
struct WindowState;
} // namespace BPrivate

class BWindow : public BLooper {
public:
	BWindow(BRect frame, const char* title, window_type type, uint32 flags,
	        uint32 workspace = B_CURRENT_WORKSPACE);
	BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
	        uint32 workspace = B_CURRENT_WORKSPACE);
	virtual ~BWindow();
	BWindow(const BWindow&) = delete;
	BWindow& operator=(const BWindow&) = delete;

	// Hooks.
	void Quit() override;
	bool QuitRequested() override;
	void DispatchMessage(BMessage* message, BHandler* handler) override;
	void MessageReceived(BMessage* message) override;
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void WindowActivated(bool active);
	virtual void WorkspacesChanged(uint32 oldWorkspaces, uint32 newWorkspaces);
	virtual void WorkspaceActivated(int32 workspace, bool state);
	virtual void ScreenChanged(BRect screenFrame, color_space mode);
	virtual void MenusBeginning();
	virtual void MenusEnded();
	virtual void Minimize(bool minimize);
	virtual void Zoom(BPoint origin, float width, float height);
	virtual void Show();
	virtual void Hide();

	// State.
	bool IsHidden() const;
	bool IsMinimized() const;
	void Activate(bool active = true);
	bool IsActive() const;
	bool IsFront() const;
	bool IsModal() const;
	bool IsFloating() const;
	void Zoom();
	void SetZoomLimits(float maxWidth, float maxHeight);

	// Geometry of the content area, in screen coordinates.
	BRect Frame() const;
	BRect Bounds() const;
	void MoveBy(float dx, float dy);
	void MoveTo(BPoint where);
	void MoveTo(float x, float y);
	void ResizeBy(float dx, float dy);
	void ResizeTo(float width, float height);
	void CenterOnScreen();
	void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
	void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const;
	void ConvertToScreen(BPoint* point) const;
	BPoint ConvertToScreen(BPoint point) const;
	void ConvertFromScreen(BPoint* point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	void ConvertToScreen(BRect* rect) const;
	BRect ConvertToScreen(BRect rect) const;
	void ConvertFromScreen(BRect* rect) const;
	BRect ConvertFromScreen(BRect rect) const;

	void SetTitle(const char* title);
	const char* Title() const;
	window_look Look() const;
	window_feel Feel() const;
	window_type Type() const;
	status_t SetLook(window_look look);
	status_t SetFeel(window_feel feel);
	status_t SetType(window_type type);
	uint32 Flags() const;
	status_t SetFlags(uint32 flags);
	uint32 Workspaces() const;
	void SetWorkspaces(uint32 workspaces);
	// Subsets of modal and floating windows with a subset feel.
	status_t AddToSubset(BWindow* window);
	status_t RemoveFromSubset(BWindow* window);

	// Pulses: B_PULSE to every view with B_PULSE_NEEDED, every rate microseconds (0 stops them).
	void SetPulseRate(bigtime_t rate);
	bigtime_t PulseRate() const;

	// Views.
	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* name) const;
	BView* FindView(BPoint point) const;
	BView* CurrentFocus() const;
	BView* LastMouseMovedView() const;

	// Drawing reaches the screen after each dispatched message; Flush sends it now, Sync also
	// waits until it is shown; UpdateIfNeeded draws pending updates in the calling thread.
	void Flush() const;
	void Sync() const;
	void UpdateIfNeeded();
	bool NeedsUpdate() const;
	void DisableUpdates();
	void EnableUpdates();
	void BeginViewTransaction();
	void EndViewTransaction();

	// Keyboard. A shortcut is a character with the command key (Ctrl here) and the modifiers.
	void AddShortcut(uint32 key, uint32 modifiers, BMessage* message);
	void AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target);
	void AddShortcut(uint32 key, uint32 modifiers, BMenuItem* item);
	void RemoveShortcut(uint32 key, uint32 modifiers);
	bool HasShortcut(uint32 key, uint32 modifiers);
	void SetDefaultButton(BButton* button);
	BButton* DefaultButton() const;
	BMenuBar* KeyMenuBar() const;
	void SetKeyMenuBar(BMenuBar* bar);

	// The windows of this program, front first.
	static int32 CountWindows();
	static BWindow* WindowAt(int32 index);

	BPrivate::WindowState* State() const { return fState.get(); } // for the kit's internals

protected:
	void LoopCycle(bool timedOut) override;

private:
	friend class BView;
	friend struct BPrivate::WindowState;

	void Init(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
	          uint32 workspace);
	void SetFocus(BView* view);
	void NavigateFocus(bool forward);
	void WakeUpAt(bigtime_t when);
	void ApplySize(float width, float height);
	void SendPulses(BView* view);
	void SendActivated(BView* view, bool active);

	void HandleMouseDown(BMessage* message);
	void HandleMouseUp(BMessage* message);
	void HandleMouseMoved(BMessage* message);
	void HandleWheel(BMessage* message);
	void HandleKeyDown(BMessage* message, BHandler* handler);
	bool HandleShortcut(BMessage* message);
	bool OpenMenuBarFromKeyboard(BMessage* message);
	void HandleDrop(BMessage* message);
	// The pointer moved over this window at where (window coordinates), maybe with a drag.
	void RouteMouseMoved(BPoint where, uint32 buttons, const BMessage* dragMessage, bool maskedToo);
	void ExitLastMouseMoved(const BMessage* dragMessage);
	bool TrackDrag(BPoint screenWhere, uint32 buttons);
	void FinishDrag(BPoint screenWhere);

	std::unique_ptr<BPrivate::WindowState> fState;
};
