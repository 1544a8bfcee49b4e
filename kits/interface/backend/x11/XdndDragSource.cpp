/*
 * Runs a drag out of one of our windows as the source side of XDND. Start publishes the offered
 * types and takes the selection; PointerMoved then tells the window under the pointer where the
 * drag is, and HandleEvent takes in its replies. ButtonReleased leads to a drop or a leave, at
 * once or when the awaited status arrives or times out, and End marks the drag as over. Requests
 * for data are queued by HandleEvent and answered by RunUnlocked, which calls the DragSource
 * without the lock held. RunUnlocked also reports the end and frees the object for the next Start.
 */
#include "XdndDragSource.h"

#include "SelectionTransfer.h"
#include "UriList.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace BPrivate {

namespace {

// Both limits are in microseconds, as system_time() counts: ten seconds and three.
const bigtime_t kFinishPatience = 10000000; // for XdndFinished after the drop
const bigtime_t kStatusPatience = 3000000;  // for the XdndStatus a release waits for
const int kProtocolVersion = 5;

// The scratch folder of uri-list drops, removed when the program ends.
std::mutex sScratchLock;
// Empty until ScratchPath first makes the folder; guarded by sScratchLock.
std::string sScratchFolder;

void RemoveScratchFolder()
{
	std::lock_guard<std::mutex> lock(sScratchLock);
	if (sScratchFolder.empty())
		return;
	// rmdir takes only an empty folder, so the files go first. The folder is taken to be flat: a
	// subfolder would survive unlink and keep it in place.
	if (DIR* folder = opendir(sScratchFolder.c_str())) {
		while (dirent* entry = readdir(folder)) {
			if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
				unlink((sScratchFolder + "/" + entry->d_name).c_str());
		}
		closedir(folder);
	}
	rmdir(sScratchFolder.c_str());
	sScratchFolder.clear();
}

std::string PercentEncoded(const std::string& path)
{
	static const char* hex = "0123456789ABCDEF";
	std::string out;
	// Works byte by byte, so a space (0x20) becomes "%20" and a two-byte UTF-8 letter becomes two
	// escapes. The unsigned type keeps c >> 4 within the 16 digits for bytes above 127.
	for (unsigned char c : path) {
		if (isalnum(c) || strchr("/-._~", c) != nullptr) {
			out += (char)c;
		} else {
			out += '%';
			out += hex[c >> 4];
			out += hex[c & 15];
		}
	}
	return out;
}

// An absolute path with no "." or ".." parts and a plain last name: the folder is the drop
// target's to choose, the name cannot lead out of it.
bool IsSafeSavePath(const std::string& path)
{
	if (path.size() < 2 || path[0] != '/' || path.back() == '/')
		return false;
	size_t start = 1;
	while (start <= path.size()) {
		size_t end = path.find('/', start);
		if (end == std::string::npos)
			end = path.size();
		std::string part = path.substr(start, end - start);
		if (part.empty() || part == "." || part == "..")
			return false;
		start = end + 1;
	}
	// The last name may have up to 255 bytes. For "/tmp/a.wav" this is 10 - 4 - 1 = 5, the length
	// of "a.wav".
	return path.size() - path.rfind('/') - 1 < 256;
}

// A name for a scratch file: the clip's name with nothing that makes a path of it.
std::string ScratchName(const std::string& name)
{
	std::string plain = name.empty() ? std::string("clip") : name;
	// "a/b" becomes "a_b", so the file stays directly in the scratch folder, where
	// RemoveScratchFolder looks for it.
	std::replace(plain.begin(), plain.end(), '/', '_');
	if (plain == "." || plain == "..")
		plain = "clip";
	return plain;
}

} // namespace

XdndDragSource::XdndDragSource(Display* display, const X11Atoms& atoms, Window root, Window window,
                               const char* hostName, SelectionSender& sender, Hooks hooks)
    : fDisplay(display), fAtoms(atoms), fRoot(root), fWindow(window), fHostName(hostName),
      fSender(sender), fHooks(std::move(hooks))
{
}

XdndDragSource::~XdndDragSource() = default;

bool XdndDragSource::Start(const DragOffer& offer, std::shared_ptr<DragSource> source)
{
	// fSource stays set until RunUnlocked has taken note of the end, so a new drag is refused
	// until then, even when fEnded is already true.
	if (fSource != nullptr || source == nullptr)
		return false;
	fSource = std::move(source);
	fOffer = offer;
	fTypes.clear();
	// Direct save needs a name to propose as well as a type to save. It goes first because
	// XdndEnter carries only the first three types; the rest are found through the type list
	// property.
	if (!offer.saveType.empty() && !offer.fileName.empty())
		fTypes.push_back(fAtoms.xdndDirectSave);
	for (const std::string& type : offer.types)
		fTypes.push_back(XInternAtom(fDisplay, type.c_str(), False));
	if (!offer.saveType.empty())
		fTypes.push_back(fAtoms.uriList);
	XChangeProperty(fDisplay, fWindow, fAtoms.xdndTypeList, XA_ATOM, 32, PropModeReplace,
	                (unsigned char*)fTypes.data(), (int)fTypes.size());
	// The proposed file name waits here for the target, which replaces it with the URI to save to;
	// ReadDirectSaveUri reads that back.
	XChangeProperty(fDisplay, fWindow, fAtoms.xdndDirectSave, fAtoms.textPlain, 8, PropModeReplace,
	                (const unsigned char*)offer.fileName.data(), (int)offer.fileName.size());
	XSetSelectionOwner(fDisplay, fAtoms.xdndSelection, fWindow, CurrentTime);
	fTarget = 0;
	fAccepted = false;
	fDropped = false;
	fEnded = false;
	fReleased = false;
	fStatusPending = false;
	Window rootReturn = 0;
	Window child = 0;
	int x = 0;
	int y = 0;
	int wx = 0;
	int wy = 0;
	unsigned int mask = 0;
	// Tells the window already under the pointer about the drag without waiting for a movement.
	if (XQueryPointer(fDisplay, fRoot, &rootReturn, &child, &x, &y, &wx, &wy, &mask))
		PointerMoved(x, y, CurrentTime);
	XFlush(fDisplay);
	return true;
}

// Finds the window at a root position that takes drops, and the protocol version to use with it.
// Returns 0 when there is none or when it is one of ours; version is set only when an aware window
// is found.
Window XdndDragSource::TargetAt(int x, int y, int* version)
{
	Window rootReturn = 0;
	Window parent = 0;
	Window* children = nullptr;
	unsigned int count = 0;
	Window top = 0;
	Window picture = fHooks.picture ? fHooks.picture() : 0;
	if (XQueryTree(fDisplay, fRoot, &rootReturn, &parent, &children, &count)) {
		// XQueryTree lists children from bottom to top, so going backwards meets the uppermost
		// window first. The drag picture is passed over, or it would hide the target beneath it.
		for (unsigned int i = count; i-- > 0 && top == 0;) {
			XWindowAttributes attributes;
			if (children[i] == picture || children[i] == fWindow ||
			    !XGetWindowAttributes(fDisplay, children[i], &attributes) ||
			    attributes.map_state != IsViewable || attributes.c_class == InputOnly)
				continue;
			// x and y give the outer corner, and the border lies on both sides: at x 10 with width
			// 100 and border 2, the window covers 10 to 113.
			int border = attributes.border_width;
			if (x >= attributes.x && x < attributes.x + attributes.width + 2 * border &&
			    y >= attributes.y && y < attributes.y + attributes.height + 2 * border)
				top = children[i];
		}
		if (children != nullptr)
			XFree(children);
	}
	// Down from the top level (a window manager's frame, say) to the window that takes drops.
	for (Window window = top; window != 0;) {
		Atom type = 0;
		int format = 0;
		unsigned long items = 0;
		unsigned long after = 0;
		unsigned char* data = nullptr;
		bool aware =
		    XGetWindowProperty(fDisplay, window, fAtoms.xdndAware, 0, 1, False, AnyPropertyType,
		                       &type, &format, &items, &after, &data) == Success &&
		    data != nullptr && items == 1 && format == 32;
		// The property holds the highest version the target knows; the lower of that and ours is
		// spoken.
		if (aware)
			*version = std::min(kProtocolVersion, (int)*(long*)data);
		if (data != nullptr)
			XFree(data);
		if (aware)
			return fHooks.isOurs && fHooks.isOurs(window) ? 0 : window;
		int cx = 0;
		int cy = 0;
		Window child = 0;
		if (!XTranslateCoordinates(fDisplay, fRoot, window, x, y, &cx, &cy, &child))
			break;
		window = child;
	}
	return 0;
}

// Sends to fTarget with our window as the first value, so fTarget must still be the intended
// receiver when this is called.
void XdndDragSource::SendMessage(Atom type, long l1, long l2, long l3, long l4)
{
	XEvent event{};
	event.xclient.type = ClientMessage;
	event.xclient.display = fDisplay;
	event.xclient.window = fTarget;
	event.xclient.message_type = type;
	event.xclient.format = 32;
	event.xclient.data.l[0] = (long)fWindow;
	event.xclient.data.l[1] = l1;
	event.xclient.data.l[2] = l2;
	event.xclient.data.l[3] = l3;
	event.xclient.data.l[4] = l4;
	XSendEvent(fDisplay, fTarget, False, NoEventMask, &event);
}

void XdndDragSource::PointerMoved(int x, int y, Time time)
{
	if (fSource == nullptr || fEnded || fDropped || fReleased)
		return;
	int version = 0;
	Window target = TargetAt(x, y, &version);
	if (target != fTarget) {
		// The old target has to hear XdndLeave before fTarget is overwritten, since Leave sends to
		// fTarget.
		Leave();
		fTarget = target;
		fTargetVersion = version;
		fAccepted = false;
		if (fTarget != 0) {
			long first[3] = {0, 0, 0};
			for (size_t i = 0; i < 3 && i < fTypes.size(); i++)
				first[i] = (long)fTypes[i];
			// The version sits in the top byte and bit 0 says that there are more than three
			// types: version 5 with four types gives 0x05000001.
			SendMessage(fAtoms.xdndEnter,
			            ((long)fTargetVersion << 24) | (fTypes.size() > 3 ? 1 : 0), first[0],
			            first[1], first[2]);
		}
	}
	if (fTarget != 0) {
		// x goes in the upper 16 bits and y in the lower: 300, 200 gives 0x012C00C8. The mask
		// keeps a negative y from overwriting x.
		SendMessage(fAtoms.xdndPosition, 0, ((long)x << 16) | (y & 0xffff), (long)time,
		            (long)fAtoms.xdndActionCopy);
		fStatusPending = true;
	}
	XFlush(fDisplay);
}

void XdndDragSource::Leave()
{
	if (fTarget != 0)
		SendMessage(fAtoms.xdndLeave, 0, 0, 0, 0);
	fTarget = 0;
	fAccepted = false;
	fStatusPending = false;
}

void XdndDragSource::ButtonReleased(Time time)
{
	if (fSource == nullptr || fEnded || fDropped || fReleased)
		return;
	// From here on PointerMoved does nothing, so the target stays the one under the pointer at the
	// release.
	fReleased = true;
	fReleaseTime = time;
	fDeadline = system_time() + kStatusPatience;
	// A target still thinking about the last position is given its answer first.
	if (fTarget == 0 || !fStatusPending)
		DropOrLeave();
}

void XdndDragSource::DropOrLeave()
{
	if (fTarget != 0 && fAccepted) {
		SendMessage(fAtoms.xdndDrop, 0, (long)fReleaseTime, 0, 0);
		// The drag is not over yet: the target still has to fetch the data, and End comes with
		// XdndFinished or the timeout.
		fDropped = true;
		fDeadline = system_time() + kFinishPatience;
		XFlush(fDisplay);
		return;
	}
	Leave();
	End(false);
}

// Only marks the drag as over. fSource is kept because queued requests may still need it;
// RunUnlocked drops it and tells it the outcome.
void XdndDragSource::End(bool dropped)
{
	fTarget = 0;
	fReleased = false;
	fStatusPending = false;
	fDropped = false;
	fEnded = true;
	fEndedWithDrop = dropped;
	XDeleteProperty(fDisplay, fWindow, fAtoms.xdndDirectSave);
	XFlush(fDisplay);
}

bool XdndDragSource::HandleEvent(XEvent& event)
{
	if (fSource == nullptr || fEnded)
		return false;
	switch (event.type) {
	case KeyPress:
		// Escape gives the drag up, before the window with the focus hears of it.
		if (XLookupKeysym(&event.xkey, 0) != XK_Escape || fDropped)
			return false;
		// Leave goes first, because End clears fTarget and the target would never hear that the
		// drag is gone.
		Leave();
		End(false);
		fCancelled = true;
		return true;
	case ClientMessage: {
		XClientMessageEvent& message = event.xclient;
		if (message.window != fWindow || message.format != 32)
			return false;
		// A late status from a window the pointer has left does not match fTarget and is ignored.
		// Bit 0 says whether the target would take the drop.
		if (message.message_type == fAtoms.xdndStatus && (Window)message.data.l[0] == fTarget) {
			fAccepted = (message.data.l[1] & 1) != 0;
			fStatusPending = false;
			if (fReleased && !fDropped)
				DropOrLeave();
			return true;
		}
		if (message.message_type == fAtoms.xdndFinished && fDropped &&
		    (Window)message.data.l[0] == fTarget) {
			// Only version 5 reports success in bit 0; with older targets XdndFinished itself
			// counts as success.
			End(fTargetVersion < 5 || (message.data.l[1] & 1) != 0);
			return true;
		}
		return false;
	}
	case SelectionRequest: {
		XSelectionRequestEvent& request = event.xselectionrequest;
		if (request.selection != fAtoms.xdndSelection)
			return false;
		if (request.target == fAtoms.targets) {
			AnswerTargets(request);
			return true;
		}
		Request queued{request, std::string()};
		// Read now and kept with the request, because End may delete the property before
		// RunUnlocked gets to it.
		if (request.target == fAtoms.xdndDirectSave)
			queued.directSaveUri = ReadDirectSaveUri();
		fRequests.push_back(queued);
		return true;
	}
	}
	return false;
}

void XdndDragSource::CheckTimeouts()
{
	// Before the release the deadline may be a stale one, which does no harm: neither branch below
	// applies then.
	if (fSource == nullptr || fEnded || system_time() <= fDeadline)
		return;
	if (fDropped) {
		End(false);
	} else if (fReleased) {
		// A target that gave no status in time is treated as refusing, so DropOrLeave takes the
		// leave path.
		fStatusPending = false;
		fAccepted = false;
		DropOrLeave();
	}
}

void XdndDragSource::AnswerTargets(const XSelectionRequestEvent& request)
{
	std::vector<Atom> targets = fTypes;
	targets.push_back(fAtoms.targets);
	Atom property = RequestedProperty(request);
	XChangeProperty(fDisplay, request.requestor, property, XA_ATOM, 32, PropModeReplace,
	                (unsigned char*)targets.data(), (int)targets.size());
	AnswerSelectionRequest(fDisplay, request, property);
}

std::string XdndDragSource::ReadDirectSaveUri()
{
	Atom type = 0;
	int format = 0;
	unsigned long count = 0;
	unsigned long after = 0;
	unsigned char* data = nullptr;
	std::string value;
	// The length counts 32-bit units, so up to 16384 bytes are read. A missing property or another
	// format gives an empty string.
	if (XGetWindowProperty(fDisplay, fWindow, fAtoms.xdndDirectSave, 0, 4096, False,
	                       AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
	    data != nullptr && format == 8)
		value.assign((const char*)data, count);
	if (data != nullptr)
		XFree(data);
	return value;
}

std::string XdndDragSource::ScratchPath()
{
	std::lock_guard<std::mutex> lock(sScratchLock);
	if (sScratchFolder.empty()) {
		const char* base = getenv("TMPDIR");
		std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") +
		                      "/quernix-clips-XXXXXX";
		// mkdtemp writes the final name over the X characters, so it needs a writable, terminated
		// copy. When it fails, the empty path makes AnswerFor refuse the request.
		std::vector<char> name(pattern.begin(), pattern.end());
		name.push_back('\0');
		if (mkdtemp(name.data()) == nullptr)
			return std::string();
		sScratchFolder = name.data();
		atexit(RemoveScratchFolder);
	}
	return sScratchFolder + "/" + ScratchName(fOffer.fileName);
}

// Runs without the lock and so makes no Xlib calls, as saving or producing the data may take long.
// An answer whose type is left unset is sent as a refusal.
XdndDragSource::Answer XdndDragSource::AnswerFor(const Request& request, const std::string& type,
                                                 DragSource* source)
{
	Answer answer;
	Atom target = request.event.target;
	if (target == fAtoms.xdndDirectSave) {
		// Exactly one path must come out of the target's URI. The file is written first, and the
		// reply "S" or "F" then tells the target whether that worked.
		std::vector<std::string> paths =
		    ParseUriList(request.directSaveUri.data(), request.directSaveUri.size(), fHostName);
		bool saved = paths.size() == 1 && IsSafeSavePath(paths[0]) &&
		             source->SaveTo(paths[0], fOffer.saveType);
		answer.type = XA_STRING;
		answer.bytes = saved ? "S" : "F";
		return answer;
	}
	if (target == fAtoms.uriList) {
		// The file is saved before its URI is handed out, so the target finds it complete.
		std::string path = ScratchPath();
		if (!path.empty() && source->SaveTo(path, fOffer.saveType)) {
			answer.type = fAtoms.uriList;
			answer.bytes = "file://" + PercentEncoded(path) + "\r\n";
		}
		return answer;
	}
	std::vector<uint8> data;
	if (std::find(fOffer.types.begin(), fOffer.types.end(), type) != fOffer.types.end() &&
	    source->DataForType(type, &data)) {
		answer.type = target;
		answer.bytes.assign((const char*)data.data(), data.size());
	}
	return answer;
}

void XdndDragSource::RunUnlocked(std::mutex& lock)
{
	std::vector<Request> requests;
	std::vector<std::string> types;
	bool ended = false;
	bool dropped = false;
	bool cancelled = false;
	std::shared_ptr<DragSource> source;
	{
		// Takes all that needs the lock in one go: the queue, the atom names, and a share in the
		// source that keeps it alive after fSource is cleared.
		std::lock_guard<std::mutex> held(lock);
		requests.swap(fRequests);
		for (const Request& request : requests) {
			char* name = XGetAtomName(fDisplay, request.event.target);
			types.push_back(name != nullptr ? name : "");
			if (name != nullptr)
				XFree(name);
		}
		source = fSource;
		// With requests in hand the end is left for a later call, so the source is told of it only
		// after those are answered. Until then fSource also keeps Start from changing the fOffer
		// that AnswerFor reads.
		ended = fEnded && requests.empty();
		dropped = fEndedWithDrop;
		cancelled = fCancelled;
		if (ended) {
			fSource = nullptr;
			fEnded = false;
			fCancelled = false;
		}
	}
	for (size_t i = 0; i < requests.size(); i++) {
		Answer answer = AnswerFor(requests[i], types[i], source.get());
		// Taken anew for each answer and only after AnswerFor, so the event thread can go on while
		// data is produced.
		std::lock_guard<std::mutex> held(lock);
		if (answer.type != None)
			fSender.Send(requests[i].event, answer.type, std::move(answer.bytes));
		else
			AnswerSelectionRequest(fDisplay, requests[i].event, None);
	}
	// Called with the lock released and fSource already cleared, so the source may start a new
	// drag from here.
	if (ended && cancelled)
		source->Cancelled();
	else if (ended)
		source->Finished(dropped);
}

} // namespace BPrivate
