/*
 * Turns display events into messages for a window's own loop, routes them to its views and keeps
 * the pixel buffer the views draw into. DisplayEventArrived lets a modal window hold back input,
 * then sends the event as a message, which DispatchMessage passes to the handlers for mouse, keys,
 * drags, drops and frame changes. Areas to redraw collect in pendingUpdate and exposed; LoopCycle
 * has DrawUpdate redraw them through the view tree, and Present sends the dirty part of the buffer
 * to the display. The native window table, the running drag and the list of modal windows are
 * shared between windows, each under its own lock.
 */
#include <Window.h>

#include "OutsideDragSource.h"
#include "ViewPrivate.h"
#include "WindowPrivate.h"

#include <AppDefs.h>
#include <Application.h>
#include <Bitmap.h>
#include <Button.h>
#include <Entry.h>
#include <MenuBar.h>
#include <Message.h>
#include <Messenger.h>
#include <Mime.h>
#include <MimeType.h>
#include <OS.h>
#include <View.h>

#if __has_include(<MenuItem.h>)
#include <MenuItem.h>
#define HAVE_MENU_ITEM 1
#endif

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>

#include <sys/stat.h>

using namespace BPrivate;

namespace BPrivate {

bool TakeMenuKey(const char* bytes, int32 length); // Menu.cpp

// Guards the table from ids to windows, which a drag in one window uses to reach another. A window
// enters it in Init and leaves it in the destructor before its native window is destroyed.
static std::mutex sNativeLock;
static std::map<native_window_id, BWindow*> sNativeWindows;

// One drag at a time for the whole program. The shared pointer lets a window go on using the
// session it fetched after another call has cleared or replaced it.
static std::mutex sDragLock;
static std::shared_ptr<DragSession> sDrag;

std::shared_ptr<DragSession> CurrentDrag()
{
	std::lock_guard<std::mutex> lock(sDragLock);
	return sDrag;
}

void SetCurrentDrag(std::shared_ptr<DragSession> drag)
{
	std::lock_guard<std::mutex> lock(sDragLock);
	sDrag = std::move(drag);
}

// The modal windows on screen, and whom they keep from input: every other window of the program
// (app and all feels) or their subset.
struct ModalEntry {
	BWindow* window;
	native_window_id nativeId;
	bool everyWindow;
	std::vector<BWindow*> subset;
};
static std::mutex sModalLock;
// Kept in the order shown, newest last; BlockingEntry depends on it.
static std::vector<ModalEntry> sModals;

static void RegisterModal(BWindow* window, native_window_id id, window_feel feel,
                          const std::vector<BWindow*>& subset)
{
	std::lock_guard<std::mutex> lock(sModalLock);
	sModals.push_back({window, id, feel != B_MODAL_SUBSET_WINDOW_FEEL, subset});
}

// Does nothing for a window without an entry, so Hide, Quit and the destructor can each call it.
static void UnregisterModal(BWindow* window)
{
	std::lock_guard<std::mutex> lock(sModalLock);
	sModals.erase(std::remove_if(sModals.begin(), sModals.end(),
	                             [window](const ModalEntry& e) { return e.window == window; }),
	              sModals.end());
}

// The entry holds a copy of the subset, so a change while the window shows has to be written here
// too. A modal window that is not showing hands over its subset at the next Show.
static void UpdateModalSubset(BWindow* window, const std::vector<BWindow*>& subset)
{
	std::lock_guard<std::mutex> lock(sModalLock);
	for (ModalEntry& entry : sModals) {
		if (entry.window == window)
			entry.subset = subset;
	}
}

// The modal window that keeps input from this one, or null; sModalLock held.
static const ModalEntry* BlockingEntry(const BWindow* window)
{
	// Newest first, and a window that meets its own entry is free. With A shown before B, both app
	// modal, B finds itself and is not blocked, while A and a plain window are blocked by B.
	for (auto it = sModals.rbegin(); it != sModals.rend(); ++it) {
		if (it->window == window)
			return nullptr;
		if (it->everyWindow ||
		    std::find(it->subset.begin(), it->subset.end(), window) != it->subset.end())
			return &*it;
	}
	return nullptr;
}

// Hands out the id and not the entry, since the entry pointer holds only while sModalLock is held;
// 0 means no window blocks.
static native_window_id BlockingModal(const BWindow* window)
{
	std::lock_guard<std::mutex> lock(sModalLock);
	const ModalEntry* entry = BlockingEntry(window);
	return entry != nullptr ? entry->nativeId : 0;
}

// Tells the modal window that keeps input from this one of a press there, which brings it
// forward; false when none keeps it.
static bool TellBlockingModal(const BWindow* window)
{
	// Held until the message is sent, so the modal window cannot get through its own
	// UnregisterModal, and with it its destructor, in between.
	std::lock_guard<std::mutex> lock(sModalLock);
	const ModalEntry* entry = BlockingEntry(window);
	// Registered while it shows: the window still exists.
	if (entry != nullptr)
		BMessenger(entry->window).SendMessage(kMsgModalPressed);
	return entry != nullptr;
}

BWindow* WindowForNative(native_window_id id)
{
	std::lock_guard<std::mutex> lock(sNativeLock);
	auto it = sNativeWindows.find(id);
	return it == sNativeWindows.end() ? nullptr : it->second;
}

// The messenger is made under the lock, while the window is still in the table. An unknown id
// gives an invalid messenger, which TrackDrag and FinishDrag test with IsValid.
static BMessenger MessengerForNative(native_window_id id)
{
	std::lock_guard<std::mutex> lock(sNativeLock);
	auto it = sNativeWindows.find(id);
	if (it == sNativeWindows.end())
		return BMessenger();
	return BMessenger(it->second);
}

// #pragma mark - WindowState

RenderTarget WindowState::Target()
{
	// Borrows the pixel buffer. ResizeBuffer swaps that storage, so a target has to be fetched
	// anew for each drawing call.
	RenderTarget target;
	target.bits = pixels.data();
	target.width = width;
	target.height = height;
	target.bytesPerRow = width * 4;
	target.space = B_RGB32;
	return target;
}

void WindowState::ResizeBuffer()
{
	// A BRect spans one pixel more than its Width: width 99 means 100 pixels. At least one pixel
	// is kept, so the resized buffer is not empty.
	int32 newWidth = std::max<int32>(1, (int32)frame.Width() + 1);
	int32 newHeight = std::max<int32>(1, (int32)frame.Height() + 1);
	if (newWidth == width && newHeight == height)
		return;
	// New pixels start white. Shared rows and columns keep their content: from 100 x 50 to 80 x
	// 60, 50 rows of 80 pixels are copied and 10 white rows follow.
	std::vector<uint32> resized((size_t)newWidth * newHeight, 0xffffffff);
	for (int32 y = 0; y < std::min(height, newHeight); y++) {
		memcpy(&resized[(size_t)y * newWidth], &pixels[(size_t)y * width],
		       sizeof(uint32) * std::min(width, newWidth));
	}
	pixels.swap(resized);
	width = newWidth;
	height = newHeight;
	// Views cut their cached clipping to the old buffer bounds; a new generation makes Clipping
	// compute it again.
	treeGeneration++;
}

// Keeps one bounding rectangle, not a region: (0, 0, 9, 9) and (90, 90, 99, 99) merge to (0, 0,
// 99, 99), all of which Present sends.
void WindowState::MarkDirty(BRect rect)
{
	if (!rect.IsValid())
		return;
	dirty = dirty.IsValid() ? (dirty | rect) : rect;
}

void WindowState::InvalidateAll()
{
	pendingUpdate.Include(BRect(0, 0, width - 1, height - 1));
	ScheduleWakeUp();
}

void WindowState::ScheduleWakeUp()
{
	window->WakeUpAt(system_time());
}

void WindowState::DrawUpdate()
{
	{
		std::lock_guard<std::mutex> lock(exposeLock);
		if (!exposed.IsEmpty() && !inUpdate) {
			pendingUpdate.Include(&exposed);
			exposed.MakeEmpty();
		}
	}
	// The pending area is left as it is here, so it is drawn once the window shows or updates are
	// enabled again. inUpdate stops a hook from starting a second update inside the first.
	if (pendingUpdate.IsEmpty() || updatesDisabled > 0 || showLevel > 0 || inUpdate)
		return;
	// Emptied before the drawing starts, so what a Draw hook invalidates collects for the next
	// round and is not wiped afterwards.
	BRegion update = pendingUpdate;
	pendingUpdate.MakeEmpty();
	update.IntersectWith(BRect(0, 0, width - 1, height - 1));
	drawingUpdate = update;
	inUpdate = true;
	// Raised before and after the drawing: clippings cached earlier lack the update area, and
	// those cached during it must not limit drawing once it is over.
	updateSerial++;
	topView->DrawTree(update);
	inUpdate = false;
	updateSerial++;
}

void WindowState::Present()
{
	if (!dirty.IsValid() || nativeId == 0)
		return;
	BRect rect = dirty & BRect(0, 0, width - 1, height - 1);
	dirty = BRect();
	if (rect.IsValid())
		DisplayBackend::Default()->Present(nativeId, pixels.data(), width * 4, width, height, rect);
}

// Decided as the input arrives: queued while the window's thread waits for an alert, it would
// act once the alert closed (a button pressed behind it). A press makes the modal window active.
bool WindowState::KeptByModal(const DisplayEvent& event)
{
	switch (event.kind) {
	case DisplayEvent::kMouseDown:
		// pressDiscarded stays set until the last button is up. A second button pressed after the
		// modal closed is then dropped with the first, and no view sees half a click.
		if (TellBlockingModal(window))
			pressDiscarded = true;
		return pressDiscarded;
	case DisplayEvent::kMouseUp: {
		// The old value is returned, so the release that ends a discarded press is dropped as
		// well.
		bool discarded = pressDiscarded;
		if (event.buttons == 0)
			pressDiscarded = false;
		return discarded;
	}
	case DisplayEvent::kWheel:
	case DisplayEvent::kKeyDown:
	case DisplayEvent::kKeyUp:
		return BlockingModal(window) != 0;
	default:
		return false;
	}
}

void WindowState::DisplayEventArrived(const DisplayEvent& event)
{
	if (KeptByModal(event))
		return;
	BMessage message;
	message.AddInt64("when", event.when != 0 ? event.when : system_time());
	switch (event.kind) {
	case DisplayEvent::kMouseDown:
	case DisplayEvent::kMouseUp:
	case DisplayEvent::kMouseMoved:
		message.what = event.kind == DisplayEvent::kMouseDown ? B_MOUSE_DOWN
		               : event.kind == DisplayEvent::kMouseUp ? B_MOUSE_UP
		                                                      : B_MOUSE_MOVED;
		message.AddPoint("where", event.where);
		message.AddPoint("screen_where", event.screenWhere);
		message.AddInt32("buttons", (int32)event.buttons);
		message.AddInt32("modifiers", (int32)event.modifiers);
		if (event.kind == DisplayEvent::kMouseDown)
			message.AddInt32("clicks", event.clicks);
		break;
	case DisplayEvent::kMouseExited:
		message.what = kMsgPointerExited;
		break;
	case DisplayEvent::kWheel:
		message.what = B_MOUSE_WHEEL_CHANGED;
		message.AddPoint("where", event.where);
		message.AddFloat("be:wheel_delta_x", event.wheelX);
		message.AddFloat("be:wheel_delta_y", event.wheelY);
		break;
	case DisplayEvent::kKeyDown:
	case DisplayEvent::kKeyUp:
		message.what = event.kind == DisplayEvent::kKeyDown ? B_KEY_DOWN : B_KEY_UP;
		message.AddInt32("modifiers", (int32)event.modifiers);
		message.AddInt32("key", event.key);
		message.AddInt32("raw_char", event.rawChar);
		// The bytes go in twice: as one string and as one "byte" entry for each. A character of
		// two UTF-8 bytes gives a string of two bytes and two entries.
		message.AddString("bytes", event.bytes.c_str());
		for (char c : event.bytes)
			message.AddInt8("byte", (int8)c);
		if (event.repeat)
			message.AddInt32("be:key_repeat", 1);
		break;
	case DisplayEvent::kModifiersChanged:
		message.what = B_MODIFIERS_CHANGED;
		message.AddInt32("modifiers", (int32)event.modifiers);
		break;
	case DisplayEvent::kMoved:
		message.what = B_WINDOW_MOVED;
		message.AddPoint("where", event.frame.LeftTop());
		break;
	case DisplayEvent::kResized:
		message.what = B_WINDOW_RESIZED;
		message.AddFloat("width", event.frame.Width());
		message.AddFloat("height", event.frame.Height());
		break;
	case DisplayEvent::kActivated:
	case DisplayEvent::kDeactivated:
		message.what = B_WINDOW_ACTIVATED;
		message.AddBool("active", event.kind == DisplayEvent::kActivated);
		break;
	case DisplayEvent::kMinimized:
	case DisplayEvent::kRestored:
		message.what = B_MINIMIZE;
		message.AddBool("minimize", event.kind == DisplayEvent::kMinimized);
		break;
	case DisplayEvent::kCloseRequested:
		// Not a quit request yet: DispatchMessage first looks at B_NOT_CLOSABLE.
		message.what = kMsgDisplayClosed;
		break;
	// No message is queued, so several exposures can merge into one region and one redraw.
	// SetWakeUpTime is called with the lock held, as in LoopCycle, which keeps the two from
	// overwriting each other's wake-up.
	case DisplayEvent::kExposed: {
		std::lock_guard<std::mutex> lock(exposeLock);
		exposed.Include(event.rect);
		window->SetWakeUpTime(system_time());
		return;
	}
	case DisplayEvent::kDropFiles: {
		message.what = B_SIMPLE_DATA;
		int32 count = 0;
		for (const std::string& path : event.paths) {
			// Only what exists: a reference may name a missing entry.
			struct stat st;
			entry_ref ref;
			if (stat(path.c_str(), &st) == 0 && get_ref_for_path(path.c_str(), &ref) == B_OK) {
				message.AddRef("refs", &ref);
				count++;
			}
		}
		if (count == 0)
			return;
		message.AddPoint("_drop_point_", event.screenWhere);
		message.AddPoint("_drop_offset_", BPoint(0, 0));
		break;
	}
	case DisplayEvent::kDropColor:
		message.what = B_PASTE;
		message.AddColor("RGBColor", event.color);
		message.AddPoint("_drop_point_", event.screenWhere);
		message.AddPoint("_drop_offset_", BPoint(0, 0));
		break;
	case DisplayEvent::kScreenChanged:
		message.what = B_SCREEN_CHANGED;
		message.AddRect("frame", event.frame);
		message.AddInt32("mode", B_RGB32);
		break;
	}
	// The display's thread must not stall on a window that is busy in a hook: a move may be
	// dropped at once, anything else waits a little.
	bigtime_t timeout = event.kind == DisplayEvent::kMouseMoved ? 0 : 500000;
	// Timeouts are in microseconds, so 500000 is half a second; a message that cannot be queued by
	// then is lost.
	messenger.SendMessage(&message, (BHandler*)nullptr, timeout);
}

} // namespace BPrivate

// #pragma mark - BWindow

static window_look LookForType(window_type type)
{
	// A type is split into a look and a feel. Type goes the other way through the same two
	// functions, so both directions agree.
	switch (type) {
	case B_DOCUMENT_WINDOW:
		return B_DOCUMENT_WINDOW_LOOK;
	case B_MODAL_WINDOW:
		return B_MODAL_WINDOW_LOOK;
	case B_FLOATING_WINDOW:
		return B_FLOATING_WINDOW_LOOK;
	case B_BORDERED_WINDOW:
		return B_BORDERED_WINDOW_LOOK;
	case B_UNTYPED_WINDOW:
	case B_TITLED_WINDOW:
	default:
		return B_TITLED_WINDOW_LOOK;
	}
}

static window_feel FeelForType(window_type type)
{
	switch (type) {
	case B_MODAL_WINDOW:
		return B_MODAL_APP_WINDOW_FEEL;
	case B_FLOATING_WINDOW:
		return B_FLOATING_APP_WINDOW_FEEL;
	default:
		return B_NORMAL_WINDOW_FEEL;
	}
}

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace)
    : BLooper(title)
{
	Init(frame, title, LookForType(type), FeelForType(type), flags, workspace);
}

BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
                 uint32 workspace)
    : BLooper(title)
{
	Init(frame, title, look, feel, flags, workspace);
}

// Both constructors end here. The order counts: the state before all else, the buffer before the
// views, and the messenger before CreateWindow, which receives &s and may have events sent through
// it at once.
void BWindow::Init(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
                   uint32 workspace)
{
	fState = std::make_unique<WindowState>(this);
	WindowState& s = *fState;
	s.title = title != nullptr ? title : "";
	s.look = look;
	s.feel = feel;
	s.flags = flags;
	s.workspaces = workspace;
	s.frame = BRect(std::round(frame.left), std::round(frame.top), std::round(frame.right),
	                std::round(frame.bottom));
	s.ResizeBuffer();

	// The window's views hang below this one. FindView, SendPulses and SendActivated leave it out,
	// so it stays out of sight of the program; messages it does not handle go on to the window.
	s.topView =
	    new BView(BRect(0, 0, s.frame.Width(), s.frame.Height()), "top view", B_FOLLOW_ALL, 0);
	s.topView->fTopView = true;
	s.topView->SetNextHandler(this);
	s.topView->AttachTree(this, nullptr);

	NativeWindowTraits traits;
	traits.frame = s.frame;
	traits.title = s.title;
	traits.look = look;
	traits.feel = feel;
	traits.flags = flags;
	s.messenger = BMessenger(this);
	s.nativeId = DisplayBackend::Default()->CreateWindow(traits, &s);
	if (s.nativeId > 0) {
		std::lock_guard<std::mutex> lock(sNativeLock);
		sNativeWindows[s.nativeId] = this;
	}
	BApplication::AddWindowLooper(this);
}

BWindow::~BWindow()
{
	// A drag started here ends with the window, or CurrentDrag would go on naming a source that is
	// gone.
	std::shared_ptr<DragSession> drag = CurrentDrag();
	if (drag != nullptr && drag->source == BMessenger(this)) {
		SetCurrentDrag(nullptr);
		if (drag->bitmap != nullptr)
			DisplayBackend::Default()->HideDragImage();
	}

	if (fState->nativeId > 0) {
		{
			// Out of the table first, so no drag can look up a messenger for a window being taken
			// down.
			std::lock_guard<std::mutex> lock(sNativeLock);
			sNativeWindows.erase(fState->nativeId);
		}
		DisplayBackend::Default()->DestroyWindow(fState->nativeId);
		fState->nativeId = 0;
	}

	UnregisterModal(this);
	BView* top = fState->topView;
	// The hooks run while the tree is still attached. DetachTree cuts the link to the window after
	// that, and deleting the top view comes last.
	top->CallDetached();
	top->CallAllDetached();
	top->DetachTree();
	delete top;
	fState->topView = nullptr;
	BApplication::RemoveWindowLooper(this);
}

// #pragma mark - hooks

void BWindow::Quit()
{
	// BLooper::Quit needs the lock and ends by deleting the looper, so everything that touches
	// fState happens before it.
	if (!IsLocked())
		Lock();
	UnregisterModal(this);
	if (fState->showLevel <= 0 && fState->nativeId > 0)
		DisplayBackend::Default()->ShowWindow(fState->nativeId, false);
	fState->showLevel = 1;
	BLooper::Quit();
}

bool BWindow::QuitRequested()
{
	return BLooper::QuitRequested();
}

void BWindow::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

void BWindow::FrameMoved(BPoint) {}

void BWindow::FrameResized(float, float) {}

void BWindow::WindowActivated(bool) {}

void BWindow::WorkspacesChanged(uint32, uint32) {}

void BWindow::WorkspaceActivated(int32, bool) {}

void BWindow::ScreenChanged(BRect, color_space) {}

void BWindow::MenusBeginning() {}

void BWindow::MenusEnded() {}

void BWindow::Minimize(bool minimize)
{
	if (fState->minimized == minimize)
		return;
	fState->minimized = minimize;
	DisplayBackend::Default()->MinimizeWindow(fState->nativeId, minimize);
}

void BWindow::Zoom(BPoint origin, float width, float height)
{
	MoveTo(origin);
	ResizeTo(width, height);
}

void BWindow::Zoom()
{
	WindowState& s = *fState;
	if (s.flags & B_NOT_ZOOMABLE)
		return;
	// The second zoom goes back to the frame saved by the first.
	if (s.zoomed) {
		s.zoomed = false;
		Zoom(s.unzoomedFrame.LeftTop(), s.unzoomedFrame.Width(), s.unzoomedFrame.Height());
		return;
	}
	BRect screen = DisplayBackend::Default()->ScreenFrame();
	// Leaves 5 pixels at the left, right and bottom and 25 at the top. A screen Width of 1919
	// gives at most 1909, from 5 to 1914; a Height of 1079 gives 1049, from 25 to 1074.
	float width = std::min({s.maxZoomWidth, s.maxWidth, screen.Width() - 10});
	float height = std::min({s.maxZoomHeight, s.maxHeight, screen.Height() - 30});
	s.unzoomedFrame = s.frame;
	s.zoomed = true;
	Zoom(BPoint(5, 25), width, height);
}

void BWindow::SetZoomLimits(float maxWidth, float maxHeight)
{
	fState->maxZoomWidth = maxWidth;
	fState->maxZoomHeight = maxHeight;
}

void BWindow::Show()
{
	bool start = false;
	{
		Lock();
		// Shows and Hides are counted. After two Hides it takes two Shows to bring the window
		// back, and a Show of a visible window takes the level from 0 to -1, so the next Hide does
		// not hide it.
		if (--fState->showLevel == 0) {
			// Registered before it appears, so the other windows are kept from input as soon as it
			// can be seen.
			if (IsModal())
				RegisterModal(this, fState->nativeId, fState->feel, fState->subset);
			DisplayBackend::Default()->ShowWindow(fState->nativeId, true);
			fState->InvalidateAll();
		}
		// The first Show also starts the message loop. The thread is checked under the lock, but
		// Run is called after Unlock.
		start = Thread() < 0;
		Unlock();
	}
	if (start)
		Run();
}

void BWindow::Hide()
{
	Lock();
	if (fState->showLevel++ == 0) {
		UnregisterModal(this);
		DisplayBackend::Default()->ShowWindow(fState->nativeId, false);
	}
	Unlock();
}

bool BWindow::IsHidden() const
{
	return fState->showLevel > 0;
}

bool BWindow::IsMinimized() const
{
	return fState->minimized;
}

void BWindow::Activate(bool active)
{
	if (active && !IsHidden())
		DisplayBackend::Default()->ActivateWindow(fState->nativeId);
}

bool BWindow::IsActive() const
{
	return fState->active;
}

bool BWindow::IsFront() const
{
	std::vector<native_window_id> stacking = DisplayBackend::Default()->Stacking();
	return !stacking.empty() && stacking.front() == fState->nativeId;
}

bool BWindow::IsModal() const
{
	return fState->feel == B_MODAL_SUBSET_WINDOW_FEEL || fState->feel == B_MODAL_APP_WINDOW_FEEL ||
	       fState->feel == B_MODAL_ALL_WINDOW_FEEL;
}

bool BWindow::IsFloating() const
{
	return fState->feel == B_FLOATING_SUBSET_WINDOW_FEEL ||
	       fState->feel == B_FLOATING_APP_WINDOW_FEEL || fState->feel == B_FLOATING_ALL_WINDOW_FEEL;
}

// #pragma mark - geometry

BRect BWindow::Frame() const
{
	return fState->frame;
}

BRect BWindow::Bounds() const
{
	return BRect(0, 0, fState->frame.Width(), fState->frame.Height());
}

void BWindow::MoveBy(float dx, float dy)
{
	MoveTo(fState->frame.left + dx, fState->frame.top + dy);
}

void BWindow::MoveTo(BPoint where)
{
	MoveTo(where.x, where.y);
}

void BWindow::MoveTo(float x, float y)
{
	x = std::round(x);
	y = std::round(y);
	if (fState->frame.LeftTop() == BPoint(x, y))
		return;
	fState->frame.OffsetTo(x, y);
	DisplayBackend::Default()->MoveWindow(fState->nativeId, BPoint(x, y));
}

void BWindow::ResizeBy(float dx, float dy)
{
	ResizeTo(fState->frame.Width() + dx, fState->frame.Height() + dy);
}

void BWindow::ResizeTo(float width, float height)
{
	WindowState& s = *fState;
	// std::clamp requires the lower bound not to exceed the upper, so the larger of the two serves
	// as the maximum. With limits 200 to 100 the result is 200.
	width = std::round(std::clamp(width, s.minWidth, std::max(s.minWidth, s.maxWidth)));
	height = std::round(std::clamp(height, s.minHeight, std::max(s.minHeight, s.maxHeight)));
	if (width == s.frame.Width() && height == s.frame.Height())
		return;
	// Buffer and views have the new size before the display is told. A B_WINDOW_RESIZED with the
	// same size finds nothing left to apply and just calls FrameResized.
	ApplySize(width, height);
	DisplayBackend::Default()->ResizeWindow(s.nativeId, width, height);
}

// Shared by ResizeTo and by resizes that come from the display, so size limits are not tested
// here. The buffer is resized before the views, whose clipping is cut to it.
void BWindow::ApplySize(float width, float height)
{
	WindowState& s = *fState;
	s.frame.right = s.frame.left + width;
	s.frame.bottom = s.frame.top + height;
	s.ResizeBuffer();
	s.topView->ResizeTo(width, height);
	s.InvalidateAll();
}

void BWindow::CenterOnScreen()
{
	BRect screen = DisplayBackend::Default()->ScreenFrame();
	MoveTo(std::floor((screen.Width() - fState->frame.Width()) / 2),
	       std::floor((screen.Height() - fState->frame.Height()) / 2));
}

void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
	WindowState& s = *fState;
	// The minimum wins over the maximum: 200 and 100 are stored as 200 and 200. The stored pairs
	// are therefore in order, which the clamps below need.
	s.minWidth = std::max(0.0f, minWidth);
	s.maxWidth = std::max(s.minWidth, maxWidth);
	s.minHeight = std::max(0.0f, minHeight);
	s.maxHeight = std::max(s.minHeight, maxHeight);
	DisplayBackend::Default()->SetSizeLimits(s.nativeId, s.minWidth, s.maxWidth, s.minHeight,
	                                         s.maxHeight);
	float width = std::clamp(s.frame.Width(), s.minWidth, s.maxWidth);
	float height = std::clamp(s.frame.Height(), s.minHeight, s.maxHeight);
	if (width != s.frame.Width() || height != s.frame.Height())
		ResizeTo(width, height);
}

void BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
                            float* maxHeight) const
{
	if (minWidth != nullptr)
		*minWidth = fState->minWidth;
	if (maxWidth != nullptr)
		*maxWidth = fState->maxWidth;
	if (minHeight != nullptr)
		*minHeight = fState->minHeight;
	if (maxHeight != nullptr)
		*maxHeight = fState->maxHeight;
}

void BWindow::ConvertToScreen(BPoint* point) const
{
	*point += fState->frame.LeftTop();
}

BPoint BWindow::ConvertToScreen(BPoint point) const
{
	// With the window at (100, 50), the point (10, 10) becomes (110, 60); ConvertFromScreen takes
	// the same corner off again.
	return point + fState->frame.LeftTop();
}

void BWindow::ConvertFromScreen(BPoint* point) const
{
	*point -= fState->frame.LeftTop();
}

BPoint BWindow::ConvertFromScreen(BPoint point) const
{
	return point - fState->frame.LeftTop();
}

void BWindow::ConvertToScreen(BRect* rect) const
{
	rect->OffsetBy(fState->frame.LeftTop());
}

BRect BWindow::ConvertToScreen(BRect rect) const
{
	rect.OffsetBy(fState->frame.LeftTop());
	return rect;
}

void BWindow::ConvertFromScreen(BRect* rect) const
{
	rect->OffsetBy(-fState->frame.LeftTop());
}

BRect BWindow::ConvertFromScreen(BRect rect) const
{
	rect.OffsetBy(-fState->frame.LeftTop());
	return rect;
}

// #pragma mark - attributes

void BWindow::SetTitle(const char* title)
{
	fState->title = title != nullptr ? title : "";
	SetName(fState->title.c_str());
	DisplayBackend::Default()->SetTitle(fState->nativeId, fState->title.c_str());
}

const char* BWindow::Title() const
{
	return fState->title.c_str();
}

window_look BWindow::Look() const
{
	return fState->look;
}

window_feel BWindow::Feel() const
{
	return fState->feel;
}

window_type BWindow::Type() const
{
	const window_type types[] = {B_TITLED_WINDOW, B_DOCUMENT_WINDOW, B_MODAL_WINDOW,
	                             B_FLOATING_WINDOW, B_BORDERED_WINDOW};
	// Untyped and titled windows share look and feel, so both are reported as B_TITLED_WINDOW.
	// B_UNTYPED_WINDOW stands for a pair that matches no type.
	for (window_type type : types) {
		if (LookForType(type) == fState->look && FeelForType(type) == fState->feel)
			return type;
	}
	return B_UNTYPED_WINDOW;
}

status_t BWindow::SetLook(window_look look)
{
	fState->look = look;
	DisplayBackend::Default()->SetLook(fState->nativeId, look, fState->feel, fState->flags);
	return B_OK;
}

status_t BWindow::SetFeel(window_feel feel)
{
	fState->feel = feel;
	DisplayBackend::Default()->SetLook(fState->nativeId, fState->look, feel, fState->flags);
	return B_OK;
}

status_t BWindow::SetType(window_type type)
{
	fState->look = LookForType(type);
	fState->feel = FeelForType(type);
	DisplayBackend::Default()->SetLook(fState->nativeId, fState->look, fState->feel, fState->flags);
	return B_OK;
}

uint32 BWindow::Flags() const
{
	return fState->flags;
}

status_t BWindow::SetFlags(uint32 flags)
{
	fState->flags = flags;
	DisplayBackend::Default()->SetLook(fState->nativeId, fState->look, fState->feel, flags);
	return B_OK;
}

uint32 BWindow::Workspaces() const
{
	return fState->workspaces;
}

void BWindow::SetWorkspaces(uint32 workspaces)
{
	fState->workspaces = workspaces;
}

status_t BWindow::AddToSubset(BWindow* window)
{
	if (window == nullptr || window == this)
		return B_BAD_VALUE;
	auto& subset = fState->subset;
	if (std::find(subset.begin(), subset.end(), window) == subset.end())
		subset.push_back(window);
	UpdateModalSubset(this, subset);
	return B_OK;
}

status_t BWindow::RemoveFromSubset(BWindow* window)
{
	auto& subset = fState->subset;
	auto it = std::find(subset.begin(), subset.end(), window);
	if (it == subset.end())
		return B_BAD_VALUE;
	subset.erase(it);
	UpdateModalSubset(this, subset);
	return B_OK;
}

// #pragma mark - pulses and the loop

void BWindow::SetPulseRate(bigtime_t rate)
{
	// A rate of 0 turns pulses off; negative rates count as 0.
	fState->pulseRate = rate < 0 ? 0 : rate;
	fState->nextPulse = system_time() + fState->pulseRate;
	WakeUpAt(fState->nextPulse);
}

bigtime_t BWindow::PulseRate() const
{
	return fState->pulseRate;
}

void BWindow::WakeUpAt(bigtime_t when)
{
	WindowState& s = *fState;
	if (s.pulseRate > 0 && s.nextPulse > 0)
		when = std::min(when, s.nextPulse);
	// The earliest time wins. At time 1000 with a wake-up set for 5000, a request for 3000 makes
	// it 3000, one for 9000 leaves 5000. A set time already in the past is ignored.
	bigtime_t current = WakeUpTime();
	if (current > system_time())
		when = std::min(when, current);
	SetWakeUpTime(when);
}

void BWindow::SendPulses(BView* view)
{
	if ((view->Flags() & B_PULSE_NEEDED) != 0 && !view->fTopView)
		view->Pulse();
	for (int32 i = 0; i < view->CountChildren(); i++)
		SendPulses(view->ChildAt(i));
}

void BWindow::LoopCycle(bool timedOut)
{
	(void)timedOut;
	WindowState& s = *fState;
	bigtime_t now = system_time();
	if (s.pulseRate > 0 && s.showLevel <= 0) {
		if (s.nextPulse == 0)
			s.nextPulse = now + s.pulseRate;
		if (now >= s.nextPulse) {
			// Counted from now, not from the missed time, so a busy window gets one late pulse
			// instead of a burst: at a rate of 500000, a pulse sent at 2000000 sets the next for
			// 2500000.
			s.nextPulse = now + s.pulseRate;
			SendPulses(s.topView);
		}
	}
	s.DrawUpdate();
	s.Present();
	bigtime_t wake = B_INFINITE_TIMEOUT;
	if (s.pulseRate > 0 && s.showLevel <= 0)
		wake = s.nextPulse;
	// A Draw hook may have invalidated more. The other two conditions matter: DrawUpdate would
	// refuse that area, and waking for it at once would make the loop spin.
	if (!s.pendingUpdate.IsEmpty() && s.updatesDisabled == 0 && s.showLevel <= 0)
		wake = now;
	// Under the lock the display takes to add an exposure, so that its wake-up is not lost.
	std::lock_guard<std::mutex> lock(s.exposeLock);
	if (!s.exposed.IsEmpty())
		wake = now;
	SetWakeUpTime(wake);
}

// #pragma mark - views

void BWindow::AddChild(BView* child, BView* before)
{
	fState->topView->AddChild(child, before);
}

bool BWindow::RemoveChild(BView* child)
{
	return fState->topView->RemoveChild(child);
}

int32 BWindow::CountChildren() const
{
	return fState->topView->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
	return fState->topView->ChildAt(index);
}

BView* BWindow::FindView(const char* name) const
{
	// Starts at the children, so the top view's own name is not found.
	for (int32 i = 0; i < CountChildren(); i++) {
		if (BView* found = ChildAt(i)->FindView(name))
			return found;
	}
	return nullptr;
}

BView* BWindow::FindView(BPoint point) const
{
	// Children are tried from last to first because DrawTree paints later ones on top. A view that
	// is hidden or does not contain the point rules out its whole subtree.
	std::function<BView*(BView*)> deepest = [&](BView* view) -> BView* {
		if (view->fHideLevel > 0 || !view->FrameInTarget().Contains(point))
			return nullptr;
		for (int32 i = view->CountChildren() - 1; i >= 0; i--) {
			if (BView* found = deepest(view->ChildAt(i)))
				return found;
		}
		return view;
	};
	BView* view = deepest(fState->topView);
	// The bare window area belongs to the top view; callers get null for it.
	return view == fState->topView ? nullptr : view;
}

BView* BWindow::CurrentFocus() const
{
	return fState->focus;
}

BView* BWindow::LastMouseMovedView() const
{
	return fState->lastMouseMoved;
}

void BWindow::SetFocus(BView* view)
{
	fState->focus = view;
	SetPreferredHandler(view);
}

// Parents come before their children, in child order, and NavigateFocus walks the list that way. A
// hidden view leaves out all below it.
static void CollectNavigable(BView* view, std::vector<BView*>* views)
{
	if (view->IsHidden(view))
		return;
	if (view->Flags() & B_NAVIGABLE)
		views->push_back(view);
	for (int32 i = 0; i < view->CountChildren(); i++)
		CollectNavigable(view->ChildAt(i), views);
}

void BWindow::NavigateFocus(bool forward)
{
	std::vector<BView*> views;
	CollectNavigable(fState->topView, &views);
	if (views.empty())
		return;
	// The index wraps: with 3 views and the focus on 0, backward gives (0 + 2) % 3 = 2. When the
	// focus is not in the list, the walk starts at the first or the last view.
	auto it = std::find(views.begin(), views.end(), fState->focus);
	int32 count = (int32)views.size();
	int32 index;
	if (it == views.end())
		index = forward ? 0 : count - 1;
	else
		index = ((int32)(it - views.begin()) + (forward ? 1 : count - 1)) % count;
	views[index]->MakeFocus(true);
}

// #pragma mark - drawing

void BWindow::Flush() const
{
	fState->Present();
}

void BWindow::Sync() const
{
	fState->Present();
	DisplayBackend::Default()->Sync();
}

void BWindow::UpdateIfNeeded()
{
	// Draws at once instead of waiting for LoopCycle; without the lock nothing happens, as the
	// views belong to whoever holds it.
	if (!IsLocked())
		return;
	fState->DrawUpdate();
	fState->Present();
}

bool BWindow::NeedsUpdate() const
{
	return !fState->pendingUpdate.IsEmpty();
}

void BWindow::DisableUpdates()
{
	fState->updatesDisabled++;
}

void BWindow::EnableUpdates()
{
	// DisableUpdates calls nest. Only the last matching call wakes the loop to draw what has
	// collected, and a surplus call is ignored.
	if (fState->updatesDisabled > 0 && --fState->updatesDisabled == 0)
		fState->ScheduleWakeUp();
}

void BWindow::BeginViewTransaction()
{
	DisableUpdates();
}

void BWindow::EndViewTransaction()
{
	EnableUpdates();
}

// #pragma mark - keyboard

static uint32 ShortcutModifiers(uint32 modifiers)
{
	// Command is always added and keys such as Caps Lock are dropped. With the key lowered as
	// well, 'S' with no modifiers and 's' with B_COMMAND_KEY name the same shortcut.
	return (modifiers & (B_SHIFT_KEY | B_OPTION_KEY | B_CONTROL_KEY)) | B_COMMAND_KEY;
}

void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message)
{
	AddShortcut(key, modifiers, message, nullptr);
}

void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target)
{
	// The window owns the message from here on. An earlier shortcut on the same keys is replaced.
	std::unique_ptr<BMessage> owned(message);
	RemoveShortcut(key, modifiers);
	Shortcut shortcut;
	shortcut.key = (uint32)tolower((int)key);
	shortcut.modifiers = ShortcutModifiers(modifiers);
	shortcut.message = std::move(owned);
	shortcut.target = target;
	fState->shortcuts.push_back(std::move(shortcut));
}

void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMenuItem* item)
{
	RemoveShortcut(key, modifiers);
	Shortcut shortcut;
	shortcut.key = (uint32)tolower((int)key);
	shortcut.modifiers = ShortcutModifiers(modifiers);
	// The pointer is just stored, so the shortcut has to be removed before the item is deleted.
	shortcut.item = item;
	fState->shortcuts.push_back(std::move(shortcut));
}

void BWindow::RemoveShortcut(uint32 key, uint32 modifiers)
{
	auto& shortcuts = fState->shortcuts;
	uint32 lower = (uint32)tolower((int)key);
	uint32 mods = ShortcutModifiers(modifiers);
	shortcuts.erase(
	    std::remove_if(shortcuts.begin(), shortcuts.end(),
	                   [&](const Shortcut& s) { return s.key == lower && s.modifiers == mods; }),
	    shortcuts.end());
}

bool BWindow::HasShortcut(uint32 key, uint32 modifiers)
{
	uint32 lower = (uint32)tolower((int)key);
	uint32 mods = ShortcutModifiers(modifiers);
	for (const Shortcut& s : fState->shortcuts) {
		if (s.key == lower && s.modifiers == mods)
			return true;
	}
	return false;
}

void BWindow::SetDefaultButton(BButton* button)
{
	BButton* old = fState->defaultButton;
	if (old == button)
		return;
	// Stored before either MakeDefault, so a call that comes back here for the same button ends at
	// the test above.
	fState->defaultButton = button;
	if (old != nullptr && old->IsDefault())
		old->MakeDefault(false);
	if (button != nullptr && !button->IsDefault())
		button->MakeDefault(true);
}

BButton* BWindow::DefaultButton() const
{
	return fState->defaultButton;
}

BMenuBar* BWindow::KeyMenuBar() const
{
	return fState->keyMenuBar;
}

void BWindow::SetKeyMenuBar(BMenuBar* bar)
{
	fState->keyMenuBar = bar;
}

int32 BWindow::CountWindows()
{
	return BApplication::CountWindowLoopers();
}

BWindow* BWindow::WindowAt(int32 index)
{
	return dynamic_cast<BWindow*>(BApplication::WindowLooperAt(index));
}

// #pragma mark - dispatching

static void InvokeMenuItemShortcut(BMenuItem* item)
{
#ifdef HAVE_MENU_ITEM
	if (item->IsEnabled())
		item->Invoke();
#else
	(void)item;
#endif
}

void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message == nullptr)
		return;
	// Messages addressed to the window itself, or to nobody, are handled here. For another handler
	// the mouse, frame and similar cases break out to BLooper::DispatchMessage; key presses and
	// the private messages do not.
	bool toWindow = handler == this || handler == nullptr;
	switch (message->what) {
	case B_MOUSE_DOWN:
		if (toWindow)
			return HandleMouseDown(message);
		break;
	case B_MOUSE_UP:
		if (toWindow)
			return HandleMouseUp(message);
		break;
	case B_MOUSE_MOVED:
		if (toWindow)
			return HandleMouseMoved(message);
		break;
	case B_MOUSE_WHEEL_CHANGED:
		if (toWindow)
			return HandleWheel(message);
		break;
	case B_KEY_DOWN:
		return HandleKeyDown(message, handler);
	case B_KEY_UP:
		if (toWindow) {
			if (BView* focus = fState->focus) {
				const char* bytes = message->GetString("bytes", "");
				focus->KeyUp(bytes, (int32)strlen(bytes));
			}
			return;
		}
		if (BView* view = dynamic_cast<BView*>(handler)) {
			const char* bytes = message->GetString("bytes", "");
			return view->KeyUp(bytes, (int32)strlen(bytes));
		}
		break;
	case B_MODIFIERS_CHANGED:
		if (toWindow) {
			if (fState->focus != nullptr)
				fState->focus->MessageReceived(message);
			return;
		}
		break;
	case kMsgPointerExited:
		ExitLastMouseMoved(nullptr);
		return;
	case kMsgDragMoved: {
		BMessage drag;
		if (message->FindMessage("be:drag_message", &drag) != B_OK)
			return;
		BPoint screen;
		message->FindPoint("screen_where", &screen);
		// The position came from another window's TrackDrag, so it travels in screen coordinates.
		// False leaves out the mouse event view and the pointer listeners.
		RouteMouseMoved(ConvertFromScreen(screen), (uint32)message->GetInt32("buttons", 0), &drag,
		                false);
		return;
	}
	case kMsgDragExited: {
		BMessage drag;
		message->FindMessage("be:drag_message", &drag);
		ExitLastMouseMoved(&drag);
		return;
	}
	case kMsgModalPressed:
		Activate();
		return;
	case kMsgDisplayClosed:
		if ((fState->flags & B_NOT_CLOSABLE) == 0)
			PostMessage(B_QUIT_REQUESTED, this);
		return;
	case kMsgWindowSync:
		// The reply goes out once the buffer has been drawn, presented and synced, so a sender
		// that waits for it sees finished content.
		fState->DrawUpdate();
		fState->Present();
		DisplayBackend::Default()->Sync();
		message->SendReply(kMsgWindowSync);
		return;
	case B_WINDOW_MOVED:
		if (toWindow) {
			BPoint where;
			if (message->FindPoint("where", &where) == B_OK)
				fState->frame.OffsetTo(where);
			FrameMoved(fState->frame.LeftTop());
			return;
		}
		break;
	case B_WINDOW_RESIZED:
		if (toWindow) {
			float width = message->GetFloat("width", fState->frame.Width());
			float height = message->GetFloat("height", fState->frame.Height());
			if (width != fState->frame.Width() || height != fState->frame.Height())
				ApplySize(width, height);
			FrameResized(width, height);
			return;
		}
		break;
	case B_WINDOW_ACTIVATED:
		if (toWindow) {
			bool active = message->GetBool("active", true);
			// Repeats are dropped, so the hooks run on a change only.
			if (active == fState->active)
				return;
			fState->active = active;
			WindowActivated(active);
			SendActivated(fState->topView, active);
			return;
		}
		break;
	case B_MINIMIZE:
		if (toWindow) {
			bool minimize = message->GetBool("minimize", true);
			Minimize(minimize);
			return;
		}
		break;
	case B_ZOOM:
		if (toWindow)
			return Zoom();
		break;
	case B_INVALIDATE:
		if (toWindow) {
			BRect rect;
			if (message->FindRect("rect", &rect) == B_OK)
				fState->topView->InvalidateInTarget(rect);
			else
				fState->InvalidateAll();
			return;
		}
		break;
	case B_SCREEN_CHANGED:
		if (toWindow) {
			BRect frame;
			message->FindRect("frame", &frame);
			ScreenChanged(frame, (color_space)message->GetInt32("mode", B_RGB32));
			return;
		}
		break;
	case B_PULSE:
		if (toWindow)
			return SendPulses(fState->topView);
		break;
	}
	// Dropped data has no case of its own above; the B_SIMPLE_DATA and B_PASTE drops built in
	// DisplayEventArrived come through here.
	if (toWindow && message->WasDropped())
		return HandleDrop(message);
	BLooper::DispatchMessage(message, handler);
}

void BWindow::SendActivated(BView* view, bool active)
{
	if (!view->fTopView)
		view->WindowActivated(active);
	for (int32 i = 0; i < view->CountChildren(); i++)
		SendActivated(view->ChildAt(i), active);
}

static BPoint ToView(BView* view, BPoint windowPoint)
{
	// Both origins are taken in screen coordinates, so the window's place cancels out. Window at
	// (100, 100), view at (10, 20) in it: (15, 25) - (110, 120) + (100, 100) = (5, 5).
	return windowPoint - view->ConvertToScreen(BPoint(0, 0)) +
	       view->Window()->ConvertToScreen(BPoint(0, 0));
}

void BWindow::HandleMouseDown(BMessage* message)
{
	// A modal window on screen takes the press instead.
	if (native_window_id modal = BlockingModal(this)) {
		// Remembered so that HandleMouseUp swallows the release too. KeptByModal stops presses as
		// they arrive; this catches one queued before the modal appeared.
		fState->pressBlocked = true;
		DisplayBackend::Default()->ActivateWindow(modal);
		return;
	}
	WindowState& s = *fState;
	BPoint where;
	message->FindPoint("where", &where);
	uint32 buttons = (uint32)message->GetInt32("buttons", B_PRIMARY_MOUSE_BUTTON);
	s.lastButtons = buttons;
	// Cleared before MouseDown, so one set during the hook lasts until the last button is up.
	s.mouseEventView = nullptr;
	BView* view = FindView(where);
	s.pressedView = view;
	if (view != nullptr) {
		BPoint local = ToView(view, where);
		message->RemoveName("be:view_where");
		message->AddPoint("be:view_where", local);
		view->MouseDown(local);
	}
	// A copy, since a hook may add or remove listeners. The window test skips views that have left
	// this window, and the view already told is not told twice.
	std::vector<BView*> listeners = s.pointerListeners;
	for (BView* listener : listeners) {
		if (listener != view && listener->Window() == this)
			listener->MouseDown(ToView(listener, where));
	}
}

void BWindow::HandleMouseUp(BMessage* message)
{
	WindowState& s = *fState;
	BPoint where;
	message->FindPoint("where", &where);
	uint32 buttons = (uint32)message->GetInt32("buttons", 0);
	s.lastButtons = buttons;
	if (s.pressBlocked) {
		s.pressBlocked = buttons != 0;
		return;
	}

	// The release goes to the view that took the press, even when the pointer has left it;
	// FindView is the fallback when neither is known.
	BView* view = s.mouseEventView != nullptr ? s.mouseEventView
	              : s.pressedView != nullptr  ? s.pressedView
	                                          : FindView(where);
	if (buttons == 0) {
		s.mouseEventView = nullptr;
		s.pressedView = nullptr;
	}
	if (view != nullptr) {
		BPoint local = ToView(view, where);
		message->RemoveName("be:view_where");
		message->AddPoint("be:view_where", local);
		view->MouseUp(local);
	}
	std::vector<BView*> listeners = s.pointerListeners;
	for (BView* listener : listeners) {
		if (listener != view && listener->Window() == this)
			listener->MouseUp(ToView(listener, where));
	}
	if (buttons == 0) {
		std::shared_ptr<DragSession> drag = CurrentDrag();
		// The drop comes after the views have seen MouseUp. The source test keeps other windows
		// from ending a drag that is not theirs.
		if (drag != nullptr && drag->source == BMessenger(this))
			FinishDrag(ConvertToScreen(where));
	}
}

void BWindow::HandleMouseMoved(BMessage* message)
{
	BPoint where;
	message->FindPoint("where", &where);
	uint32 buttons = (uint32)message->GetInt32("buttons", 0);
	std::shared_ptr<DragSession> drag = CurrentDrag();
	if (drag != nullptr && drag->source == BMessenger(this)) {
		// TrackDrag has passed the move on to another window; this window's views must not get it
		// as well.
		if (TrackDrag(ConvertToScreen(where), buttons))
			return;
		RouteMouseMoved(where, buttons, drag->message.get(), true);
		return;
	}
	RouteMouseMoved(where, buttons, nullptr, true);
}

void BWindow::ExitLastMouseMoved(const BMessage* dragMessage)
{
	WindowState& s = *fState;
	BView* last = s.lastMouseMoved;
	s.lastMouseMoved = nullptr;
	if (last != nullptr && last->Window() == this) {
		// An exit event carries no position, so the display is asked for the pointer.
		BPoint pointer = last->ConvertFromScreen(DisplayBackend::Default()->Pointer().where);
		last->MouseMoved(pointer, B_EXITED_VIEW, dragMessage);
	}
}

void BWindow::RouteMouseMoved(BPoint where, uint32 buttons, const BMessage* dragMessage,
                              bool maskedToo)
{
	WindowState& s = *fState;
	s.lastButtons = buttons;
	BView* view = FindView(where);
	BView* masked = maskedToo ? s.mouseEventView : nullptr;

	// On a change the old view gets B_EXITED_VIEW before the new one gets B_ENTERED_VIEW. The
	// masked view is left out here and told once in the loop below.
	if (view != s.lastMouseMoved) {
		BView* last = s.lastMouseMoved;
		s.lastMouseMoved = view;
		if (last != nullptr && last != masked && last->Window() == this)
			last->MouseMoved(ToView(last, where), B_EXITED_VIEW, dragMessage);
		if (view != nullptr && view != masked)
			view->MouseMoved(ToView(view, where), B_ENTERED_VIEW, dragMessage);
	} else if (view != nullptr && view != masked) {
		view->MouseMoved(ToView(view, where), B_INSIDE_VIEW, dragMessage);
	}

	std::vector<BView*> others;
	if (masked != nullptr)
		others.push_back(masked);
	if (maskedToo) {
		for (BView* listener : s.pointerListeners) {
			if (listener != masked)
				others.push_back(listener);
		}
	}
	for (BView* other : others) {
		if (other == view && other != masked)
			continue;
		if (other->Window() != this)
			continue;
		BPoint local = ToView(other, where);
		// Views in this list get moves from anywhere, so the transit code tells them whether the
		// pointer is over them.
		uint32 transit = other->Bounds().Contains(local) ? B_INSIDE_VIEW : B_OUTSIDE_VIEW;
		other->MouseMoved(local, transit, dragMessage);
	}
}

// What another program is offered for a drag message: its MIME types, and for a direct save
// or a file drop the first picture type (PNG when offered), under the clip name with that
// type's usual extension, which the desktop goes by.
static DragOffer OutsideOffer(const BMessage& message)
{
	DragOffer offer;
	const char* type = nullptr;
	for (int32 i = 0; message.FindString("be:types", i, &type) == B_OK; i++) {
		if (strcmp(type, B_FILE_MIME_TYPE) != 0 &&
		    std::find(offer.types.begin(), offer.types.end(), type) == offer.types.end())
			offer.types.push_back(type);
	}
	for (int32 i = 0; message.FindString("be:filetypes", i, &type) == B_OK; i++) {
		// The first type is kept unless PNG turns up later: JPEG then PNG gives PNG, JPEG then GIF
		// gives JPEG.
		if (offer.saveType.empty() || strcmp(type, "image/png") == 0)
			offer.saveType = type;
	}
	offer.fileName = message.GetString("be:clip_name", "");
	BMessage extensions;
	const char* extension = nullptr;
	// When no extension is known the name goes out bare; otherwise "photo" with the extension
	// "png" becomes "photo.png".
	if (!offer.fileName.empty() && !offer.saveType.empty() &&
	    BMimeType(offer.saveType.c_str()).GetFileExtensions(&extensions) == B_OK &&
	    extensions.FindString("extensions", &extension) == B_OK)
		offer.fileName += std::string(".") + extension;
	return offer;
}

// Our drag moved to screenWhere. Returns true when another window of ours is under the pointer
// now; this window's views then see the drag leave.
bool BWindow::TrackDrag(BPoint screenWhere, uint32 buttons)
{
	std::shared_ptr<DragSession> drag = CurrentDrag();
	DisplayBackend* backend = DisplayBackend::Default();
	if (drag->bitmap != nullptr)
		backend->MoveDragImage(screenWhere);
	native_window_id under = backend->WindowAt(screenWhere);
	// Our own window counts as no target, so its views get the move through RouteMouseMoved.
	BMessenger target =
	    under != 0 && under != fState->nativeId ? MessengerForNative(under) : BMessenger();
	WindowState& s = *fState;
	// The window the drag has just left is told, so its views see B_EXITED_VIEW.
	if (s.dragWindowUnder.IsValid() && s.dragWindowUnder != target) {
		BMessage exited(kMsgDragExited);
		exited.AddMessage("be:drag_message", drag->message.get());
		s.dragWindowUnder.SendMessage(&exited);
	}
	s.dragWindowUnder = target;
	if (under == 0 && !drag->offeredOutside) {
		// Over no window of ours: a backend that speaks to other programs may take it on.
		drag->offeredOutside = true;
		backend->DragLeftWindows(OutsideOffer(*drag->message),
		                         std::make_shared<OutsideDragSource>(drag));
	}
	if (!target.IsValid())
		return false;
	ExitLastMouseMoved(drag->message.get());
	BMessage moved(kMsgDragMoved);
	moved.AddPoint("screen_where", screenWhere);
	moved.AddInt32("buttons", (int32)buttons);
	moved.AddMessage("be:drag_message", drag->message.get());
	target.SendMessage(&moved);
	return true;
}

void BWindow::FinishDrag(BPoint screenWhere)
{
	std::shared_ptr<DragSession> drag = CurrentDrag();
	// Cleared before any message goes out, so the drag is over for everyone; the local pointer
	// keeps the session alive to the end.
	SetCurrentDrag(nullptr);
	if (drag == nullptr)
		return;
	if (drag->bitmap != nullptr)
		DisplayBackend::Default()->HideDragImage();
	WindowState& s = *fState;
	if (s.dragWindowUnder.IsValid()) {
		BMessage exited(kMsgDragExited);
		exited.AddMessage("be:drag_message", drag->message.get());
		s.dragWindowUnder.SendMessage(&exited);
		s.dragWindowUnder = BMessenger();
	}
	native_window_id under = DisplayBackend::Default()->WindowAt(screenWhere);
	// This window is a valid target too: a drop on itself goes through its queue like any other.
	// Outside our windows the drag just ends.
	BMessenger target = MessengerForNative(under);
	if (!target.IsValid())
		return;
	// A copy, so the drag's own message is untouched. Old drop fields are removed, as AddPoint
	// would append a second value to them.
	BMessage drop(*drag->message);
	drop.RemoveName("_drop_point_");
	drop.RemoveName("_drop_offset_");
	drop.AddPoint("_drop_point_", screenWhere);
	drop.AddPoint("_drop_offset_", drag->offset);
	target.SendMessage(&drop, drag->replyTo);
}

void BWindow::HandleDrop(BMessage* message)
{
	BPoint screen = message->DropPoint();
	// A drop on bare window area goes to the window itself. BLooper is called directly, as
	// DispatchMessage would see a dropped message for the window and come back here.
	BView* view = FindView(ConvertFromScreen(screen));
	ExitLastMouseMoved(nullptr);
	if (view != nullptr)
		BLooper::DispatchMessage(message, view);
	else
		BLooper::DispatchMessage(message, this);
}

void BWindow::HandleWheel(BMessage* message)
{
	BPoint where;
	message->FindPoint("where", &where);
	BView* view = FindView(where);
	// The wheel goes to the view under the pointer, not to the focus; over bare window area it is
	// dropped.
	if (view != nullptr)
		BLooper::DispatchMessage(message, view);
}

bool BWindow::HandleShortcut(BMessage* message)
{
	uint32 modifiers = (uint32)message->GetInt32("modifiers", 0);
	if ((modifiers & B_COMMAND_KEY) == 0)
		return false;
	int32 rawChar = message->GetInt32("raw_char", 0);
	const char* bytes = message->GetString("bytes", "");
	// The raw character is used when it is ASCII, else the text if it is a single byte. Text of
	// several bytes gives 0, and no shortcut.
	uint32 key = rawChar > 0 && rawChar < 128       ? (uint32)rawChar
	             : (bytes[0] != 0 && bytes[1] == 0) ? (uint32)(uint8)bytes[0]
	                                                : 0;
	if (key == 0)
		return false;
	key = (uint32)tolower((int)key);
	uint32 mods = ShortcutModifiers(modifiers);
	for (Shortcut& shortcut : fState->shortcuts) {
		if (shortcut.key != key || shortcut.modifiers != mods)
			continue;
		if (shortcut.item != nullptr) {
			InvokeMenuItemShortcut(shortcut.item);
			return true;
		}
		// A shortcut without item or message still uses up the key.
		if (shortcut.message == nullptr)
			return true;
		BHandler* target = shortcut.target;
		if (target == nullptr)
			target = fState->focus != nullptr ? (BHandler*)fState->focus : (BHandler*)this;
		PostMessage(shortcut.message.get(), target);
		return true;
	}
	return false;
}

// F10 opens the key menu bar's first menu, Alt and a letter the menu whose title starts with it.
bool BWindow::OpenMenuBarFromKeyboard(BMessage* message)
{
	BMenuBar* bar = KeyMenuBar();
	if (bar == nullptr || bar->IsHidden() || !bar->IsEnabled())
		return false;
	uint32 modifiers = (uint32)message->GetInt32("modifiers", 0);
	const char* bytes = message->GetString("bytes", "");
	uint32 others = B_COMMAND_KEY | B_CONTROL_KEY | B_SHIFT_KEY;
	int32 index = -1;
	// F10 counts only with none of these modifiers down. For a letter, Option is needed and
	// Command and Control must be up; Shift may be down.
	if ((modifiers & (others | B_OPTION_KEY)) == 0 && bytes[0] == B_FUNCTION_KEY &&
	    message->GetInt32("key", 0) == B_F10_KEY) {
		index = 0;
	} else if ((modifiers & B_OPTION_KEY) && !(modifiers & (B_COMMAND_KEY | B_CONTROL_KEY))) {
		int32 letter = message->GetInt32("raw_char", 0);
		if (letter > 0 && letter < 0x80 && isalnum(letter))
			index = bar->IndexOfMnemonic((char)letter);
	}
	if (index < 0)
		return false;
	bar->StartMenuBar(index);
	return true;
}

void BWindow::HandleKeyDown(BMessage* message, BHandler* handler)
{
	const char* bytes = message->GetString("bytes", "");
	int32 length = (int32)strlen(bytes);
	BView* target = dynamic_cast<BView*>(handler);
	// A key sent to a handler that is no view gets plain dispatch. A key sent to one particular
	// view skips the menus, shortcuts and buttons below.
	if (handler != this && handler != nullptr && target == nullptr)
		return BLooper::DispatchMessage(message, handler);
	if (target == nullptr) {
		// Tested again here, since the key may have been queued before the modal window appeared.
		if (BlockingModal(this) != 0)
			return;
		// Open menus of the bar take every key, whichever view has the focus.
		BMenuBar* bar = KeyMenuBar();
		if (bar != nullptr && bar->IsTracking()) {
			bar->KeyDown(bytes, length);
			return;
		}
		// So do the other menus, a menu field's opened with the mouse among them.
		if (BPrivate::TakeMenuKey(bytes, length))
			return;
		if (HandleShortcut(message) || OpenMenuBarFromKeyboard(message))
			return;
		uint32 modifiers = (uint32)message->GetInt32("modifiers", 0);
		bool plain = (modifiers & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY)) == 0;
		if (plain && length == 1 && bytes[0] == B_ESCAPE && (fState->flags & B_CLOSE_ON_ESCAPE)) {
			PostMessage(B_QUIT_REQUESTED, this);
			return;
		}
		BButton* button = fState->defaultButton;
		// The default button takes Enter even when another view has the focus; disabled or hidden,
		// it leaves the key to that view.
		if (plain && length == 1 && bytes[0] == B_ENTER && button != nullptr &&
		    button->IsEnabled() && !button->IsHidden()) {
			button->KeyDown(bytes, length);
			return;
		}
		target = fState->focus;
	}
	// Tab moves the focus here only when no view has it; otherwise the focus view's KeyDown gets
	// the Tab. Shift turns the direction.
	if (target != nullptr)
		target->KeyDown(bytes, length);
	else if (length == 1 && bytes[0] == B_TAB)
		NavigateFocus((message->GetInt32("modifiers", 0) & B_SHIFT_KEY) == 0);
}
