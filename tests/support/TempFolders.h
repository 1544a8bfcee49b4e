// A fresh folder below /tmp for one test's files, and what a folder holds.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <vector>

inline std::string TempFolder(const char* tag)
{
	std::string pattern = std::string("/tmp/quernix-") + tag + "-XXXXXX";
	std::vector<char> name(pattern.begin(), pattern.end());
	name.push_back('\0');
	const char* made = mkdtemp(name.data());
	return made != nullptr ? std::string(made) : std::string();
}

// The names in a folder, "." and ".." left out, sorted.
inline std::vector<std::string> FolderNames(const std::string& folder)
{
	std::vector<std::string> names;
	if (DIR* dir = opendir(folder.c_str())) {
		while (dirent* entry = readdir(dir)) {
			std::string name = entry->d_name;
			if (name != "." && name != "..")
				names.push_back(name);
		}
		closedir(dir);
	}
	std::sort(names.begin(), names.end());
	return names;
}
