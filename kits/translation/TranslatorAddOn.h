// The translator add-on interface.
//
// A translator is a plain add-on (a shared library built with
// `quernix_addon(NAME translators SOURCES ... DEPS translation ...)`) that exports one function
// with C linkage:
//
//     extern "C" const translator_module* quernix_translator(uint32 abiVersion);
//
// The roster calls it once after loading the add-on, passing B_TRANSLATOR_ABI_VERSION. The
// add-on returns its table, which must stay valid until the add-on is unloaded, or NULL when it
// cannot serve that interface version (the roster then skips it). The table's abi_version must
// be the version the add-on was built with; the roster refuses a table of another version.
//
// Every function of the table is reentrant: window threads and the conversion workers call them
// at the same time, on different streams. A translator keeps per-call state only; its settings,
// which the configuration view changes, are shared and must be read under a lock
// (TranslatorSettings does this). No C++ exception may leave a function of the table.
//
// Streams: the roster hands every call the source positioned where the caller's data starts and
// rewinds it to that position between calls. Functions may read ahead and seek freely within the
// source. A destination is written from its current position.
//
// The native bitmap format, 'bits' (B_TRANSLATOR_BITMAP, see TranslatorFormats.h), is the common
// ground: a picture translator reads its own format and writes 'bits', and reads 'bits' and
// writes its own format. Every picture translator lists 'bits' among both its input and its
// output formats, under one of the names "Be Bitmap image", "Be Bitmap Format",
// "Be Bitmap format" or "Be bitmap" (programs skip formats of these names in their menus).
#pragma once

#include <Rect.h>
#include <TranslationDefs.h>
#include <TranslatorFormats.h>

class BMessage;
class BPositionIO;
class BView;

#define B_TRANSLATOR_ABI_VERSION 1
#define B_TRANSLATOR_ENTRY_NAME "quernix_translator"

struct translator_module {
	uint32 abi_version; // B_TRANSLATOR_ABI_VERSION of the add-on's build

	const char* name; // short name, unique among translators ("PNG images")
	const char* info; // one line about the translator
	int32 version;    // B_TRANSLATION_MAKE_VERSION(major, minor, revision)

	// Formats in order; a program's menus list the output formats in this order.
	const translation_format* input_formats;
	int32 input_format_count;
	const translation_format* output_formats;
	int32 output_format_count;

	// Looks at the start of source and says whether this translator can read it and, when
	// outType is not 0, write it as outType. format is the caller's hint of what the source is
	// (may be NULL). On success fills outInfo's type, group, quality, capability, name and MIME
	// with the source's format (the roster sets outInfo->translator) and returns B_OK;
	// B_NO_TRANSLATOR when the data is not this translator's or outType is not possible; another
	// error when reading fails. Reads only as much as it needs: no decoding of the picture.
	status_t (*identify)(BPositionIO* source, const translation_format* format,
	                     BMessage* ioExtension, translator_info* outInfo, uint32 outType);

	// Converts source, which identify recognised as info (info->type is the source's type), to
	// outType (0: the translator's natural choice — 'bits' for its own format, its own format
	// for 'bits') and writes the result to destination. ioExtension (may be NULL) carries
	// fields that override the translator's settings for this call only. Returns B_OK, or
	// B_NO_TRANSLATOR, B_ILLEGAL_DATA (corrupt or truncated source, a picture above the pixel
	// limit), B_NO_MEMORY or an I/O error; a failure may leave a partial destination.
	status_t (*translate)(BPositionIO* source, const translator_info* info, BMessage* ioExtension,
	                      uint32 outType, BPositionIO* destination);

	// Makes a new view for the translator's settings (owned by the caller) and sets outExtent
	// to its frame; outExtent comes in holding the caller's proposed frame. Changes made in the
	// view are saved by the translator and used by its next translation. NULL when the
	// translator has no settings view (the roster then answers B_NOT_ALLOWED).
	status_t (*make_config)(BMessage* ioExtension, BView** outView, BRect* outExtent);

	// Adds the translator's current settings to ioExtension, under the same field names that
	// translate accepts as overrides. May be NULL.
	status_t (*get_config_message)(BMessage* ioExtension);
};

typedef const translator_module* (*translator_entry_func)(uint32 abiVersion);

extern "C" {
// Declared here so that each translator's definition is checked against it.
__attribute__((visibility("default"))) const translator_module*
quernix_translator(uint32 abiVersion);
}
