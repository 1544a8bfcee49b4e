// Walks the files and folders a user gives, for the window's readers and quernix-batch alike.
// Nothing is opened for reading on the way, so a FIFO, socket or device never blocks the walk:
// one that was named is refused with its name, one found in a folder is left out. An entry that
// cannot be read (a link loop, a path too long, a folder without read permission) is named
// with its reason and the walk goes on. Links are followed and their files given under the
// target's path, so that one file reached two ways comes once; each folder is read once, so a
// link to a folder above ends.
//
// Folders are read through descriptors, each entry relative to its folder; the entry types of
// the listing spare a stat for plain files, and a listing without them is stat-ed entry by entry.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <utility>

#include <sys/types.h>

class InputWalker {
public:
	// A regular file, by its path with every link resolved; named: given by the user rather than
	// found in a folder. A file found in a folder also comes as leaf in the folder open as the
	// descriptor folder, valid during the call, so that it can be opened without walking its
	// path again (openat with O_NOFOLLOW and O_NONBLOCK: the entry may have changed since it was
	// listed); a named file or a link's target comes with -1 and null.
	struct Found {
		const std::string& path;
		bool named;
		int folder;
		const char* leaf;
	};
	using FileFound = std::function<void(const Found& file)>;
	// An entry left out, and why.
	using EntrySkipped = std::function<void(const std::string& path, const std::string& reason)>;
	// Asked between entries: true stops the walk.
	using CancelAsked = std::function<bool()>;

	InputWalker(FileFound found, EntrySkipped skipped, CancelAsked canceled = nullptr);

	// A file or a folder the user named (links followed). False once a cancel was asked for.
	bool AddNamed(const std::string& path);

	// Reads every entry's type with a stat, as on a file system whose listings carry none.
	void SetEntryTypesIgnored(bool ignored) { fEntryTypesIgnored = ignored; }

private:
	bool AddFollowed(const std::string& path, bool named);
	bool AddTarget(const std::string& given, const std::string& resolved, const struct stat& st,
	               bool named);
	bool AddEntry(int folder, const std::string& path, const char* leaf, unsigned char type,
	              bool typeFromStat);
	bool AddSubfolder(int folder, const std::string& path, const char* leaf, bool typeFromStat);
	bool ReadFolder(int fd, const std::string& path);
	bool Canceled() const { return fCanceled && fCanceled(); }

	FileFound fFound;
	EntrySkipped fSkipped;
	CancelAsked fCanceled;
	std::set<std::pair<dev_t, ino_t>> fVisited;
	bool fEntryTypesIgnored = false;
};
