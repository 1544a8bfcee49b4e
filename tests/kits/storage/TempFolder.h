// A fresh folder for one test, below the test's own home, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class TempFolder {
public:
	TempFolder()
	{
		const char* home = getenv("HOME");
		std::string pattern = std::string(home != nullptr ? home : "/tmp") + "/storage-XXXXXX";
		char* made = mkdtemp(pattern.data());
		EXPECT_NE(made, nullptr);
		fPath = pattern;
	}
	~TempFolder() { std::filesystem::remove_all(fPath); }

	const std::string& Path() const { return fPath; }
	std::string operator/(const std::string& leaf) const { return fPath + "/" + leaf; }

	// Writes a file below the folder (making its folders) and gives its path.
	std::string Write(const std::string& leaf, const std::string& contents) const
	{
		std::string path = *this / leaf;
		std::filesystem::create_directories(std::filesystem::path(path).parent_path());
		std::ofstream(path, std::ios::binary) << contents;
		return path;
	}

private:
	std::string fPath;
};
