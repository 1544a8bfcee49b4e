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
	~TempFolder()
	{
		// A helper the kit started (the desktop's MIME cache update) may still be writing.
		for (int attempt = 0; attempt < 100; attempt++) {
			std::error_code error;
			std::filesystem::remove_all(fPath, error);
			if (!error && !std::filesystem::exists(fPath))
				return;
			usleep(10000);
		}
	}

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

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
public:
	ScopedEnv(const char* name, const char* value) : fName(name)
	{
		const char* old = getenv(name);
		fHad = old != nullptr;
		if (fHad)
			fOld = old;
		if (value != nullptr)
			setenv(name, value, 1);
		else
			unsetenv(name);
	}
	~ScopedEnv()
	{
		if (fHad)
			setenv(fName.c_str(), fOld.c_str(), 1);
		else
			unsetenv(fName.c_str());
	}

private:
	std::string fName;
	std::string fOld;
	bool fHad = false;
};
