// Adds files and folder trees to the image list for one reader thread: skips paths already
// listed, applies the filter rule, never enters a folder twice (so a link to a parent folder
// ends), and hands new items to the list in runs, each under one window lock.
#pragma once

#include <MimeType.h>

#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

class BWindow;
class ImageListView;

class InputReader {
public:
	// filterNonImages: add only files whose type is an image or a video type.
	InputReader(ImageListView* list, BWindow* window, bool filterNonImages);
	~InputReader();

	// A file or a folder (links followed). False once a cancel was asked for.
	bool Add(const char* path);
	// A file under the filter rule, unless it is listed already.
	void AddFile(const std::string& path);
	// Every file of the folder tree, in the order of the file system.
	bool AddFolder(const std::string& folder);
	// Hands over what is pending; sorts the whole list when sort is set.
	void Finish(bool sort);

	bool Listed(const std::string& path) const;
	static bool Canceled();
	// Locks the window for a reader thread; gives up once the reader is asked to stop (or the
	// window is gone), so that a window that waits for its reader at quit never waits for ever.
	static bool LockWindow(BWindow* window);

private:
	bool Accepted(const std::string& path) const;
	// The folder walk, given the folder's stat so that no entry is stat'ed twice.
	bool AddFolder(const std::string& folder, const struct stat& st);
	void Flush();

	ImageListView* fList;
	BWindow* fWindow;
	bool fFilterNonImages;
	BMimeType fImage{"image"};
	BMimeType fVideo{"video"};
	std::vector<std::string> fPending;
	std::unordered_set<std::string> fPendingSet;
	std::set<std::pair<dev_t, ino_t>> fVisited;
};
