/*
 * Lists the formats the translators in a roster can write and finds one by a label or by what a
 * user typed. ForEachOutputFormat does the walking, and the lists and the exact label lookup are
 * visitors on top of it. FindFormat tries the exact label first, then looser names over the menu's
 * formats. Results are copies, so they do not depend on the roster's own format tables.
 */
#include "OutputFormat.h"

#include "FormatExtension.h"

#include <TranslatorFormats.h>
#include <TranslatorRoster.h>

#include <cstring>
#include <memory>
#include <strings.h>

template <typename Visit>
static void ForEachOutputFormat(BTranslatorRoster* roster, Visit visit)
{
	translator_id* ids = nullptr;
	int32 count = 0;
	if (roster == nullptr || roster->GetAllTranslators(&ids, &count) != B_OK)
		return;
	// GetAllTranslators allocates the array for its caller, so it is freed here on leaving. The
	// format tables fetched below stay the translators' own.
	std::unique_ptr<translator_id[]> owned(ids);
	for (int32 i = 0; i < count; i++) {
		const translation_format* formats = nullptr;
		int32 formatCount = 0;
		// One translator that cannot list its formats does not end the walk for the others.
		if (roster->GetOutputFormats(ids[i], &formats, &formatCount) != B_OK)
			continue;
		for (int32 k = 0; k < formatCount; k++)
			visit(ids[i], formats[k]);
	}
}

static bool IsNativeBitmapName(const char* name)
{
	return strcmp(name, "Be Bitmap image") == 0 || strcmp(name, "Be Bitmap Format") == 0 ||
	       strcmp(name, "Be Bitmap format") == 0 || strcmp(name, "Be bitmap") == 0;
}

std::vector<OutputFormat> AllOutputFormats(BTranslatorRoster* roster)
{
	std::vector<OutputFormat> list;
	ForEachOutputFormat(roster, [&](translator_id id, const translation_format& format) {
		list.push_back(OutputFormat{format.name, format.type, format.MIME, id, format.group});
	});
	return list;
}

std::vector<OutputFormat> MenuFormats(BTranslatorRoster* roster)
{
	std::vector<OutputFormat> list;
	ForEachOutputFormat(roster, [&](translator_id id, const translation_format& format) {
		if (format.group != B_TRANSLATOR_BITMAP || IsNativeBitmapName(format.name))
			return;
		list.push_back(OutputFormat{format.name, format.type, format.MIME, id, format.group});
	});
	return list;
}

int32 MarkedFormat(const std::vector<OutputFormat>& formats, uint32 storedType)
{
	if (formats.empty())
		return -1;
	// Item 0 is the fallback. The loop runs to the end, so with matches at 1 and 4 the result is
	// 4.
	int32 marked = 0;
	for (size_t i = 0; i < formats.size(); i++) {
		if (formats[i].type == storedType)
			marked = (int32)i;
	}
	return marked;
}

bool ResolveFormat(BTranslatorRoster* roster, const char* label, OutputFormat* format)
{
	bool found = false;
	// The walk does not stop at a match; a later format of the same name overwrites an earlier
	// one. The group is not filled in and stays 0.
	ForEachOutputFormat(roster, [&](translator_id id, const translation_format& f) {
		if (strcmp(f.name, label) != 0)
			return;
		*format = OutputFormat{f.name, f.type, f.MIME, id};
		found = true;
	});
	return found;
}

static bool SameText(const std::string& a, const std::string& b)
{
	return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// "JPEG" for "JPEG image", "JPEG 2000" for "JPEG 2000 image".
static std::string ShortName(const std::string& label)
{
	// Only one ending is cut: "JPEG 2000 image" has 15 characters, less 6 for " image" leaves
	// "JPEG 2000".
	for (const char* tail : {" image", " format", " Image", " Format"}) {
		if (label.ends_with(tail))
			return label.substr(0, label.size() - strlen(tail));
	}
	return label;
}

bool FindFormat(BTranslatorRoster* roster, const std::string& text, OutputFormat* format)
{
	if (ResolveFormat(roster, text.c_str(), format))
		return true;
	// One leading dot is dropped, so ".jpg" is looked up as "jpg".
	std::string wanted = text.starts_with(".") ? text.substr(1) : text;
	// The first format that fits, tried from the most exact way of naming it to the loosest.
	std::vector<OutputFormat> formats = MenuFormats(roster);
	// The plus turns each lambda into a plain function pointer, giving the list one element type.
	// In the last one, a MIME type without a slash is used whole, because npos + 1 wraps to 0.
	auto names = {
	    +[](const OutputFormat& f) { return f.name; },
	    +[](const OutputFormat& f) { return f.mime; },
	    +[](const OutputFormat& f) { return UsualExtension(f.mime); },
	    +[](const OutputFormat& f) { return ShortName(f.name); },
	    +[](const OutputFormat& f) { return f.mime.substr(f.mime.find('/') + 1); },
	};
	// The way of naming is the outer loop, so a closer match on a later format beats a looser one
	// on an earlier format. "jpeg" fits "JPEG image" only at the short name, after label, MIME
	// type and extension "jpg" have failed.
	for (auto name : names) {
		for (const OutputFormat& candidate : formats) {
			if (SameText(name(candidate), wanted)) {
				*format = candidate;
				return true;
			}
		}
	}
	return false;
}
