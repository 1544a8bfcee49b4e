/*
 * Stores file types as one small text file each in a folder under the user's data folder, and
 * mirrors them as XML packages for the desktop's own type database. BMessage entries pass through
 * EntryToText() and TextToEntry() on their way to and from disk, and EntryName() turns a type into
 * its file name. TypeForExtension() answers from an in-memory index, rebuilt when the folder or
 * its modification time changes. Package changes start update-mime-database on a background
 * thread. The entry files and the packages are written separately, so a caller that wants both
 * calls both Write() and UpdatePackage().
 */
#include "MimeDatabase.h"

#include "StoragePrivate.h"

#include <Directory.h>
#include <FindDirectory.h>
#include <Message.h>
#include <MimeType.h>
#include <Path.h>

#include <OS.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <spawn.h>
#include <string>
#include <strings.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace BPrivate::Storage {

namespace {

// No entry is anywhere near this; a larger file is damaged.
const off_t kMaxEntrySize = 1024 * 1024;

// An empty result means that there is no data folder; Folder() and PackagePath() pass the
// emptiness on to their callers.
std::string DataFolder()
{
	BPath path;
	if (find_directory(B_USER_DATA_DIRECTORY, &path) != B_OK)
		return std::string();
	return path.Path();
}

// The size is taken once from the open descriptor. A file that shrinks while it is read ends in
// B_IO_ERROR, and bytes added meanwhile are not read. On failure data may hold a partly filled
// buffer.
status_t ReadWholeFile(const std::string& path, std::vector<char>* data)
{
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return LastErrorStatus();
	struct stat st;
	status_t status = B_OK;
	if (fstat(fd, &st) != 0)
		status = LastErrorStatus();
	else if (!S_ISREG(st.st_mode) || st.st_size > kMaxEntrySize)
		status = B_BAD_DATA;
	if (status == B_OK) {
		data->resize(st.st_size);
		size_t done = 0;
		while (done < data->size()) {
			ssize_t got = read(fd, data->data() + done, data->size() - done);
			if (got < 0 && errno == EINTR)
				continue;
			if (got <= 0) {
				status = got < 0 ? LastErrorStatus() : B_IO_ERROR;
				break;
			}
			done += got;
		}
	}
	close(fd);
	return status;
}

// Written beside the target, then renamed over it: a reader sees the old or the new file.
status_t WriteWholeFile(const std::string& path, const void* data, size_t length)
{
	// For ".../text=plain" and process 123 this gives ".../.text=plain.new123". Staying in the
	// same folder keeps the rename within one file system, and the leading dot makes ListTypes()
	// skip the file. The name differs by process but not by thread, so two threads must not write
	// the same path at once.
	std::string temporary =
	    ParentOf(path) + "/." + LeafOf(path) + ".new" + std::to_string(getpid());
	int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	if (fd < 0)
		return LastErrorStatus();
	const char* bytes = static_cast<const char*>(data);
	size_t done = 0;
	status_t status = B_OK;
	while (done < length) {
		ssize_t written = write(fd, bytes + done, length - done);
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0) {
			status = written < 0 ? LastErrorStatus() : B_IO_ERROR;
			break;
		}
		done += written;
	}
	// close() can still report a failed write, so its result counts before the rename puts the new
	// file in place.
	if (close(fd) != 0 && status == B_OK)
		status = LastErrorStatus();
	if (status == B_OK && rename(temporary.c_str(), path.c_str()) != 0)
		status = LastErrorStatus();
	if (status != B_OK)
		unlink(temporary.c_str());
	return status;
}

// Covers the five characters with predefined XML entities, so the result fits both element text
// and quoted attributes. The text must not be null.
std::string XmlEscape(const char* text)
{
	std::string escaped;
	for (const char* c = text; *c != '\0'; c++) {
		switch (*c) {
		case '&':
			escaped += "&amp;";
			break;
		case '<':
			escaped += "&lt;";
			break;
		case '>':
			escaped += "&gt;";
			break;
		case '"':
			escaped += "&quot;";
			break;
		case '\'':
			escaped += "&apos;";
			break;
		default:
			escaped += *c;
		}
	}
	return escaped;
}

// The type text/x-foo gives "mime/packages/Quernix-text=x-foo.xml" below the data folder; an
// invalid type gives an empty string.
std::string PackagePath(const char* type)
{
	std::string name = MimeDatabase::EntryName(type);
	std::string data = DataFolder();
	if (name.empty() || data.empty())
		return std::string();
	return data + "/mime/packages/Quernix-" + name + ".xml";
}

// The process's environment as it is now, for a program started later from another thread:
// reading environ there would race with a setenv in this one.
std::vector<std::string> CurrentEnvironment()
{
	std::vector<std::string> environment;
	for (char** variable = environ; *variable != nullptr; variable++)
		environment.emplace_back(*variable);
	return environment;
}

// Runs update-mime-database on a mime folder, without a shell; a missing program or a failure
// changes nothing for us.
void RunUpdateMimeDatabase(const std::string& folder, std::vector<std::string> environment)
{
	// envp only points into the strings of environment, so that vector must stay alive and
	// unchanged until the spawn call is done.
	std::vector<char*> envp;
	for (std::string& variable : environment)
		envp.push_back(variable.data());
	envp.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	// Descriptors that other threads opened without close-on-exec stay ours.
	posix_spawn_file_actions_addclosefrom_np(&actions, 3);
	char program[] = "update-mime-database";
	std::string argument = folder;
	char* argv[] = {program, argument.data(), nullptr};
	pid_t pid;
	if (posix_spawnp(&pid, program, &actions, nullptr, argv, envp.data()) == 0) {
		int status;
		// Waiting reaps the child and also keeps the refresh thread from starting the next run too
		// early. A signal only interrupts the wait, so it is repeated.
		while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
		}
	}
	posix_spawn_file_actions_destroy(&actions);
}

// Rebuilds the desktop's cache of the data folder's mime folder in the background, without
// waiting. One run at a time, since two would write the same cache files; changes made during
// a run get one more run after it.
void RefreshDesktopDatabase()
{
	// The lock guards the other three fields. While running is true, one thread owns the loop
	// below and other callers only leave their folder in pending.
	struct Refresher {
		std::mutex lock;
		bool running = false;
		std::vector<std::string> pending;
		std::vector<std::string> environment;
	};
	// Never freed: a run may still be going when the program ends.
	static Refresher* refresher = new Refresher;
	std::string folder = DataFolder() + "/mime";
	// Taken on the calling thread, before the lock. The latest caller's environment replaces the
	// earlier one, even for folders already waiting.
	std::vector<std::string> environment = CurrentEnvironment();
	std::lock_guard<std::mutex> guard(refresher->lock);
	refresher->environment = std::move(environment);
	if (std::find(refresher->pending.begin(), refresher->pending.end(), folder) ==
	    refresher->pending.end())
		refresher->pending.push_back(folder);
	if (refresher->running)
		return;
	refresher->running = true;
	std::thread([]() {
		for (;;) {
			std::string next;
			std::vector<std::string> environment;
			{
				std::lock_guard<std::mutex> guard(refresher->lock);
				// The empty test and the clearing of running happen under one lock. Otherwise a
				// caller could add a folder in between, see running still true and leave it with
				// no thread to handle it.
				if (refresher->pending.empty()) {
					refresher->running = false;
					return;
				}
				next = refresher->pending.front();
				// Removed before the run, not after it: a change that comes in during the run then
				// finds no such folder in the list and adds it again, which gives the one further
				// run.
				refresher->pending.erase(refresher->pending.begin());
				environment = refresher->environment;
			}
			// The lock is released by now, so callers never wait for the external program.
			RunUpdateMimeDatabase(next, std::move(environment));
		}
	}).detach();
}

// The entry's text form, one "key=value" line per value; "\\" and "\n" are escaped:
//   type=text/x-vnd.Quernix-imagelist
//   extension=qxil               (one line per extension)
//   short_desc=... long_desc=... preferred_app=...
//   icon:large=<hex> icon:mini=<hex>   (packed 8-bit rows)
const char* const kStringKeys[] = {"type", "short_desc", "long_desc", "preferred_app"};

// Pairs a key of the text form, which is also the field name in the message, with the type code
// its data is stored under.
struct IconKey {
	const char* key;
	type_code type;
};
const IconKey kIconKeys[] = {{"icon:large", B_LARGE_ICON_TYPE}, {"icon:mini", B_MINI_ICON_TYPE}};

// Keeps a value on one line: a line break becomes a backslash and an "n", and a backslash is
// doubled so that Unescape() can tell the two apart.
void AppendEscaped(std::string* out, const char* text)
{
	for (const char* c = text; *c != '\0'; c++) {
		if (*c == '\\')
			*out += "\\\\";
		else if (*c == '\n')
			*out += "\\n";
		else
			*out += *c;
	}
}

// Returns false for a backslash at the very end or before anything but a backslash or "n"; out
// then holds only the part decoded so far.
bool Unescape(const std::string& text, std::string* out)
{
	out->clear();
	for (size_t i = 0; i < text.size(); i++) {
		if (text[i] != '\\') {
			*out += text[i];
			continue;
		}
		if (++i >= text.size())
			return false;
		if (text[i] == '\\')
			*out += '\\';
		else if (text[i] == 'n')
			*out += '\n';
		else
			return false;
	}
	return true;
}

std::string EntryToText(const BMessage& entry)
{
	std::string text;
	const char* value;
	// The type comes first in kStringKeys, and TextToEntry() insists on "type=" at the very start.
	// An entry without a type therefore gives text that cannot be read back.
	for (const char* key : kStringKeys) {
		if (entry.FindString(key, &value) == B_OK) {
			text += key;
			text += '=';
			AppendEscaped(&text, value);
			text += '\n';
		}
	}
	for (int32 i = 0; entry.FindString("extensions", i, &value) == B_OK; i++) {
		text += "extension=";
		AppendEscaped(&text, value);
		text += '\n';
	}
	for (const IconKey& icon : kIconKeys) {
		const void* data;
		ssize_t size;
		if (entry.FindData(icon.key, icon.type, &data, &size) != B_OK)
			continue;
		text += icon.key;
		text += '=';
		static const char kDigits[] = "0123456789abcdef";
		for (ssize_t i = 0; i < size; i++) {
			// The high half goes first: byte 175 (0xAF) is written as "af".
			uint8 byte = static_cast<const uint8*>(data)[i];
			text += kDigits[byte >> 4];
			text += kDigits[byte & 15];
		}
		text += '\n';
	}
	return text;
}

int HexValue(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

// B_BAD_DATA for anything but a sound entry whose first line names the type.
status_t TextToEntry(const std::vector<char>& data, BMessage* entry)
{
	// The entry loses its old contents even if parsing fails, and a failure halfway leaves the
	// values added up to then. Read() empties it again in that case.
	entry->MakeEmpty();
	std::string text(data.begin(), data.end());
	// Values are handed on as C strings, which an embedded null would cut short, so such text is
	// refused as a whole.
	if (text.find('\0') != std::string::npos || text.compare(0, 5, "type=") != 0)
		return B_BAD_DATA;
	size_t pos = 0;
	while (pos < text.size()) {
		size_t end = text.find('\n', pos);
		if (end == std::string::npos)
			end = text.size();
		std::string line = text.substr(pos, end - pos);
		pos = end + 1;
		if (line.empty())
			continue;
		// Splits at the first "=", so a value may itself contain that character.
		size_t equals = line.find('=');
		if (equals == std::string::npos)
			return B_BAD_DATA;
		std::string key = line.substr(0, equals);
		std::string value;
		bool known = false;
		for (const IconKey& icon : kIconKeys) {
			if (key != icon.key)
				continue;
			std::string hex = line.substr(equals + 1);
			if (hex.size() % 2 != 0)
				return B_BAD_DATA;
			std::vector<uint8> bytes;
			for (size_t i = 0; i < hex.size(); i += 2) {
				int high = HexValue(hex[i]);
				int low = HexValue(hex[i + 1]);
				if (high < 0 || low < 0)
					return B_BAD_DATA;
				// "af" gives 10 and 15, thus 10 * 16 + 15 = 175.
				bytes.push_back(static_cast<uint8>(high << 4 | low));
			}
			if (entry->AddData(icon.key, icon.type, bytes.data(), bytes.size()) != B_OK)
				return B_BAD_DATA;
			known = true;
		}
		// Icon values are plain hex and never go through Unescape().
		if (known)
			continue;
		if (!Unescape(line.substr(equals + 1), &value))
			return B_BAD_DATA;
		if (key == "extension") {
			entry->AddString("extensions", value.c_str());
			continue;
		}
		for (const char* stringKey : kStringKeys) {
			// The first value of a repeated key wins, whereas each "extension" line adds one more
			// extension.
			if (key == stringKey && !entry->HasString(stringKey))
				entry->AddString(stringKey, value.c_str());
		}
		// Keys of later versions are passed over.
	}
	return B_OK;
}

// Identifying a folder of files asks for an extension per file: the folder's time is looked at
// again only after kIndexRecheck, or at once after this process changed an entry.
const bigtime_t kIndexRecheck = 100000;
// Counts calls of Write() and Remove() that reach the disk step, so that an index built earlier
// can be seen to be out of date without asking the file system.
std::atomic<int32> sChanges{0};

// What TypeForExtension() remembers: the folder it read, that folder's modification time, and the
// clock and sChanges values at the last check. valid means that types was filled, even if it came
// out empty.
struct ExtensionIndex {
	std::string folder;
	struct timespec modified = {0, 0};
	bigtime_t checked = 0;
	int32 changes = 0;
	bool exists = false;
	bool valid = false;
	std::map<std::string, std::string> types; // lower-case extension to type
};

// Used only with sIndexLock held.
ExtensionIndex sIndex;
std::mutex sIndexLock;

std::string Lower(const char* text);

void IndexExtensions(ExtensionIndex* index)
{
	std::vector<std::string> types;
	MimeDatabase::ListTypes(&types);
	for (const std::string& type : types) {
		BMessage entry;
		if (MimeDatabase::Read(type.c_str(), &entry) != B_OK)
			continue;
		const char* found;
		// emplace() keeps an existing key, so if two types claim an extension, the one ListTypes()
		// names first gets it. That order comes from readdir() and is not sorted.
		for (int32 i = 0; entry.FindString("extensions", i, &found) == B_OK; i++)
			index->types.emplace(Lower(found), type);
	}
	index->valid = true;
}

std::string Lower(const char* text)
{
	std::string lower = text;
	// The cast to unsigned char matters: tolower() is undefined for the negative values that bytes
	// above 127 can have as plain char.
	for (char& c : lower)
		c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
	return lower;
}

} // namespace

// The methods here do not take this lock themselves. A caller that reads an entry, changes it and
// writes it back has to hold it over the whole sequence.
std::mutex& MimeDatabase::Lock()
{
	static std::mutex lock;
	return lock;
}

std::string MimeDatabase::Folder()
{
	std::string data = DataFolder();
	return data.empty() ? data : data + "/Quernix/mime";
}

std::string MimeDatabase::EntryName(const char* type)
{
	if (!BMimeType::IsValid(type))
		return std::string();
	// Text/X-Foo and text/x-foo both become "text=x-foo", so types differing only in case share
	// one file.
	std::string name = Lower(type);
	for (char& c : name) {
		if (c == '/')
			c = '=';
	}
	// IsValid already keeps out "/", "." and ".."; checked again because a name that leaves
	// the folder must never be built.
	if (name.find('/') != std::string::npos || name == "." || name == ".." || name[0] == '.')
		return std::string();
	return name;
}

// Looks at the file only, not at its contents: a damaged entry exists here although Read() gives
// B_BAD_DATA for it.
bool MimeDatabase::Exists(const char* type)
{
	std::string name = EntryName(type);
	std::string folder = Folder();
	if (name.empty() || folder.empty())
		return false;
	struct stat st;
	return stat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// If the file cannot be read, entry keeps its old contents; if the file is read but its contents
// are refused, entry comes back empty.
status_t MimeDatabase::Read(const char* type, BMessage* entry)
{
	std::string name = EntryName(type);
	std::string folder = Folder();
	if (name.empty())
		return B_BAD_VALUE;
	if (folder.empty())
		return B_ENTRY_NOT_FOUND;
	std::vector<char> data;
	status_t status = ReadWholeFile(folder + "/" + name, &data);
	if (status != B_OK)
		return status;
	status = TextToEntry(data, entry);
	const char* stored;
	// An entry names its own type; one that names another is not this type's.
	if (status == B_OK && (entry->FindString("type", &stored) != B_OK || EntryName(stored) != name))
		status = B_BAD_DATA;
	if (status != B_OK)
		entry->MakeEmpty();
	return status;
}

// The file name comes from type, not from the entry. The entry needs a "type" string that maps to
// the same name, or Read() will refuse what was written.
status_t MimeDatabase::Write(const char* type, const BMessage& entry)
{
	std::string name = EntryName(type);
	std::string folder = Folder();
	if (name.empty())
		return B_BAD_VALUE;
	if (folder.empty())
		return B_ENTRY_NOT_FOUND;
	status_t status = create_directory(folder.c_str(), 0700);
	if (status != B_OK)
		return status;
	std::string text = EntryToText(entry);
	// Makes the next TypeForExtension() look at the folder at once instead of trusting its last
	// check for up to kIndexRecheck.
	sChanges++;
	return WriteWholeFile(folder + "/" + name, text.data(), text.size());
}

status_t MimeDatabase::Remove(const char* type)
{
	std::string name = EntryName(type);
	std::string folder = Folder();
	if (name.empty())
		return B_BAD_VALUE;
	sChanges++;
	if (folder.empty() || unlink((folder + "/" + name).c_str()) != 0)
		return folder.empty() ? B_ENTRY_NOT_FOUND : LastErrorStatus();
	return B_OK;
}

// A folder that is absent or cannot be opened counts as an empty list, not an error, and files
// that do not parse are passed over.
status_t MimeDatabase::ListTypes(std::vector<std::string>* types)
{
	types->clear();
	std::string folder = Folder();
	DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
	if (dir == nullptr)
		return B_OK;
	while (struct dirent* file = readdir(dir)) {
		// Entries start with a letter or digit; files being written start with a dot.
		if (file->d_name[0] == '.')
			continue;
		BMessage entry;
		std::string path = folder + "/" + file->d_name;
		std::vector<char> data;
		if (ReadWholeFile(path, &data) != B_OK || TextToEntry(data, &entry) != B_OK)
			continue;
		const char* type;
		// A file stored under a name other than its type's is left out, since Read() could not
		// find it by that type. The type is listed in the case it was written in.
		if (entry.FindString("type", &type) == B_OK && EntryName(type) == file->d_name)
			types->push_back(type);
	}
	closedir(dir);
	return B_OK;
}

std::string MimeDatabase::FormatEntry(const BMessage& entry)
{
	return EntryToText(entry);
}

// Null with length 0 passes the first test, but empty text lacks the "type=" start and ends as
// B_BAD_DATA. After a failure entry may be partly filled.
status_t MimeDatabase::ParseEntry(const char* text, size_t length, BMessage* entry)
{
	if (text == nullptr && length > 0)
		return B_BAD_VALUE;
	return TextToEntry(std::vector<char>(text, text + length), entry);
}

// Takes the extension without its dot and in either case; an empty string means that no type
// claims it.
std::string MimeDatabase::TypeForExtension(const char* extension)
{
	if (extension == nullptr || extension[0] == '\0')
		return std::string();
	std::string folder = Folder();
	std::lock_guard<std::mutex> lock(sIndexLock);
	bigtime_t now = system_time();
	// Read before the folder is scanned: a change counted during the scan leaves the stored number
	// behind, so the next call checks again.
	int32 changes = sChanges.load();
	bool fresh = sIndex.folder == folder && sIndex.changes == changes &&
	             now - sIndex.checked < kIndexRecheck;
	if (!fresh) {
		struct stat st;
		// st is filled only if the folder exists, so the condition below has to test exists before
		// it compares the times.
		bool exists = !folder.empty() && stat(folder.c_str(), &st) == 0;
		// Every change of an entry renames a file in the folder, which changes its time.
		if (!exists || !sIndex.valid || sIndex.folder != folder ||
		    sIndex.modified.tv_sec != st.st_mtim.tv_sec ||
		    sIndex.modified.tv_nsec != st.st_mtim.tv_nsec) {
			sIndex = ExtensionIndex();
			sIndex.folder = folder;
			if (exists) {
				// This time was taken before the entries are read, so a later change to the folder
				// shows up as a different time.
				sIndex.modified = st.st_mtim;
				IndexExtensions(&sIndex);
			}
		}
		// Also noted if the folder is unchanged or absent, which spares the next lookups a stat()
		// for the length of kIndexRecheck.
		sIndex.checked = now;
		sIndex.changes = changes;
	}
	if (!sIndex.valid)
		return std::string();
	auto found = sIndex.types.find(Lower(extension));
	return found == sIndex.types.end() ? std::string() : found->second;
}

// Failures are not reported: the package is then simply not updated and no refresh starts.
void MimeDatabase::UpdatePackage(const char* type, const BMessage& entry)
{
	std::string path = PackagePath(type);
	if (path.empty())
		return;
	const char* description = nullptr;
	entry.FindString("short_desc", &description);
	std::string xml =
	    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
	    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
	xml += "  <mime-type type=\"" + XmlEscape(type) + "\">\n";
	if (description != nullptr && description[0] != '\0')
		xml += "    <comment>" + XmlEscape(description) + "</comment>\n";
	// text/x-foo is declared a kind of text/plain, while text/plain itself is left out so that it
	// does not become its own parent.
	if (strncasecmp(type, "text/", 5) == 0 && strcasecmp(type, "text/plain") != 0)
		xml += "    <sub-class-of type=\"text/plain\"/>\n";
	const char* extension;
	for (int32 i = 0; entry.FindString("extensions", i, &extension) == B_OK; i++)
		xml += "    <glob pattern=\"*." + XmlEscape(extension) + "\"/>\n";
	xml += "  </mime-type>\n</mime-info>\n";

	// Unchanged packages are not written again, so the desktop's cache is rebuilt only when
	// something changed.
	std::vector<char> old;
	if (ReadWholeFile(path, &old) == B_OK && std::string(old.begin(), old.end()) == xml)
		return;
	if (create_directory(ParentOf(path).c_str(), 0755) != B_OK)
		return;
	// The refresh must come after the rename inside WriteWholeFile(), so that the external program
	// finds the finished package.
	if (WriteWholeFile(path, xml.data(), xml.size()) == B_OK)
		RefreshDesktopDatabase();
}

void MimeDatabase::RemovePackage(const char* type)
{
	std::string path = PackagePath(type);
	// Only a package that was really deleted causes a refresh; removing an absent one costs
	// nothing more.
	if (!path.empty() && unlink(path.c_str()) == 0)
		RefreshDesktopDatabase();
}

} // namespace BPrivate::Storage
