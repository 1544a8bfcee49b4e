/*
 * Loads filter add-ons into parallel tables and finds them again by name. One slot number ties
 * together an add-on's image, its filter object and its name, and gLoadedFilters bounds the slots
 * in use. LoadFilters fills a slot step by step and counts it last; FindFilter goes from name to
 * image to object; UnloadFilters takes the slots down again.
 */
#include "FilterHost.h"

#include <Directory.h>
#include <Entry.h>
#include <Path.h>
#include <ProgramFolder.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

Filter* gExternalFilters[kMaxFilterSlots];
image_id gFilterAddonId[kMaxFilterSlots];
char gFilterNameTable[kMaxFilterSlots * kFilterNameLength];
int32 gLoadedFilters = 0;

std::string FilterFolder()
{
	const char* folder = getenv("QUERNIX_FILTER_DIR");
	if (folder != nullptr && folder[0] != '\0')
		return folder;
	return BPrivate::program_folder() + "filters";
}

static void StoreName(int32 slot, const char* name)
{
	// Longer names are cut to 255 bytes to leave room for the NUL. For "Blur" in slot 3 the 'l'
	// goes to 1 * 200 + 3 = 203 and the NUL to 803.
	size_t length = std::min(strlen(name), (size_t)kFilterNameLength - 1);
	for (size_t i = 0; i < length; i++)
		gFilterNameTable[i * kMaxFilterSlots + slot] = name[i];
	gFilterNameTable[length * kMaxFilterSlots + slot] = '\0';
}

std::string FilterName(int32 slot)
{
	std::string name;
	if (slot < 0 || slot >= kMaxFilterSlots)
		return name;
	for (int32 i = 0; i < kFilterNameLength; i++) {
		char c = gFilterNameTable[i * kMaxFilterSlots + slot];
		if (c == '\0')
			break;
		name.push_back(c);
	}
	return name;
}

void LoadFilters(const char* folder, const std::function<void(const char* name)>& listed)
{
	BDirectory directory(folder);
	if (directory.InitCheck() != B_OK)
		return;
	BEntry entry;
	while (gLoadedFilters < kMaxFilterSlots && directory.GetNextEntry(&entry, true) == B_OK) {
		if (entry.InitCheck() != B_OK)
			break;
		BPath path;
		if (entry.GetPath(&path) != B_OK || path.Path() == nullptr) {
			printf("entry.GetPath failed\n");
			fflush(stdout);
			continue;
		}
		// The slot is counted only after every step has worked, so an entry that fails leaves its
		// slot to the next one.
		int32 slot = gLoadedFilters;
		gFilterAddonId[slot] = load_add_on(path.Path());
		if (gFilterAddonId[slot] < 0) {
			printf("load_add_on( %s ) failed\n", path.Path());
			fflush(stdout);
			continue;
		}
		void* symbol = nullptr;
		if (get_image_symbol(gFilterAddonId[slot], "NewFilter", B_SYMBOL_TYPE_TEXT, &symbol) !=
		        B_OK ||
		    symbol == nullptr) {
			unload_add_on(gFilterAddonId[slot]);
			continue;
		}
		// The add-on gets its own image id, and FindFilter relies on the object carrying it in its
		// id field.
		gExternalFilters[slot] =
		    reinterpret_cast<new_filter_func>(symbol)((long)gFilterAddonId[slot]);
		if (gExternalFilters[slot] == nullptr) {
			unload_add_on(gFilterAddonId[slot]);
			continue;
		}
		// The name is stored before listed is called but counted after it, so FindFilter does not
		// yet find this filter from inside the callback.
		StoreName(slot, path.Leaf());
		if (listed)
			listed(path.Leaf());
		gLoadedFilters++;
		// The 200th add-on stays listed, but the last slot is not counted: the tables are
		// never written beyond it.
		if (gLoadedFilters == kMaxFilterSlots) {
			gLoadedFilters = kMaxFilterSlots - 1;
			break;
		}
	}
}

int32 FindFilter(const char* name)
{
	for (int32 n = 0; n < gLoadedFilters; n++) {
		// When two add-ons have the same name, the lower slot is tried first.
		if (FilterName(n) != name)
			continue;
		for (int32 k = 0; k < gLoadedFilters; k++) {
			if (gExternalFilters[k] != nullptr && gExternalFilters[k]->id == gFilterAddonId[n])
				return k;
		}
	}
	return -1;
}

void UnloadFilters()
{
	for (int32 n = 0; n < gLoadedFilters; n++) {
		// The destructor's code lives in the add-on: the object goes first.
		delete gExternalFilters[n];
		gExternalFilters[n] = nullptr;
		unload_add_on(gFilterAddonId[n]);
		gFilterAddonId[n] = -1;
	}
	gLoadedFilters = 0;
}
