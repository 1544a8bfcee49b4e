/*
 * Drives a display through Xlib: creates and manages top-level windows, copies finished pixel
 * buffers to them and turns X events into DisplayEvents for each window's listener. Init checks
 * the visual, builds the clipboard and drag helpers and then starts a thread that runs EventLoop.
 * That thread and the callers share one Display and one window table, both guarded by fLock.
 * Events are translated and collected under the lock, then delivered after it is released, because
 * looking up a listener takes the lock again. ShowWindow notes the wanted position, and
 * HandleConfigure corrects it once the window is framed.
 */
#include "X11Backend.h"

#include "SelectionSender.h"
#include "X11Atoms.h"
#include "X11Clipboard.h"
#include "XdndDragSource.h"
#include "XdndDropTarget.h"

#include <OS.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace BPrivate {

// #pragma mark - the backend

namespace {

// False when the text holds a character beyond Latin-1 or is not UTF-8.
bool Latin1FromUtf8(const std::string& text, std::string* latin1)
{
	// After a false return the output holds just the part converted so far, so the caller must not
	// use it.
	latin1->clear();
	for (size_t i = 0; i < text.size(); i++) {
		uint8 c = (uint8)text[i];
		// U+0080 to U+00FF take two bytes in UTF-8, led by 0xc2 or 0xc3. For 0xc3 0xa9, (0xc3 & 3)
		// << 6 is 0xc0 and 0xa9 & 0x3f is 0x29, together 0xe9. The ++i steps over the second byte.
		if (c < 0x80) {
			*latin1 += (char)c;
		} else if ((c == 0xc2 || c == 0xc3) && i + 1 < text.size() &&
		           ((uint8)text[i + 1] & 0xc0) == 0x80) {
			*latin1 += (char)(((c & 0x03) << 6) | ((uint8)text[++i] & 0x3f));
		} else {
			return false;
		}
	}
	return true;
}

// Errors on other programs' windows (a drag peer that went away) must not end the program.
std::atomic<int> sLastError{0};

// Init installs this for the whole process, in place of Xlib's default handler, which exits. The
// code is kept for MakeImage, which clears it and reads it back around an attach.
int IgnoreErrors(Display*, XErrorEvent* event)
{
	sLastError = event->error_code;
	return 0;
}

// What the backend remembers of one window. The entries live in a std::map, whose nodes do not
// move, so a pointer from Find holds until DestroyWindow erases the entry. Use it under fLock.
struct XWindow {
	native_window_id id = 0;
	Window xid = 0;
	DisplayListener* listener = nullptr;
	NativeWindowTraits traits;
	BRect reported; // the frame the listener last heard of
	// visible is what the program asked for through ShowWindow, mapped is what the server last
	// said, and minimized follows WM_STATE. A minimized window is still visible in this sense.
	bool visible = false;
	bool mapped = false;
	bool minimized = false;
	long extents[4] = {0, 0, 0, 0}; // left, right, top, bottom
	// Stays false when the extents were measured instead, so HandleConfigure measures them anew at
	// each configure of a mapped window.
	bool extentsKnown = false;      // from _NET_FRAME_EXTENTS
	BPoint wanted;                  // where the program placed the content area
	bool placePending = false;      // the window manager may not have put it there yet
	native_window_id owner = 0;     // the window it stays with, set by the program
	XIC ic = nullptr;
	GC gc = nullptr;
	XImage* image = nullptr;
	XShmSegmentInfo shm{};
	bool usesShm = false;
	int imageWidth = 0;
	int imageHeight = 0;
	// Union of the Expose rectangles since the last pass of EventLoop; an invalid rectangle means
	// that nothing is waiting.
	BRect expose;
};

// Private methods other than EventLoop and ListenerOf run with fLock held already. They must not
// call the public methods that lock it, since a thread cannot take a std::mutex twice.
class X11Backend : public DisplayBackend {
public:
	X11Backend(Display* display);
	~X11Backend() override;

	const char* Name() const override { return "x11"; }
	BRect ScreenFrame() override;
	native_window_id CreateWindow(const NativeWindowTraits& traits,
	                              DisplayListener* listener) override;
	void DestroyWindow(native_window_id id) override;
	void ShowWindow(native_window_id id, bool show) override;
	void SetOwner(native_window_id id, native_window_id owner) override;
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
	void Sync() override;
	PointerState Pointer() override;
	native_window_id WindowAt(BPoint screenPoint) override;
	void ShowDragImage(const void* bits, int32 bytesPerRow, int32 width, int32 height,
	                   BPoint offset, BPoint screenWhere) override;
	void MoveDragImage(BPoint screenWhere) override;
	void HideDragImage() override;
	bool DragLeftWindows(const DragOffer& offer, std::shared_ptr<DragSource> source) override;
	bool SetClipboardText(const std::string& text) override;
	bool GetClipboardText(std::string* text) override;
	void Beep() override;

	bool Init();

private:
	XWindow* Find(native_window_id id);
	XWindow* FindX(Window xid);
	void EventLoop();
	void HandleEvent(XEvent& event, EventList* events);
	void HandleKey(XWindow* window, XKeyEvent& event, EventList* events);
	void HandleClientMessage(XWindow* window, XClientMessageEvent& event, EventList* events);
	void HandleSelectionNotify(XSelectionEvent& event, EventList* events);
	bool HandleIncomingPiece(XPropertyEvent& event, EventList* events);
	void HandleConfigure(XWindow* window, EventList* events);
	void ReadExtents(XWindow* window);
	void MeasureExtents(XWindow* window, int contentX, int contentY);
	void ApplyTitle(XWindow* window);
	void ApplyHints(XWindow* window);
	void ApplyType(XWindow* window);
	void DropImage(XWindow* window);
	bool MakeImage(XWindow* window, int width, int height);
	uint32 Modifiers(unsigned int state);
	uint32 Buttons(unsigned int state);
	DisplayListener* ListenerOf(native_window_id id) override;
	bool HasWindowManager();

	Display* fDisplay;
	int fScreen = 0;
	Window fRoot = 0;
	Window fHelper = 0; // owns the clipboard, receives converted selections
	Visual* fVisual = nullptr;
	int fDepth = 0;
	bool fShmAvailable = false;
	XIM fIM = nullptr;
	char fHostName[256] = {};

	std::mutex fLock; // every Xlib call and the window table
	std::map<native_window_id, XWindow> fWindows;
	// Zero stands for no window, as in XWindow::owner and the result of WindowAt, so ids start at
	// one. They rise with creation, which makes the map's order the order of age.
	native_window_id fNextId = 1;
	std::thread fThread;
	std::atomic<bool> fQuit{false};
	// The read end is polled beside the X connection; the destructor writes a byte so that the
	// poll returns at once.
	int fWakePipe[2] = {-1, -1};

	unsigned int fLastPressedKey = 0;

	// Double clicks.
	Time fLastClickTime = 0;
	int fLastClickButton = 0;
	BPoint fLastClickPoint;
	int32 fClicks = 0;

	// The picture that follows a drag: a window the window manager leaves alone.
	Window fDragImage = 0;
	// Where the pointer sits inside the picture: the pointer's screen position minus this is the
	// window's corner.
	BPoint fDragOffset;

	X11Atoms fAtoms{};
	// Keep this above fClipboard and fDragSource: both are given a reference to it, and members
	// are destroyed in reverse order.
	std::unique_ptr<SelectionSender> fSender; // for the clipboard and the drag source
	std::unique_ptr<X11Clipboard> fClipboard;
	std::unique_ptr<XdndDropTarget> fDropTarget;
	std::unique_ptr<XdndDragSource> fDragSource;
};

X11Backend::X11Backend(Display* display) : fDisplay(display) {}

// Returns false when the display cannot be used. CreateX11Backend then deletes the object, and the
// destructor allows for a thread that was not started.
bool X11Backend::Init()
{
	fScreen = DefaultScreen(fDisplay);
	fRoot = RootWindow(fDisplay, fScreen);
	fVisual = DefaultVisual(fDisplay, fScreen);
	fDepth = DefaultDepth(fDisplay, fScreen);
	// The window buffers are 32-bit B, G, R, X in memory: that is what a 24 or 32-bit TrueColor
	// visual with red in the high bits takes.
	if ((fDepth != 24 && fDepth != 32) || fVisual->red_mask != 0xff0000 ||
	    fVisual->blue_mask != 0xff)
		return false;
	XSetErrorHandler(IgnoreErrors);
	int major = 0;
	int minor = 0;
	Bool pixmaps = False;
	const char* display = DisplayString(fDisplay);
	// Shared memory needs the server on this machine. A display name such as :0 is local, while
	// host:0 goes over the network and leaves fShmAvailable false.
	bool local = display != nullptr && display[0] == ':';
	fShmAvailable = local && XShmQueryVersion(fDisplay, &major, &minor, &pixmaps);
	Bool detectable = False;
	// Without this a held key gives pairs of release and press; the release would clear
	// fLastPressedKey and HandleKey would not see a repeat.
	XkbSetDetectableAutoRepeat(fDisplay, True, &detectable);
	// One byte less than the array, so the zero at its end survives even a name that gets cut.
	gethostname(fHostName, sizeof(fHostName) - 1);

	fAtoms.Intern(fDisplay);

	XSetWindowAttributes attributes{};
	attributes.event_mask = PropertyChangeMask;
	// Invisible by its class, this window is there to own selections and to hold properties.
	// PropertyChangeMask brings the events that announce the pieces of a large selection.
	fHelper = XCreateWindow(fDisplay, fRoot, -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
	                        CopyFromParent, CWEventMask, &attributes);
	fSender = std::make_unique<SelectionSender>(fDisplay, fAtoms.incr);
	fClipboard = std::make_unique<X11Clipboard>(fDisplay, fAtoms, fLock, fHelper, *fSender);
	fDropTarget = std::make_unique<XdndDropTarget>(fDisplay, fAtoms, fHostName);
	XdndDragSource::Hooks hooks;
	// The hooks read fWindows and fDragImage without locking, so fLock must be held when they are
	// called.
	hooks.isOurs = [this](Window xid) { return FindX(xid) != nullptr; };
	hooks.picture = [this] { return fDragImage; };
	fDragSource = std::make_unique<XdndDragSource>(fDisplay, fAtoms, fRoot, fHelper, fHostName,
	                                               *fSender, std::move(hooks));

	// Has to come before XOpenIM, which picks the input method by the locale modifiers.
	if (XSupportsLocale())
		XSetLocaleModifiers("");
	// May be null. CreateWindow then makes no input context and HandleKey falls back to
	// XLookupString.
	fIM = XOpenIM(fDisplay, nullptr, nullptr, nullptr);

	if (pipe(fWakePipe) != 0)
		return false;
	XFlush(fDisplay);
	// Started last, when all that EventLoop touches exists.
	fThread = std::thread([this] { EventLoop(); });
	return true;
}

X11Backend::~X11Backend()
{
	// Set before the byte is written, so the loop finds it true when poll wakes. The join has to
	// precede XCloseDisplay, or the thread could use a closed connection.
	fQuit = true;
	if (fWakePipe[1] >= 0 && write(fWakePipe[1], "q", 1) < 0)
		perror("x11 backend");
	if (fThread.joinable())
		fThread.join();
	if (fIM != nullptr)
		XCloseIM(fIM);
	XCloseDisplay(fDisplay);
	close(fWakePipe[0]);
	close(fWakePipe[1]);
}

// Null for an id that was destroyed or not given out, which the public calls take as nothing to
// do. The caller holds fLock.
XWindow* X11Backend::Find(native_window_id id)
{
	auto it = fWindows.find(id);
	return it == fWindows.end() ? nullptr : &it->second;
}

// Searches the whole table, since X events name a window by its X id and the map is keyed by ours.
// Null also tells the drag source that a window is another program's.
XWindow* X11Backend::FindX(Window xid)
{
	for (auto& [id, window] : fWindows) {
		if (window.xid == xid)
			return &window;
	}
	return nullptr;
}

BRect X11Backend::ScreenFrame()
{
	std::lock_guard<std::mutex> lock(fLock);
	return BRect(0, 0, DisplayWidth(fDisplay, fScreen) - 1, DisplayHeight(fDisplay, fScreen) - 1);
}

bool X11Backend::HasWindowManager()
{
	Atom type = 0;
	int format = 0;
	unsigned long count = 0;
	unsigned long after = 0;
	unsigned char* data = nullptr;
	// A window manager that follows EWMH stores the id of one of its windows here. A missing
	// property still returns Success, with a count of zero, hence the second test.
	bool found = XGetWindowProperty(fDisplay, fRoot, fAtoms.netSupportingWmCheck, 0, 1, False,
	                                XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
	             count == 1;
	if (data != nullptr)
		XFree(data);
	return found;
}

native_window_id X11Backend::CreateWindow(const NativeWindowTraits& traits,
                                          DisplayListener* listener)
{
	std::lock_guard<std::mutex> lock(fLock);
	native_window_id id = fNextId++;
	XWindow& window = fWindows[id];
	window.id = id;
	window.listener = listener;
	window.traits = traits;
	// The listener is taken to know this frame already, so the first ConfigureNotify causes no
	// event unless the window ends up elsewhere or in another size.
	window.reported = traits.frame;

	XSetWindowAttributes attributes{};
	// StructureNotifyMask feeds HandleConfigure and the mapped flag; PropertyChangeMask feeds the
	// minimized state, the frame extents and the pieces of a drop.
	attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask |
	                        ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
	                        EnterWindowMask | LeaveWindowMask | FocusChangeMask |
	                        PropertyChangeMask;
	// Keeps the old pixels at the top left when the size changes, where the default gravity would
	// discard them.
	attributes.bit_gravity = NorthWestGravity;
	attributes.background_pixel = WhitePixel(fDisplay, fScreen);
	attributes.colormap = DefaultColormap(fDisplay, fScreen);
	// Width is right minus left: a frame from 0 to 99 has width 99 and needs 100 pixels. X refuses
	// a size of zero, hence the floor of one.
	unsigned int width = (unsigned int)std::max(1.0f, traits.frame.Width() + 1);
	unsigned int height = (unsigned int)std::max(1.0f, traits.frame.Height() + 1);
	window.xid = XCreateWindow(fDisplay, fRoot, (int)traits.frame.left, (int)traits.frame.top,
	                           width, height, 0, fDepth, InputOutput, fVisual,
	                           CWEventMask | CWBitGravity | CWBackPixel | CWColormap, &attributes);
	window.gc = XCreateGC(fDisplay, window.xid, 0, nullptr);

	// With this protocol listed, the close button sends a ClientMessage that becomes
	// kCloseRequested. Without it a window manager may cut the program's connection instead.
	Atom protocols[] = {fAtoms.wmDelete};
	XSetWMProtocols(fDisplay, window.xid, protocols, 1);
	fDropTarget->Accept(window.xid);
	XClassHint hint;
	hint.res_name = (char*)"quernix";
	hint.res_class = (char*)"Quernix";
	XSetClassHint(fDisplay, window.xid, &hint);
	XWMHints wmHints{};
	wmHints.flags = InputHint | StateHint;
	// A menu takes no focus: the keys typed while it is open go on to the window it belongs to.
	wmHints.input = (traits.flags & B_AVOID_FOCUS) == 0 ? True : False;
	wmHints.initial_state = NormalState;
	XSetWMHints(fDisplay, window.xid, &wmHints);
	if (fIM != nullptr) {
		window.ic = XCreateIC(fIM, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
		                      XNClientWindow, window.xid, XNFocusWindow, window.xid, nullptr);
	}
	ApplyTitle(&window);
	ApplyHints(&window);
	ApplyType(&window);
	XFlush(fDisplay);
	return id;
}

void X11Backend::DestroyWindow(native_window_id id)
{
	// The delivery lock is taken before fLock. Keep that order, as two threads locking them in
	// opposite orders could block each other.
	std::lock_guard<std::mutex> delivery(fDeliveryLock);
	std::lock_guard<std::mutex> lock(fLock);
	XWindow* window = Find(id);
	if (window == nullptr)
		return;
	// What hangs off the entry is released first; after the erase below, window points to freed
	// memory.
	DropImage(window);
	if (window->ic != nullptr)
		XDestroyIC(window->ic);
	XFreeGC(fDisplay, window->gc);
	fDropTarget->Forget(window->xid);
	XDestroyWindow(fDisplay, window->xid);
	XFlush(fDisplay);
	fWindows.erase(id);
}

// Titles are UTF-8. The old WM_NAME is Latin-1 (STRING); a title that Latin-1 cannot hold goes
// there as UTF-8 too. Neither depends on the process's locale.
void X11Backend::ApplyTitle(XWindow* window)
{
	const std::string& title = window->traits.title;
	std::string latin1;
	if (Latin1FromUtf8(title, &latin1)) {
		XChangeProperty(fDisplay, window->xid, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
		                (const unsigned char*)latin1.data(), (int)latin1.size());
	} else {
		XChangeProperty(fDisplay, window->xid, XA_WM_NAME, fAtoms.utf8String, 8, PropModeReplace,
		                (const unsigned char*)title.data(), (int)title.size());
	}
	XChangeProperty(fDisplay, window->xid, fAtoms.netWmName, fAtoms.utf8String, 8, PropModeReplace,
	                (const unsigned char*)title.data(), (int)title.size());
}

void X11Backend::ApplyHints(XWindow* window)
{
	const NativeWindowTraits& traits = window->traits;
	XSizeHints* hints = XAllocSizeHints();
	// The two position flags ask the window manager to keep the given place instead of choosing
	// one.
	hints->flags = PMinSize | PMaxSize | PPosition | USPosition | PWinGravity;
	hints->x = (int)traits.frame.left;
	hints->y = (int)traits.frame.top;
	// With this gravity a position names the outer corner of the frame, which is why MoveWindow
	// and HandleConfigure subtract the extents.
	hints->win_gravity = NorthWestGravity;
	if (traits.flags & B_NOT_RESIZABLE) {
		// Equal minimum and maximum are how X expresses a fixed size. A frame of width 199 gives
		// 200 for both.
		hints->min_width = hints->max_width = (int)traits.frame.Width() + 1;
		hints->min_height = hints->max_height = (int)traits.frame.Height() + 1;
	} else {
		hints->min_width = (int)traits.minWidth + 1;
		hints->min_height = (int)traits.minHeight + 1;
		// The cap keeps the result at 32767 or below, the top of X's signed 16-bit coordinates,
		// and keeps a huge maximum from overflowing the int.
		hints->max_width = (int)std::min(traits.maxWidth, 32766.0f) + 1;
		hints->max_height = (int)std::min(traits.maxHeight, 32766.0f) + 1;
		if (traits.flags & B_NOT_H_RESIZABLE)
			hints->min_width = hints->max_width = (int)traits.frame.Width() + 1;
		if (traits.flags & B_NOT_V_RESIZABLE)
			hints->min_height = hints->max_height = (int)traits.frame.Height() + 1;
	}
	XSetWMNormalHints(fDisplay, window->xid, hints);
	XFree(hints);
}

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status. The functions tell the
// window manager what it may do to the window, the decorations which buttons to draw: a window
// manager may draw a maximize button for a window it will not maximize (openbox does) unless
// the decorations leave it out.
enum {
	// Three sets of bits share this enum: the first two say which fields of the hint count, the
	// next five go into the functions and the Decor ones into the decorations. Equal values in
	// different sets are unrelated.
	kMotifFunctions = 1,
	kMotifDecorations = 2,
	kMotifResize = 2,
	kMotifMove = 4,
	kMotifMinimize = 8,
	kMotifMaximize = 16,
	kMotifClose = 32,
	kMotifDecorBorder = 2,
	kMotifDecorResizeHandles = 4,
	kMotifDecorTitle = 8,
	kMotifDecorMenu = 16,
	kMotifDecorMinimize = 32,
	kMotifDecorMaximize = 64,
};

static long MotifFunctions(uint32 flags)
{
	long functions = 0;
	if (!(flags & B_NOT_MOVABLE))
		functions |= kMotifMove;
	if (!(flags & B_NOT_CLOSABLE))
		functions |= kMotifClose;
	if (!(flags & B_NOT_MINIMIZABLE))
		functions |= kMotifMinimize;
	// Locking both directions one by one amounts to B_NOT_RESIZABLE; with one locked, the window
	// can still be resized the other way. Without flags the result of the function is 4 + 32 + 8 +
	// 2 + 16 = 62.
	bool fixedSize =
	    (flags & B_NOT_RESIZABLE) || (flags & (B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE)) ==
	                                     (B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE);
	if (!fixedSize)
		functions |= kMotifResize;
	if (!fixedSize && !(flags & B_NOT_ZOOMABLE))
		functions |= kMotifMaximize;
	return functions;
}

// Derived from the functions, so the frame offers no button for what is not allowed. A bordered
// look with all functions gives 2 + 8 + 16 = 26 for border, title and menu, plus 4, 32 and 64, in
// all 126.
static long MotifDecorations(long functions, window_look look)
{
	if (look == B_NO_BORDER_WINDOW_LOOK)
		return 0;
	long decorations = kMotifDecorBorder | kMotifDecorTitle | kMotifDecorMenu;
	if (functions & kMotifResize)
		decorations |= kMotifDecorResizeHandles;
	if (functions & kMotifMinimize)
		decorations |= kMotifDecorMinimize;
	if (functions & kMotifMaximize)
		decorations |= kMotifDecorMaximize;
	return decorations;
}

void X11Backend::ApplyType(XWindow* window)
{
	const NativeWindowTraits& traits = window->traits;
	Atom type = fAtoms.typeNormal;
	bool modal = traits.feel == B_MODAL_APP_WINDOW_FEEL ||
	             traits.feel == B_MODAL_SUBSET_WINDOW_FEEL ||
	             traits.feel == B_MODAL_ALL_WINDOW_FEEL;
	bool floating = traits.feel == B_FLOATING_APP_WINDOW_FEEL ||
	                traits.feel == B_FLOATING_SUBSET_WINDOW_FEEL ||
	                traits.feel == B_FLOATING_ALL_WINDOW_FEEL;
	if (modal)
		type = fAtoms.typeDialog;
	else if (floating)
		type = fAtoms.typeUtility;
	XChangeProperty(fDisplay, window->xid, fAtoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
	                (unsigned char*)&type, 1);
	if (modal) {
		XChangeProperty(fDisplay, window->xid, fAtoms.netWmState, XA_ATOM, 32, PropModeReplace,
		                (unsigned char*)&fAtoms.stateModal, 1);
	}
	long functions = MotifFunctions(traits.flags);
	// Xlib takes format 32 data as an array of long, even where a long has 64 bits, so the element
	// type here must not become int32.
	long motif[5] = {kMotifFunctions | kMotifDecorations, functions,
	                 MotifDecorations(functions, traits.look), 0, 0};
	XChangeProperty(fDisplay, window->xid, fAtoms.motifHints, fAtoms.motifHints, 32,
	                PropModeReplace, (unsigned char*)motif, 5);
}

void X11Backend::ShowWindow(native_window_id id, bool show)
{
	std::lock_guard<std::mutex> lock(fLock);
	XWindow* window = Find(id);
	// Asking for the state the window already has does nothing, so a second show neither moves nor
	// raises it.
	if (window == nullptr || window->visible == show)
		return;
	window->visible = show;
	if (show) {
		// Asks the window manager for the size of the decorations before the window is mapped. The
		// answer arrives as a change of _NET_FRAME_EXTENTS, which HandleEvent reads.
		XEvent request{};
		request.xclient.type = ClientMessage;
		request.xclient.window = window->xid;
		request.xclient.message_type = fAtoms.netRequestFrameExtents;
		request.xclient.format = 32;
		XSendEvent(fDisplay, fRoot, False, SubstructureRedirectMask | SubstructureNotifyMask,
		           &request);
		// Where the program placed the content area, decorations around it: corrected once
		// the window manager has framed it.
		window->wanted = window->traits.frame.LeftTop();
		// Stays set until HandleConfigure finds the window mapped.
		window->placePending = true;
		// A window stays with the owner the program gave it, otherwise a modal or floating one
		// with a normal window of ours, the most recent.
		XWindow* owner = window->owner != 0 ? Find(window->owner) : nullptr;
		// The owner may have been destroyed since SetOwner stored its id. Find then returns null
		// and the search below takes over for a window whose feel is not normal.
		if (owner != nullptr && owner != window) {
			XSetTransientForHint(fDisplay, window->xid, owner->xid);
		} else if (window->traits.feel != B_NORMAL_WINDOW_FEEL) {
			// Ids rise with creation, so going backwards meets the newest window first.
			for (auto it = fWindows.rbegin(); it != fWindows.rend(); ++it) {
				XWindow& other = it->second;
				if (&other != window && other.visible &&
				    other.traits.feel == B_NORMAL_WINDOW_FEEL) {
					XSetTransientForHint(fDisplay, window->xid, other.xid);
					break;
				}
			}
		}
		XMoveWindow(fDisplay, window->xid, (int)window->traits.frame.left,
		            (int)window->traits.frame.top);
		XMapRaised(fDisplay, window->xid);
	} else {
		// More than an unmap: it also sends the root window the synthetic UnmapNotify that ICCCM
		// asks for, so the window manager lets go of a minimized window too.
		XWithdrawWindow(fDisplay, window->xid, fScreen);
	}
	XFlush(fDisplay);
}

void X11Backend::SetOwner(native_window_id id, native_window_id owner)
{
	std::lock_guard<std::mutex> lock(fLock);
	XWindow* window = Find(id);
	// Just stored: the hint is set by the next ShowWindow that takes the window from hidden to
	// shown. An owner of zero returns to the automatic choice.
	if (window != nullptr)
		window->owner = owner;
}

void X11Backend::MoveWindow(native_window_id id, BPoint leftTop)
{
	std::lock_guard<std::mutex> lock(fLock);
	XWindow* window = Find(id);
	if (window == nullptr)
		return;
	window->traits.frame.OffsetTo(std::round(leftTop.x), std::round(leftTop.y));
	window->wanted = window->traits.frame.LeftTop();
	// Before mapping, the raw position is sent and HandleConfigure corrects it later. Once mapped,
	// the extents are subtracted right here: content wanted at 100 with a left border of 4 sends
	// the frame to 96.
	window->placePending = !window->mapped;
	// A window manager places the frame's outer corner there; the content lies inside the
	// decorations it reported.
	int x = (int)window->traits.frame.left - (window->mapped ? (int)window->extents[0] : 0);
	int y = (int)window->traits.frame.top - (window->mapped ? (int)window->extents[2] : 0);
	XMoveWindow(fDisplay, window->xid, x, y);
	XFlush(fDisplay);
}

void X11Backend::ResizeWindow(native_window_id id, float width, float height)
{
	std::lock_guard<std::mutex> lock(fLock);
	XWindow* window = Find(id);
	if (window == nullptr)
		return;
	window->traits.frame.right = window->traits.frame.left + std::round(width);
	window->traits.frame.bottom = window->traits.frame.top + std::round(height);
	// A locked direction is written into the hints as equal limits. These have to change before
	// the resize, or the window manager could hold the window at its old size.
	if (window->traits.flags & (B_NOT_RESIZABLE | B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE))
		ApplyHints(window);
	XResizeWindow(fDisplay, window->xid, (unsigned int)std::round(width) + 1,
	              (unsigned int)std::round(height) + 1);
	XFlush(fDisplay);
}

void X11Backend::SetTitle(native_window_id id, const char* title)
{
	std::lock_guard<std::mutex> lock(fLock);
	XWindow* window = Find(id);
	if (window == nullptr)
		return;
	window->traits.title = title != nullptr ? title : "";
	ApplyTitle(window);
	XFlush(fDisplay);
}

void X11Backend::SetSizeLimits(native_window_id id, float minWidth, float maxWidth, float minHeight,
                               float maxHeight)
{
	std::lock_guard<std::mutex> lock(fLock);
	XWindow* window = Find(id);
	if (window == nullptr)
		return;
	window->traits.minWidth = minWidth;
	window->traits.maxWidth = maxWidth;
	window->traits.minHeight = minHeight;
	window->traits.maxHeight = maxHeight;
	ApplyHints(window);
	XFlush(fDisplay);
}

void X11Backend::SetLook(native_window_id id, window_look look, window_feel feel, uint32 flags)
{
	std::lock_guard<std::mutex> lock(fLock);
	XWindow* window = Find(id);
	if (window == nullptr)
		return;
	window->traits.look = look;
	window->traits.feel = feel;
	window->traits.flags = flags;
	ApplyHints(window);
	ApplyType(window);
	XFlush(fDisplay);
}

void X11Backend::MinimizeWindow(native_window_id id, bool minimize)
{
	std::lock_guard<std::mutex> lock(fLock);
	XWindow* window = Find(id);
	if (window == nullptr || !window->visible)
		return;
	// The minimized flag is not touched here. The window manager changes WM_STATE in response, and
	// HandleEvent then updates the flag and tells the listener.
	if (minimize)
		XIconifyWindow(fDisplay, window->xid, fScreen);
	else
		XMapRaised(fDisplay, window->xid);
	XFlush(fDisplay);
}

void X11Backend::ActivateWindow(native_window_id id)
{
	std::lock_guard<std::mutex> lock(fLock);
	XWindow* window = Find(id);
	if (window == nullptr || !window->visible)
		return;
	XRaiseWindow(fDisplay, window->xid);
	// Under a window manager the focus is its to give, so a request goes to the root window; the 1
	// in the first field marks it as coming from an ordinary application.
	if (HasWindowManager()) {
		XEvent event{};
		event.xclient.type = ClientMessage;
		event.xclient.window = window->xid;
		event.xclient.message_type = fAtoms.netActiveWindow;
		event.xclient.format = 32;
		event.xclient.data.l[0] = 1;
		event.xclient.data.l[1] = CurrentTime;
		XSendEvent(fDisplay, fRoot, False, SubstructureRedirectMask | SubstructureNotifyMask,
		           &event);
	} else if (window->mapped) {
		// X answers with an error when the window is not viewable, hence the test for mapped.
		XSetInputFocus(fDisplay, window->xid, RevertToParent, CurrentTime);
	}
	XFlush(fDisplay);
}

std::vector<native_window_id> X11Backend::Stacking()
{
	std::lock_guard<std::mutex> lock(fLock);
	std::vector<Window> order; // bottom first
	Atom type = 0;
	int format = 0;
	unsigned long count = 0;
	unsigned long after = 0;
	unsigned char* data = nullptr;
	// The window manager keeps this list. Xlib returns format 32 items as longs, so the data can
	// be read as an array of Window. If the property is missing, data stays null and the window
	// tree is asked instead.
	if (XGetWindowProperty(fDisplay, fRoot, fAtoms.netClientListStacking, 0, 4096, False, XA_WINDOW,
	                       &type, &format, &count, &after, &data) == Success &&
	    data != nullptr && format == 32) {
		Window* windows = (Window*)data;
		order.assign(windows, windows + count);
	} else {
		Window rootReturn = 0;
		Window parent = 0;
		Window* children = nullptr;
		unsigned int childCount = 0;
		if (XQueryTree(fDisplay, fRoot, &rootReturn, &parent, &children, &childCount)) {
			order.assign(children, children + childCount);
			if (children != nullptr)
				XFree(children);
		}
	}
	if (data != nullptr)
		XFree(data);
	std::vector<native_window_id> stacking;
	// Reversed, so the result starts with the topmost window. Windows of other programs are not in
	// the table and drop out, as do hidden and minimized ones.
	for (auto it = order.rbegin(); it != order.rend(); ++it) {
		XWindow* window = FindX(*it);
		if (window != nullptr && window->visible && !window->minimized)
			stacking.push_back(window->id);
	}
	return stacking;
}

native_window_id X11Backend::WindowAt(BPoint screenPoint)
{
	// Stacking takes fLock itself, so it has to run before the lock here. A window may be
	// destroyed in between, which is why the result of Find is tested.
	std::vector<native_window_id> stacking = Stacking();
	std::lock_guard<std::mutex> lock(fLock);
	for (native_window_id id : stacking) {
		XWindow* window = Find(id);
		// reported is the content area, so a point on a title bar does not match that window and
		// the search goes on below it.
		if (window != nullptr && window->reported.Contains(screenPoint))
			return id;
	}
	return 0;
}

void X11Backend::DropImage(XWindow* window)
{
	if (window->image == nullptr)
		return;
	if (window->usesShm) {
		// The server has to let go of the segment before it is unmapped here; XSync waits until
		// the detach has been processed.
		XShmDetach(fDisplay, &window->shm);
		XSync(fDisplay, False);
		shmdt(window->shm.shmaddr);
	} else {
		free(window->image->data);
		// XDestroyImage frees data by itself, so the pointer is cleared to avoid a second free.
		window->image->data = nullptr;
	}
	XDestroyImage(window->image);
	window->image = nullptr;
	window->usesShm = false;
}

bool X11Backend::MakeImage(XWindow* window, int width, int height)
{
	// The buffer is kept, pixels included, while the size stays the same, which lets Present copy
	// just the changed part.
	if (window->image != nullptr && window->imageWidth == width && window->imageHeight == height)
		return true;
	DropImage(window);
	if (fShmAvailable) {
		XImage* image = XShmCreateImage(fDisplay, fVisual, fDepth, ZPixmap, nullptr, &window->shm,
		                                width, height);
		if (image != nullptr) {
			// bytes_per_line is Xlib's own figure for a row and may include padding, so the
			// segment is sized by it and not by the width.
			window->shm.shmid =
			    shmget(IPC_PRIVATE, (size_t)image->bytes_per_line * height, IPC_CREAT | 0600);
			if (window->shm.shmid >= 0) {
				window->shm.shmaddr = image->data = (char*)shmat(window->shm.shmid, nullptr, 0);
				window->shm.readOnly = False;
				// A refusal by the server reaches the error handler later and does not show in
				// XShmAttach's return value. So the last error is cleared, XSync forces the
				// answer, and both are checked. The sync also lets the server attach before the
				// segment is marked for removal.
				sLastError = 0;
				bool attached = image->data != (char*)-1 && XShmAttach(fDisplay, &window->shm);
				XSync(fDisplay, False);
				// Marked for removal now: it goes away with the last detach.
				shmctl(window->shm.shmid, IPC_RMID, nullptr);
				if (attached && sLastError == 0) {
					window->image = image;
					window->usesShm = true;
					window->imageWidth = width;
					window->imageHeight = height;
					return true;
				}
				if (image->data != (char*)-1)
					shmdt(image->data);
			}
			// No mapped memory is left behind data at this point, so the pointer is cleared before
			// the image goes.
			image->data = nullptr;
			XDestroyImage(image);
		}
		// One failure turns shared memory off for the rest of the run, and later images go
		// straight to the heap.
		fShmAvailable = false;
	}
	char* data = (char*)calloc((size_t)width * height, 4);
	if (data == nullptr)
		return false;
	window->image =
	    XCreateImage(fDisplay, fVisual, fDepth, ZPixmap, 0, data, width, height, 32, width * 4);
	if (window->image == nullptr) {
		free(data);
		return false;
	}
	window->imageWidth = width;
	window->imageHeight = height;
	return true;
}

void X11Backend::Present(native_window_id id, const void* bits, int32 bytesPerRow, int32 width,
                         int32 height, BRect rect)
{
	std::lock_guard<std::mutex> lock(fLock);
	XWindow* window = Find(id);
	if (window == nullptr || bits == nullptr || width <= 0 || height <= 0)
		return;
	if (!MakeImage(window, width, height))
		return;
	// Rounded outwards so that partly covered pixels are included, then clamped to the buffer:
	// 10.5 to 20.2 becomes 10 to 21, twelve pixels.
	int left = std::max(0, (int)std::floor(rect.left));
	int top = std::max(0, (int)std::floor(rect.top));
	int right = std::min(width - 1, (int)std::ceil(rect.right));
	int bottom = std::min(height - 1, (int)std::ceil(rect.bottom));
	if (right < left || bottom < top)
		return;
	XImage* image = window->image;
	// Copied row by row, since the two buffers may differ in bytes per row; both hold four bytes
	// per pixel.
	for (int y = top; y <= bottom; y++) {
		memcpy(image->data + (size_t)y * image->bytes_per_line + left * 4,
		       (const uint8*)bits + (size_t)y * bytesPerRow + left * 4,
		       (size_t)(right - left + 1) * 4);
	}
	if (window->usesShm) {
		XShmPutImage(fDisplay, window->xid, window->gc, image, left, top, left, top,
		             right - left + 1, bottom - top + 1, False);
		// The server reads the segment later; wait so the next frame cannot tear this one.
		XSync(fDisplay, False);
	} else {
		// XPutImage copies the pixels into the request, so a flush is enough and the buffer may
		// change as soon as the call returns.
		XPutImage(fDisplay, window->xid, window->gc, image, left, top, left, top, right - left + 1,
		          bottom - top + 1);
		XFlush(fDisplay);
	}
}

void X11Backend::Sync()
{
	std::lock_guard<std::mutex> lock(fLock);
	XSync(fDisplay, False);
}

uint32 X11Backend::Modifiers(unsigned int state)
{
	// The X masks do not tell left from right, so the left key is reported for either.
	uint32 modifiers = 0;
	if (state & ShiftMask)
		modifiers |= B_SHIFT_KEY | B_LEFT_SHIFT_KEY;
	// Ctrl is the command key here; Alt is option, the logo key control.
	if (state & ControlMask)
		modifiers |= B_COMMAND_KEY | B_LEFT_COMMAND_KEY;
	if (state & Mod1Mask)
		modifiers |= B_OPTION_KEY | B_LEFT_OPTION_KEY;
	if (state & Mod4Mask)
		modifiers |= B_CONTROL_KEY | B_LEFT_CONTROL_KEY;
	if (state & LockMask)
		modifiers |= B_CAPS_LOCK;
	if (state & Mod2Mask)
		modifiers |= B_NUM_LOCK;
	return modifiers;
}

uint32 X11Backend::Buttons(unsigned int state)
{
	uint32 buttons = 0;
	if (state & Button1Mask)
		buttons |= B_PRIMARY_MOUSE_BUTTON;
	// X numbers the middle button 2 and the right one 3, so 3 is the secondary button and 2 the
	// tertiary.
	if (state & Button3Mask)
		buttons |= B_SECONDARY_MOUSE_BUTTON;
	if (state & Button2Mask)
		buttons |= B_TERTIARY_MOUSE_BUTTON;
	return buttons;
}

PointerState X11Backend::Pointer()
{
	std::lock_guard<std::mutex> lock(fLock);
	PointerState pointer;
	Window root = 0;
	Window child = 0;
	int rootX = 0;
	int rootY = 0;
	int x = 0;
	int y = 0;
	unsigned int mask = 0;
	// False means that the pointer is on another screen; the state is then returned as
	// constructed.
	if (XQueryPointer(fDisplay, fRoot, &root, &child, &rootX, &rootY, &x, &y, &mask)) {
		pointer.where = BPoint(rootX, rootY);
		pointer.buttons = Buttons(mask);
		pointer.modifiers = Modifiers(mask);
	}
	return pointer;
}

bool X11Backend::SetClipboardText(const std::string& text)
{
	// No lock is taken here, unlike in the calls around it: X11Clipboard was handed fLock in Init.
	return fClipboard->SetText(text);
}

bool X11Backend::GetClipboardText(std::string* text)
{
	return fClipboard->GetText(text);
}

void X11Backend::ShowDragImage(const void* bits, int32 bytesPerRow, int32 width, int32 height,
                               BPoint offset, BPoint screenWhere)
{
	if (bits == nullptr || width <= 0 || height <= 0 || width > 4096 || height > 4096)
		return;
	// Takes fLock itself, so it must come before the lock below. It also makes sure that an
	// earlier picture does not stay behind when fDragImage is overwritten.
	HideDragImage();
	std::lock_guard<std::mutex> lock(fLock);
	XSetWindowAttributes attributes{};
	attributes.override_redirect = True;
	attributes.save_under = True;
	fDragOffset = offset;
	fDragImage = XCreateWindow(fDisplay, fRoot, (int)(screenWhere.x - offset.x),
	                           (int)(screenWhere.y - offset.y), width, height, 0, fDepth,
	                           InputOutput, fVisual, CWOverrideRedirect | CWSaveUnder, &attributes);
	// The picture goes into a pixmap that is the window's background, so exposures redraw
	// it without us.
	Pixmap pixmap = XCreatePixmap(fDisplay, fDragImage, width, height, fDepth);
	// The caller's rows may be padded. Those of the copy are exactly width * 4 bytes, which is
	// what the XImage below is told.
	std::vector<char> copy((size_t)width * height * 4);
	for (int32 y = 0; y < height; y++)
		memcpy(&copy[(size_t)y * width * 4], (const uint8*)bits + (size_t)y * bytesPerRow,
		       (size_t)width * 4);
	XImage* image = XCreateImage(fDisplay, fVisual, fDepth, ZPixmap, 0, copy.data(), width, height,
	                             32, width * 4);
	if (image != nullptr) {
		GC gc = XCreateGC(fDisplay, pixmap, 0, nullptr);
		XPutImage(fDisplay, pixmap, gc, image, 0, 0, 0, 0, width, height);
		XFreeGC(fDisplay, gc);
		image->data = nullptr; // ours, in copy
		XDestroyImage(image);
	}
	XSetWindowBackgroundPixmap(fDisplay, fDragImage, pixmap);
	// The server keeps the pixmap for as long as the window has it as its background, so our id
	// can go now.
	XFreePixmap(fDisplay, pixmap);
	XMapRaised(fDisplay, fDragImage);
	XFlush(fDisplay);
}

void X11Backend::MoveDragImage(BPoint screenWhere)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fDragImage == 0)
		return;
	XMoveWindow(fDisplay, fDragImage, (int)(screenWhere.x - fDragOffset.x),
	            (int)(screenWhere.y - fDragOffset.y));
	XFlush(fDisplay);
}

void X11Backend::HideDragImage()
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fDragImage == 0)
		return;
	XDestroyWindow(fDisplay, fDragImage);
	fDragImage = 0;
	XFlush(fDisplay);
}

bool X11Backend::DragLeftWindows(const DragOffer& offer, std::shared_ptr<DragSource> source)
{
	std::lock_guard<std::mutex> lock(fLock);
	return fDragSource->Start(offer, std::move(source));
}

void X11Backend::Beep()
{
	std::lock_guard<std::mutex> lock(fLock);
	XBell(fDisplay, 0);
	XFlush(fDisplay);
}

// #pragma mark - events

void X11Backend::EventLoop()
{
	int fd = ConnectionNumber(fDisplay);
	while (!fQuit) {
		EventList events;
		{
			std::lock_guard<std::mutex> lock(fLock);
			// XPending also counts events that Xlib has queued already, which a poll on the socket
			// would not show.
			while (XPending(fDisplay) > 0) {
				XEvent event;
				XNextEvent(fDisplay, &event);
				// An input method may keep a key event for itself, for instance while a character
				// is being composed; such an event must not be handled again.
				if (XFilterEvent(&event, None))
					continue;
				HandleEvent(event, &events);
			}
			fDragSource->CheckTimeouts();
			fSender->CheckTimeouts();
			// Exposures wait until the queue is empty, so a burst of them costs one kExposed per
			// window, with their union.
			for (auto& [id, window] : fWindows) {
				if (window.expose.IsValid()) {
					DisplayEvent exposed;
					exposed.kind = DisplayEvent::kExposed;
					exposed.rect = window.expose;
					window.expose = BRect();
					events.emplace_back(id, exposed);
				}
			}
		}
		// Must stay outside the lock: ListenerOf takes fLock, and a listener may call methods that
		// do the same.
		Deliver(events);
		fDragSource->RunUnlocked(fLock);
		pollfd fds[2] = {{fd, POLLIN, 0}, {fWakePipe[0], POLLIN, 0}};
		// Wakes for the X connection, for the quit byte or after 100 ms. The limit keeps the
		// timeout checks going and picks up events that another thread's XSync has already moved
		// from the socket into the queue.
		poll(fds, 2, 100);
	}
}

DisplayListener* X11Backend::ListenerOf(native_window_id id)
{
	std::lock_guard<std::mutex> lock(fLock);
	XWindow* window = Find(id);
	// Null when the window was destroyed after its events had been collected.
	return window != nullptr ? window->listener : nullptr;
}

void X11Backend::ReadExtents(XWindow* window)
{
	Atom type = 0;
	int format = 0;
	unsigned long count = 0;
	unsigned long after = 0;
	unsigned char* data = nullptr;
	if (XGetWindowProperty(fDisplay, window->xid, fAtoms.netFrameExtents, 0, 4, False, XA_CARDINAL,
	                       &type, &format, &count, &after, &data) == Success &&
	    data != nullptr && count == 4 && format == 32) {
		long* values = (long*)data;
		// Clamped, so an odd value cannot throw later positions far off. When the property is
		// missing or malformed, the earlier extents stay.
		for (int i = 0; i < 4; i++)
			window->extents[i] = std::clamp(values[i], 0L, 1000L);
		window->extentsKnown = true;
	}
	if (data != nullptr)
		XFree(data);
}

void X11Backend::HandleConfigure(XWindow* window, EventList* events)
{
	Window child = 0;
	int x = 0;
	int y = 0;
	// Once the window is reparented, the coordinates in ConfigureNotify may be relative to the
	// frame, so the position is asked for in root coordinates.
	XTranslateCoordinates(fDisplay, window->xid, fRoot, 0, 0, &x, &y, &child);
	XWindowAttributes attributes;
	if (!XGetWindowAttributes(fDisplay, window->xid, &attributes))
		return;
	BRect frame(x, y, x + attributes.width - 1, y + attributes.height - 1);
	// Hidden, the window manager lets it go where its frame's corner was: not a place of the
	// program's, which the next showing must find unchanged.
	if (!window->visible)
		frame.OffsetTo(window->traits.frame.LeftTop());

	// Just framed by the window manager, and not where the program put it: move it there and
	// say nothing of the place in between.
	// Until it is mapped the window manager may still be framing it.
	bool correcting = window->placePending && !window->mapped;
	if (window->mapped) {
		if (!window->extentsKnown)
			MeasureExtents(window, x, y);
		if (window->placePending) {
			// Cleared before the comparison, so there is one correction per showing. A window
			// manager that insists on its own place then does not start an endless exchange of
			// moves.
			window->placePending = false;
			if (frame.LeftTop() != window->wanted) {
				XMoveWindow(fDisplay, window->xid, (int)window->wanted.x - (int)window->extents[0],
				            (int)window->wanted.y - (int)window->extents[2]);
				correcting = true;
			}
		}
	}
	if (!correcting && frame.LeftTop() != window->reported.LeftTop()) {
		DisplayEvent event;
		event.kind = DisplayEvent::kMoved;
		event.when = system_time();
		event.frame = frame;
		events->emplace_back(window->id, event);
	}
	// A new size counts even while the position is still being corrected, so this test does not
	// look at correcting.
	if (frame.Width() != window->reported.Width() || frame.Height() != window->reported.Height()) {
		DisplayEvent event;
		event.kind = DisplayEvent::kResized;
		event.when = system_time();
		event.frame = frame;
		events->emplace_back(window->id, event);
	}
	window->traits.frame = frame;
	if (correcting) {
		// A place in between is neither reported nor kept: showing the window again puts
		// it where the program wants it.
		window->traits.frame.OffsetTo(window->wanted);
		// Keeps the position the listener was last told, so the configure that follows the
		// correction is compared with that and not with the place in between.
		frame.OffsetTo(window->reported.LeftTop());
	}
	window->reported = frame;
}

// Without _NET_FRAME_EXTENTS: the decorations are the distance from the frame the window
// manager put around the window (its ancestor just below the root) to the content.
void X11Backend::MeasureExtents(XWindow* window, int contentX, int contentY)
{
	Window current = window->xid;
	Window frame = window->xid;
	// Climbs until the parent is the root; frame is then the outermost window around ours. The
	// depth limit bounds the number of round trips.
	for (int depth = 0; depth < 8; depth++) {
		Window root = 0;
		Window parent = 0;
		Window* children = nullptr;
		unsigned int count = 0;
		if (!XQueryTree(fDisplay, current, &root, &parent, &children, &count))
			return;
		if (children != nullptr)
			XFree(children);
		if (parent == root || parent == 0)
			break;
		frame = parent;
		current = parent;
	}
	if (frame == window->xid) {
		for (long& extent : window->extents)
			extent = 0;
		return;
	}
	Window root = 0;
	int x = 0;
	int y = 0;
	unsigned int width = 0;
	unsigned int height = 0;
	unsigned int border = 0;
	unsigned int depth = 0;
	if (!XGetGeometry(fDisplay, frame, &root, &x, &y, &width, &height, &border, &depth))
		return;
	// Content at 104, 124 inside a frame at 100, 100 gives 4 and 24. The right and bottom extents
	// are left alone, as the moves use just left and top.
	window->extents[0] = std::clamp<long>(contentX - x, 0, 1000);
	window->extents[2] = std::clamp<long>(contentY - y, 0, 1000);
}

static int32 KeyBytesForSym(KeySym sym, int32* key)
{
	// Keypad variants give the same byte as their counterparts. Zero means that the key has no
	// special byte, and HandleKey then uses its text.
	switch (sym) {
	case XK_Return:
	case XK_KP_Enter:
		return B_ENTER;
	case XK_Tab:
	case XK_ISO_Left_Tab:
		return B_TAB;
	case XK_BackSpace:
		return B_BACKSPACE;
	case XK_Delete:
	case XK_KP_Delete:
		return B_DELETE;
	case XK_Escape:
		return B_ESCAPE;
	case XK_Left:
	case XK_KP_Left:
		return B_LEFT_ARROW;
	case XK_Right:
	case XK_KP_Right:
		return B_RIGHT_ARROW;
	case XK_Up:
	case XK_KP_Up:
		return B_UP_ARROW;
	case XK_Down:
	case XK_KP_Down:
		return B_DOWN_ARROW;
	case XK_Home:
	case XK_KP_Home:
		return B_HOME;
	case XK_End:
	case XK_KP_End:
		return B_END;
	case XK_Page_Up:
	case XK_KP_Page_Up:
		return B_PAGE_UP;
	case XK_Page_Down:
	case XK_KP_Page_Down:
		return B_PAGE_DOWN;
	case XK_Insert:
	case XK_KP_Insert:
		return B_INSERT;
	default:
		if (sym >= XK_F1 && sym <= XK_F12) {
			*key = B_F1_KEY + (int32)(sym - XK_F1);
			// The function keys share one byte, so key tells them apart: F3 gives B_F1_KEY + 2.
			return B_FUNCTION_KEY;
		}
		return 0;
	}
}

void X11Backend::HandleKey(XWindow* window, XKeyEvent& event, EventList* events)
{
	DisplayEvent out;
	out.kind = event.type == KeyPress ? DisplayEvent::kKeyDown : DisplayEvent::kKeyUp;
	out.when = system_time();
	out.where = BPoint(event.x, event.y);
	out.screenWhere = BPoint(event.x_root, event.y_root);
	out.modifiers = Modifiers(event.state);
	out.key = (int32)event.keycode;
	// With detectable auto-repeat a held key sends presses without releases in between.
	if (event.type == KeyPress) {
		out.repeat = fLastPressedKey == event.keycode;
		fLastPressedKey = event.keycode;
	} else if (fLastPressedKey == event.keycode) {
		fLastPressedKey = 0;
	}

	// Without Ctrl, so that a shortcut sees its letter and not a control character.
	XKeyEvent plain = event;
	plain.state &= ~ControlMask;
	char buffer[64] = {};
	KeySym sym = NoSymbol;
	int length = 0;
	// Xutf8LookupString is not defined for releases, so these take the other branch, as do all
	// keys of a window without an input context.
	if (window->ic != nullptr && event.type == KeyPress) {
		Status status = 0;
		length = Xutf8LookupString(window->ic, &plain, buffer, sizeof(buffer) - 1, &sym, &status);
		// On overflow the returned length is the size that would have been needed, not what the
		// buffer holds; using it could read past the end.
		if (status == XBufferOverflow || status == XLookupNone)
			length = 0;
	} else {
		length = XLookupString(&plain, buffer, sizeof(buffer) - 1, &sym, nullptr);
		// XLookupString gives Latin-1: make it UTF-8.
		std::string utf8;
		// The reverse of Latin1FromUtf8: 0xe9 becomes 0xc0 | 3 = 0xc3 followed by 0x80 | 0x29 =
		// 0xa9.
		for (int i = 0; i < length; i++) {
			uint8 c = (uint8)buffer[i];
			if (c < 0x80) {
				utf8 += (char)c;
			} else {
				utf8 += (char)(0xc0 | (c >> 6));
				utf8 += (char)(0x80 | (c & 0x3f));
			}
		}
		length = (int)std::min(utf8.size(), sizeof(buffer) - 1);
		memcpy(buffer, utf8.data(), length);
	}
	// Index 0 is the symbol without Shift, so Shift+A leaves A in bytes and gives a as the
	// rawChar.
	KeySym plainSym = XLookupKeysym(&plain, 0);
	int32 functionKey = 0;
	int32 special = KeyBytesForSym(sym != NoSymbol ? sym : plainSym, &functionKey);
	// A key from the table wins over the looked-up text, so Return gives B_ENTER and not the
	// carriage return that X supplies.
	if (special != 0) {
		out.bytes = std::string(1, (char)special);
		if (functionKey != 0)
			out.key = functionKey;
	} else if (length > 0) {
		out.bytes.assign(buffer, length);
	}
	if (plainSym >= 0x20 && plainSym < 0x7f)
		out.rawChar = (int32)plainSym;
	else if (out.bytes.size() == 1)
		out.rawChar = (uint8)out.bytes[0];

	bool modifierKey = sym == XK_Shift_L || sym == XK_Shift_R || sym == XK_Control_L ||
	                   sym == XK_Control_R || sym == XK_Alt_L || sym == XK_Alt_R ||
	                   sym == XK_Super_L || sym == XK_Super_R || sym == XK_Caps_Lock ||
	                   sym == XK_Meta_L || sym == XK_Meta_R;
	if (modifierKey) {
		DisplayEvent changed;
		changed.kind = DisplayEvent::kModifiersChanged;
		changed.when = out.when;
		unsigned int mask = 0;
		if (sym == XK_Shift_L || sym == XK_Shift_R)
			mask = ShiftMask;
		else if (sym == XK_Control_L || sym == XK_Control_R)
			mask = ControlMask;
		else if (sym == XK_Alt_L || sym == XK_Alt_R || sym == XK_Meta_L || sym == XK_Meta_R)
			mask = Mod1Mask;
		else if (sym == XK_Super_L || sym == XK_Super_R)
			mask = Mod4Mask;
		// X gives the state from just before the event, so the key's own bit is added on a press
		// and removed on a release. Shift pressed alone arrives with state 0 and is reported as
		// held.
		unsigned int state = event.type == KeyPress ? (event.state | mask) : (event.state & ~mask);
		changed.modifiers = Modifiers(state);
		events->emplace_back(window->id, changed);
		return;
	}
	// A key that yields no bytes, such as a dead key, causes no event.
	if (out.bytes.empty())
		return;
	events->emplace_back(window->id, out);
}

void X11Backend::HandleClientMessage(XWindow* window, XClientMessageEvent& event, EventList* events)
{
	if (event.message_type == fAtoms.wmProtocols && event.format == 32 &&
	    (Atom)event.data.l[0] == fAtoms.wmDelete) {
		DisplayEvent close;
		close.kind = DisplayEvent::kCloseRequested;
		events->emplace_back(window->id, close);
		return;
	}
	fDropTarget->HandleClientMessage(window->xid, event);
}

void X11Backend::HandleSelectionNotify(XSelectionEvent& event, EventList* events)
{
	// The clipboard is asked first. What it does not claim can be a drop, where the requestor is
	// one of our windows.
	if (fClipboard->HandleSelectionNotify(event))
		return;
	XWindow* window = FindX(event.requestor);
	if (window == nullptr)
		return;
	DisplayEvent drop;
	if (fDropTarget->HandleSelectionNotify(event, window->reported.LeftTop(), &drop))
		events->emplace_back(window->id, drop);
}

bool X11Backend::HandleIncomingPiece(XPropertyEvent& event, EventList* events)
{
	if (fClipboard->HandlePropertyNotify(event))
		return true;
	XWindow* window = FindX(event.window);
	if (window == nullptr || event.atom != fAtoms.xdndData)
		return false;
	DisplayEvent drop;
	if (fDropTarget->HandlePropertyNotify(event, window->reported.LeftTop(), &drop))
		events->emplace_back(window->id, drop);
	// True even when no drop is complete yet: the piece was for the drop target, and HandleEvent
	// has nothing more to do with it.
	return true;
}

void X11Backend::HandleEvent(XEvent& event, EventList* events)
{
	// The sender and the drag source see an event before the rest; what either of them claims goes
	// no further, even if it names one of our windows.
	if (fSender->HandleEvent(event) || fDragSource->HandleEvent(event))
		return;
	switch (event.type) {
	case SelectionRequest:
		fClipboard->HandleSelectionRequest(event.xselectionrequest);
		return;
	case SelectionClear:
		fClipboard->HandleSelectionClear(event.xselectionclear);
		return;
	case SelectionNotify:
		HandleSelectionNotify(event.xselection, events);
		return;
	case PropertyNotify:
		// Pieces of a large selection, for the clipboard's helper or a window's drop.
		if (HandleIncomingPiece(event.xproperty, events))
			return;
		break;
	}

	// Events for the helper window, the drag picture or a window already destroyed end here, as
	// these are not in the table.
	XWindow* window = FindX(event.xany.window);
	if (window == nullptr)
		return;
	DisplayEvent out;
	out.when = system_time();
	switch (event.type) {
	case Expose: {
		BRect rect(event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width - 1,
		           event.xexpose.y + event.xexpose.height - 1);
		window->expose = window->expose.IsValid() ? (window->expose | rect) : rect;
		return;
	}
	case ConfigureNotify:
		HandleConfigure(window, events);
		return;
	case MapNotify:
		window->mapped = true;
		// The mapping may be noticed before WM_STATE changes. Whichever comes first clears the
		// flag, so the listener hears kRestored once.
		if (window->minimized) {
			window->minimized = false;
			out.kind = DisplayEvent::kRestored;
			events->emplace_back(window->id, out);
		}
		// The extents come first, because HandleConfigure needs them to correct the position.
		ReadExtents(window);
		HandleConfigure(window, events);
		if (!HasWindowManager() && (window->traits.flags & B_AVOID_FOCUS) == 0)
			XSetInputFocus(fDisplay, window->xid, RevertToParent, CurrentTime);
		return;
	case UnmapNotify:
		window->mapped = false;
		return;
	case PropertyNotify:
		if (event.xproperty.atom == fAtoms.netFrameExtents) {
			ReadExtents(window);
		} else if (event.xproperty.atom == fAtoms.wmState) {
			Atom type = 0;
			int format = 0;
			unsigned long count = 0;
			unsigned long after = 0;
			unsigned char* data = nullptr;
			if (XGetWindowProperty(fDisplay, window->xid, fAtoms.wmState, 0, 2, False,
			                       fAtoms.wmState, &type, &format, &count, &after,
			                       &data) == Success &&
			    data != nullptr && count >= 1 && format == 32) {
				bool iconic = ((long*)data)[0] == IconicState;
				if (iconic != window->minimized) {
					window->minimized = iconic;
					out.kind = iconic ? DisplayEvent::kMinimized : DisplayEvent::kRestored;
					events->emplace_back(window->id, out);
				}
			}
			if (data != nullptr)
				XFree(data);
		}
		return;
	case FocusIn:
	case FocusOut:
		// A grab, or focus moving to a child window, does not change which window is active, so
		// the listener is not told.
		if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab ||
		    event.xfocus.detail == NotifyInferior || event.xfocus.detail == NotifyPointer)
			return;
		if (window->ic != nullptr) {
			if (event.type == FocusIn)
				XSetICFocus(window->ic);
			else
				XUnsetICFocus(window->ic);
		}
		out.kind = event.type == FocusIn ? DisplayEvent::kActivated : DisplayEvent::kDeactivated;
		events->emplace_back(window->id, out);
		return;
	case KeyPress:
	case KeyRelease:
		HandleKey(window, event.xkey, events);
		return;
	case ButtonPress:
	case ButtonRelease: {
		XButtonEvent& button = event.xbutton;
		out.where = BPoint(button.x, button.y);
		out.screenWhere = BPoint(button.x_root, button.y_root);
		out.modifiers = Modifiers(button.state);
		// X reports a wheel step as a press and a release of buttons 4 to 7, so the release is
		// dropped. Button 4 gives wheelY -1 and 5 gives 1; 6 and 7 do the same for wheelX.
		if (button.button >= 4 && button.button <= 7) {
			if (event.type == ButtonRelease)
				return;
			out.kind = DisplayEvent::kWheel;
			out.wheelY = button.button == 4 ? -1 : button.button == 5 ? 1 : 0;
			out.wheelX = button.button == 6 ? -1 : button.button == 7 ? 1 : 0;
			events->emplace_back(window->id, out);
			return;
		}
		uint32 which = button.button == 1   ? B_PRIMARY_MOUSE_BUTTON
		               : button.button == 3 ? B_SECONDARY_MOUSE_BUTTON
		               : button.button == 2 ? B_TERTIARY_MOUSE_BUTTON
		                                    : 0;
		uint32 held = Buttons(button.state);
		if (event.type == ButtonPress) {
			out.kind = DisplayEvent::kMouseDown;
			// The state is from before the event, so the pressed button is added here and the
			// released one taken out below.
			out.buttons = held | which;
			bigtime_t speed = 500;
			bool near = std::fabs(out.screenWhere.x - fLastClickPoint.x) <= 4 &&
			            std::fabs(out.screenWhere.y - fLastClickPoint.y) <= 4;
			// The count goes on while the same button comes down within 500 ms and 4 pixels of the
			// press before it: three quick clicks give 1, 2, 3, and a late one starts at 1 again.
			if ((int)button.button == fLastClickButton && near &&
			    button.time - fLastClickTime <= (Time)speed)
				fClicks++;
			else
				fClicks = 1;
			fLastClickButton = (int)button.button;
			fLastClickTime = button.time;
			fLastClickPoint = out.screenWhere;
			out.clicks = fClicks;
		} else {
			fDragSource->ButtonReleased(button.time);
			out.kind = DisplayEvent::kMouseUp;
			out.buttons = held & ~which;
		}
		events->emplace_back(window->id, out);
		return;
	}
	case MotionNotify: {
		// Only the latest position of a burst matters.
		XEvent next;
		while (XCheckTypedWindowEvent(fDisplay, window->xid, MotionNotify, &next))
			event = next;
		XMotionEvent& motion = event.xmotion;
		// While a button is held, X keeps sending motion to the window of the press, so a drag is
		// followed here even outside our windows.
		fDragSource->PointerMoved(motion.x_root, motion.y_root, motion.time);
		out.kind = DisplayEvent::kMouseMoved;
		out.where = BPoint(motion.x, motion.y);
		out.screenWhere = BPoint(motion.x_root, motion.y_root);
		out.buttons = Buttons(motion.state);
		out.modifiers = Modifiers(motion.state);
		events->emplace_back(window->id, out);
		return;
	}
	case LeaveNotify:
		// With a button held, motion keeps coming to this window, so the pointer does not count as
		// gone; a crossing caused by a grab is no real exit either.
		if (event.xcrossing.mode != NotifyNormal || Buttons(event.xcrossing.state) != 0)
			return;
		out.kind = DisplayEvent::kMouseExited;
		events->emplace_back(window->id, out);
		return;
	case ClientMessage:
		HandleClientMessage(window, event.xclient, events);
		return;
	}
}

} // namespace

DisplayBackend* CreateX11Backend()
{
	// Has to come before the other Xlib calls, since the event thread and the callers share the
	// display.
	XInitThreads();
	Display* display = XOpenDisplay(nullptr);
	if (display == nullptr)
		return nullptr;
	// The backend owns the display from here on, so deleting it after a failed Init closes the
	// connection too.
	auto* backend = new X11Backend(display);
	if (!backend->Init()) {
		delete backend;
		return nullptr;
	}
	return backend;
}

} // namespace BPrivate
