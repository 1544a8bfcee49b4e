/*
 * Turns a list view into lines of text and lines of text back into callbacks. Writing gathers the
 * whole text in memory and hands it to the file in one call. Reading goes through a fixed buffer
 * and builds one line at a time.
 */
#include "ListFiles.h"

#include <File.h>
#include <ListItem.h>
#include <ListView.h>
#include <Window.h>

#include <cstdio>
#include <string>

status_t WriteListFile(BFile* file, BListView* list, BWindow* window)
{
	std::string text;
	int32 count = list->CountItems();
	for (int32 i = 0; i < count; i++) {
		if (window != nullptr && !window->Lock())
			break;
		auto* item = dynamic_cast<BStringItem*>(list->ItemAt(i));
		if (item != nullptr) {
			text += item->Text();
			text += '\n';
		}
		if (window != nullptr)
			window->Unlock();
	}
	ssize_t written = file->Write(text.data(), text.size());
	return written == (ssize_t)text.size() ? B_OK : B_IO_ERROR;
}

status_t ReadListFile(const char* path, size_t maxLength,
                      const std::function<bool(const std::string& line)>& line)
{
	FILE* file = fopen(path, "rb");
	if (file == nullptr)
		return B_ENTRY_NOT_FOUND;
	std::string current;
	bool tooLong = false;
	char buffer[8192];
	size_t got;
	bool going = true;
	while (going && (got = fread(buffer, 1, sizeof(buffer), file)) > 0) {
		// current and tooLong outlive the buffer, so a line split between two reads is still
		// joined.
		for (size_t i = 0; i < got && going; i++) {
			char c = buffer[i];
			if (c != '\n') {
				if (current.size() < maxLength)
					current.push_back(c);
				else
					tooLong = true;
				continue;
			}
			// With maxLength 3, "abcd" sets tooLong at the d and the whole line is dropped, not
			// cut to "abc".
			if (!tooLong)
				going = line(current);
			current.clear();
			tooLong = false;
		}
	}
	fclose(file);
	return B_OK;
}
