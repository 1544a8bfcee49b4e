// The input list of a batch, built as the main window's reader builds its image list: files and
// folders in the order given, folders read recursively (links followed, each folder once), paths
// already listed skipped, non-pictures left out when FilterNonImages is on, and the whole list
// sorted with CompareFunc.
#pragma once

#include <SupportDefs.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

// Orders paths by the position of their last slash: shallower folders first.
int CompareFunc(const std::string& a, const std::string& b);

class InputCollector {
public:
	explicit InputCollector(bool filterNonImages) : fFilterNonImages(filterNonImages) {}

	// Adds a file or a folder tree; false when path names nothing.
	bool Add(const char* path);
	// The list, sorted.
	std::vector<std::string> Sorted() const;
	// Files left out by the filter rule.
	int32 Filtered() const { return fFiltered; }

private:
	void AddFolder(const std::string& path);
	void AddFile(const std::string& path);
	bool IsImageOrVideo(const std::string& path) const;

	bool fFilterNonImages;
	std::vector<std::string> fList;
	std::set<std::string> fListed;
	std::set<std::pair<dev_t, ino_t>> fVisitedFolders;
	int32 fFiltered = 0;
};
