// The translator roster: the installed translator add-ons, identification of data and
// translation between formats.
//
// The default roster loads every add-on of one folder: the one named by the environment
// variable QUERNIX_TRANSLATOR_DIR when it is set, otherwise the folder "translators" beside the
// running program. Translators are ordered by file name (byte order) and numbered 1, 2, 3 ...
// in that order; GetAllTranslators returns them in that order. Among several translators that
// can do a job equally well, the one earlier in that order wins.
//
// A roster is filled once and read from then on: every operation may be called from several
// threads at once. AddTranslators on a roster that others are using at that moment is the one
// exception (the default roster is filled before Default() returns).
#pragma once

#include <Rect.h>
#include <TranslationDefs.h>

#include <memory>
#include <vector>

class BMessage;
class BPositionIO;
class BView;
struct translator_module;

class BTranslatorRoster {
public:
	BTranslatorRoster();
	virtual ~BTranslatorRoster();
	BTranslatorRoster(const BTranslatorRoster&) = delete;
	BTranslatorRoster& operator=(const BTranslatorRoster&) = delete;

	// The process's shared roster, loaded on first use. Never NULL.
	static BTranslatorRoster* Default();

	// Loads every translator add-on of the folder path (NULL: the default folder) and appends
	// them, in file name order. B_OK when at least one was loaded.
	status_t AddTranslators(const char* path = NULL);
	// Adds a translator that is linked into the program rather than loaded.
	status_t AddTranslator(const translator_module* module);

	// The best translator for source: it can read it and, when wantType is not 0, write
	// wantType. Best means highest quality × capability of the identified format, earlier in
	// roster order on a tie. hintType and hintMIME, when given, narrow the choice to
	// translators that list that input format.
	status_t Identify(BPositionIO* source, BMessage* ioExtension, translator_info* outInfo,
	                  uint32 hintType = 0, const char* hintMIME = NULL, uint32 wantType = 0);
	// Every translator that can, best first; *outInfo is freed by the caller with delete[].
	status_t GetTranslators(BPositionIO* source, BMessage* ioExtension, translator_info** outInfo,
	                        int32* outNumInfo, uint32 hintType = 0, const char* hintMIME = NULL,
	                        uint32 wantType = 0);

	// The ids in roster order; *outList is freed by the caller with delete[].
	status_t GetAllTranslators(translator_id** outList, int32* outCount);
	status_t GetTranslatorInfo(translator_id translator, const char** outName, const char** outInfo,
	                           int32* outVersion);
	// The translator's formats; the records belong to the roster.
	status_t GetInputFormats(translator_id translator, const translation_format** outFormats,
	                         int32* outNumFormats);
	status_t GetOutputFormats(translator_id translator, const translation_format** outFormats,
	                          int32* outNumFormats);

	// Translates source to wantOutType into destination. Without info the roster identifies
	// the source first (as Identify does, with the hints); with info it uses info's translator.
	status_t Translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension,
	                   BPositionIO* destination, uint32 wantOutType, uint32 hintType = 0,
	                   const char* hintMIME = NULL);
	// Translates with the given translator.
	status_t Translate(translator_id translator, BPositionIO* source, BMessage* ioExtension,
	                   BPositionIO* destination, uint32 wantOutType);

	// A new view of the translator's settings, owned by the caller; *outExtent comes in as the
	// proposed frame and goes out as the view's frame.
	status_t MakeConfigurationView(translator_id translator, BMessage* ioExtension, BView** outView,
	                               BRect* outExtent);
	status_t GetConfigurationMessage(translator_id translator, BMessage* ioExtension);

	int32 CountTranslators() const;

private:
	struct Entry;

	const Entry* Find(translator_id translator) const;
	status_t IdentifyAll(BPositionIO* source, BMessage* ioExtension, uint32 hintType,
	                     const char* hintMIME, uint32 wantType,
	                     std::vector<translator_info>& found);

	std::vector<std::unique_ptr<Entry>> fEntries;
};
