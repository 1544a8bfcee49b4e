// The settings of one translator: whole-number values with defaults and ranges, kept in a text
// file of key=value lines, "Quernix/translators/NAME" in the user settings folder. The file is
// read again whenever it changed, so a change made by the configuration view (or by hand) is used
// by the next translation. Lines that are not understood and values outside a setting's range
// are ignored; the setting keeps its default.
//
// A translation's extension message may override a setting for that call only: an int32 or bool
// field named like the setting's key.
//
// Shared by every thread that translates: all access is under a lock, and Snapshot() gives a
// translation the values it uses from start to end.
#pragma once

#include <SupportDefs.h>

#include <atomic>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

class BMessage;

class TranslatorSettings {
public:
	struct Setting {
		const char* key; // also the extension message field's name
		int32 defaultValue;
		int32 minimum;
		int32 maximum;
	};

	// settings is an array of count entries that outlives this object.
	TranslatorSettings(const char* fileName, const Setting* settings, int32 count);
	TranslatorSettings(const TranslatorSettings&) = delete;
	TranslatorSettings& operator=(const TranslatorSettings&) = delete;

	// The values in the order of the settings array, with the overrides of ioExtension.
	std::vector<int32> Snapshot(const BMessage* ioExtension = NULL);
	int32 Value(int32 index, const BMessage* ioExtension = NULL);

	// Changes one setting (clamped to its range) and saves the file.
	status_t SetValue(int32 index, int32 value);

	// Adds every current value to message as an int32 field named by its key.
	status_t AddTo(BMessage* message);

	// The settings file's path; "" while the files are not used.
	std::string Path() const;

	// Whether the translators of this process read and write their settings files (the
	// default). Without them every setting has its default unless a call overrides it: a run
	// that must not depend on what a user chose before.
	static void UseFiles(bool use);

private:
	static std::atomic<bool> sUseFiles;

	void ReloadIfChanged();
	void Parse(const std::string& text);
	status_t Save();

	std::mutex fLock;
	std::string fFileName;
	const Setting* fSettings;
	int32 fCount;
	std::vector<int32> fValues;
	bool fLoaded = false;
	timespec fStamp = {};
	off_t fFileSize = -1;
};
