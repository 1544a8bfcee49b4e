// Single launch: the first program of a signature on a display listens on a socket of the
// user's own ($XDG_RUNTIME_DIR, or a private folder in /tmp); a later start of it hands its
// command line and working folder over that socket and ends, and the first program receives
// them as B_ARGV_RECEIVED. Only peers of the same user are heard. The virtual screen of tests
// is no shared display, so nothing is shared there.
#pragma once

#include <SupportDefs.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class BLooper;

namespace BPrivate {

// The program's launch flags, read from its resources by whoever registered a reader (the
// storage kit does); B_MULTIPLE_LAUNCH without one.
typedef bool (*LaunchFlagsReader)(uint32* flags);
void SetLaunchFlagsReader(LaunchFlagsReader reader);
uint32 OwnLaunchFlags();

// The bytes of a hand-over: strings, the working folder first, then the arguments.
std::vector<uint8> EncodeHandOver(const std::vector<std::string>& strings);
// False for anything but a whole, well-formed hand-over within the limits.
bool DecodeHandOver(const uint8* data, size_t size, std::vector<std::string>* strings);

class LaunchService {
public:
	// For the program of this signature: listens when it is the first on this display, or
	// hands the command line to the one that runs (HandedOver() then tells so).
	LaunchService(const char* signature, const std::vector<std::string>& arguments,
	              const std::string& workingFolder);
	~LaunchService();
	LaunchService(const LaunchService&) = delete;
	LaunchService& operator=(const LaunchService&) = delete;

	bool HandedOver() const { return fHandedOver; }
	// From now on hand-overs arrive at application as B_ARGV_RECEIVED.
	void Listen(BLooper* application);

private:
	void Serve();
	void Receive(int connection);

	std::string fSocketPath;
	int fListener = -1;
	bool fHandedOver = false;
	std::atomic<BLooper*> fApplication{nullptr};
	std::thread fThread;
};

} // namespace BPrivate
