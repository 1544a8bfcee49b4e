/*
 * Collects the files reported by the walker and hands them to the list in runs. Paths still
 * pending are not in the list yet, so the duplicate test asks both. Finish hands over the rest
 * before it sorts, and the destructor does so for a reader that was never finished.
 */
#include "InputReader.h"

#include "ImageListView.h"
#include "InputGlobals.h"

#include <Entry.h>
#include <Messenger.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Window.h>

#include <ConversionFailure.h>

#include <cstdio>
#include <sys/stat.h>

namespace {

// Items reach the list in runs of this many, so that a large tree costs few layouts.
const size_t kRunLength = 512;

} // namespace

InputReader::InputReader(ImageListView* list, BWindow* window, bool filterNonImages)
    : fList(list), fWindow(window), fFilterNonImages(filterNonImages),
      fWalker(
          [this](const InputWalker::Found& file) { AddFile(file.path, file.folder, file.leaf); },
          [](const std::string& path, const std::string& reason) {
	          printf("%s: %s\n", EscapeControls(path).c_str(), reason.c_str());
	          fflush(stdout);
          },
          &InputReader::Canceled)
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
	// Waits in steps of 20000 microseconds, so a cancel is noticed within about 20 ms. On true the
	// caller must unlock the window.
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
	return fWalker.AddNamed(path);
}

void InputReader::AddFile(const std::string& path, int folder, const char* leaf)
{
	// The duplicate test comes first, to spare a listed file the type identification.
	if (Listed(path) || !Accepted(path, folder, leaf))
		return;
	fPending.push_back(path);
	fPendingSet.insert(path);
	if (fPending.size() >= kRunLength)
		Flush();
}

void InputReader::AddListed(const std::string& path)
{
	struct stat st;
	// A path that stat cannot reach is not refused here but goes on to AddFile.
	if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
		printf("%s: not a regular file\n", EscapeControls(path).c_str());
		fflush(stdout);
		return;
	}
	AddFile(path);
}

bool InputReader::Accepted(const std::string& path, int folder, const char* leaf) const
{
	if (!fFilterNonImages)
		return true;
	std::string type = BPrivate::file_type_at(folder, leaf, path);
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
	// Cleared even when the lock was refused: after a cancel or a closed window the pending paths
	// are dropped, not tried again.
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
