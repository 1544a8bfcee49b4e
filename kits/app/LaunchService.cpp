/*
 * Joins several starts of a program on one display into one running program, by means of a lock
 * file and a Unix socket. Under the file lock, the constructor either connects and sends its
 * strings as one encoded block, or binds the socket and becomes the listener. Listen then starts a
 * thread in which Serve accepts one connection at a time, and Receive decodes the block, posts it
 * to the application and answers with one byte. Without a display or a private folder there is no
 * listener, so no thread starts and the destructor has nothing to undo.
 */
#include "LaunchService.h"

#include "AppDefs.h"
#include "Looper.h"
#include "Message.h"
#include "Roster.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace BPrivate {

namespace {

const uint32 kHandOverMagic = 0x51584c31; // "QXL1"
const uint32 kMostStrings = 4096;
const uint32 kLongestString = 65536;
const size_t kLargestHandOver = 4 << 20;

std::atomic<LaunchFlagsReader> sFlagsReader{nullptr};

// Letters, digits, dots and dashes only, so that a name can be part of a socket's file name.
std::string FileNamePart(const std::string& text)
{
	std::string part;
	// The unsigned type keeps bytes above 127 within the range isalnum accepts. "a/b:0" becomes
	// "a_b_0".
	for (unsigned char c : text)
		part.push_back(isalnum(c) || c == '.' || c == '-' ? (char)c : '_');
	return part;
}

// A folder that only this user may enter.
bool IsPrivateFolder(const std::string& path)
{
	// lstat does not follow links, so a symbolic link at this path fails the S_ISDIR test.
	struct stat info;
	return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
	       (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

std::string LaunchFolder()
{
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	if (runtime != nullptr && runtime[0] == '/' && IsPrivateFolder(runtime))
		return runtime;
	std::string folder = "/tmp/qx-launch-" + std::to_string(getuid());
	// The result is not looked at: the folder may remain from an earlier start, and the check
	// below decides in either case.
	mkdir(folder.c_str(), 0700);
	return IsPrivateFolder(folder) ? folder : std::string();
}

// The display the program's windows go to, or empty where there is none to share.
std::string SharedDisplay()
{
	const char* backend = getenv("QUERNIX_BACKEND");
	if (backend != nullptr && strcmp(backend, "headless") == 0)
		return std::string();
	const char* display = getenv("DISPLAY");
	return display != nullptr ? display : "";
}

bool WriteAll(int fd, const uint8* data, size_t size)
{
	while (size > 0) {
		// MSG_NOSIGNAL turns a closed peer into a failed send instead of a SIGPIPE that ends the
		// program. One send may take only part of the data, hence the loop.
		ssize_t written = send(fd, data, size, MSG_NOSIGNAL);
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0)
			return false;
		data += written;
		size -= (size_t)written;
	}
	return true;
}

void AppendWord(std::vector<uint8>* bytes, uint32 word)
{
	// Lowest byte first on any machine: 258 is stored as 2, 1, 0, 0. WordAt reads it back the same
	// way.
	for (int i = 0; i < 4; i++)
		bytes->push_back((uint8)(word >> (8 * i)));
}

uint32 WordAt(const uint8* data)
{
	return (uint32)data[0] | (uint32)data[1] << 8 | (uint32)data[2] << 16 | (uint32)data[3] << 24;
}

int Connect(const std::string& path)
{
	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return -1;
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	memcpy(address.sun_path, path.c_str(), path.size() + 1);
	if (connect(fd, (sockaddr*)&address, sizeof(address)) != 0) {
		close(fd);
		return -1;
	}
	return fd;
}

// Waits for the running program's one-byte answer that it took the hand-over.
bool Acknowledged(int fd)
{
	// A connection can succeed before the running program accepts it, because it waits in the
	// listen queue. The answer may therefore take a while; the wait ends after 10 seconds.
	pollfd wait = {fd, POLLIN, 0};
	char answer = 0;
	return poll(&wait, 1, 10000) == 1 && recv(fd, &answer, 1, 0) == 1 && answer == 'k';
}

} // namespace

void SetLaunchFlagsReader(LaunchFlagsReader reader)
{
	sFlagsReader = reader;
}

uint32 OwnLaunchFlags()
{
	uint32 flags = B_MULTIPLE_LAUNCH;
	// Read once, so that the null test and the call use the same pointer. A reader that fails may
	// already have changed flags, so the default is set again.
	LaunchFlagsReader reader = sFlagsReader;
	if (reader != nullptr && !reader(&flags))
		flags = B_MULTIPLE_LAUNCH;
	return flags;
}

std::vector<uint8> EncodeHandOver(const std::vector<std::string>& strings)
{
	// The strings "/tmp" and "a" take 21 bytes: 8 for magic and count, 4 + 4 for the first, 4 + 1
	// for the second.
	std::vector<uint8> bytes;
	AppendWord(&bytes, kHandOverMagic);
	AppendWord(&bytes, (uint32)strings.size());
	for (const std::string& text : strings) {
		AppendWord(&bytes, (uint32)text.size());
		bytes.insert(bytes.end(), text.begin(), text.end());
	}
	return bytes;
}

bool DecodeHandOver(const uint8* data, size_t size, std::vector<std::string>* strings)
{
	strings->clear();
	if (size < 8 || size > kLargestHandOver || WordAt(data) != kHandOverMagic)
		return false;
	uint32 count = WordAt(data + 4);
	if (count == 0 || count > kMostStrings)
		return false;
	size_t at = 8;
	for (uint32 i = 0; i < count; i++) {
		// at never passes size, so these unsigned subtractions cannot wrap around.
		if (size - at < 4)
			return false;
		uint32 length = WordAt(data + at);
		at += 4;
		if (length > kLongestString || size - at < length)
			return false;
		std::string text((const char*)data + at, length);
		// The strings travel on as C strings, which a zero byte inside would cut short.
		if (text.find('\0') != std::string::npos)
			return false;
		strings->push_back(std::move(text));
		at += length;
	}
	return at == size;
}

LaunchService::LaunchService(const char* signature, const std::vector<std::string>& arguments,
                             const std::string& workingFolder)
{
	std::string display = SharedDisplay();
	std::string folder = display.empty() ? std::string() : LaunchFolder();
	if (folder.empty())
		return;
	std::string base = folder + "/" + FileNamePart(signature) + "-" + FileNamePart(display);
	sockaddr_un address = {};
	// The 8 is ".socket" and its closing zero. With Linux's sun_path of 108 bytes, a base of 99
	// characters still passes and one of 100 does not.
	if (base.size() + 8 >= sizeof(address.sun_path))
		return;
	fSocketPath = base + ".socket";

	// One start at a time decides who is first.
	int lock = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
	if (lock < 0)
		return;
	// Held until the socket listens or the hand-over is done; a second start waits here and then
	// finds a socket it can connect to. The lock file itself stays in the folder, so that later
	// starts lock the same file.
	flock(lock, LOCK_EX);
	int running = Connect(fSocketPath);
	if (running >= 0) {
		std::vector<std::string> strings = {workingFolder};
		strings.insert(strings.end(), arguments.begin(), arguments.end());
		std::vector<uint8> bytes = EncodeHandOver(strings);
		fHandedOver = WriteAll(running, bytes.data(), bytes.size()) && Acknowledged(running);
		close(running);
	}
	if (!fHandedOver) {
		// No one answers: what is left is a stale socket of a program that ended.
		unlink(fSocketPath.c_str());
		fListener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
		address.sun_family = AF_UNIX;
		memcpy(address.sun_path, fSocketPath.c_str(), fSocketPath.size() + 1);
		if (fListener >= 0 && (bind(fListener, (sockaddr*)&address, sizeof(address)) != 0 ||
		                       listen(fListener, 8) != 0)) {
			close(fListener);
			fListener = -1;
		}
	}
	flock(lock, LOCK_UN);
	close(lock);
}

LaunchService::~LaunchService()
{
	if (fListener < 0)
		return;
	// Wakes the thread blocked in accept4, which then fails and ends Serve. The descriptor is
	// closed only after the join, so the thread cannot use a number that was given out again.
	shutdown(fListener, SHUT_RDWR);
	if (fThread.joinable())
		fThread.join();
	close(fListener);
	unlink(fSocketPath.c_str());
}

void LaunchService::Listen(BLooper* application)
{
	// Set before the thread starts, so Receive finds the application from the first connection on.
	// A second call only changes the target.
	fApplication = application;
	if (fListener >= 0 && !fThread.joinable())
		fThread = std::thread([this] { Serve(); });
}

void LaunchService::Serve()
{
	for (;;) {
		int connection = accept4(fListener, nullptr, nullptr, SOCK_CLOEXEC);
		if (connection < 0) {
			if (errno == EINTR || errno == ECONNABORTED)
				continue;
			return; // shut down
		}
		Receive(connection);
		close(connection);
	}
}

void LaunchService::Receive(int connection)
{
	ucred peer = {};
	socklen_t length = sizeof(peer);
	if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
	    peer.uid != getuid())
		return;
	// Serve handles one connection at a time; a silent peer may hold up the others for 5 seconds
	// per recv.
	timeval patience = {5, 0};
	setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof(patience));
	std::vector<uint8> bytes;
	uint8 buffer[4096];
	std::vector<std::string> strings;
	for (;;) {
		ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			return;
		bytes.insert(bytes.end(), buffer, buffer + got);
		if (bytes.size() > kLargestHandOver)
			return;
		// The sender keeps its end open while it waits for the answer, so the end of the data
		// shows only as a decode that succeeds. A false result here means reading on.
		if (DecodeHandOver(bytes.data(), bytes.size(), &strings))
			break;
	}
	BLooper* application = fApplication;
	if (application == nullptr)
		return;
	// A start without arguments has nothing to hand over but is still taken.
	if (strings.size() < 2) {
		WriteAll(connection, (const uint8*)"k", 1);
		return;
	}
	BMessage argv(B_ARGV_RECEIVED);
	// The working folder at index 0 is not counted: a folder and two arguments give an argc of 2.
	argv.AddInt32("argc", (int32)strings.size() - 1);
	for (size_t i = 1; i < strings.size(); i++)
		argv.AddString("argv", strings[i].c_str());
	argv.AddString("cwd", strings[0].c_str());
	// The answer follows only once the message is queued; without it the sender does not count its
	// command line as handed over.
	if (application->PostMessage(&argv) == B_OK)
		WriteAll(connection, (const uint8*)"k", 1);
}

} // namespace BPrivate
