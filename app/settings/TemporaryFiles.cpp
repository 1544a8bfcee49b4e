/*
 * Builds file names that carry the process id, and reads that id back later to decide which files
 * may go. Template and UniqueName write the form that OwnerOf parses, so they must change
 * together. Tracked paths are separate: a set under one lock, which this process empties itself.
 */
#include "TemporaryFiles.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <mutex>
#include <set>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

static std::mutex sTrackedLock;
static std::set<std::string> sTracked;

static std::string Prefix(const char* stem)
{
	return std::string(".") + stem + "-";
}

std::string TemporaryFiles::Template(const std::string& folder, const char* stem)
{
	return folder + Prefix(stem) + std::to_string(getpid()) + "-XXXXXX";
}

std::string TemporaryFiles::UniqueName(const std::string& folder, const char* stem)
{
	static std::atomic<unsigned> counter{0};
	// The atomic counter keeps names apart when several threads ask at once.
	return folder + Prefix(stem) + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

void TemporaryFiles::Track(const std::string& path)
{
	std::lock_guard<std::mutex> lock(sTrackedLock);
	sTracked.insert(path);
}

void TemporaryFiles::Untrack(const std::string& path)
{
	std::lock_guard<std::mutex> lock(sTrackedLock);
	sTracked.erase(path);
}

void TemporaryFiles::RemoveTracked()
{
	std::lock_guard<std::mutex> lock(sTrackedLock);
	for (const std::string& path : sTracked)
		unlink(path.c_str());
	sTracked.clear();
}

// The process id in ".stem-<pid>-rest", or 0.
static pid_t OwnerOf(const std::string& name, const std::string& prefix)
{
	if (name.compare(0, prefix.size(), prefix) != 0)
		return 0;
	size_t dash = name.find('-', prefix.size());
	// In ".config-123-ab" the id starts at index 8 and the dash is at 11, giving 123. Nine digits
	// are the limit, as 999999999 still fits in 32 bits.
	if (dash == std::string::npos || dash == prefix.size() || dash - prefix.size() > 9)
		return 0;
	pid_t pid = 0;
	for (size_t i = prefix.size(); i < dash; i++) {
		if (name[i] < '0' || name[i] > '9')
			return 0;
		pid = pid * 10 + (name[i] - '0');
	}
	return pid;
}

void TemporaryFiles::RemoveLeftovers(const std::string& folder, const char* stem)
{
	if (folder.empty())
		return;
	std::string base = folder.back() == '/' ? folder : folder + "/";
	std::string prefix = Prefix(stem);
	DIR* dir = opendir(base.c_str());
	if (dir == nullptr)
		return;
	while (dirent* entry = readdir(dir)) {
		pid_t owner = OwnerOf(entry->d_name, prefix);
		// Signal 0 sends nothing and only tests for the process. ESRCH alone shows that it has
		// ended; EPERM means it exists, so its file stays.
		if (owner <= 0 || owner == getpid() || kill(owner, 0) == 0 || errno != ESRCH)
			continue;
		std::string path = base + entry->d_name;
		struct stat st;
		// lstat does not follow links, so a link with a matching name is left alone.
		if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
			unlink(path.c_str());
	}
	closedir(dir);
}
