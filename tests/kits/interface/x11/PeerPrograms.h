// The test programs beside the display tests, and the commands they drive the display with:
// a GTK 3 drag source or clipboard peer (python3-gi) whose output lines the test waits for, and
// xdotool. QUERNIX_PEER_SCRIPTS names the folder of the scripts.
#pragma once

#include <OS.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

inline int Shell(const std::string& command)
{
	return system(command.c_str());
}

// What a command prints.
inline std::string Output(const std::string& command)
{
	std::string text;
	if (FILE* pipe = popen(command.c_str(), "r")) {
		char buffer[256];
		while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
			text += buffer;
		pclose(pipe);
	}
	return text;
}

// The id of the newest window on screen with this name, or "".
inline std::string VisibleWindow(const char* name)
{
	std::string id = Output(std::string("xdotool search --onlyvisible --name '^") + name +
	                        "$' 2>/dev/null | tail -n 1");
	while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
		id.pop_back();
	return id;
}

// Types keys into a window. xdotool types into the focused window through the server's
// keyboard and sends events to any other, choosing at each key: when a key moves the focus (a
// panel opens, an alert closes), its release would be sent and the server would go on holding
// the key down, repeating it into whatever has the focus next. So a sequence goes one way.
inline void KeysTo(const std::string& id, const std::string& keys)
{
	std::string focused = Output("xdotool getwindowfocus");
	while (!focused.empty() && focused.back() == '\n')
		focused.pop_back();
	Shell(focused == id ? "xdotool key " + keys : "xdotool key --window " + id + " " + keys);
}

// The most bytes one request to the display may carry, as xdpyinfo reports it; 0 when unknown.
inline size_t LargestRequest()
{
	std::string info = Output("xdpyinfo");
	const char* label = "maximum request size:";
	size_t at = info.find(label);
	return at == std::string::npos ? 0 : strtoul(info.c_str() + at + strlen(label), nullptr, 10);
}

struct Frame {
	int x = 0, y = 0, width = 0, height = 0;
};

// A window's place and size on the screen, as xdotool reports them.
inline bool GetFrame(const std::string& id, Frame* frame)
{
	std::string geometry = Output("xdotool getwindowgeometry --shell " + id);
	for (const char* key : {"X=", "Y=", "WIDTH=", "HEIGHT="}) {
		size_t at = geometry.find(std::string("\n") + key);
		if (at == std::string::npos)
			return false;
		int value = atoi(geometry.c_str() + at + 1 + strlen(key));
		*(key[0] == 'X'   ? &frame->x
		  : key[0] == 'Y' ? &frame->y
		  : key[0] == 'W' ? &frame->width
		                  : &frame->height) = value;
	}
	return true;
}

// Asks a child process to end, and kills it when it has not within five seconds.
inline void EndProcess(pid_t* pid)
{
	if (*pid <= 0)
		return;
	kill(*pid, SIGTERM);
	bigtime_t deadline = system_time() + 5000000;
	while (waitpid(*pid, nullptr, WNOHANG) == 0) {
		if (system_time() > deadline) {
			kill(*pid, SIGKILL);
			waitpid(*pid, nullptr, 0);
			break;
		}
		snooze(20000);
	}
	*pid = -1;
}

// A GTK peer script, running beside the test.
class Peer {
public:
	explicit Peer(const std::vector<std::string>& arguments, const char* name = "drag-source.py")
	{
		int out[2];
		if (pipe(out) != 0)
			return;
		fPid = fork();
		if (fPid == 0) {
			dup2(out[1], STDOUT_FILENO);
			close(out[0]);
			close(out[1]);
			std::string script = std::string(QUERNIX_PEER_SCRIPTS) + "/" + name;
			std::vector<char*> argv;
			argv.push_back((char*)"/usr/bin/python3");
			argv.push_back((char*)script.c_str());
			for (const std::string& a : arguments)
				argv.push_back((char*)a.c_str());
			argv.push_back(nullptr);
			execv(argv[0], argv.data());
			_exit(127);
		}
		close(out[1]);
		fOut = out[0];
	}
	~Peer()
	{
		Kill();
		if (fOut >= 0)
			close(fOut);
	}
	// Waits for a line of the script's output that starts with wanted; the rest goes to *rest.
	bool Expect(const std::string& wanted, int timeoutMs = 8000, std::string* rest = nullptr)
	{
		bigtime_t deadline = system_time() + (bigtime_t)timeoutMs * 1000;
		while (system_time() < deadline) {
			size_t newline = fBuffer.find('\n');
			if (newline != std::string::npos) {
				std::string line = fBuffer.substr(0, newline);
				fBuffer.erase(0, newline + 1);
				if (line.compare(0, wanted.size(), wanted) == 0) {
					if (rest != nullptr)
						*rest = line.substr(wanted.size());
					return true;
				}
				continue;
			}
			pollfd fd = {fOut, POLLIN, 0};
			if (poll(&fd, 1, 100) > 0) {
				char chunk[256];
				ssize_t got = read(fOut, chunk, sizeof(chunk));
				if (got <= 0)
					return false;
				fBuffer.append(chunk, got);
			}
		}
		return false;
	}
	void Kill()
	{
		if (fPid > 0) {
			kill(fPid, SIGKILL);
			waitpid(fPid, nullptr, 0);
			fPid = -1;
		}
	}

private:
	pid_t fPid = -1;
	int fOut = -1;
	std::string fBuffer;
};

// Drags from the peer's window (top left of the screen) to a screen point, as a user would.
inline void DragFromPeerTo(int x, int y)
{
	Shell("xdotool mousemove --sync 50 50 mousedown 1 sleep 0.2 mousemove --sync 60 60 sleep 0.1 "
	      "mousemove --sync 120 120 sleep 0.1 mousemove --sync " +
	      std::to_string(x - 10) + " " + std::to_string(y - 10) + " sleep 0.3 mousemove --sync " +
	      std::to_string(x) + " " + std::to_string(y) + " sleep 0.3 mouseup 1");
}

} // namespace
