// The filter add-ons the program loaded at start-up: one slot per add-on in four tables, found by
// add-on name. The tables are written once, before any conversion or preview runs, and read
// without a lock afterwards.
#pragma once

#include <Filter.h>
#include <image.h>

#include <functional>
#include <string>

const int32 kMaxFilterSlots = 200;
const int32 kFilterNameLength = 256; // 255 characters and the NUL

extern Filter* gExternalFilters[kMaxFilterSlots];
extern image_id gFilterAddonId[kMaxFilterSlots];
// Column-wise: character i of the name in slot n is at i * kMaxFilterSlots + n.
extern char gFilterNameTable[kMaxFilterSlots * kFilterNameLength];
extern int32 gLoadedFilters;

// The folder the add-ons come from: "filters" beside the program, or QUERNIX_FILTER_DIR.
std::string FilterFolder();

// Loads every add-on of folder into the next free slots, in the order of the listing. Each one
// loaded is announced to listed (the window appends it to its available list). Loader messages
// go to standard output.
void LoadFilters(const char* folder, const std::function<void(const char* name)>& listed = {});

// The name in slot n (the column of the name table up to its NUL).
std::string FilterName(int32 slot);

// The slot of the filter whose add-on is named name, or -1.
int32 FindFilter(const char* name);

// Deletes every loaded filter object, then unloads its add-on, slot by slot; the tables are
// empty afterwards.
void UnloadFilters();
