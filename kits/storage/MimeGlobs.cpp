#include "MimeGlobs.h"

#include "FindDirectory.h"
#include "Path.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fnmatch.h>
#include <mutex>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace BPrivate::Storage {

namespace {

struct Pattern {
	std::string type;
	int weight = 50;
	std::string glob;
	bool caseSensitive = false;
};

// Literal names and "*.suffix" patterns are looked up; only the rest go through fnmatch.
struct GlobTable {
	std::vector<Pattern> patterns;
	std::unordered_multimap<std::string, size_t> literals; // lower case unless cs
	std::unordered_multimap<std::string, size_t> suffixes; // the part after "*"
	std::string suffixStarts; // the characters suffixes start with (".", "~", ",", ...)
	std::vector<size_t> globs;
};

std::string Lower(std::string_view text)
{
	std::string lower(text);
	for (char& c : lower)
		c = (char)tolower((unsigned char)c);
	return lower;
}

bool IsPlain(std::string_view text)
{
	return text.find_first_of("*?[") == std::string_view::npos;
}

// cleared holds the types whose patterns a more important folder took away ("__NOGLOBS__"):
// their patterns here are left out, and this file's own such types are added to it.
void ReadGlobs(const std::string& file, std::set<std::string>* cleared, GlobTable* table)
{
	FILE* globs = fopen(file.c_str(), "r");
	if (globs == nullptr)
		return;
	std::set<std::string> clearedHere;
	char line[1024];
	while (fgets(line, sizeof(line), globs) != nullptr) {
		if (line[0] == '#')
			continue;
		line[strcspn(line, "\n")] = '\0';
		// weight:type:pattern[:flags]
		char* type = strchr(line, ':');
		char* glob = type != nullptr ? strchr(type + 1, ':') : nullptr;
		if (glob == nullptr)
			continue;
		*type++ = '\0';
		*glob++ = '\0';
		char* flags = strchr(glob, ':');
		if (flags != nullptr)
			*flags++ = '\0';
		if (type[0] == '\0' || glob[0] == '\0' || cleared->count(type) != 0)
			continue;
		if (strcmp(glob, "__NOGLOBS__") == 0) {
			clearedHere.insert(type);
			continue;
		}
		Pattern pattern;
		pattern.weight = atoi(line);
		pattern.type = type;
		pattern.glob = glob;
		pattern.caseSensitive = flags != nullptr && strstr(flags, "cs") != nullptr;
		if (!pattern.caseSensitive)
			pattern.glob = Lower(pattern.glob);
		size_t index = table->patterns.size();
		table->patterns.push_back(std::move(pattern));
		std::string_view text = table->patterns.back().glob;
		if (IsPlain(text))
			table->literals.emplace(std::string(text), index);
		else if (text.size() > 1 && text[0] == '*' && IsPlain(text.substr(1))) {
			table->suffixes.emplace(std::string(text.substr(1)), index);
			if (table->suffixStarts.find(text[1]) == std::string::npos)
				table->suffixStarts.push_back(text[1]);
		} else
			table->globs.push_back(index);
	}
	fclose(globs);
	cleared->insert(clearedHere.begin(), clearedHere.end());
}

std::vector<std::string> DataFolders()
{
	std::vector<std::string> folders;
	BPath home;
	if (find_directory(B_USER_DATA_DIRECTORY, &home) == B_OK)
		folders.push_back(home.Path());
	const char* dirs = getenv("XDG_DATA_DIRS");
	std::string list = dirs != nullptr && dirs[0] != '\0' ? dirs : "/usr/local/share:/usr/share";
	size_t start = 0;
	while (start <= list.size()) {
		size_t end = list.find(':', start);
		if (end == std::string::npos)
			end = list.size();
		std::string folder = list.substr(start, end - start);
		// Relative entries are to be ignored, as the base directory rules say.
		if (!folder.empty() && folder[0] == '/')
			folders.push_back(folder);
		start = end + 1;
	}
	return folders;
}

const GlobTable& Table()
{
	static GlobTable table;
	static std::once_flag once;
	std::call_once(once, [] {
		// The folders come most important first.
		std::set<std::string> cleared;
		for (const std::string& folder : DataFolders())
			ReadGlobs(folder + "/mime/globs2", &cleared, &table);
	});
	return table;
}

// The heaviest pattern wins, then the longest, then one that matched the name's own case.
class Best {
public:
	void Offer(const Pattern& pattern)
	{
		int order = Compare(pattern);
		if (order < 0)
			return;
		if (order == 0) {
			fAmbiguous = fAmbiguous || pattern.type != fPattern->type;
			return;
		}
		fPattern = &pattern;
		fAmbiguous = false;
	}
	std::string Type() const
	{
		return fPattern != nullptr && !fAmbiguous ? fPattern->type : std::string();
	}

private:
	int Compare(const Pattern& pattern) const
	{
		if (fPattern == nullptr)
			return 1;
		if (pattern.weight != fPattern->weight)
			return pattern.weight < fPattern->weight ? -1 : 1;
		if (pattern.glob.size() != fPattern->glob.size())
			return pattern.glob.size() < fPattern->glob.size() ? -1 : 1;
		if (pattern.caseSensitive != fPattern->caseSensitive)
			return pattern.caseSensitive ? 1 : -1;
		return 0;
	}

	const Pattern* fPattern = nullptr;
	bool fAmbiguous = false;
};

// Patterns kept in their own case match only the name as written, the others the name in
// lower case.
void OfferAll(const GlobTable& table, const std::unordered_multimap<std::string, size_t>& map,
              std::string_view lower, std::string_view exact, Best* best)
{
	bool sameCase = lower == exact;
	for (bool caseSensitive : {false, true}) {
		auto [first, last] = map.equal_range(std::string(caseSensitive ? exact : lower));
		for (auto it = first; it != last; ++it) {
			const Pattern& pattern = table.patterns[it->second];
			if (sameCase || pattern.caseSensitive == caseSensitive)
				best->Offer(pattern);
		}
		if (sameCase)
			break;
	}
}

} // namespace

std::string TypeForGlobs(const char* name)
{
	if (name == nullptr)
		return std::string();
	const char* slash = strrchr(name, '/');
	std::string leaf = slash != nullptr ? slash + 1 : name;
	if (leaf.empty())
		return std::string();
	const GlobTable& table = Table();
	std::string lower = Lower(leaf);
	Best best;
	OfferAll(table, table.literals, lower, leaf, &best);
	// Every suffix that starts a pattern: ".gz", ".tar.gz", ",v", "~" …
	for (size_t i = 0; i < leaf.size(); i++) {
		if (table.suffixStarts.find(lower[i]) != std::string::npos ||
		    table.suffixStarts.find(leaf[i]) != std::string::npos) {
			OfferAll(table, table.suffixes, std::string_view(lower).substr(i),
			         std::string_view(leaf).substr(i), &best);
		}
	}
	for (size_t index : table.globs) {
		const Pattern& pattern = table.patterns[index];
		const std::string& subject = pattern.caseSensitive ? leaf : lower;
		if (fnmatch(pattern.glob.c_str(), subject.c_str(), 0) == 0)
			best.Offer(pattern);
	}
	return best.Type();
}

} // namespace BPrivate::Storage
