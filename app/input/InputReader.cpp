#include "InputReader.h"

#include "ImageListView.h"
#include "InputGlobals.h"

#include <Entry.h>
#include <Messenger.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Window.h>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// Items reach the list in runs of this many, so that a large tree costs few layouts.
const size_t kRunLength = 512;

} // namespace

InputReader::InputReader(ImageListView* list, BWindow* window, bool filterNonImages)
    : fList(list), fWindow(window), fFilterNonImages(filterNonImages)
{
}

InputReader::~InputReader()
{
	Flush();
}

bool InputReader::Canceled()
{
	return gCancelFileDrop;
}

bool InputReader::LockWindow(BWindow* window)
{
	BMessenger messenger(window);
	while (messenger.LockTargetWithTimeout(20000) != B_OK) {
		if (!messenger.IsValid() || Canceled())
			return false;
	}
	return true;
}

bool InputReader::Listed(const std::string& path) const
{
	return fPendingSet.count(path) > 0 || fList->HasPath(path);
}

bool InputReader::Add(const char* path)
{
	if (Canceled())
		return false;
	struct stat st;
	if (stat(path, &st) != 0)
		return true;
	if (S_ISDIR(st.st_mode))
		return AddFolder(path, st);
	AddFile(path);
	return true;
}

void InputReader::AddFile(const std::string& path)
{
	if (Listed(path) || !Accepted(path))
		return;
	fPending.push_back(path);
	fPendingSet.insert(path);
	if (fPending.size() >= kRunLength)
		Flush();
}

bool InputReader::AddFolder(const std::string& folder)
{
	struct stat st;
	if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
		return true;
	return AddFolder(folder, st);
}

bool InputReader::AddFolder(const std::string& folder, const struct stat& st)
{
	if (!fVisited.insert({st.st_dev, st.st_ino}).second)
		return true;
	DIR* dir = opendir(folder.c_str());
	if (dir == nullptr)
		return true;
	std::string prefix = folder;
	if (prefix.empty() || prefix.back() != '/')
		prefix.push_back('/');
	bool going = true;
	while (struct dirent* entry = readdir(dir)) {
		if (Canceled()) {
			going = false;
			break;
		}
		std::string name = entry->d_name;
		if (name == "." || name == "..")
			continue;
		std::string path = prefix + name;
		struct stat child;
		if (stat(path.c_str(), &child) != 0)
			continue;
		if (S_ISDIR(child.st_mode)) {
			if (!AddFolder(path, child)) {
				going = false;
				break;
			}
		} else {
			AddFile(path);
		}
	}
	closedir(dir);
	return going;
}

bool InputReader::Accepted(const std::string& path) const
{
	if (!fFilterNonImages)
		return true;
	std::string type = BPrivate::file_type(path.c_str());
	return !type.empty() && (fImage.Contains(type.c_str()) || fVideo.Contains(type.c_str()));
}

void InputReader::Flush()
{
	if (fPending.empty())
		return;
	if (fWindow == nullptr) {
		// A list of no window (benchmarks, tools) has nobody to lock it against.
		fList->AddPaths(fPending);
	} else if (LockWindow(fWindow)) {
		fList->AddPaths(fPending);
		fWindow->Unlock();
	}
	fPending.clear();
	fPendingSet.clear();
}

void InputReader::Finish(bool sort)
{
	Flush();
	if (!sort)
		return;
	if (fWindow == nullptr) {
		fList->SortByFolder();
	} else if (LockWindow(fWindow)) {
		fList->SortByFolder();
		fWindow->Unlock();
	}
}
