// The X11 display under Xvfb: clicks and keys from xdotool, the window manager's close message,
// moves and resizes from outside, and drops from a real XDND peer (a GTK program), good and bad.
#include "../../../support/TempFolders.h"
#include "../../../support/WaitUntil.h"
#include "../window/TestWindow.h"
#include "ClipboardRequestor.h"
#include "PeerPrograms.h"

#include <Bitmap.h>
#include <Clipboard.h>
#include <Path.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

// The X window id of our window with this title.
std::string XIdOf(const std::string& title)
{
	// The title is matched as a pattern from start to end, and the first hit is taken. Unlike
	// VisibleWindow, this also finds windows that are not mapped. No match gives "".
	std::string id = Output("xdotool search --name '^" + title + "$' | head -n 1");
	while (!id.empty() && (id.back() == '\n' || id.back() == '\r'))
		id.pop_back();
	return id;
}

// Filled by the view's hook in the window's thread and read from the test's thread, hence the lock
// around each access.
struct Drops {
	std::mutex lock;
	std::vector<BMessage> messages;

	size_t Count()
	{
		std::lock_guard<std::mutex> guard(lock);
		return messages.size();
	}
	// Hands out a copy, which stays usable after the lock is released. An index past the end
	// throws, so tests wait for Count() first.
	BMessage At(size_t i)
	{
		std::lock_guard<std::mutex> guard(lock);
		return messages.at(i);
	}
};

// A window at (200, 200) filled by one view that records what it receives.
struct X11Window {
	// The window writes here through a pointer. Tests declare their WindowGuard after this struct,
	// so the guard is destroyed first, while the log and the drops still exist.
	EventLog log;
	LogWindow* window;
	LogView* left;
	LogView* right;
	LogView* back;
	Drops drops;

	explicit X11Window(const char* title)
	{
		// Edges are inclusive: 200 to 499 by 200 to 399 is 300 by 200 pixels. On the screen the
		// left view starts at (210, 210) and the right one at (300, 210), which is what the
		// pointer positions in the tests build on.
		window = new LogWindow(&log, BRect(200, 200, 499, 399), title);
		back = new LogView(&log, BRect(0, 0, 299, 199), "back", B_FOLLOW_ALL);
		left = new LogView(&log, BRect(10, 10, 59, 59), "left");
		right = new LogView(&log, BRect(100, 10, 149, 59), "right");
		back->AddChild(left);
		back->AddChild(right);
		window->AddChild(back);
		// Set before Show(), so no drop can come in unrecorded. The hook keeps a pointer to this
		// struct, which therefore must not be copied or moved.
		back->onMessage = [this](BMessage* message) {
			if (message->WasDropped()) {
				std::lock_guard<std::mutex> guard(drops.lock);
				drops.messages.push_back(*message);
			}
		};
		// Keys go to the focus view wherever the pointer is, so the tests look for them in
		// "right".
		right->MakeFocus();
		window->Show();
		WaitIdle(window);
		// Mapped and focused once the display has answered.
		WaitUntil([this] { return window->IsActive(); });
	}

	std::string XId() { return XIdOf(window->Title()); }
};

// A path as a URI path: every byte but unreserved ones and "/" percent-encoded.
std::string UriPath(const std::string& path)
{
	std::string encoded;
	// The unsigned type matters twice: isalnum() must not be given a negative value, and %02X must
	// print two digits. "é" is the bytes C3 A9 and becomes "%C3%A9".
	for (unsigned char c : path) {
		if (isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
			encoded += (char)c;
		} else {
			// Room for the percent sign, two digits and the ending NUL.
			char escape[4];
			snprintf(escape, sizeof(escape), "%%%02X", c);
			encoded += escape;
		}
	}
	return encoded;
}

// Creates an empty file, or empties an existing one. The path comes back even when the file could
// not be opened.
std::string TempFile(const std::string& folder, const char* name)
{
	std::string path = folder + "/" + name;
	FILE* file = fopen(path.c_str(), "w");
	if (file != nullptr)
		fclose(file);
	return path;
}

} // namespace

TEST(X11, ClicksWheelAndKeysReachTheRightView)
{
	X11Window w("x11 input");
	WindowGuard guard(w.window);
	// The window is already running in its own thread, so the test must hold its lock to change
	// it.
	w.window->Lock();
	// The modifiers are given as 0, yet Ctrl+S is expected to send the message: the command key is
	// implied.
	w.window->AddShortcut('s', 0, new BMessage('save'), w.window);
	w.window->Unlock();

	Shell("xdotool mousemove --sync 215 215 click 1");
	ASSERT_TRUE(WaitUntil([&] { return w.log.Of("left", "MouseUp").size() == 1; }));
	std::vector<Event> downs = w.log.Of("left", "MouseDown");
	ASSERT_EQ(downs.size(), 1u);
	// Screen (215, 215) less the window's corner (200, 200) and the view's (10, 10) is (5, 5) in
	// the view.
	EXPECT_EQ(downs[0].where, BPoint(5, 5));
	EXPECT_EQ(downs[0].buttons, (uint32)B_PRIMARY_MOUSE_BUTTON);

	// Two presses 60 ms apart at one spot: the first must count as click 1, the second as click 2.
	// In the view the point is 310 - 200 - 100 = 10 and 220 - 200 - 10 = 10.
	Shell("xdotool mousemove --sync 310 220 click --repeat 2 --delay 60 1");
	ASSERT_TRUE(WaitUntil([&] { return w.log.Of("right", "MouseDown").size() == 2; }));
	downs = w.log.Of("right", "MouseDown");
	EXPECT_EQ(downs[0].clicks, 1);
	EXPECT_EQ(downs[1].clicks, 2) << "a double click";
	EXPECT_EQ(downs[1].where, BPoint(10, 10));

	// The pointer has not moved since the double click, so this press also lands in the right
	// view, as its third.
	Shell("xdotool click 3");
	ASSERT_TRUE(WaitUntil([&] { return w.log.Of("right", "MouseDown").size() == 3; }));
	EXPECT_EQ(w.log.Of("right", "MouseDown")[2].buttons, (uint32)B_SECONDARY_MOUSE_BUTTON);

	// X reports wheel steps as presses of extra buttons, 5 being a step down. It must come in as a
	// wheel message.
	Shell("xdotool click 5");
	ASSERT_TRUE(WaitUntil([&] {
		for (const Event& e : w.log.Of("right", "MessageReceived")) {
			if (e.what == B_MOUSE_WHEEL_CHANGED)
				return true;
		}
		return false;
	}));

	// Four keys but three KeyDown calls, as the shortcut takes Ctrl+S before the view sees it.
	// Return is expected as a newline, and é as its two UTF-8 bytes.
	Shell("xdotool key --delay 30 a eacute Return ctrl+s");
	ASSERT_TRUE(WaitUntil([&] { return w.log.Of("right", "KeyDown").size() == 3; }));
	std::vector<Event> keys = w.log.Of("right", "KeyDown");
	EXPECT_EQ(keys[0].bytes, "a");
	EXPECT_EQ(keys[1].bytes, "é");
	EXPECT_EQ(keys[2].bytes, "\n");
	ASSERT_TRUE(WaitUntil([&] {
		for (const Event& e : w.log.Of("window", "MessageReceived")) {
			if (e.what == 'save')
				return true;
		}
		return false;
	})) << "Ctrl+S is the shortcut";
	EXPECT_TRUE(w.log.Of("left", "KeyDown").empty());
}

TEST(X11, WindowManagerCloseAsksQuitRequested)
{
	X11Window w("x11 close");
	WindowGuard guard(w.window);
	// The window refuses the first close, which lets the test tell being asked to quit from being
	// closed.
	w.window->allowQuit = false;
	std::string id = w.XId();
	ASSERT_FALSE(id.empty());

	// What a window manager sends for the close button.
	Display* display = XOpenDisplay(nullptr);
	ASSERT_NE(display, nullptr);
	XEvent event{};
	event.xclient.type = ClientMessage;
	// xdotool prints window ids in decimal, which stoul reads as it stands.
	event.xclient.window = (Window)std::stoul(id);
	event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
	// With format 32 Xlib takes the items as longs: first the protocol's atom, then a timestamp.
	event.xclient.format = 32;
	event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
	event.xclient.data.l[1] = CurrentTime;
	// With an empty event mask the server delivers the event to the client that created the
	// window, whatever events that client selected.
	XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
	XFlush(display);
	EXPECT_TRUE(WaitUntil([&] { return w.log.Of("window", "QuitRequested").size() == 1; }));
	EXPECT_TRUE(BMessenger(w.window).IsValid());

	w.window->allowQuit = true;
	// Made while the window still exists. After it has quit, its pointer must not be used, but the
	// messenger can still be asked whether its target is there.
	BMessenger messenger(w.window);
	XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
	XFlush(display);
	EXPECT_TRUE(WaitUntil([&] { return !messenger.IsValid(); }));
	XCloseDisplay(display);
}

TEST(X11, MovesAndResizesReachTheHooks)
{
	X11Window w("x11 frame");
	WindowGuard guard(w.window);
	std::string id = w.XId();
	ASSERT_FALSE(id.empty());

	// --sync waits until the X window has moved; the wait after it is for the news to reach the
	// window's own thread.
	Shell("xdotool windowmove --sync " + id + " 300 250");
	ASSERT_TRUE(WaitUntil([&] { return !w.log.Of("window", "FrameMoved").empty(); }));
	EXPECT_EQ(w.log.Of("window", "FrameMoved").back().where, BPoint(300, 250));
	w.window->Lock();
	// The size stays at 300 by 200 pixels, so the right edge is 300 + 299 and the bottom 250 +
	// 199.
	EXPECT_EQ(w.window->Frame(), BRect(300, 250, 599, 449));
	w.window->Unlock();

	Shell("xdotool windowsize --sync " + id + " 320 240");
	ASSERT_TRUE(WaitUntil([&] { return !w.log.Of("window", "FrameResized").empty(); }));
	// The hook gets the distance between the edges, one less than the pixel count: 320 by 240
	// pixels give 319 and 239.
	EXPECT_EQ(w.log.Of("window", "FrameResized").back().where, BPoint(319, 239));
	// Polled, since the view may be laid out a little after the window's hook was called. The lock
	// is taken anew for each look, so the window's thread can go on in between.
	EXPECT_TRUE(WaitUntil([&] {
		w.window->Lock();
		BRect frame = w.back->Frame();
		w.window->Unlock();
		return frame == BRect(0, 0, 319, 239);
	})) << "B_FOLLOW_ALL follows the window";
	w.window->Lock();
	w.window->MoveTo(150, 160);
	w.window->Unlock();
	// Earlier moves are in the log too, so the wait is for the last entry to show the new place.
	ASSERT_TRUE(WaitUntil(
	    [&] { return w.log.Of("window", "FrameMoved").back().where == BPoint(150, 160); }));
	// Where the display says it is: the content area's corner.
	Shell("xdotool mousemove --sync 160 170 click 1");
	ASSERT_TRUE(WaitUntil([&] { return w.log.Of("left", "MouseDown").size() == 1; }));
	// (160, 170) less the window's (150, 160) and the view's (10, 10) is (0, 0). A frame counted
	// from the border instead of the content would shift this point.
	EXPECT_EQ(w.log.Of("left", "MouseDown")[0].where, BPoint(0, 0));
}

TEST(X11, AWindowMovedBeforeItIsShownOpensThere)
{
	EventLog log;
	auto* window = new LogWindow(&log, BRect(0, 0, 199, 99), "x11 placed");
	WindowGuard guard(window);
	window->MoveTo(340, 280);
	// The display's answer to the move comes in before the window is shown, as it does on a
	// busy machine.
	snooze(300000);
	window->Show();
	ASSERT_TRUE(WaitUntil([&] { return window->IsActive(); }));
	window->Lock();
	// The program's own idea of the place is checked first, then the server's below; the two could
	// differ.
	EXPECT_EQ(window->Frame().LeftTop(), BPoint(340, 280));
	window->Unlock();
	std::string id = XIdOf("x11 placed");
	ASSERT_FALSE(id.empty());
	EXPECT_EQ(Output("xdotool getwindowgeometry --shell " + id + " | grep -E '^[XY]='"),
	          "X=340\nY=280\n");
}

TEST(X11, FilesAndColoursDropFromAnXdndPeer)
{
	X11Window w("x11 drops");
	WindowGuard guard(w.window);
	std::string folderName = ScratchTemplate("quernix-xdnd");
	// mkdtemp writes the final name into this buffer, so folderName must stay alive and unchanged
	// for as long as folder is used.
	char* folder = folderName.data();
	ASSERT_NE(mkdtemp(folder), nullptr);
	std::string a = TempFile(folder, "a b.png");
	std::string b = TempFile(folder, "c.jpg");
	// The line ends go to the script as written escapes, not as control bytes. The comment and the
	// web address must fall out, leaving the two files in their order.
	std::string uris = "# a comment\\r\\nfile://" + UriPath(a) + "\\r\\n" +
	                   "http://example.com/x.png\\r\\nfile://localhost" + UriPath(b) + "\\r\\n";
	{
		// The scope ends the peer and its window before the next one opens at the same corner.
		Peer peer({"--type", "text/uri-list", "--text", uris});
		ASSERT_TRUE(peer.Expect("ready"));
		DragFromPeerTo(355, 305);
		EXPECT_TRUE(peer.Expect("done"));
	}
	ASSERT_TRUE(WaitUntil([&] { return w.drops.Count() == 1; }));
	BMessage files = w.drops.At(0);
	EXPECT_EQ(files.what, (uint32)B_SIMPLE_DATA);
	// The drop point is in screen coordinates, the same numbers that were given to xdotool.
	EXPECT_EQ(files.DropPoint(), BPoint(355, 305));
	std::vector<std::string> paths;
	entry_ref ref;
	for (int32 i = 0; files.FindRef("refs", i, &ref) == B_OK; i++)
		paths.push_back(BPath(&ref).Path());
	EXPECT_EQ(paths, (std::vector<std::string>{a, b}));

	{
		// Red 0x1200, green 0x3400, blue 0x5600, alpha 0xffff, as 16-bit items of this machine.
		Peer peer({"--type", "application/x-color", "--format", "16", "--hex", "001200340056ffff"});
		ASSERT_TRUE(peer.Expect("ready"));
		DragFromPeerTo(260, 380);
		EXPECT_TRUE(peer.Expect("done"));
	}
	ASSERT_TRUE(WaitUntil([&] { return w.drops.Count() == 2; }));
	BMessage colour = w.drops.At(1);
	EXPECT_EQ(colour.what, (uint32)B_PASTE);
	EXPECT_EQ(colour.DropPoint(), BPoint(260, 380));
	const void* data = nullptr;
	ssize_t size = 0;
	ASSERT_EQ(colour.FindData("RGBColor", B_RGB_COLOR_TYPE, &data, &size), B_OK);
	// The size is checked before the bytes are read as an rgb_color.
	ASSERT_EQ(size, 4);
	// Each 16-bit channel keeps its high byte: 0x1200 becomes 0x12.
	EXPECT_EQ(*(const rgb_color*)data, make_color(0x12, 0x34, 0x56, 0xff));

	// rmdir removes empty folders only, so the files go first.
	unlink(a.c_str());
	unlink(b.c_str());
	rmdir(folder);
}

// More than one request holds: the source sends the list in pieces (INCR).
TEST(X11, ADropOfThousandsOfFilesArrivesWhole)
{
	X11Window w("x11 large drop");
	WindowGuard guard(w.window);
	std::string folderName = ScratchTemplate("quernix-xdnd-many");
	char* folder = folderName.data();
	ASSERT_NE(mkdtemp(folder), nullptr);
	const int kFiles = 5000;
	std::vector<std::string> paths;
	std::string uris;
	// Numbers from 10000 to 14999 have five digits each, so the URI lines are equally long.
	// Passing 512 KiB with 5000 of them takes at least 105 bytes a line, part of which comes from
	// the folder's path. A shorter name or scratch folder can make the assertion below fail.
	for (int i = 0; i < kFiles; i++) {
		std::string name = "holiday picture number " + std::to_string(10000 + i) + " é.jpg";
		paths.push_back(TempFile(folder, name.c_str()));
		uris += "file://" + UriPath(paths.back()) + "\r\n";
	}
	ASSERT_GT(uris.size(), 512u * 1024) << "larger than GTK sends in one piece";
	// The list lies beside the folder, not in it, and goes to the peer as a file: Linux does not
	// allow a single argument this long.
	std::string list = std::string(folder) + ".uris";
	FILE* file = fopen(list.c_str(), "wb");
	ASSERT_NE(file, nullptr);
	fwrite(uris.data(), 1, uris.size(), file);
	fclose(file);
	{
		Peer peer({"--type", "text/uri-list", "--file", list});
		ASSERT_TRUE(peer.Expect("ready"));
		DragFromPeerTo(355, 305);
		EXPECT_TRUE(peer.Expect("done", 20000));
	}
	ASSERT_TRUE(WaitUntil([&] { return w.drops.Count() == 1; }, 20000000));
	BMessage files = w.drops.At(0);
	EXPECT_EQ(files.what, (uint32)B_SIMPLE_DATA);
	std::vector<std::string> dropped;
	entry_ref ref;
	for (int32 i = 0; files.FindRef("refs", i, &ref) == B_OK; i++)
		dropped.push_back(BPath(&ref).Path());
	EXPECT_EQ(dropped.size(), paths.size());
	// Compared inside EXPECT_TRUE, so a failure does not print thousands of paths. The order of
	// the list must survive the pieces.
	EXPECT_TRUE(dropped == paths) << "every file, in order";
	Shell("rm -rf '" + std::string(folder) + "' '" + list + "'");
}

TEST(X11, LargeClipboardTextsGoBothWays)
{
	X11Window w("x11 large clipboard");
	WindowGuard guard(w.window);
	std::string text;
	// The dash and the ü take several bytes each in UTF-8, so the end of a piece may fall inside a
	// character.
	for (int i = 0; text.size() < 2 * 1024 * 1024; i++)
		text += "line " + std::to_string(i) + " of a long text – ü\n";
	{
		std::string name = ScratchTemplate("quernix-clipboard");
		int fd = mkstemp(name.data());
		ASSERT_GE(fd, 0);
		ASSERT_EQ(write(fd, text.data(), text.size()), (ssize_t)text.size());
		close(fd);
		Peer writer({"set-file", name}, "clipboard.py");
		ASSERT_TRUE(writer.Expect("ready", 15000));
		// The text is read while the writer still runs: an X selection stays with its owner, which
		// has to answer each request for it.
		ASSERT_TRUE(be_clipboard->Lock());
		const void* data = nullptr;
		ssize_t size = 0;
		ASSERT_EQ(be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data, &size), B_OK);
		EXPECT_EQ(size, (ssize_t)text.size()) << "the whole text, through its pieces";
		// The pointer leads into the clipboard's own message, so the comparison comes before
		// Unlock().
		EXPECT_TRUE(std::string((const char*)data, size) == text);
		be_clipboard->Unlock();
		unlink(name.c_str());
	}
	ASSERT_TRUE(be_clipboard->Lock());
	// Clear, add, commit, all under one lock: the new text is offered to other programs by
	// Commit().
	be_clipboard->Clear();
	be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, text.data(), (ssize_t)text.size());
	ASSERT_EQ(be_clipboard->Commit(), B_OK);
	be_clipboard->Unlock();
	Peer reader({"get-length"}, "clipboard.py");
	std::string length;
	ASSERT_TRUE(reader.Expect("length:", 15000, &length));
	// Characters, as Python counts them: the dash and the ü are one each.
	size_t characters = 0;
	// Counts bytes that do not continue a character. ü is C3 BC: C3 & C0 is C0 and counts, BC & C0
	// is 80 and does not, which makes one.
	for (unsigned char c : text)
		characters += (c & 0xc0) != 0x80;
	EXPECT_EQ(length, std::to_string(characters));
}

namespace {

// A file that cannot be opened reads as an empty string, so a failed paste shows up as a
// difference in the comparison.
std::string FileBytes(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A failed ASSERT here leaves this function but not the test that called it; the test is marked
// failed and runs on.
void CopyToClipboard(const std::string& text)
{
	ASSERT_TRUE(be_clipboard->Lock());
	be_clipboard->Clear();
	be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, text.data(), (ssize_t)text.size());
	ASSERT_EQ(be_clipboard->Commit(), B_OK);
	be_clipboard->Unlock();
}

// What xclip pastes from the clipboard, through a file.
std::string PastedByXclip(const std::string& folder)
{
	std::string path = folder + "/xclip.txt";
	unlink(path.c_str());
	// The timeout ends an xclip that gets no answer, so the test sees a short or empty file and
	// does not hang.
	Shell("timeout 20 xclip -o -selection clipboard > '" + path + "'");
	return FileBytes(path);
}

// Stops after the line that reaches the size, so the text may be slightly longer. The numbered
// lines make a lost, repeated or swapped piece show in a comparison.
std::string LongText(size_t size)
{
	std::string text;
	for (int i = 0; text.size() < size; i++)
		text += "line " + std::to_string(i) + " of a long text – ü\n";
	return text;
}

} // namespace

// More than the server takes in one request: the text goes in pieces, to each reader whole.
TEST(X11, ATextLargerThanOneRequestIsPastedWholeByOtherPrograms)
{
	X11Window w("x11 huge clipboard");
	WindowGuard guard(w.window);
	std::string folder = TempFolder("clipboard-out");
	ASSERT_FALSE(folder.empty());
	// LargestRequest() is 0 when the limit is unknown, and the text is then still 3 MiB long.
	std::string text = LongText(LargestRequest() + 3 * 1024 * 1024);
	CopyToClipboard(text);

	std::string pasted = PastedByXclip(folder);
	EXPECT_EQ(pasted.size(), text.size()) << "xclip";
	EXPECT_TRUE(pasted == text) << "xclip pastes the text byte for byte";

	std::string saved = folder + "/gtk.txt";
	Peer reader({"get-file", saved}, "clipboard.py");
	// The peer says "saved" when its file can be read; reading earlier could find part of the
	// text.
	ASSERT_TRUE(reader.Expect("saved", 30000));
	pasted = FileBytes(saved);
	EXPECT_EQ(pasted.size(), text.size()) << "GTK";
	EXPECT_TRUE(pasted == text) << "GTK pastes the text byte for byte";
	Shell("rm -rf '" + folder + "'");
}

// A reader that stops taking pieces holds up no other paste and is given up after a while; one
// that vanishes midway leaves the program as it was.
TEST(X11, AReaderThatStopsOrVanishesMidwayIsDropped)
{
	X11Window w("x11 stalled clipboard");
	WindowGuard guard(w.window);
	std::string folder = TempFolder("clipboard-stall");
	ASSERT_FALSE(folder.empty());
	std::string text = LongText(2 * 1024 * 1024);
	CopyToClipboard(text);

	// It has a display connection of its own, so while it stops reading, xclip can still ask for
	// the same text.
	ClipboardRequestor stalled;
	ASSERT_TRUE(stalled.Ask()) << "a text this long comes in pieces";
	// Taking the first piece deletes the property, which asks the owner for the second. That one
	// is left lying there, and this is the stall.
	ASSERT_GT(stalled.TakePiece(8000), 0);
	EXPECT_TRUE(PastedByXclip(folder) == text) << "pasted whole while another reader stalls";

	{
		ClipboardRequestor vanishing;
		ASSERT_TRUE(vanishing.Ask());
		ASSERT_GT(vanishing.TakePiece(8000), 0);
		// The window goes in the middle of the transfer, so the owner's next write to it is an X
		// error that the program must survive. The destructor's second call to Vanish() finds no
		// display and does nothing.
		vanishing.Vanish();
	}
	EXPECT_TRUE(PastedByXclip(folder) == text) << "and after a reader vanished";

	// The piece written after the first one was taken is still there; once the program has
	// given the reader up, taking it brings no further piece.
	snooze(6500000);
	// TakePiece() passes over the notice of its own earlier deletion and finds the second piece.
	// The test counts on the wait above being longer than the program's patience with a reader
	// that stands still.
	EXPECT_GT(stalled.TakePiece(1000), 0);
	// Taking the second piece would bring a third if the transfer were still going on.
	EXPECT_EQ(stalled.TakePiece(1500), -1) << "the stalled transfer was given up";
	EXPECT_TRUE(PastedByXclip(folder) == text);
	Shell("rm -rf '" + folder + "'");
}

// Each target named gets its answer, in one piece or in many, or None for its property.
TEST(X11, ARequestForSeveralTargetsAtOnceIsAnsweredForEach)
{
	X11Window w("x11 multiple targets");
	WindowGuard guard(w.window);
	const char* text = "several at once – ü";
	CopyToClipboard(text);
	ClipboardRequestor requestor;
	std::vector<ClipboardRequestor::Answer> answers =
	    requestor.AskForEach({"UTF8_STRING", "TARGETS", "image/png", "MULTIPLE", "STRING"});
	// A request refused as a whole gives an empty list, so the count is checked before the answers
	// are indexed.
	ASSERT_EQ(answers.size(), 5u);
	EXPECT_EQ(answers[0].type, "UTF8_STRING");
	EXPECT_EQ(answers[0].bytes, text);
	EXPECT_EQ(answers[1].type, "ATOM");
	EXPECT_EQ(answers[2].type, "") << "no picture on the clipboard";
	EXPECT_EQ(answers[3].type, "") << "no several at once within several at once";
	// The type alone is compared: STRING means Latin-1, which has no code for the dash in the
	// text.
	EXPECT_EQ(answers[4].type, "STRING");

	CopyToClipboard(LongText(1024 * 1024));
	answers = requestor.AskForEach({"UTF8_STRING", "TARGETS"});
	ASSERT_EQ(answers.size(), 2u);
	// The answer under this target's property is just the notice that pieces follow, while the
	// short TARGETS list beside it still comes whole.
	EXPECT_EQ(answers[0].type, "INCR") << "a long text comes in pieces here too";
	EXPECT_EQ(answers[1].type, "ATOM");
}

TEST(X11, MalformedDropsAndAVanishingPeerAreIgnored)
{
	X11Window w("x11 bad drops");
	WindowGuard guard(w.window);
	{
		// Nothing usable: a remote host, a web address, a bad escape, a relative path.
		Peer peer({"--type", "text/uri-list", "--text",
		           "file://elsewhere/etc/hosts\\r\\nhttp://example.com/\\r\\nfile:///tmp/%zz\\r\\n"
		           "file:relative\\r\\n"});
		ASSERT_TRUE(peer.Expect("ready"));
		DragFromPeerTo(300, 300);
		// The source finishes its drag even when nothing in it can be used; what matters is that
		// no message reaches the view.
		EXPECT_TRUE(peer.Expect("done"));
	}
	{
		// Twelve hex digits are three 16-bit items, one short of the four that a colour needs.
		Peer peer({"--type", "application/x-color", "--format", "16", "--hex", "00120034ffff"});
		ASSERT_TRUE(peer.Expect("ready"));
		DragFromPeerTo(300, 300);
		EXPECT_TRUE(peer.Expect("done"));
	}
	{
		// The peer goes away while its drag is over our window.
		Peer peer({"--type", "application/x-color", "--format", "16", "--hex", "001200340056ffff"});
		ASSERT_TRUE(peer.Expect("ready"));
		// Done by hand, since DragFromPeerTo() would release the button, and here it must still be
		// down when the peer dies.
		Shell("xdotool mousemove --sync 50 50 mousedown 1 sleep 0.2 mousemove --sync 60 60 "
		      "sleep 0.1 mousemove --sync 290 290 sleep 0.3 mousemove --sync 300 300 sleep 0.3");
		// SIGKILL gives the peer no chance to announce that it leaves or drops.
		peer.Kill();
		// The server still holds the button down; without the release, the next drag would begin
		// with it pressed.
		Shell("xdotool mouseup 1");
	}
	// A message that should not come cannot be waited for, so this allows time for a wrong one to
	// arrive before counting.
	snooze(300000);
	WaitIdle(w.window);
	EXPECT_EQ(w.drops.Count(), 0u);

	// Still alive and still taking drops.
	{
		// A valid colour, dropped after the broken drags, shows that the killed peer's drag does
		// not block a new one.
		Peer peer({"--type", "application/x-color", "--format", "16", "--hex", "ff00ff00ff00ffff"});
		ASSERT_TRUE(peer.Expect("ready"));
		DragFromPeerTo(300, 300);
		EXPECT_TRUE(peer.Expect("done"));
	}
	EXPECT_TRUE(WaitUntil([&] { return w.drops.Count() == 1; }));
}

TEST(X11, TheClipboardGoesBothWays)
{
	X11Window w("x11 clipboard");
	WindowGuard guard(w.window);
	const char* ours = "from Quernix – ü";
	ASSERT_TRUE(be_clipboard->Lock());
	be_clipboard->Clear();
	be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, ours, (ssize_t)strlen(ours));
	ASSERT_EQ(be_clipboard->Commit(), B_OK);
	be_clipboard->Unlock();
	{
		Peer reader({"get"}, "clipboard.py");
		std::string text;
		// Expect() works line by line, so this way of reading suits a text without line breaks.
		ASSERT_TRUE(reader.Expect("text:", 8000, &text));
		EXPECT_EQ(text, ours);
	}
	{
		Peer writer({"set", "from another program"}, "clipboard.py");
		ASSERT_TRUE(writer.Expect("ready"));
		ASSERT_TRUE(be_clipboard->Lock());
		const void* data = nullptr;
		ssize_t size = 0;
		ASSERT_EQ(be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data, &size), B_OK);
		// Built from the size, as the data need not end in a NUL.
		EXPECT_EQ(std::string((const char*)data, size), "from another program");
		be_clipboard->Unlock();
	}
}

// What the X server shows of a window, read back through a connection of the test's own.
static rgb_color ServerPixel(const std::string& id, int x, int y)
{
	// On failure the colour has alpha 0, which differs from the opaque colours the tests look for,
	// so a failed read does not pass for a match.
	Display* display = XOpenDisplay(nullptr);
	if (display == nullptr)
		return make_color(0, 0, 0, 0);
	XImage* image = XGetImage(display, (Window)std::stoul(id), x, y, 1, 1, AllPlanes, ZPixmap);
	rgb_color color = make_color(0, 0, 0, 0);
	if (image != nullptr) {
		unsigned long pixel = XGetPixel(image, 0, 0);
		// Reads the pixel as red, green and blue bytes from the top down, as on a 24-bit display:
		// 0xff0000 gives (255, 0, 0).
		color = make_color((pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff, 255);
		XDestroyImage(image);
	}
	XCloseDisplay(display);
	return color;
}

TEST(X11, DrawingReachesTheServerAndExposuresRedraw)
{
	X11Window w("x11 pixels");
	WindowGuard guard(w.window);
	w.window->Lock();
	w.left->SetViewColor(make_color(255, 0, 0));
	w.right->SetViewColor(make_color(0, 0, 255));
	w.window->Unlock();
	std::string id = w.XId();
	ASSERT_FALSE(id.empty());
	// The points are in the window's own coordinates: (20, 20) lies in the left view, which spans
	// 10 to 59, and (120, 30) in the right one.
	ASSERT_TRUE(WaitUntil([&] { return ServerPixel(id, 20, 20) == make_color(255, 0, 0); }));
	EXPECT_EQ(ServerPixel(id, 120, 30), make_color(0, 0, 255));

	// Counted before the window is unmapped, so a higher number afterwards means a new drawing.
	size_t draws = w.log.Of("left", "Draw").size();
	Shell("xdotool windowunmap --sync " + id + " windowmap --sync " + id);
	EXPECT_TRUE(WaitUntil([&] { return w.log.Of("left", "Draw").size() > draws; }))
	    << "an exposure redraws";
	EXPECT_TRUE(WaitUntil([&] { return ServerPixel(id, 20, 20) == make_color(255, 0, 0); }));

	// A hook that holds the window's thread, as an alert's Go does, and lets it update.
	std::atomic<bool> inHook{false};
	// Atomic, like the flag above, because the window's thread writes them while the test's thread
	// waits on them.
	std::atomic<int> drawsInHook{0};
	w.left->onDraw = [&](BRect) {
		if (inHook)
			drawsInHook++;
	};
	// Holds the window's thread for at most 40 waits of 50 ms, about two seconds, so a missing
	// redraw fails the test and does not hang it. The exposure can be drawn here through
	// UpdateIfNeeded(), as the normal message loop is blocked.
	w.left->onMouseDown = [&](BPoint) {
		inHook = true;
		for (int i = 0; i < 40 && drawsInHook == 0; i++) {
			snooze(50000);
			w.window->UpdateIfNeeded();
		}
		inHook = false;
	};
	Shell("xdotool mousemove --sync 220 220 click 1");
	// The exposure must come while the hook runs; caused earlier, it could be drawn in the usual
	// way and prove nothing.
	ASSERT_TRUE(WaitUntil([&] { return inHook.load(); }));
	Shell("xdotool windowunmap --sync " + id + " windowmap --sync " + id);
	EXPECT_TRUE(WaitUntil([&] { return drawsInHook > 0; })) << "redrawn while the hook ran";
}

// A text property of a window as the server holds it, with the name of its type; read without
// xprop, whose output depends on the locale.
static std::string TextProperty(const std::string& id, const char* name, std::string* typeName)
{
	Display* display = XOpenDisplay(nullptr);
	if (display == nullptr)
		return "";
	Atom type = 0;
	int format = 0;
	unsigned long count = 0;
	unsigned long after = 0;
	unsigned char* data = nullptr;
	std::string text;
	// Reads up to 1024 units of four bytes, 4096 bytes in all, and leaves the property in place.
	// Anything but 8-bit data gives "", and typeName then keeps its old value.
	if (XGetWindowProperty(display, (Window)std::stoul(id), XInternAtom(display, name, False), 0,
	                       1024, False, AnyPropertyType, &type, &format, &count, &after,
	                       &data) == Success &&
	    data != nullptr && format == 8) {
		text.assign((const char*)data, count);
		char* typeText = XGetAtomName(display, type);
		*typeName = typeText != nullptr ? typeText : "";
		if (typeText != nullptr)
			XFree(typeText);
	}
	if (data != nullptr)
		XFree(data);
	XCloseDisplay(display);
	return text;
}

TEST(X11, WindowPropertiesTellTheWindowManagerWhatItIs)
{
	EventLog log;
	LogWindow* owner = new LogWindow(&log, BRect(500, 100, 599, 199), "x11 owner");
	WindowGuard ownerGuard(owner);
	// Shown and active first, so that the modal window has a window of the program to belong to.
	owner->Show();
	ASSERT_TRUE(WaitUntil([&] { return owner->IsActive(); }));
	LogWindow* window = new LogWindow(&log, BRect(100, 100, 399, 299), "x11 hints");
	WindowGuard guard(window);
	window->SetType(B_MODAL_WINDOW);
	window->SetFlags(B_NOT_RESIZABLE);
	window->Show();
	ASSERT_TRUE(WaitUntil([&] { return window->IsActive(); }));
	// The id is looked up under the first title, before the change below makes that name useless
	// for searching.
	FILE* search = popen("xdotool search --name '^x11 hints$'", "r");
	ASSERT_NE(search, nullptr);
	char id[64] = {};
	ASSERT_NE(fgets(id, sizeof(id), search), nullptr);
	pclose(search);
	window->Lock();
	window->SetTitle("Réglages");
	window->Unlock();
	WaitIdle(window);
	// Going through a number drops the line break that fgets leaves at the end.
	std::string xid = std::to_string(strtoul(id, nullptr, 10));
	std::string type;
	EXPECT_EQ(TextProperty(xid, "_NET_WM_NAME", &type), "Réglages");
	EXPECT_EQ(type, "UTF8_STRING");
	// The old name property is Latin-1 whatever the program's locale.
	EXPECT_EQ(TextProperty(xid, "WM_NAME", &type), "R\xe9glages");
	// In this property é is the single byte E9, where _NET_WM_NAME holds the two bytes C3 A9.
	EXPECT_EQ(type, "STRING");
	std::string command = "xprop -id " + xid +
	                      " _NET_WM_WINDOW_TYPE WM_NORMAL_HINTS XdndAware WM_PROTOCOLS"
	                      " WM_TRANSIENT_FOR";
	FILE* pipe = popen(command.c_str(), "r");
	ASSERT_NE(pipe, nullptr);
	std::string output;
	char line[512];
	while (fgets(line, sizeof(line), pipe) != nullptr)
		output += line;
	pclose(pipe);
	EXPECT_NE(output.find("_NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos) << output;
	// The frame from 100 to 399 by 100 to 299 is 300 by 200 pixels. Equal minimum and maximum
	// sizes tell the window manager that it cannot be resized.
	EXPECT_NE(output.find("minimum size: 300 by 200"), std::string::npos) << output;
	EXPECT_NE(output.find("maximum size: 300 by 200"), std::string::npos) << output;
	// The property holds the XDND version, 5, stored as an atom; xprop prints the name of atom 5,
	// which is BITMAP.
	EXPECT_NE(output.find("XdndAware(ATOM) = BITMAP"), std::string::npos) << output;
	EXPECT_NE(output.find("WM_DELETE_WINDOW"), std::string::npos) << output;
	EXPECT_NE(output.find("WM_TRANSIENT_FOR(WINDOW): window id #"), std::string::npos)
	    << "a modal window stays with the program's window: " << output;
}

static rgb_color RootPixel(int x, int y)
{
	Display* display = XOpenDisplay(nullptr);
	if (display == nullptr)
		return make_color(0, 0, 0, 0);
	// The root window belongs to the server, so its id stays valid after this connection closes.
	// Its image includes the windows on top, which shows the screen as a user sees it.
	std::string root = std::to_string(DefaultRootWindow(display));
	XCloseDisplay(display);
	return ServerPixel(root, x, y);
}

TEST(X11, DragsBetweenOurWindowsShowTheirPictureAndDrop)
{
	X11Window source("x11 drag source");
	WindowGuard sourceGuard(source.window);
	EventLog log;
	LogWindow* target = new LogWindow(&log, BRect(700, 200, 899, 399), "x11 drag target");
	WindowGuard targetGuard(target);
	LogView* to = new LogView(&log, target->Bounds(), "to");
	std::atomic<int> drops{0};
	BPoint dropPoint;
	to->onMessage = [&](BMessage* message) {
		if (message->WasDropped() && message->what == 'DRAG') {
			// Stored before the counter goes up: once the test has seen the count, the point is
			// complete.
			dropPoint = message->DropPoint();
			drops++;
		}
	};
	target->AddChild(to);
	target->Show();
	ASSERT_TRUE(WaitUntil([&] { return target->IsActive(); }));

	// The drag starts inside the mouse hook, while xdotool still holds the button down.
	source.left->onMouseDown = [&](BPoint) {
		BBitmap* picture = new BBitmap(BRect(0, 0, 19, 19), B_RGB32);
		uint32* pixels = (uint32*)picture->Bits();
		// Runs over whole rows, 20 times the row length in 4-byte pixels, so padding at a row's
		// end would be filled too.
		for (int32 i = 0; i < 20 * picture->BytesPerRow() / 4; i++)
			pixels[i] = 0xff00ff00; // green
		BMessage drag('DRAG');
		// (10, 10) is the spot of the picture that stays under the pointer, so its corner lies 10
		// pixels up and left of it. By the BView convention DragMessage() takes over the bitmap,
		// which is why it is not deleted here.
		source.left->DragMessage(&drag, picture, B_OP_ALPHA, BPoint(10, 10), nullptr);
	};
	Shell("xdotool mousemove --sync 215 215 mousedown 1 sleep 0.2 mousemove --sync 400 300 "
	      "sleep 0.1 mousemove --sync 600 300 sleep 0.2");
	// With the pointer at (600, 300) the picture covers 590 to 609 by 290 to 309. That is between
	// the two windows, which end at 499 and begin at 700, so the green cannot come from either.
	EXPECT_TRUE(WaitUntil([&] { return RootPixel(595, 295) == make_color(0, 255, 0); }))
	    << "the picture follows the pointer";
	Shell("xdotool mousemove --sync 750 260 sleep 0.2 mouseup 1");
	ASSERT_TRUE(WaitUntil([&] { return drops == 1; }));
	EXPECT_EQ(dropPoint, BPoint(750, 260));
	// (745, 255) lies within the picture's last place, 740 to 759 by 250 to 269, so green there
	// would mean that it stayed behind.
	EXPECT_TRUE(WaitUntil([&] { return RootPixel(745, 255) != make_color(0, 255, 0); }))
	    << "and goes away with the drop";
}
