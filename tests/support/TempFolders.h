// A fresh folder below /tmp for one test's files.
#pragma once

#include <cstdlib>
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
