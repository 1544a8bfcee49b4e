// The output formats the installed translators can write, as the format menu lists them, and
// the lookup of a format by its menu label.
#pragma once

#include <SupportDefs.h>
#include <TranslationDefs.h>

#include <string>
#include <vector>

class BTranslatorRoster;

struct OutputFormat {
	std::string name;
	uint32 type = 0;
	std::string mime;
	translator_id translator = 0;
	uint32 group = 0;
};

// Every output format of every translator, in roster order.
std::vector<OutputFormat> AllOutputFormats(BTranslatorRoster* roster);

// Every bitmap output format in roster order, without the native bitmap's names; a format two
// translators offer is listed twice.
std::vector<OutputFormat> MenuFormats(BTranslatorRoster* roster);

// The index of the item the format menu marks for the stored output type: the last format of
// that type code, else the first; -1 when the list is empty.
int32 MarkedFormat(const std::vector<OutputFormat>& formats, uint32 storedType);

// A format by what a user types for it, case-insensitive: its menu label, its MIME type
// ("image/webp"), its usual extension ("jpg"), its short name (the label without " image":
// "png", "jpeg 2000") or its MIME subtype ("jpeg"). False when none fits.
bool FindFormat(BTranslatorRoster* roster, const std::string& text, OutputFormat* format);

// The type code and MIME type for a format label: of all formats of all translators named
// label exactly, the last in roster order. False (format untouched) when none has the name.
bool ResolveFormat(BTranslatorRoster* roster, const char* label, OutputFormat* format);
