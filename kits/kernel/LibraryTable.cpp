/*
 * Opens shared libraries and looks up functions in them, all or nothing: the first one not found
 * leaves a status and a message in the table and an empty result. Check copies that message into a
 * per-thread string, which take_library_error returns and clears. Load closes no handle, so the
 * pointers it returns stay valid.
 */
#include "LibraryTable.h"

#include <Errors.h>

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <utility>

namespace BPrivate {

static thread_local std::string tLastError;

status_t LibraryTable::Check() const
{
	if (fStatus != B_OK)
		tLastError = fError;
	return fStatus;
}

std::string take_library_error()
{
	return std::exchange(tLastError, std::string());
}

static std::mutex sReplacementLock;

// Callers hold sReplacementLock for as long as they use the returned map.
static std::map<std::string, std::string>& Replacements()
{
	static std::map<std::string, std::string> replacements;
	return replacements;
}

void LibraryTable::ReplaceForTest(const std::string& soname, const std::string& replacement)
{
	std::lock_guard<std::mutex> lock(sReplacementLock);
	Replacements()[soname] = replacement;
}

static std::string FileFor(const std::string& soname)
{
	std::lock_guard<std::mutex> lock(sReplacementLock);
	auto replaced = Replacements().find(soname);
	return replaced != Replacements().end() ? replaced->second : soname;
}

std::vector<void*> LibraryTable::Load(const std::vector<std::string>& sonames,
                                      const std::vector<const char*>& names)
{
	std::vector<void*> handles;
	for (const std::string& soname : sonames) {
		// Bound at once: a library that lacks what another needs fails here, not in mid-use.
		void* handle = dlopen(FileFor(soname).c_str(), RTLD_NOW | RTLD_LOCAL);
		if (handle == nullptr) {
			fStatus = B_MISSING_LIBRARY;
			fError = dlerror();
			return {};
		}
		handles.push_back(handle);
	}
	std::vector<void*> found;
	for (const char* name : names) {
		void* function = nullptr;
		// Libraries are searched in the order of sonames, and the first that has the name wins.
		for (size_t i = 0; i < handles.size() && function == nullptr; i++)
			function = dlsym(handles[i], name);
		if (function == nullptr) {
			fStatus = B_MISSING_SYMBOL;
			fError = std::string(name) + " is missing from ";
			// Comparing addresses finds the first element, which gets no comma before it.
			for (const std::string& soname : sonames)
				fError += (&soname == &sonames.front() ? "" : ", ") + soname;
			return {};
		}
		found.push_back(function);
	}
	fStatus = B_OK;
	return found;
}

} // namespace BPrivate
