// The filter add-on interface: one class and one factory function, shared by the host and every
// filter add-on. The host never links against an add-on: it finds NewFilter by name in the loaded
// image and talks to the object only through its virtual operations.
#pragma once

#include <SupportDefs.h>

class BBitmap;

// Add-ons build with hidden symbols, so that the seven definitions of this class never bind to
// one another; only NewFilter is exported.
#define FILTER_EXPORT __attribute__((visibility("default")))

class Filter {
public:
	explicit Filter(long id);
	// Frees the texts (and closes a configuration window that is still open).
	virtual ~Filter();
	Filter(const Filter&) = delete;
	Filter& operator=(const Filter&) = delete;

	// Stores a new bitmap of in's bounds and colour space in *out, or leaves *out null when
	// in is null or not 32-bit. Never writes to in; the caller owns *out.
	virtual void Process(const BBitmap* in, BBitmap** out);
	// Shows the filter's options.
	virtual void Configure();

	int32 id = 0;                // the image id the host passed to NewFilter
	char* author = nullptr;      // owned
	char* version = nullptr;     // owned
	char* description = nullptr; // owned
};

extern "C" {
// Creates the add-on's filter; the host owns it and deletes it before unloading the add-on.
FILTER_EXPORT Filter* NewFilter(long id);
typedef Filter* (*new_filter_func)(long id);
}
