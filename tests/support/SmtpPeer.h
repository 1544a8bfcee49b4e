// A loopback SMTP server for tests (smtp-server.py beside this file, on Debian's python3-aiosmtpd):
// it keeps each message it accepts as received, decoded, and with its envelope.
#pragma once

#include "WaitUntil.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace smtp_peer {

inline std::string ReadFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

} // namespace smtp_peer

// The loopback server, started for one test and stopped with it.
class SmtpPeer {
public:
	explicit SmtpPeer(const std::string& folder, const std::string& cert = "",
	                  const std::string& key = "")
	    : fFolder(folder)
	{
		int out[2];
		if (pipe(out) != 0)
			return;
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
		posix_spawn_file_actions_addclose(&actions, out[0]);
		std::string script = QUERNIX_SOURCE_DIR "/tests/support/smtp-server.py";
		std::vector<const char*> argv = {"/usr/bin/python3", script.c_str(), folder.c_str()};
		if (!cert.empty()) {
			argv.push_back(cert.c_str());
			argv.push_back(key.c_str());
		}
		argv.push_back(nullptr);
		posix_spawn(&fPid, argv[0], &actions, nullptr, const_cast<char**>(argv.data()), environ);
		posix_spawn_file_actions_destroy(&actions);
		close(out[1]);
		FILE* said = fdopen(out[0], "r");
		if (said != nullptr && fscanf(said, "%d", &fPort) != 1)
			fPort = 0;
		if (said != nullptr)
			fclose(said);
	}
	~SmtpPeer()
	{
		if (fPid > 0) {
			kill(fPid, SIGTERM);
			waitpid(fPid, nullptr, 0);
		}
	}

	int Port() const { return fPort; }
	// The nth message received (from 1): what it holds, once it is there.
	bool Received(int n, std::string* raw, std::string* body, std::string* envelope,
	              bigtime_t patience = 15000000) const
	{
		std::string base = fFolder + "/" + std::to_string(n);
		if (!WaitUntil([&] { return access((base + ".eml").c_str(), F_OK) == 0; }, patience))
			return false;
		*raw = smtp_peer::ReadFile(base + ".eml");
		*body = smtp_peer::ReadFile(base + ".txt");
		*envelope = smtp_peer::ReadFile(base + ".env");
		return true;
	}

private:
	std::string fFolder;
	pid_t fPid = -1;
	int fPort = 0;
};

// Puts Debian's msmtp on PATH as the sendmail program, delivering to the peer's port; the link
// goes into binFolder, the account into $HOME/.msmtprc.
inline bool UseMsmtpAsSendmail(const std::string& binFolder, int port)
{
	mkdir(binFolder.c_str(), 0700);
	std::string link = binFolder + "/sendmail";
	unlink(link.c_str());
	if (symlink("/usr/bin/msmtp", link.c_str()) != 0)
		return false;
	const char* path = getenv("PATH");
	setenv("PATH", (binFolder + ":" + (path != nullptr ? path : "/usr/bin:/bin")).c_str(), 1);
	std::string rc = std::string(getenv("HOME")) + "/.msmtprc";
	{
		std::ofstream out(rc, std::ios::trunc);
		out << "account default\nhost 127.0.0.1\nport " << port
		    << "\nfrom tester@quernix.example\nauth off\ntls off\n";
	}
	return chmod(rc.c_str(), 0600) == 0;
}
