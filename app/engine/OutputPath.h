// The output path and name rules: where a converted file goes and what it is called, from the
// file options of the settings and the batch's number, counter width and common root.
#pragma once

#include <SupportDefs.h>

#include <string>

// The longest output path and name part the rules build (with their NUL); a file whose output
// would be longer is skipped.
const size_t kOutputPathLength = 1280;
const size_t kOutputNameLength = 512;

// The file options that name outputs, copied at batch start so that a running batch keeps them.
struct NamingRules {
	bool saveInOriginalFolder = false;
	bool maintainDirStructure = true;
	bool changeBaseName = false;
	bool changeExtension = false;
	bool overwrite = false;
	std::string baseName = "temp";
	std::string extension = "temp";
	std::string outputFolder = "/"; // ends in a slash
	bool makeFolders = true;        // false: the structure's folders are named, not made
};

struct OutputName {
	std::string path;           // where the output goes
	std::string unnumberedPath; // the path before the duplicate rule gave it a " copy" name
	int32 copy = 0;             // 0: the path itself, 1: " copy", n: " copy n"
};

// Index of the last c in s, looking from strlen(s) down to index 1; 0 when there is none.
int FindLastOccurance(const char* s, char c);
// The first index i >= 1 where a and b differ (i < strlen(a)); 0 when a is empty, the first
// characters differ, or all of a matches b.
int FindWhereDiffer(const char* a, const char* b);
// The first of path, "name copy.ext", "name copy 2.ext", ... (from copy number n on) for which
// no readable file exists, with baseLength characters kept before the suffix (0: up to the
// leaf's last dot). A new string, freed with free().
char* MaintainDuplicate(const char* path, int n, int baseLength);
// Moves a name that keeps existing files to the first free duplicate name from copy number first
// on (0 leaves it as it is).
void TakeCopyFrom(int32 first, OutputName* name);
// The duplicate name number copy of path: 0 is path itself.
std::string DuplicateName(const std::string& path, int32 copy);
// Sets *relative (through strNEWcpy) to the folder of input relative to the common root.
void MaintainStructure(char** relative, const char* input, const char* commonRoot);
// Appends relative to the path (which holds the output folder) and creates each of its levels
// below the output folder; errors are ignored. False when the path would not fit.
bool CreateDirForMaintainStructure(std::string* path, const char* relative,
                                   const char* outputFolder);

// Digits of the batch size: 1 for 0..9 items, 2 for 10..99, ... 7 for a million or more.
int32 CounterWidth(int32 batchSize);
// The shorter of the folders above the folders of the first and the last item (the last one's
// when both are equally long), with its trailing slash.
std::string CommonRoot(const char* first, const char* last);

// B_BAD_VALUE when the base name or the extension text holds a slash, which would lead an output
// out of its folder.
status_t CheckNamingTexts(const NamingRules& rules);

// The output path of input for the file numbered number. formatExtension, when not empty,
// replaces the input's extension of a name the rules keep (ChangedExtension: the output is in
// another format than the input). B_NAME_TOO_LONG when the path or its name part would not fit
// the rules' buffers.
status_t MakeOutputPath(const NamingRules& rules, const char* input, int32 number, int32 width,
                        const char* commonRoot, OutputName* output,
                        const std::string& formatExtension = std::string());
