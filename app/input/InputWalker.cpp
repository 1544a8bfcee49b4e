#include "InputWalker.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder is opened for its listing only; never waits on anything that is not one.
const int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;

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
	return AddFollowed(path, true);
}

// A named path or a link of a folder, with every link resolved: a loop or a dangling link says
// so here, and what it leads to is given under the target's path.
bool InputWalker::AddFollowed(const std::string& path, bool named)
{
	std::string resolved = Resolved(path);
	struct stat st;
	if (resolved.empty() || stat(resolved.c_str(), &st) != 0) {
		fSkipped(path, strerror(errno));
		return true;
	}
	return AddTarget(path, resolved, st, named);
}

// A named path or a link's target, by its resolved path and its stat.
bool InputWalker::AddTarget(const std::string& given, const std::string& resolved,
                            const struct stat& st, bool named)
{
	if (S_ISDIR(st.st_mode)) {
		if (!fVisited.insert({st.st_dev, st.st_ino}).second)
			return true;
		int fd = open(resolved.c_str(), kFolderFlags);
		if (fd < 0) {
			fSkipped(resolved, strerror(errno));
			return true;
		}
		return ReadFolder(fd, resolved);
	}
	if (S_ISREG(st.st_mode))
		fFound({resolved, named, -1, nullptr});
	else if (named)
		fSkipped(given, "not a regular file");
	// A FIFO, socket or device reached through a link in a folder is no picture: left out.
	return true;
}

bool InputWalker::ReadFolder(int fd, const std::string& path)
{
	std::unique_ptr<DIR, FolderCloser> dir(fdopendir(fd));
	if (dir == nullptr) {
		int error = errno;
		close(fd);
		fSkipped(path, strerror(error));
		return true;
	}
	std::string prefix = path.back() == '/' ? path : path + "/";
	for (;;) {
		if (Canceled())
			return false;
		errno = 0;
		struct dirent* entry = readdir(dir.get());
		if (entry == nullptr) {
			if (errno != 0)
				fSkipped(path, strerror(errno));
			return true;
		}
		if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
			continue;
		std::string entryPath = prefix + entry->d_name;
		if (entryPath.size() >= PATH_MAX) {
			fSkipped(entryPath, strerror(ENAMETOOLONG));
			continue;
		}
		unsigned char type = entry->d_type;
		if (fEntryTypesIgnored)
			type = DT_UNKNOWN;
		if (!AddEntry(dirfd(dir.get()), entryPath, entry->d_name, type, false))
			return false;
	}
}

// typeFromStat: the type was read now, not taken from the listing.
bool InputWalker::AddEntry(int folder, const std::string& path, const char* leaf,
                           unsigned char type, bool typeFromStat)
{
	if (type == DT_UNKNOWN) {
		struct stat st;
		if (fstatat(folder, leaf, &st, AT_SYMLINK_NOFOLLOW) != 0) {
			fSkipped(path, strerror(errno));
			return true;
		}
		type = IFTODT(st.st_mode);
		typeFromStat = true;
	}
	switch (type) {
	case DT_REG:
		fFound({path, false, folder, leaf});
		return true;
	case DT_DIR:
		return AddSubfolder(folder, path, leaf, typeFromStat);
	case DT_LNK:
		return AddFollowed(path, false);
	default:
		// A FIFO, socket or device found in a folder is no picture: left out.
		return true;
	}
}

bool InputWalker::AddSubfolder(int folder, const std::string& path, const char* leaf,
                               bool typeFromStat)
{
	int fd = openat(folder, leaf, kFolderFlags | O_NOFOLLOW);
	struct stat st;
	if (fd < 0) {
		int error = errno;
		// No longer a folder since it was listed: taken for what it is now.
		if ((error == ENOTDIR || error == ELOOP) && !typeFromStat)
			return AddEntry(folder, path, leaf, DT_UNKNOWN, true);
		// An unreadable folder is named once, however often it is reached.
		if (fstatat(folder, leaf, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
		    !fVisited.insert({st.st_dev, st.st_ino}).second)
			return true;
		fSkipped(path, strerror(error));
		return true;
	}
	if (fstat(fd, &st) != 0) {
		fSkipped(path, strerror(errno));
		close(fd);
		return true;
	}
	if (!fVisited.insert({st.st_dev, st.st_ino}).second) {
		close(fd);
		return true;
	}
	return ReadFolder(fd, path);
}
