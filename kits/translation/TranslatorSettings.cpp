/*
 * Holds a translator's integer settings, described by a table of keys, defaults and ranges, and
 * keeps them in a text file of key=value lines. Readers go through Snapshot, which rereads the
 * file if it has changed, copies the values and applies one call's overrides to the copy. SetValue
 * changes one value and writes the whole file. The cached values and the file's stamp and size are
 * shared between threads and guarded by fLock, which Snapshot and SetValue take before calling
 * ReloadIfChanged or Save.
 */
#include "TranslatorSettings.h"

#include <FindDirectory.h>
#include <Message.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

TranslatorSettings::TranslatorSettings(const char* fileName, const Setting* settings, int32 count)
    : fFileName(fileName), fSettings(settings), fCount(count)
{
	fValues.resize(count);
	for (int32 i = 0; i < count; i++)
		fValues[i] = settings[i].defaultValue;
}

// Shared by all instances, so no single object's fLock can guard it; hence the atomic.
std::atomic<bool> TranslatorSettings::sUseFiles{true};

void TranslatorSettings::UseFiles(bool use)
{
	sUseFiles = use;
}

std::string TranslatorSettings::Path() const
{
	if (!sUseFiles)
		return std::string();
	char folder[PATH_MAX];
	if (find_directory(B_USER_SETTINGS_DIRECTORY, (dev_t)-1, false, folder, sizeof(folder)) != B_OK)
		return std::string();
	return std::string(folder) + "/Quernix/translators/" + fFileName;
}

void TranslatorSettings::ReloadIfChanged()
{
	std::string path = Path();
	struct stat info;
	if (path.empty() || stat(path.c_str(), &info) != 0) {
		// A size of -1 means no file was seen last time. In that case the values stay as they are,
		// so those set while files are switched off survive in memory.
		if (fLoaded && fFileSize >= 0) {
			// The file went away: back to the defaults.
			for (int32 i = 0; i < fCount; i++)
				fValues[i] = fSettings[i].defaultValue;
		}
		fLoaded = true;
		fFileSize = -1;
		return;
	}
	// Size and nanosecond time together spare a reread on each call.
	if (fLoaded && info.st_size == fFileSize && info.st_mtim.tv_sec == fStamp.tv_sec &&
	    info.st_mtim.tv_nsec == fStamp.tv_nsec)
		return;
	fLoaded = true;
	fStamp = info.st_mtim;
	fFileSize = info.st_size;
	// Starting from the defaults lets a key deleted from the file fall back to its default.
	for (int32 i = 0; i < fCount; i++)
		fValues[i] = fSettings[i].defaultValue;

	FILE* file = fopen(path.c_str(), "r");
	if (file == nullptr)
		return;
	std::string text;
	char buffer[4096];
	size_t got;
	// A settings file is a few lines; anything longer is not ours.
	while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0 && text.size() < 65536)
		text.append(buffer, got);
	fclose(file);
	Parse(text);
}

void TranslatorSettings::Parse(const std::string& text)
{
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		// The last line may lack a newline; start then passes the end and the loop stops.
		if (end == std::string::npos)
			end = text.size();
		std::string line = text.substr(start, end - start);
		start = end + 1;

		size_t equals = line.find('=');
		if (line.empty() || line[0] == '#' || equals == std::string::npos)
			continue;
		// "quality = 80" with a carriage return at the end yields "quality" and "80".
		auto trim = [](std::string s) {
			size_t first = s.find_first_not_of(" \t\r");
			size_t last = s.find_last_not_of(" \t\r");
			return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
		};
		std::string key = trim(line.substr(0, equals));
		std::string value = trim(line.substr(equals + 1));
		for (int32 i = 0; i < fCount; i++) {
			if (key != fSettings[i].key)
				continue;
			long number;
			if (value == "true") {
				number = 1;
			} else if (value == "false") {
				number = 0;
			} else {
				char* stop = nullptr;
				// strtol reports overflow only through errno and does not clear it. The stop
				// checks reject an empty value and trailing text such as "12x".
				errno = 0;
				number = strtol(value.c_str(), &stop, 10);
				if (errno != 0 || stop == value.c_str() || *stop != '\0')
					break;
			}
			// Out-of-range numbers are ignored, not clamped: with a range of 0 to 100, 150 leaves
			// the value as it was. The test is made on the long, before narrowing.
			if (number >= fSettings[i].minimum && number <= fSettings[i].maximum)
				fValues[i] = (int32)number;
			break;
		}
	}
}

std::vector<int32> TranslatorSettings::Snapshot(const BMessage* ioExtension)
{
	std::vector<int32> values;
	{
		std::lock_guard<std::mutex> lock(fLock);
		ReloadIfChanged();
		values = fValues;
	}
	if (ioExtension == nullptr)
		return values;
	// Works on the copy outside the lock, so overrides never reach fValues or the file. Unlike in
	// Parse, 150 becomes 100 here.
	for (int32 i = 0; i < fCount; i++) {
		int32 number;
		bool flag;
		if (ioExtension->FindInt32(fSettings[i].key, &number) == B_OK) {
			values[i] = std::clamp(number, fSettings[i].minimum, fSettings[i].maximum);
		} else if (ioExtension->FindBool(fSettings[i].key, &flag) == B_OK) {
			values[i] = std::clamp((int32)flag, fSettings[i].minimum, fSettings[i].maximum);
		}
	}
	return values;
}

int32 TranslatorSettings::Value(int32 index, const BMessage* ioExtension)
{
	if (index < 0 || index >= fCount)
		return 0;
	// Takes a full snapshot per call; use one Snapshot when several values must belong together.
	return Snapshot(ioExtension)[index];
}

status_t TranslatorSettings::SetValue(int32 index, int32 value)
{
	if (index < 0 || index >= fCount)
		return B_BAD_INDEX;
	std::lock_guard<std::mutex> lock(fLock);
	// Save writes all values, so changes made to the file by others must be read first or they
	// would be overwritten.
	ReloadIfChanged();
	fValues[index] = std::clamp(value, fSettings[index].minimum, fSettings[index].maximum);
	return Save();
}

status_t TranslatorSettings::Save()
{
	if (!sUseFiles)
		return B_NOT_ALLOWED;
	char folder[PATH_MAX];
	if (find_directory(B_USER_SETTINGS_DIRECTORY, (dev_t)-1, true, folder, sizeof(folder)) != B_OK)
		return B_ERROR;
	std::string dir = std::string(folder) + "/Quernix";
	// Results are ignored because the folders usually exist; a real failure shows up in fopen.
	mkdir(dir.c_str(), 0755);
	dir += "/translators";
	mkdir(dir.c_str(), 0755);

	std::string path = Path();
	std::string temporary = path + ".new";
	FILE* file = fopen(temporary.c_str(), "w");
	if (file == nullptr)
		return status_from_last_errno();
	for (int32 i = 0; i < fCount; i++)
		fprintf(file, "%s=%d\n", fSettings[i].key, (int)fValues[i]);
	bool ok = fflush(file) == 0;
	// fclose stands first so that it runs even after a failed flush.
	ok = fclose(file) == 0 && ok;
	// Replaced in one step, so a translation never reads a half-written file.
	if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
		unlink(temporary.c_str());
		return B_IO_ERROR;
	}
	// Remembers our own write, so the next call does not parse it again.
	struct stat info;
	if (stat(path.c_str(), &info) == 0) {
		fStamp = info.st_mtim;
		fFileSize = info.st_size;
	}
	return B_OK;
}

status_t TranslatorSettings::AddTo(BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	// Uses the keys Snapshot looks up, so the message can be passed back as overrides.
	std::vector<int32> values = Snapshot();
	for (int32 i = 0; i < fCount; i++) {
		status_t status = message->AddInt32(fSettings[i].key, values[i]);
		if (status != B_OK)
			return status;
	}
	return B_OK;
}
