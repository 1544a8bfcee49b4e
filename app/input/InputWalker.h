// Walks the files and folders a user gives, for the window's readers and quernix-batch alike.
// Nothing is opened for reading on the way, so a FIFO, socket or device never blocks the walk:
// one that was named is refused with its name, one found in a folder is left out. An entry that
// cannot be read (a link loop, a path too long, a folder without read permission) is named
// with its reason and the walk goes on. Links are followed and their files given under the
// target's path, so that one file reached two ways comes once; each folder is read once, so a
// link to a folder above ends.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <utility>

#include <sys/types.h>

class InputWalker {
public:
	// A regular file, by its path with every link resolved; named: given by the user rather
	// than found in a folder.
	using FileFound = std::function<void(const std::string& path, bool named)>;
	// An entry left out, and why.
	using EntrySkipped = std::function<void(const std::string& path, const std::string& reason)>;
	// Asked between entries: true stops the walk.
	using CancelAsked = std::function<bool()>;

	InputWalker(FileFound found, EntrySkipped skipped, CancelAsked canceled = nullptr);

	// A file or a folder the user named (links followed). False once a cancel was asked for.
	bool AddNamed(const std::string& path);

private:
	bool AddFolder(const std::string& folder, dev_t device, ino_t inode);
	bool Canceled() const { return fCanceled && fCanceled(); }

	FileFound fFound;
	EntrySkipped fSkipped;
	CancelAsked fCanceled;
	std::set<std::pair<dev_t, ino_t>> fVisited;
};
