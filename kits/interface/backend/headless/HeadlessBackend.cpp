/*
 * Simulates a display in memory: windows with pixel buffers, a front-to-back stack, one pointer,
 * an active window and a clipboard. Window calls and injected input that cause events follow one
 * path: state changes under fLock, the events gather in a local list, and Deliver hands them out
 * after fLock is released. Deliver takes fLock again through ListenerOf, so calling it with fLock
 * held would deadlock. The ids in fGrab, fHover and fActive, 0 for none, decide which window gets
 * pointer and key events.
 */
#include "HeadlessBackend.h"

#include <OS.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace BPrivate {

static BRect ScreenFromEnvironment()
{
	int width = 1280;
	int height = 1024;
	if (const char* size = getenv("QUERNIX_HEADLESS_SCREEN")) {
		int w = 0;
		int h = 0;
		// Both numbers must parse and lie between 1 and 16384, or the default size stays whole;
		// one good number is not used alone.
		if (sscanf(size, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 16384 && h <= 16384) {
			width = w;
			height = h;
		}
	}
	// Edges are inclusive, so "800x600" gives the rect (0, 0, 799, 599).
	return BRect(0, 0, width - 1, height - 1);
}

HeadlessBackend::HeadlessBackend() : fScreen(ScreenFromEnvironment())
{
	// Width() is right minus left, so the default screen starts the pointer at (639.5, 511.5).
	fPointer.where = BPoint(fScreen.Width() / 2, fScreen.Height() / 2);
}

BRect HeadlessBackend::ScreenFrame()
{
	return fScreen;
}

// Callers hold fLock. The result points into fWindows, so it must not be used once the lock is
// released.
HeadlessBackend::Window* HeadlessBackend::Find(native_window_id id)
{
	auto it = fWindows.find(id);
	return it == fWindows.end() ? nullptr : &it->second;
}

// Swaps in a white buffer that keeps the overlapping top left part of the old one. Rows are copied
// singly because their length changes: going from 100×50 to 80×60 copies 50 rows of 80 pixels and
// leaves the last 10 rows white.
void HeadlessBackend::Resize(Window& window, int32 width, int32 height)
{
	width = std::max<int32>(width, 1);
	height = std::max<int32>(height, 1);
	std::vector<uint32> pixels((size_t)width * height, 0xffffffff);
	for (int32 y = 0; y < std::min(height, window.height); y++) {
		memcpy(&pixels[(size_t)y * width], &window.pixels[(size_t)y * window.width],
		       sizeof(uint32) * std::min(width, window.width));
	}
	window.pixels.swap(pixels);
	window.width = width;
	window.height = height;
}

native_window_id HeadlessBackend::CreateWindow(const NativeWindowTraits& traits,
                                               DisplayListener* listener)
{
	std::lock_guard<std::mutex> lock(fLock);
	native_window_id id = fNextId++;
	Window& window = fWindows[id];
	window.traits = traits;
	window.listener = listener;
	// A rect's width is one less than its pixel count: a frame from 0 to 99 needs 100 columns.
	Resize(window, (int32)traits.frame.Width() + 1, (int32)traits.frame.Height() + 1);
	// A new window goes to the back; ShowWindow brings it to the front.
	fStack.push_back(id);
	return id;
}

void HeadlessBackend::DestroyWindow(native_window_id id)
{
	EventList events;
	{
		// Waits for a running listener, which is what lets the caller discard its listener
		// afterwards. The order, delivery lock before fLock, matches Deliver; reversing it could
		// deadlock. A listener must not destroy a window itself, as its thread already holds this
		// lock.
		std::lock_guard<std::mutex> delivery(fDeliveryLock);
		std::lock_guard<std::mutex> lock(fLock);
		fWindows.erase(id);
		fStack.erase(std::remove(fStack.begin(), fStack.end(), id), fStack.end());
		if (fGrab == id)
			fGrab = 0;
		if (fHover == id)
			fHover = 0;
		if (fActive == id) {
			// Cleared first, so that SetActiveLocked queues no kDeactivated for the window just
			// erased.
			fActive = 0;
			// Activation passes to the frontmost window that is on screen and accepts focus; if
			// there is none, no window is active.
			for (native_window_id other : fStack) {
				Window* window = Find(other);
				if (window->visible && !window->minimized &&
				    (window->traits.flags & B_AVOID_FOCUS) == 0) {
					SetActiveLocked(other, &events);
					break;
				}
			}
		}
	}
	// Runs after both locks are released, since Deliver takes the delivery lock itself and the
	// mutex is not recursive.
	Deliver(events);
}

// Queues the old window's kDeactivated before the new one's kActivated; id 0 only deactivates. The
// caller holds fLock and delivers the list later.
void HeadlessBackend::SetActiveLocked(native_window_id id, EventList* out)
{
	if (id == fActive)
		return;
	if (fActive != 0 && Find(fActive) != nullptr) {
		DisplayEvent event;
		event.kind = DisplayEvent::kDeactivated;
		out->emplace_back(fActive, event);
	}
	fActive = id;
	if (id != 0) {
		DisplayEvent event;
		event.kind = DisplayEvent::kActivated;
		out->emplace_back(id, event);
	}
}

void HeadlessBackend::ShowWindow(native_window_id id, bool show)
{
	EventList events;
	{
		std::lock_guard<std::mutex> lock(fLock);
		Window* window = Find(id);
		// Showing a window that is already visible neither raises nor activates it.
		if (window == nullptr || window->visible == show)
			return;
		window->visible = show;
		if (show) {
			fStack.erase(std::remove(fStack.begin(), fStack.end(), id), fStack.end());
			fStack.insert(fStack.begin(), id);
			if ((window->traits.flags & B_AVOID_FOCUS) == 0)
				SetActiveLocked(id, &events);
		} else if (fActive == id) {
			// Hiding the active window leaves none active; unlike DestroyWindow, no other window
			// takes over.
			SetActiveLocked(0, &events);
		}
	}
	Deliver(events);
}

void HeadlessBackend::MoveWindow(native_window_id id, BPoint leftTop)
{
	EventList events;
	{
		std::lock_guard<std::mutex> lock(fLock);
		Window* window = Find(id);
		if (window == nullptr)
			return;
		// Rounded before the comparison, so moving a window from x 10 to 10.4 counts as no move
		// and sends no event.
		leftTop.x = std::round(leftTop.x);
		leftTop.y = std::round(leftTop.y);
		if (window->traits.frame.LeftTop() == leftTop)
			return;
		window->traits.frame.OffsetTo(leftTop);
		DisplayEvent event;
		event.kind = DisplayEvent::kMoved;
		event.frame = window->traits.frame;
		events.emplace_back(id, event);
	}
	Deliver(events);
}

void HeadlessBackend::ResizeWindow(native_window_id id, float width, float height)
{
	EventList events;
	{
		std::lock_guard<std::mutex> lock(fLock);
		Window* window = Find(id);
		if (window == nullptr)
			return;
		const NativeWindowTraits& traits = window->traits;
		// std::clamp requires its lower bound not to exceed the upper, so the minimum wins over a
		// smaller maximum: limits of 200 and 100 always give 200.
		width = std::round(
		    std::clamp(width, traits.minWidth, std::max(traits.minWidth, traits.maxWidth)));
		height = std::round(
		    std::clamp(height, traits.minHeight, std::max(traits.minHeight, traits.maxHeight)));
		if (window->traits.frame.Width() == width && window->traits.frame.Height() == height)
			return;
		window->traits.frame.right = window->traits.frame.left + width;
		window->traits.frame.bottom = window->traits.frame.top + height;
		// The buffer follows the frame under the same lock, so Present and CopyPixels find the two
		// in step.
		Resize(*window, (int32)width + 1, (int32)height + 1);
		DisplayEvent event;
		event.kind = DisplayEvent::kResized;
		event.frame = window->traits.frame;
		events.emplace_back(id, event);
	}
	Deliver(events);
}

void HeadlessBackend::SetTitle(native_window_id id, const char* title)
{
	std::lock_guard<std::mutex> lock(fLock);
	// A std::string cannot be assigned from a null pointer, so null becomes an empty title.
	if (Window* window = Find(id))
		window->traits.title = title != nullptr ? title : "";
}

// Only stores the limits: the current frame stays as it is until the next ResizeWindow.
void HeadlessBackend::SetSizeLimits(native_window_id id, float minWidth, float maxWidth,
                                    float minHeight, float maxHeight)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (Window* window = Find(id)) {
		window->traits.minWidth = minWidth;
		window->traits.maxWidth = maxWidth;
		window->traits.minHeight = minHeight;
		window->traits.maxHeight = maxHeight;
	}
}

// New flags take effect at the next activation decision; an active window that gains B_AVOID_FOCUS
// stays active.
void HeadlessBackend::SetLook(native_window_id id, window_look look, window_feel feel, uint32 flags)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (Window* window = Find(id)) {
		window->traits.look = look;
		window->traits.feel = feel;
		window->traits.flags = flags;
	}
}

void HeadlessBackend::MinimizeWindow(native_window_id id, bool minimize)
{
	EventList events;
	{
		std::lock_guard<std::mutex> lock(fLock);
		Window* window = Find(id);
		if (window == nullptr || window->minimized == minimize)
			return;
		window->minimized = minimize;
		DisplayEvent event;
		event.kind = minimize ? DisplayEvent::kMinimized : DisplayEvent::kRestored;
		events.emplace_back(id, event);
		// The window keeps its place in the stack. Restoring it here does not make it active
		// again.
		if (minimize && fActive == id)
			SetActiveLocked(0, &events);
	}
	Deliver(events);
}

// Ignores hidden windows, but does not consult B_AVOID_FOCUS as ShowWindow and PressButtons do.
void HeadlessBackend::ActivateWindow(native_window_id id)
{
	EventList events;
	{
		std::lock_guard<std::mutex> lock(fLock);
		Window* window = Find(id);
		if (window == nullptr || !window->visible)
			return;
		window->minimized = false;
		fStack.erase(std::remove(fStack.begin(), fStack.end(), id), fStack.end());
		fStack.insert(fStack.begin(), id);
		SetActiveLocked(id, &events);
	}
	Deliver(events);
}

std::vector<native_window_id> HeadlessBackend::Stacking()
{
	std::lock_guard<std::mutex> lock(fLock);
	std::vector<native_window_id> visible;
	for (native_window_id id : fStack) {
		// No null check is needed: ids enter and leave fStack and fWindows together under fLock.
		Window* window = Find(id);
		if (window->visible && !window->minimized)
			visible.push_back(id);
	}
	return visible;
}

void HeadlessBackend::Present(native_window_id id, const void* bits, int32 bytesPerRow, int32 width,
                              int32 height, BRect rect)
{
	std::lock_guard<std::mutex> lock(fLock);
	Window* window = Find(id);
	if (window == nullptr || bits == nullptr)
		return;
	// Rounds outward to whole pixels, then clips to both the given buffer and the window, whose
	// sizes can differ during a resize. A rect from 2.5 to 9.2 covers columns 2 to 10 if both are
	// wide enough.
	int32 left = std::max<int32>(0, (int32)std::floor(rect.left));
	int32 top = std::max<int32>(0, (int32)std::floor(rect.top));
	int32 right = std::min<int32>({(int32)std::ceil(rect.right), width - 1, window->width - 1});
	int32 bottom = std::min<int32>({(int32)std::ceil(rect.bottom), height - 1, window->height - 1});
	// A buffer presented just after the window shrank may lie wholly beyond it.
	if (right < left || bottom < top)
		return;
	for (int32 y = top; y <= bottom; y++) {
		// Source rows are bytesPerRow apart and may be padded, while the window's own rows are
		// packed. Each pixel takes 4 bytes.
		const uint8* row = (const uint8*)bits + (size_t)y * bytesPerRow;
		memcpy(&window->pixels[(size_t)y * window->width + left], row + left * 4,
		       (size_t)(right - left + 1) * 4);
	}
}

PointerState HeadlessBackend::Pointer()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fPointer;
}

// Walks the stack from the front, so the first hit is the topmost window. The caller holds fLock.
native_window_id HeadlessBackend::WindowAtLocked(BPoint point)
{
	for (native_window_id id : fStack) {
		Window* window = Find(id);
		if (window->visible && !window->minimized && window->traits.frame.Contains(point))
			return id;
	}
	return 0;
}

native_window_id HeadlessBackend::WindowAt(BPoint screenPoint)
{
	std::lock_guard<std::mutex> lock(fLock);
	return WindowAtLocked(screenPoint);
}

bool HeadlessBackend::SetClipboardText(const std::string& text)
{
	std::lock_guard<std::mutex> lock(fLock);
	fClipboard = text;
	return true;
}

bool HeadlessBackend::GetClipboardText(std::string* text)
{
	std::lock_guard<std::mutex> lock(fLock);
	*text = fClipboard;
	return true;
}

// Captures the pointer as it is at this moment, so callers update fPointer first. With the pointer
// at (150, 120) and the content at (100, 100), where is (50, 20).
DisplayEvent HeadlessBackend::PointerEvent(DisplayEvent::Kind kind, native_window_id id)
{
	DisplayEvent event;
	event.kind = kind;
	event.when = system_time();
	event.screenWhere = fPointer.where;
	event.buttons = fPointer.buttons;
	event.modifiers = fPointer.modifiers;
	if (Window* window = Find(id))
		event.where = fPointer.where - window->traits.frame.LeftTop();
	return event;
}

void HeadlessBackend::MovePointer(BPoint screenPoint)
{
	EventList events;
	{
		std::lock_guard<std::mutex> lock(fLock);
		fPointer.where = screenPoint;
		// While a button is held, the pressed window gets the moves even when the pointer is
		// outside it, so where can be negative or beyond its size.
		if (fGrab != 0) {
			events.emplace_back(fGrab, PointerEvent(DisplayEvent::kMouseMoved, fGrab));
		} else {
			native_window_id under = WindowAtLocked(screenPoint);
			// The window being left hears of it before the next one gets its move.
			if (fHover != 0 && fHover != under)
				events.emplace_back(fHover, PointerEvent(DisplayEvent::kMouseExited, fHover));
			fHover = under;
			if (under != 0)
				events.emplace_back(under, PointerEvent(DisplayEvent::kMouseMoved, under));
		}
	}
	Deliver(events);
}

void HeadlessBackend::PressButtons(uint32 buttons, int32 clicks)
{
	EventList events;
	{
		std::lock_guard<std::mutex> lock(fLock);
		// Only the first button picks the window; further presses go to the same one until all
		// buttons are up. Activation is queued here, ahead of the press itself.
		if (fGrab == 0) {
			fGrab = WindowAtLocked(fPointer.where);
			if (fGrab != 0) {
				Window* window = Find(fGrab);
				if ((window->traits.flags & B_AVOID_FOCUS) == 0) {
					fStack.erase(std::remove(fStack.begin(), fStack.end(), fGrab), fStack.end());
					fStack.insert(fStack.begin(), fGrab);
					SetActiveLocked(fGrab, &events);
				}
			}
		}
		// Recorded even when no window is under the pointer, and before the event is made so that
		// it includes the new button.
		fPointer.buttons |= buttons;
		if (fGrab != 0) {
			DisplayEvent event = PointerEvent(DisplayEvent::kMouseDown, fGrab);
			event.clicks = std::max<int32>(clicks, 1);
			events.emplace_back(fGrab, event);
		}
	}
	Deliver(events);
}

void HeadlessBackend::ReleaseButtons(uint32 buttons)
{
	EventList events;
	{
		std::lock_guard<std::mutex> lock(fLock);
		// Cleared first, so the event reports the buttons still held: releasing 1 out of 3 reports
		// 2.
		fPointer.buttons &= ~buttons;
		native_window_id target = fGrab != 0 ? fGrab : WindowAtLocked(fPointer.where);
		if (target != 0)
			events.emplace_back(target, PointerEvent(DisplayEvent::kMouseUp, target));
		if (fPointer.buttons == 0) {
			fGrab = 0;
			native_window_id under = WindowAtLocked(fPointer.where);
			// Moves during a grab send no kMouseExited, so a window released with the pointer
			// elsewhere hears it now, after its kMouseUp.
			if (target != 0 && target != under)
				events.emplace_back(target, PointerEvent(DisplayEvent::kMouseExited, target));
			fHover = under;
		}
	}
	Deliver(events);
}

void HeadlessBackend::Wheel(float dx, float dy)
{
	EventList events;
	{
		std::lock_guard<std::mutex> lock(fLock);
		// A held button keeps the wheel with the pressed window too.
		native_window_id target = fGrab != 0 ? fGrab : WindowAtLocked(fPointer.where);
		if (target != 0) {
			DisplayEvent event = PointerEvent(DisplayEvent::kWheel, target);
			event.wheelX = dx;
			event.wheelY = dy;
			events.emplace_back(target, event);
		}
	}
	Deliver(events);
}

void HeadlessBackend::SetModifiers(uint32 modifiers)
{
	EventList events;
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (fPointer.modifiers == modifiers)
			return;
		fPointer.modifiers = modifiers;
		// Modifiers go to the active window, not to the one under the pointer.
		if (fActive != 0) {
			DisplayEvent event = PointerEvent(DisplayEvent::kModifiersChanged, fActive);
			events.emplace_back(fActive, event);
		}
	}
	Deliver(events);
}

void HeadlessBackend::Key(bool down, const std::string& bytes, int32 key, int32 rawChar,
                          uint32 modifiers)
{
	EventList events;
	{
		std::lock_guard<std::mutex> lock(fLock);
		// Without an active window the key is dropped.
		if (fActive == 0)
			return;
		DisplayEvent event =
		    PointerEvent(down ? DisplayEvent::kKeyDown : DisplayEvent::kKeyUp, fActive);
		// Replaces the pointer's modifiers for this event only; fPointer keeps its own.
		event.modifiers = modifiers;
		event.bytes = bytes;
		event.key = key;
		event.rawChar = rawChar;
		events.emplace_back(fActive, event);
	}
	Deliver(events);
}

void HeadlessBackend::DropFiles(BPoint screenPoint, const std::vector<std::string>& paths)
{
	DisplayEvent event;
	event.kind = DisplayEvent::kDropFiles;
	event.paths = paths;
	Drop(screenPoint, std::move(event));
}

void HeadlessBackend::DropColor(BPoint screenPoint, rgb_color color)
{
	DisplayEvent event;
	event.kind = DisplayEvent::kDropColor;
	event.color = color;
	Drop(screenPoint, std::move(event));
}

// Completes the event with time and place for the topmost window at the point. It ignores any grab
// and leaves the pointer where it was; a drop on bare screen is discarded.
void HeadlessBackend::Drop(BPoint screenPoint, DisplayEvent event)
{
	EventList events;
	{
		std::lock_guard<std::mutex> lock(fLock);
		native_window_id target = WindowAtLocked(screenPoint);
		if (target == 0)
			return;
		event.when = system_time();
		event.screenWhere = screenPoint;
		event.where = screenPoint - Find(target)->traits.frame.LeftTop();
		events.emplace_back(target, std::move(event));
	}
	Deliver(events);
}

// Only asks: the window stays until DestroyWindow. An unknown id needs no check, as Deliver skips
// windows without a listener.
void HeadlessBackend::RequestClose(native_window_id id)
{
	DisplayEvent event;
	event.kind = DisplayEvent::kCloseRequested;
	EventList events;
	events.emplace_back(id, event);
	Deliver(events);
}

// Deliver calls this with the delivery lock held, which keeps the listener registered after fLock
// is released here.
DisplayListener* HeadlessBackend::ListenerOf(native_window_id id)
{
	std::lock_guard<std::mutex> lock(fLock);
	Window* window = Find(id);
	return window != nullptr ? window->listener : nullptr;
}

// Pixels and size are copied under one lock, so they match. On failure the outputs are untouched.
bool HeadlessBackend::CopyPixels(native_window_id id, std::vector<uint32>* pixels, int32* width,
                                 int32* height)
{
	std::lock_guard<std::mutex> lock(fLock);
	Window* window = Find(id);
	if (window == nullptr)
		return false;
	*pixels = window->pixels;
	*width = window->width;
	*height = window->height;
	return true;
}

BRect HeadlessBackend::WindowFrame(native_window_id id)
{
	std::lock_guard<std::mutex> lock(fLock);
	Window* window = Find(id);
	return window != nullptr ? window->traits.frame : BRect();
}

std::string HeadlessBackend::WindowTitle(native_window_id id)
{
	std::lock_guard<std::mutex> lock(fLock);
	Window* window = Find(id);
	return window != nullptr ? window->traits.title : std::string();
}

// A minimized window still counts as visible here, although Stacking and WindowAt skip it.
bool HeadlessBackend::IsVisible(native_window_id id)
{
	std::lock_guard<std::mutex> lock(fLock);
	Window* window = Find(id);
	return window != nullptr && window->visible;
}

native_window_id HeadlessBackend::ActiveWindow()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fActive;
}

} // namespace BPrivate
