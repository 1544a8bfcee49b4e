#include "InputWalker.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace {

// The path with every link resolved, or "" with errno set.
std::string Resolved(const std::string& path)
{
	if (path.size() >= PATH_MAX) {
		errno = ENAMETOOLONG;
		return std::string();
	}
	std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
	return real != nullptr ? std::string(real.get()) : std::string();
}

struct FolderCloser {
	void operator()(DIR* dir) const { closedir(dir); }
};

} // namespace

InputWalker::InputWalker(FileFound found, EntrySkipped skipped, CancelAsked canceled)
    : fFound(std::move(found)), fSkipped(std::move(skipped)), fCanceled(std::move(canceled))
{
}

bool InputWalker::AddNamed(const std::string& path)
{
	if (Canceled())
		return false;
	std::string resolved = Resolved(path);
	struct stat st;
	if (resolved.empty() || stat(resolved.c_str(), &st) != 0) {
		fSkipped(path, strerror(errno));
		return true;
	}
	if (S_ISDIR(st.st_mode))
		return AddFolder(resolved, st.st_dev, st.st_ino);
	if (!S_ISREG(st.st_mode)) {
		fSkipped(path, "not a regular file");
		return true;
	}
	fFound(resolved, true);
	return true;
}

bool InputWalker::AddFolder(const std::string& folder, dev_t device, ino_t inode)
{
	if (!fVisited.insert({device, inode}).second)
		return true;
	std::unique_ptr<DIR, FolderCloser> dir(opendir(folder.c_str()));
	if (dir == nullptr) {
		fSkipped(folder, strerror(errno));
		return true;
	}
	std::string prefix = folder.back() == '/' ? folder : folder + "/";
	for (;;) {
		if (Canceled())
			return false;
		errno = 0;
		struct dirent* entry = readdir(dir.get());
		if (entry == nullptr) {
			if (errno != 0)
				fSkipped(folder, strerror(errno));
			return true;
		}
		if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
			continue;
		std::string path = prefix + entry->d_name;
		struct stat st;
		if (path.size() >= PATH_MAX) {
			fSkipped(path, strerror(ENAMETOOLONG));
			continue;
		}
		if (lstat(path.c_str(), &st) != 0) {
			fSkipped(path, strerror(errno));
			continue;
		}
		if (S_ISLNK(st.st_mode)) {
			// Listed under the target's path; a loop or a dangling link says so here.
			std::string target = Resolved(path);
			if (target.empty() || stat(target.c_str(), &st) != 0) {
				fSkipped(path, strerror(errno));
				continue;
			}
			path = target;
		}
		if (S_ISDIR(st.st_mode)) {
			if (!AddFolder(path, st.st_dev, st.st_ino))
				return false;
		} else if (S_ISREG(st.st_mode)) {
			fFound(path, false);
		}
		// A FIFO, socket or device found in a folder is no picture: left out.
	}
}
