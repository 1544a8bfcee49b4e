#include "InputCollector.h"

#include <Directory.h>
#include <Entry.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Path.h>

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

int CompareFunc(const std::string& a, const std::string& b)
{
	size_t x = a.rfind('/');
	size_t y = b.rfind('/');
	long first = x == std::string::npos ? -1 : (long)x;
	long second = y == std::string::npos ? -1 : (long)y;
	return first < second ? -1 : (first > second ? 1 : 0);
}

bool InputCollector::Add(const char* path)
{
	BEntry entry(path, true);
	BPath resolved;
	struct stat st;
	if (entry.InitCheck() != B_OK || !entry.Exists() || entry.GetPath(&resolved) != B_OK ||
	    entry.GetStat(&st) != B_OK) {
		return false;
	}
	std::string full(resolved.Path());
	if (fListed.count(full) != 0)
		return true;
	if (S_ISDIR(st.st_mode))
		AddFolder(full);
	else
		AddFile(full);
	return true;
}

void InputCollector::AddFolder(const std::string& path)
{
	struct stat st;
	if (stat(path.c_str(), &st) != 0)
		return;
	// A link back to a folder above would make the walk endless: each folder is read once.
	if (!fVisitedFolders.insert({st.st_dev, st.st_ino}).second)
		return;
	BDirectory folder(path.c_str());
	if (folder.InitCheck() != B_OK)
		return;
	BEntry entry;
	while (folder.GetNextEntry(&entry, true) == B_OK) {
		BPath child;
		struct stat childStat;
		if (entry.GetPath(&child) != B_OK || entry.GetStat(&childStat) != B_OK)
			continue;
		std::string childPath(child.Path());
		if (S_ISDIR(childStat.st_mode))
			AddFolder(childPath);
		else if (fListed.count(childPath) == 0)
			AddFile(childPath);
	}
}

bool InputCollector::IsImageOrVideo(const std::string& path) const
{
	std::string type = BPrivate::file_type(path.c_str());
	return type.starts_with("image/") || type.starts_with("video/");
}

void InputCollector::AddFile(const std::string& path)
{
	if (fFilterNonImages && !IsImageOrVideo(path)) {
		fFiltered++;
		return;
	}
	fList.push_back(path);
	fListed.insert(path);
}

std::vector<std::string> InputCollector::Sorted() const
{
	std::vector<std::string> list = fList;
	std::stable_sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
		return CompareFunc(a, b) < 0;
	});
	return list;
}
