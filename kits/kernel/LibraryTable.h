// A table of a shared library's functions, looked up when they are first needed, for code whose
// program should not wait at its start for the dynamic loader to map that library and all that
// it pulls in. A table derives from LibraryTable, declares its members with QX_LIBRARY_TABLE from
// one list of the functions' names (each typed by the function's own declaration), and defines
// them with QX_LIBRARY_TABLE_DEFINITION, which opens the sonames the build names in QX_SONAMES
// (quernix_lazy_libraries).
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
	// Status(), for a caller that hands on only a status: when it is not B_OK, Error() is kept
	// for take_library_error on the calling thread.
	status_t Check() const;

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

// The Error() of the table whose Check failed last on this thread, once (empty when none failed
// since the last take): the words behind a B_MISSING_LIBRARY or B_MISSING_SYMBOL just returned.
std::string take_library_error();

} // namespace BPrivate

// In the class body of Table, whose functions FUNCTIONS(F) lists as F(name) …: the process's one
// table, loaded on the first call (from any thread) and never again, and a pointer per function.
#define QX_LIBRARY_TABLE(Table, FUNCTIONS)                                                         \
public:                                                                                            \
	static const Table& Get();                                                                     \
	FUNCTIONS(QX_LIBRARY_POINTER)                                                                  \
                                                                                                   \
private:                                                                                           \
	Table();

// Defines what QX_LIBRARY_TABLE declares. The sonames are kept in the file's ".qx_opens" section
// too: there the packaging finds the libraries that no file links.
#define QX_LIBRARY_TABLE_DEFINITION(Table, FUNCTIONS)                                              \
	[[gnu::used, gnu::section(".qx_opens")]] static const char k##Table##Sonames[][40] = {         \
	    QX_SONAMES};                                                                               \
	const Table& Table::Get()                                                                      \
	{                                                                                              \
		static const Table table;                                                                  \
		return table;                                                                              \
	}                                                                                              \
	Table::Table()                                                                                 \
	{                                                                                              \
		std::vector<void*> found = Load(                                                           \
		    {std::begin(k##Table##Sonames), std::end(k##Table##Sonames)},                          \
		    {FUNCTIONS(QX_LIBRARY_NAME)});                                                         \
		size_t next = 0;                                                                           \
		if (Status() == B_OK) {                                                                    \
			FUNCTIONS(QX_LIBRARY_TAKE)                                                             \
		}                                                                                          \
	}

#define QX_LIBRARY_POINTER(name) decltype(&::name) name = nullptr;
#define QX_LIBRARY_NAME(name) #name,
#define QX_LIBRARY_TAKE(name) name = reinterpret_cast<decltype(name)>(found[next++]);
