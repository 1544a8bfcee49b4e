// A table of a shared library's functions, looked up when they are first needed, for code whose
// program should not wait at its start for the dynamic loader to map that library and all that
// it pulls in. A table derives from LibraryTable, declares its members with QX_LIBRARY_POINTER
// from one list of the functions' names (each typed by the function's own declaration), and fills
// them from Load with QX_LIBRARY_NAME and QX_LIBRARY_TAKE; QX_LIBRARY_SONAMES names what it opens.
#pragma once

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace BPrivate {

class LibraryTable {
public:
	// B_OK; B_MISSING_LIBRARY or B_MISSING_SYMBOL when a library or a function was not found,
	// and then every function of the table is null.
	status_t Status() const { return fStatus; }
	// What was not found, for a person: the loader's own words.
	const std::string& Error() const { return fError; }

	// Tests only, before the library's first use: the file that is opened in place of soname
	// (one that does not exist, or a library that lacks the functions).
	static void ReplaceForTest(const std::string& soname, const std::string& replacement);

protected:
	// Opens each of sonames (each after those it needs) and finds each of names in them: the
	// functions in the order of names, or none when Status() is not B_OK.
	std::vector<void*> Load(const std::vector<std::string>& sonames,
	                        const std::vector<const char*>& names);

private:
	status_t fStatus = B_NO_INIT;
	std::string fError;
};

} // namespace BPrivate

// The sonames (string literals) a table opens, as an array called name, kept in the file's
// ".qx_opens" section too: there the packaging finds the libraries that no file links.
#define QX_LIBRARY_SONAMES(name, ...)                                                              \
	[[gnu::used, gnu::section(".qx_opens")]] static const char name[][40] = {__VA_ARGS__};
#define QX_LIBRARY_POINTER(name) decltype(&::name) name = nullptr;
#define QX_LIBRARY_NAME(name) #name,
// Takes the next function of a std::vector<void*> named found, at a size_t named next.
#define QX_LIBRARY_TAKE(name) name = reinterpret_cast<decltype(name)>(found[next++]);
