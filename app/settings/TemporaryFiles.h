// Hidden temporary files carry the id of the process that made them (".stem-<pid>-..."): a later
// start removes those of processes that have ended (killed, or quit in the middle of a batch)
// and leaves those of a program still running; a process that ends at once removes its own.
#pragma once

#include <string>

class TemporaryFiles {
public:
	// folder + ".stem-<pid>-XXXXXX", a template for mkstemp; folder ends in a slash.
	static std::string Template(const std::string& folder, const char* stem);
	// folder + ".stem-<pid>-<n>", a name no other call of this process gives.
	static std::string UniqueName(const std::string& folder, const char* stem);

	// The named temporary files in use, removed by RemoveTracked.
	static void Track(const std::string& path);
	static void Untrack(const std::string& path);
	static void RemoveTracked();

	// Removes the files ".stem-<pid>-*" in folder whose process has ended.
	static void RemoveLeftovers(const std::string& folder, const char* stem);
};
