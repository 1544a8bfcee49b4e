/*
 * Keeps one remembered folder per kind behind a mutex, and finds the nearest folder on disk for a
 * path that may have gone.
 */
#include "PanelFolders.h"

#include <sys/stat.h>

std::string PanelFolders::Get(Kind kind) const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fFolders[kind];
}

void PanelFolders::Set(Kind kind, const std::string& folder)
{
	std::lock_guard<std::mutex> lock(fLock);
	fFolders[kind] = folder;
}

std::string PanelFolders::Existing(Kind kind) const
{
	// Get returns a copy and has released the lock by then, so the disk is searched without
	// holding it.
	return NearestExistingFolder(Get(kind));
}

std::string NearestExistingFolder(const std::string& folder)
{
	if (folder.empty() || folder[0] != '/')
		return std::string();
	std::string candidate = folder;
	while (true) {
		struct stat st;
		if (stat(candidate.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
			return candidate;
		// Trailing slashes are skipped before the cut: "/a/b/" becomes "/a", and then "/". If even
		// "/" fails the test, the loop ends with an empty string.
		size_t slash = candidate.find_last_of('/', candidate.find_last_not_of('/'));
		if (slash == std::string::npos || candidate == "/")
			return std::string();
		candidate = slash == 0 ? "/" : candidate.substr(0, slash);
	}
}
