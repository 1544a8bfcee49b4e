// Basic types of the translation kit: translator ids, format records, identification results.
#pragma once

#include <SupportDefs.h>

// A translator's id in its roster: 1, 2, 3 ... in the roster's order; 0 is no translator.
typedef int32 translator_id;

// Version numbers of translators: major, minor and revision in one integer.
#define B_TRANSLATION_MAKE_VERSION(major, minor, revision)                                         \
	((((major)&0xffffff) << 8) | (((minor)&0xf) << 4) | ((revision)&0xf))
#define B_TRANSLATION_MAJOR_VERSION(v) ((v) >> 8)
#define B_TRANSLATION_MINOR_VERSION(v) (((v) >> 4) & 0xf)
#define B_TRANSLATION_REVISION_VERSION(v) ((v)&0xf)

// B_NO_TRANSLATOR and B_ILLEGAL_DATA are in Errors.h.
enum {
	B_NOT_INITIALIZED = B_TRANSLATION_ERROR_BASE + 2,
};

#define B_MIME_STRING_LENGTH 251
#define B_TRANSLATION_NAME_LENGTH 251

// One format a translator reads or writes.
struct translation_format {
	uint32 type;      // type code, e.g. 'PNG '
	uint32 group;     // B_TRANSLATOR_BITMAP for pictures
	float quality;    // how well the translator keeps this format's information, 0 … 1
	float capability; // how much of the format it understands, 0 … 1
	char MIME[B_MIME_STRING_LENGTH];
	char name[B_TRANSLATION_NAME_LENGTH];
};

// What a translator recognised in a stream.
struct translator_info {
	uint32 type;
	translator_id translator;
	uint32 group;
	float quality;
	float capability;
	char name[B_TRANSLATION_NAME_LENGTH];
	char MIME[B_MIME_STRING_LENGTH];
};
