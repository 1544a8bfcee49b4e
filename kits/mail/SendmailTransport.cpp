/*
 * Runs the local sendmail program as a child process with one pipe to its input and one from its
 * output. SendWithSendmail finds the program, starts it, writes the message with LF line ends,
 * closes that pipe, and then collects what the program says and its exit status. The order
 * matters: the child sees the end of the message only once the write end is closed, and ReadAll
 * returns only once the child's side of the output pipe is closed.
 */
#include "MailTransport.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string FindSendmail()
{
	std::string path = getenv("PATH") != nullptr ? getenv("PATH") : "";
	// The usual folders come last, so a sendmail on PATH wins.
	path += ":/usr/sbin:/usr/lib";
	size_t start = 0;
	while (start <= path.size()) {
		size_t colon = path.find(':', start);
		std::string folder =
		    path.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
		// An empty PATH entry means the current folder to a shell; here it is skipped.
		if (!folder.empty()) {
			std::string candidate = folder + "/sendmail";
			if (access(candidate.c_str(), X_OK) == 0)
				return candidate;
		}
		if (colon == std::string::npos)
			break;
		start = colon + 1;
	}
	return std::string();
}

// Local mail programs take lines ended by LF.
std::string LocalLineEnds(const std::string& message)
{
	std::string local;
	local.reserve(message.size());
	for (size_t i = 0; i < message.size(); i++) {
		// Only a CR directly before an LF is dropped, so "a\r\nb" becomes "a\nb" and a lone CR
		// stays.
		if (message[i] == '\r' && i + 1 < message.size() && message[i + 1] == '\n')
			continue;
		local.push_back(message[i]);
	}
	return local;
}

// Writes everything, with SIGPIPE held back in this thread: a program that ends early must
// give an error, not end ours.
bool WriteAll(int fd, const std::string& bytes)
{
	sigset_t pipe;
	sigset_t previous;
	sigemptyset(&pipe);
	sigaddset(&pipe, SIGPIPE);
	pthread_sigmask(SIG_BLOCK, &pipe, &previous);
	size_t done = 0;
	bool ok = true;
	while (done < bytes.size()) {
		ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0) {
			ok = false;
			break;
		}
		// A pipe may take only part of the bytes, so the next write goes on from here.
		done += (size_t)written;
	}
	if (!ok) {
		struct timespec none = {0, 0};
		// The failed write left a SIGPIPE pending; it is taken off here without waiting, as
		// restoring the old mask would otherwise deliver it and by default end the process.
		sigtimedwait(&pipe, nullptr, &none);
	}
	pthread_sigmask(SIG_SETMASK, &previous, nullptr);
	return ok;
}

std::string ReadAll(int fd)
{
	std::string text;
	char buffer[1024];
	for (;;) {
		ssize_t got = read(fd, buffer, sizeof(buffer));
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			break;
		// Reading goes on after 4096 bytes though the rest is discarded, so a talkative program
		// does not block on a full pipe.
		if (text.size() < 4096)
			text.append(buffer, (size_t)got);
	}
	while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
		text.pop_back();
	return text;
}

} // namespace

status_t SendWithSendmail(const std::string& message, std::string* error)
{
	std::string program = FindSendmail();
	if (program.empty()) {
		*error = "No mail service is set up: there is no sendmail program and no mail server "
		         "in the mail settings.";
		return B_MAIL_NO_DAEMON;
	}
	int input[2];
	int output[2];
	// Close-on-exec keeps the raw pipe ends out of the child; the dup2 copies below lack the flag.
	// A child holding its own copy of input[1] would wait for an end that does not come.
	if (pipe2(input, O_CLOEXEC) != 0)
		return B_ERROR;
	if (pipe2(output, O_CLOEXEC) != 0) {
		close(input[0]);
		close(input[1]);
		return B_ERROR;
	}
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
	posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
	posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
	// With -i a line holding a single dot does not end the message.
	char* const argv[] = {const_cast<char*>("sendmail"), const_cast<char*>("-t"),
	                      const_cast<char*>("-i"), nullptr};
	pid_t child = -1;
	int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
	posix_spawn_file_actions_destroy(&actions);
	// Our copies of the child's ends must go: output[1] left open would keep ReadAll waiting, and
	// input[0] left open would hide from WriteAll that the child has gone.
	close(input[0]);
	close(output[1]);
	if (spawned != 0) {
		close(input[1]);
		close(output[0]);
		*error = "The mail program " + program + " could not be started: " + strerror(spawned);
		return B_MAIL_NO_DAEMON;
	}
	bool written = WriteAll(input[1], LocalLineEnds(message));
	close(input[1]);
	std::string said = ReadAll(output[0]);
	close(output[0]);
	int status = 0;
	while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
	}
	// An exit status of 0 is not enough: a program that stopped reading before the end did not get
	// the whole message.
	if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && written)
		return B_OK;
	std::string reason = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
	                                       : std::string("it ended unexpectedly");
	*error = "The mail program refused the message (" + reason + ")" +
	         (said.empty() ? std::string(".") : ": " + said);
	return B_MAIL_INVALID_MAIL;
}
