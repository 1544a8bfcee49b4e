/*
 * Keeps an ordered list of translator modules, either loaded from a folder or linked into the
 * program, and routes requests to them. Data takes one path: IdentifyAll offers the source to the
 * modules in turn and ranks the answers, Identify and GetTranslators hand those out, and Translate
 * passes the source to the chosen module's function. An id is a position in fEntries, which ties a
 * translator_info back to its module through Find. The list has no lock, so filling it must be
 * finished before other threads use the roster. The source is put back to its starting position
 * between steps, since modules may seek freely.
 */
#include "TranslatorRoster.h"

#include "TranslatorAddOn.h"

#include <DataIO.h>
#include <ProgramFolder.h>
#include <image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <string>
#include <sys/stat.h>

// One roster slot. The module table of a loaded add-on lies inside its image, so the pointer is
// valid only while that image stays loaded.
struct BTranslatorRoster::Entry {
	translator_id id = 0;
	image_id image = -1; // -1 for a translator linked into the program
	const translator_module* module = nullptr;
};

namespace {

// An empty environment variable counts as unset. The fallback appends directly to the program
// folder, so it relies on that string ending in a slash.
std::string defaultTranslatorFolder()
{
	const char* folder = getenv("QUERNIX_TRANSLATOR_DIR");
	if (folder != nullptr && *folder != '\0')
		return folder;
	return BPrivate::program_folder() + "translators";
}

// Checks what the roster later uses without testing. The version comes before the other fields
// because their layout is known only for this version. A null format list is accepted when its
// count is 0; info, make_config and get_config_message may be null and are handled where they are
// used.
bool isUsable(const translator_module* module)
{
	return module != nullptr && module->abi_version == B_TRANSLATOR_ABI_VERSION &&
	       module->name != nullptr && module->identify != nullptr && module->translate != nullptr &&
	       module->input_format_count >= 0 && module->output_format_count >= 0 &&
	       (module->input_formats != nullptr || module->input_format_count == 0) &&
	       (module->output_formats != nullptr || module->output_format_count == 0);
}

// The input format of module that matches the caller's hints, if any.
const translation_format* hintedFormat(const translator_module* module, uint32 hintType,
                                       const char* hintMIME)
{
	// An empty MIME string is treated like a null one, here and in the loop.
	if (hintType == 0 && (hintMIME == nullptr || *hintMIME == '\0'))
		return nullptr;
	// The first format that matches either hint wins, so with both hints given a MIME match early
	// in the list beats a type match further down. MIME names compare without regard to case.
	for (int32 i = 0; i < module->input_format_count; i++) {
		const translation_format& format = module->input_formats[i];
		if (hintType != 0 && format.type == hintType)
			return &format;
		if (hintMIME != nullptr && *hintMIME != '\0' && strcasecmp(format.MIME, hintMIME) == 0)
			return &format;
	}
	// Null does not rule the module out: IdentifyAll still asks it, just without a hint.
	return nullptr;
}

} // namespace

BTranslatorRoster::BTranslatorRoster() = default;

BTranslatorRoster::~BTranslatorRoster()
{
	// Linked-in translators have image -1 and are skipped. Names and format lists handed out for
	// loaded add-ons point into their images, so they must not be used after this.
	for (auto& entry : fEntries) {
		if (entry->image >= 0)
			unload_add_on(entry->image);
	}
}

BTranslatorRoster* BTranslatorRoster::Default()
{
	// Made once and never destroyed: workers may still translate while the program exits.
	static BTranslatorRoster* roster = nullptr;
	static std::once_flag once;
	// Threads that arrive during the first call wait here until the folder is loaded, so nobody
	// sees a half-filled roster. The result of AddTranslators is dropped: without a folder the
	// roster is simply empty.
	std::call_once(once, [] {
		roster = new BTranslatorRoster;
		roster->AddTranslators(nullptr);
	});
	return roster;
}

status_t BTranslatorRoster::AddTranslators(const char* path)
{
	std::string folder = path != nullptr ? std::string(path) : defaultTranslatorFolder();
	DIR* dir = opendir(folder.c_str());
	if (dir == nullptr)
		return B_ENTRY_NOT_FOUND;
	std::vector<std::string> names;
	while (dirent* entry = readdir(dir)) {
		// Skips "." and ".." along with hidden files.
		if (entry->d_name[0] == '.')
			continue;
		names.emplace_back(entry->d_name);
	}
	closedir(dir);
	// readdir gives no useful order, and the order decides both ids and ties. The comparison is by
	// byte, so "Zoom" comes before "alpha" and "a10" before "a9".
	std::sort(names.begin(), names.end());

	int32 added = 0;
	for (const std::string& name : names) {
		std::string file = folder + "/" + name;
		struct stat info;
		// stat follows symbolic links, so a link to a regular file is accepted as well.
		if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
			continue;
		image_id image = load_add_on(file.c_str());
		if (image < 0)
			continue;
		void* symbol = nullptr;
		const translator_module* module = nullptr;
		if (get_image_symbol(image, B_TRANSLATOR_ENTRY_NAME, B_SYMBOL_TYPE_TEXT, &symbol) == B_OK)
			module = ((translator_entry_func)symbol)(B_TRANSLATOR_ABI_VERSION);
		// A missing entry function leaves module null, so it is rejected here together with a
		// refused version or an incomplete table. The image is unloaded only after the table has
		// been examined.
		if (!isUsable(module)) {
			unload_add_on(image);
			continue;
		}
		auto entry = std::make_unique<Entry>();
		// The id is the index the entry is about to get plus one: with two entries present, the
		// next gets id 3 and index 2. Find depends on this, so entries must not be removed or
		// reordered.
		entry->id = (translator_id)fEntries.size() + 1;
		entry->image = image;
		entry->module = module;
		fEntries.push_back(std::move(entry));
		added++;
	}
	// Counts only this call's additions; translators added earlier do not turn an empty folder
	// into B_OK.
	return added > 0 ? B_OK : B_ENTRY_NOT_FOUND;
}

status_t BTranslatorRoster::AddTranslator(const translator_module* module)
{
	if (!isUsable(module))
		return B_BAD_VALUE;
	// The image keeps its default of -1, so the destructor leaves this module alone. The caller
	// must keep the table alive as long as the roster.
	auto entry = std::make_unique<Entry>();
	entry->id = (translator_id)fEntries.size() + 1;
	entry->module = module;
	fEntries.push_back(std::move(entry));
	return B_OK;
}

int32 BTranslatorRoster::CountTranslators() const
{
	return (int32)fEntries.size();
}

const BTranslatorRoster::Entry* BTranslatorRoster::Find(translator_id translator) const
{
	// Ids start at 1, so 0 and anything past the last entry give null, which callers report as
	// B_NO_TRANSLATOR.
	if (translator < 1 || translator > (translator_id)fEntries.size())
		return nullptr;
	return fEntries[translator - 1].get();
}

// Shared by Identify and GetTranslators, which both pass in an empty vector.
status_t BTranslatorRoster::IdentifyAll(BPositionIO* source, BMessage* ioExtension, uint32 hintType,
                                        const char* hintMIME, uint32 wantType,
                                        std::vector<translator_info>& found)
{
	if (source == nullptr)
		return B_BAD_VALUE;
	off_t start = source->Position();
	if (start < 0)
		return (status_t)start;
	for (const auto& entry : fEntries) {
		// The previous module may have left the stream anywhere, so each one starts from the
		// caller's position, which need not be 0.
		if (source->Seek(start, SEEK_SET) != start)
			return B_IO_ERROR;
		translator_info info = {};
		const translation_format* hint = hintedFormat(entry->module, hintType, hintMIME);
		// Any error counts as "not this one": a read error inside one module does not stop the
		// others from being asked.
		if (entry->module->identify(source, hint, ioExtension, &info, wantType) == B_OK) {
			info.translator = entry->id;
			found.push_back(info);
		}
	}
	source->Seek(start, SEEK_SET);
	// Quality 0.5 with capability 0.8 scores 0.40 and goes ahead of 0.6 with 0.6, which scores
	// 0.36. The sort must be stable, so that equal scores keep roster order.
	std::stable_sort(found.begin(), found.end(),
	                 [](const translator_info& a, const translator_info& b) {
		                 return a.quality * a.capability > b.quality * b.capability;
	                 });
	return found.empty() ? B_NO_TRANSLATOR : B_OK;
}

status_t BTranslatorRoster::Identify(BPositionIO* source, BMessage* ioExtension,
                                     translator_info* outInfo, uint32 hintType,
                                     const char* hintMIME, uint32 wantType)
{
	if (source == nullptr || outInfo == nullptr)
		return B_BAD_VALUE;
	std::vector<translator_info> found;
	status_t status = IdentifyAll(source, ioExtension, hintType, hintMIME, wantType, found);
	if (status != B_OK)
		return status;
	*outInfo = found.front();
	return B_OK;
}

status_t BTranslatorRoster::GetTranslators(BPositionIO* source, BMessage* ioExtension,
                                           translator_info** outInfo, int32* outNumInfo,
                                           uint32 hintType, const char* hintMIME, uint32 wantType)
{
	if (source == nullptr || outInfo == nullptr || outNumInfo == nullptr)
		return B_BAD_VALUE;
	*outInfo = nullptr;
	*outNumInfo = 0;
	std::vector<translator_info> found;
	status_t status = IdentifyAll(source, ioExtension, hintType, hintMIME, wantType, found);
	if (status != B_OK)
		return status;
	*outInfo = new translator_info[found.size()];
	// The array is allocated only on success; after a failed identification the caller has null
	// and 0 and nothing to free.
	std::copy(found.begin(), found.end(), *outInfo);
	*outNumInfo = (int32)found.size();
	return B_OK;
}

status_t BTranslatorRoster::GetAllTranslators(translator_id** outList, int32* outCount)
{
	if (outList == nullptr || outCount == nullptr)
		return B_BAD_VALUE;
	*outCount = (int32)fEntries.size();
	*outList = new translator_id[fEntries.size()];
	for (size_t i = 0; i < fEntries.size(); i++)
		(*outList)[i] = fEntries[i]->id;
	return B_OK;
}

status_t BTranslatorRoster::GetTranslatorInfo(translator_id translator, const char** outName,
                                              const char** outInfo, int32* outVersion)
{
	const Entry* entry = Find(translator);
	if (entry == nullptr)
		return B_NO_TRANSLATOR;
	if (outName != nullptr)
		*outName = entry->module->name;
	// A module may leave info null; callers get an empty string instead.
	if (outInfo != nullptr)
		*outInfo = entry->module->info != nullptr ? entry->module->info : "";
	if (outVersion != nullptr)
		*outVersion = entry->module->version;
	return B_OK;
}

status_t BTranslatorRoster::GetInputFormats(translator_id translator,
                                            const translation_format** outFormats,
                                            int32* outNumFormats)
{
	if (outFormats == nullptr || outNumFormats == nullptr)
		return B_BAD_VALUE;
	const Entry* entry = Find(translator);
	if (entry == nullptr)
		return B_NO_TRANSLATOR;
	*outFormats = entry->module->input_formats;
	*outNumFormats = entry->module->input_format_count;
	return B_OK;
}

status_t BTranslatorRoster::GetOutputFormats(translator_id translator,
                                             const translation_format** outFormats,
                                             int32* outNumFormats)
{
	if (outFormats == nullptr || outNumFormats == nullptr)
		return B_BAD_VALUE;
	const Entry* entry = Find(translator);
	if (entry == nullptr)
		return B_NO_TRANSLATOR;
	*outFormats = entry->module->output_formats;
	*outNumFormats = entry->module->output_format_count;
	return B_OK;
}

status_t BTranslatorRoster::Translate(BPositionIO* source, const translator_info* info,
                                      BMessage* ioExtension, BPositionIO* destination,
                                      uint32 wantOutType, uint32 hintType, const char* hintMIME)
{
	if (source == nullptr || destination == nullptr)
		return B_BAD_VALUE;
	translator_info chosen;
	if (info == nullptr) {
		// Identify also sets chosen.translator, needed by Find below, and leaves the source at its
		// starting position for translate.
		status_t status = Identify(source, ioExtension, &chosen, hintType, hintMIME, wantOutType);
		if (status != B_OK)
			return status;
		info = &chosen;
	}
	const Entry* entry = Find(info->translator);
	if (entry == nullptr)
		return B_NO_TRANSLATOR;
	off_t start = source->Position();
	status_t status = entry->module->translate(source, info, ioExtension, wantOutType, destination);
	source->Seek(start, SEEK_SET);
	return status;
}

status_t BTranslatorRoster::Translate(translator_id translator, BPositionIO* source,
                                      BMessage* ioExtension, BPositionIO* destination,
                                      uint32 wantOutType)
{
	if (source == nullptr || destination == nullptr)
		return B_BAD_VALUE;
	const Entry* entry = Find(translator);
	if (entry == nullptr)
		return B_NO_TRANSLATOR;
	off_t start = source->Position();
	if (start < 0)
		return (status_t)start;
	translator_info info = {};
	// translate expects an info filled by identify, so the given module must recognise the source
	// first, even though no choice is to be made.
	status_t status = entry->module->identify(source, nullptr, ioExtension, &info, wantOutType);
	source->Seek(start, SEEK_SET);
	if (status != B_OK)
		return status;
	// Modules do not set their own id, so it is filled in here, as in IdentifyAll.
	info.translator = entry->id;
	status = entry->module->translate(source, &info, ioExtension, wantOutType, destination);
	source->Seek(start, SEEK_SET);
	return status;
}

status_t BTranslatorRoster::MakeConfigurationView(translator_id translator, BMessage* ioExtension,
                                                  BView** outView, BRect* outExtent)
{
	if (outView == nullptr || outExtent == nullptr)
		return B_BAD_VALUE;
	const Entry* entry = Find(translator);
	if (entry == nullptr)
		return B_NO_TRANSLATOR;
	// A translator without settings is valid, so this is checked here and not when it is added.
	if (entry->module->make_config == nullptr)
		return B_NOT_ALLOWED;
	*outView = nullptr;
	return entry->module->make_config(ioExtension, outView, outExtent);
}

status_t BTranslatorRoster::GetConfigurationMessage(translator_id translator, BMessage* ioExtension)
{
	if (ioExtension == nullptr)
		return B_BAD_VALUE;
	const Entry* entry = Find(translator);
	if (entry == nullptr)
		return B_NO_TRANSLATOR;
	if (entry->module->get_config_message == nullptr)
		return B_NOT_ALLOWED;
	return entry->module->get_config_message(ioExtension);
}
