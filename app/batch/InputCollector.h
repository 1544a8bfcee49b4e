// The input list of a batch, built as the main window's reader builds its image list: files and
// folders in the order given, walked with the shared InputWalker, paths already listed skipped,
// non-pictures left out when FilterNonImages is on, and the whole list sorted with CompareFunc.
// Whatever a user named that cannot join the list is kept with its reason.
#pragma once

#include <InputWalker.h>

#include <SupportDefs.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

// Orders paths by the position of their last slash: shallower folders first.
int CompareFunc(const std::string& a, const std::string& b);

class InputCollector {
public:
	explicit InputCollector(bool filterNonImages);

	// Adds a file or a folder tree.
	void Add(const char* path);
	// The list, sorted.
	std::vector<std::string> Sorted() const;
	// Entries left out with their reasons, in the order met: a named file that is missing, no
	// regular file or (under the filter rule) no picture; an entry of a folder that could not
	// be read.
	const std::vector<std::pair<std::string, std::string>>& Skipped() const { return fSkipped; }
	// Files of folders left out by the filter rule.
	int32 Filtered() const { return fFiltered; }

private:
	void AddFile(const InputWalker::Found& file);
	bool IsImageOrVideo(const InputWalker::Found& file) const;

	bool fFilterNonImages;
	std::vector<std::string> fList;
	std::set<std::string> fListed;
	std::vector<std::pair<std::string, std::string>> fSkipped;
	int32 fFiltered = 0;
	InputWalker fWalker;
};
