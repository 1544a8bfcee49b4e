// Adds files and folder trees to the image list for one reader thread: walks them with the
// shared InputWalker (special files left out, unreadable entries said on standard output with
// their reason, links listed under their targets, each folder read once), skips paths already
// listed, applies the filter rule, and hands new items to the list in runs, each under one
// window lock.
#pragma once

#include "InputWalker.h"

#include <MimeType.h>

#include <string>
#include <unordered_set>
#include <vector>

class BWindow;
class ImageListView;

class InputReader {
public:
	// filterNonImages: add only files whose type is an image or a video type.
	InputReader(ImageListView* list, BWindow* window, bool filterNonImages);
	~InputReader();

	// A file or a folder (links followed), every file of a folder tree in the order of the file
	// system. False once a cancel was asked for.
	bool Add(const char* path);
	// A file under the filter rule, unless it is listed already; a file the walk found in a
	// folder is identified through that folder's descriptor.
	void AddFile(const std::string& path, int folder = -1, const char* leaf = nullptr);
	// A line of an image list file: as AddFile, but a FIFO, socket or device is refused with its
	// name, never listed where a worker or the thumbnail would open it.
	void AddListed(const std::string& path);
	// Hands over what is pending; sorts the whole list when sort is set.
	void Finish(bool sort);

	bool Listed(const std::string& path) const;
	static bool Canceled();
	// Locks the window for a reader thread; gives up once the reader is asked to stop (or the
	// window is gone), so that a window that waits for its reader at quit never waits for ever.
	static bool LockWindow(BWindow* window);

private:
	bool Accepted(const std::string& path, int folder, const char* leaf) const;
	void Flush();

	ImageListView* fList;
	BWindow* fWindow;
	bool fFilterNonImages;
	BMimeType fImage{"image"};
	BMimeType fVideo{"video"};
	std::vector<std::string> fPending;
	std::unordered_set<std::string> fPendingSet;
	InputWalker fWalker;
};
