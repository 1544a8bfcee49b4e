// The two list files, image lists and filter lists: plain text, one item text per line, each
// line ended by a newline.
#pragma once

#include <SupportDefs.h>

#include <functional>
#include <string>

class BFile;
class BListView;
class BWindow;

// The longest line the readers take, without its newline.
const size_t kImageListLineLength = 1279;
const size_t kFilterListLineLength = 255;

// Writes the text of every string item of list, locking window around each item read.
status_t WriteListFile(BFile* file, BListView* list, BWindow* window);

// Calls line for every line of the file that ends with a newline and is at most maxLength bytes
// long; longer lines are skipped and reading goes on. Stops early when line returns false.
// B_OK when the file could be read.
status_t ReadListFile(const char* path, size_t maxLength,
                      const std::function<bool(const std::string& line)>& line);
