/*
 * Turns an input path and the naming rules into the path its output gets. MakeOutputPath drives
 * the work: it picks the folder, through MaintainStructure when the directory structure is kept,
 * then either numbers a new leaf or keeps the input's with its extension adjusted, and last looks
 * for a free copy number unless overwriting is on. CommonRoot and CounterWidth derive values from
 * the batch as a whole. No state is kept between calls, but the answers depend on which files can
 * be opened at that moment.
 */
#include "OutputPath.h"

#include <PrefsStorage.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

int FindLastOccurance(const char* s, char c)
{
	// The scan starts on the terminator and stops before index 0, so 0 means either no match or a
	// match on the first character: "/x.jpg" gives 0 for a slash.
	for (int i = (int)strlen(s); i >= 1; i--) {
		if (s[i] == c)
			return i;
	}
	return 0;
}

int FindWhereDiffer(const char* a, const char* b)
{
	if (a[0] == '\0' || a[0] != b[0])
		return 0;
	// b ends at the latest where it differs from a, so it is never read past its NUL.
	for (int i = 1; a[i] != '\0'; i++) {
		// When b is a prefix of a, b's NUL counts as the difference: "/a/b/c.jpg" against "/a/"
		// gives 3, the first character past the root.
		if (a[i] != b[i])
			return i;
	}
	return 0;
}

// Index of the last dot of the leaf of path, or its length when the leaf has none.
static size_t ExtensionStart(const std::string& path)
{
	size_t slash = path.rfind('/');
	size_t leaf = slash == std::string::npos ? 0 : slash + 1;
	size_t dot = path.rfind('.');
	return dot != std::string::npos && dot >= leaf ? dot : path.size();
}

// Characters between base and the extension are dropped, so a name that already carries a suffix
// can be renumbered: "/out/a copy.jpg" with copy 2 and base 6 becomes "/out/a copy 2.jpg". A base
// of 0, or one beyond the extension's start, falls back to that start.
static std::string DuplicateName(const std::string& path, int32 copy, size_t base)
{
	if (copy <= 0)
		return path;
	size_t extension = ExtensionStart(path);
	if (base == 0 || base > extension)
		base = extension;
	std::string suffix = copy == 1 ? " copy" : " copy " + std::to_string(copy);
	return path.substr(0, base) + suffix + path.substr(extension);
}

std::string DuplicateName(const std::string& path, int32 copy)
{
	return DuplicateName(path, copy, 0);
}

static bool Readable(const std::string& path)
{
	FILE* file = fopen(path.c_str(), "rb");
	if (file == nullptr)
		return false;
	fclose(file);
	return true;
}

// The first copy number from first on whose name no readable file has.
static int32 FreeCopy(const std::string& path, int32 first, size_t base)
{
	int32 copy = first;
	while (Readable(DuplicateName(path, copy, base)))
		copy++;
	return copy;
}

void TakeCopyFrom(int32 first, OutputName* name)
{
	if (first <= 0)
		return;
	// Counting starts from the unnumbered path, since numbering name->path would stack suffixes,
	// as in "a copy copy.jpg".
	name->copy = FreeCopy(name->unnumberedPath, first, 0);
	name->path = DuplicateName(name->unnumberedPath, name->copy);
}

char* MaintainDuplicate(const char* path, int n, int baseLength)
{
	std::string p(path);
	if (!Readable(p))
		return strdup(path);
	// Every name tried after the first keeps the base and the original extension, so the
	// sequence is counted from the first path.
	int32 copy = FreeCopy(p, n < 1 ? 1 : n, baseLength);
	return strdup(DuplicateName(p, copy, baseLength).c_str());
}

void MaintainStructure(char** relative, const char* input, const char* commonRoot)
{
	int a = FindLastOccurance(input, '/');
	std::string folder;
	if ((size_t)a + 1 < strlen(commonRoot)) {
		// The input's folder is shorter than the common root: only the name of its folder.
		std::string path(input, a);
		size_t previous = path.rfind('/');
		// Input "/a/x.jpg" with root "/a/b/": a is 2 and previous is 0, so two characters from
		// index 1 give "a/".
		if (a > 0 && previous != std::string::npos)
			folder.assign(input + previous + 1, a - previous);
	} else {
		int c = FindWhereDiffer(input, commonRoot);
		// For "/a/b/c.jpg" and root "/a/", c is 3 and a is 4, which gives "b/". An input lying
		// directly in the root differs only past its last slash, so c exceeds a and the folder
		// stays empty.
		if (c <= a)
			folder.assign(input + c, a - c + 1);
	}
	strNEWcpy(relative, folder.c_str());
}

bool CreateDirForMaintainStructure(std::string* path, const char* relative,
                                   const char* outputFolder)
{
	// Tested before the append, so on false neither the path nor the disk has changed.
	if (path->size() + strlen(relative) >= kOutputPathLength)
		return false;
	path->append(relative);
	std::string level(outputFolder);
	for (const char* p = relative; *p != '\0'; p++) {
		// mkdir makes one level at a time, so parents must come first: "b/c/" makes b, then c
		// inside it.
		level.push_back(*p);
		if (*p == '/')
			mkdir(level.c_str(), 0777);
	}
	return true;
}

int32 CounterWidth(int32 batchSize)
{
	int64 power = 10;
	for (int32 k = 1; k <= 6; k++, power *= 10) {
		if (batchSize < power)
			return k;
	}
	return 7;
}

// p cut after its second-to-last slash: the folder above the file's folder.
static std::string GrandParent(const char* p)
{
	std::string path(p);
	size_t last = path.rfind('/');
	if (last == std::string::npos || last == 0)
		return std::string();
	// For "/a/b/c.jpg" last is 4 and the search back from index 3 finds 2, which gives "/a/". A
	// path with fewer than two slashes gives an empty string.
	size_t previous = path.rfind('/', last - 1);
	if (previous == std::string::npos)
		return std::string();
	return path.substr(0, previous + 1);
}

std::string CommonRoot(const char* first, const char* last)
{
	std::string a = GrandParent(first);
	std::string b = GrandParent(last);
	return a.size() < b.size() ? a : b;
}

static std::string NumberedName(const NamingRules& rules, int32 number, int32 width)
{
	char digits[32];
	// The width pads but never cuts: with base name "temp" and width 3, number 7 gives "temp007"
	// and 1234 gives "temp1234".
	snprintf(digits, sizeof(digits), "%0*ld", (int)width, (long)number);
	std::string name = rules.baseName + digits;
	if (rules.changeExtension)
		name += "." + rules.extension;
	return name;
}

static void ReplaceExtension(std::string* path, const std::string& extension)
{
	path->erase(ExtensionStart(*path));
	path->push_back('.');
	path->append(extension);
}

static size_t LeafLength(const std::string& path)
{
	size_t slash = path.rfind('/');
	return slash == std::string::npos ? path.size() : path.size() - slash - 1;
}

status_t CheckNamingTexts(const NamingRules& rules)
{
	// A text counts only when its option is on; a slash in an unused one is ignored.
	bool slash = (rules.changeBaseName && rules.baseName.find('/') != std::string::npos) ||
	             (rules.changeExtension && rules.extension.find('/') != std::string::npos);
	return slash ? B_BAD_VALUE : B_OK;
}

// The name the rules keep: the extension asked for, else the format's when it changed.
static void KeptNameExtension(const NamingRules& rules, std::string* path,
                              const std::string& formatExtension)
{
	if (rules.changeExtension)
		ReplaceExtension(path, rules.extension);
	else if (!formatExtension.empty())
		ReplaceExtension(path, formatExtension);
}

status_t MakeOutputPath(const NamingRules& rules, const char* input, int32 number, int32 width,
                        const char* commonRoot, OutputName* output,
                        const std::string& formatExtension)
{
	if (CheckNamingTexts(rules) != B_OK)
		return B_BAD_VALUE;
	std::string in(input);
	size_t slash = in.rfind('/');
	std::string folder = slash == std::string::npos ? std::string() : in.substr(0, slash + 1);
	std::string leaf = in.substr(folder.size());
	if (in.size() >= kOutputPathLength || leaf.size() >= kOutputNameLength)
		return B_NAME_TOO_LONG;

	std::string path;
	if (rules.saveInOriginalFolder) {
		if (rules.changeBaseName) {
			path = folder + NumberedName(rules, number, width);
		} else {
			path = in;
			KeptNameExtension(rules, &path, formatExtension);
		}
	} else {
		path = rules.outputFolder;
		if (rules.maintainDirStructure) {
			char* relative = nullptr;
			MaintainStructure(&relative, input, commonRoot);
			// The same limit as in CreateDirForMaintainStructure, so a path is accepted or refused
			// alike whether or not the folders are made.
			bool fits = path.size() + strlen(relative) < kOutputPathLength;
			if (!rules.makeFolders)
				path += relative;
			else
				fits = CreateDirForMaintainStructure(&path, relative, rules.outputFolder.c_str());
			free(relative);
			if (!fits)
				return B_NAME_TOO_LONG;
		}
		if (rules.changeBaseName) {
			path += NumberedName(rules, number, width);
		} else {
			path += leaf;
			KeptNameExtension(rules, &path, formatExtension);
		}
	}
	// The limits include the terminating NUL, hence >=. Testing here also spares the search for a
	// free copy on a name that is too long already.
	if (LeafLength(path) >= kOutputNameLength || path.size() >= kOutputPathLength)
		return B_NAME_TOO_LONG;

	// output is filled before the final length test, so its contents count only when B_OK is
	// returned.
	output->unnumberedPath = path;
	output->copy = 0;
	if (!rules.overwrite)
		output->copy = Readable(path) ? FreeCopy(path, 1, 0) : 0;
	output->path = DuplicateName(path, output->copy);
	// " copy 123" may push a name just under the limits over them.
	if (LeafLength(output->path) >= kOutputNameLength || output->path.size() >= kOutputPathLength)
		return B_NAME_TOO_LONG;
	return B_OK;
}
