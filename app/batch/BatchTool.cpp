/*
 * Runs one batch from parsed options to exit status. Run builds a BatchSettings from the settings
 * file's values with the command line's laid over them, collects the inputs, and either prints the
 * planned names or hands the settings to a BatchConverter with itself as observer. The converter's
 * worker threads then call FileDone, FrameProgress and Stopped, which take fLock before they touch
 * the counters and the progress line. Say and ShowProgress take no lock themselves: during the
 * conversion their caller must hold it, while Run calls them before the workers start or after
 * they have ended.
 */
#include "BatchTool.h"

#include "InputCollector.h"

#include <BatchConverter.h>
#include <CpuCount.h>
#include <DefaultOutputFolder.h>
#include <FilterHost.h>
#include <FormatExtension.h>
#include <MemoryBudget.h>
#include <NodeInfo.h>
#include <Path.h>
#include <PrefsStorage.h>
#include <SettingsFile.h>
#include <TranslatorRoster.h>
#include <TranslatorSettings.h>
#include <VideoInfo.h>
#include <VideoPipeline.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <unistd.h>

static std::string AbsoluteFolder(const std::string& folder)
{
	std::string path = BPath::Normalize(folder.c_str());
	if (path.empty())
		path = folder;
	// BatchConverter::Start adds a missing slash itself, but a dry run never gets there, so the
	// folder has to have its final form here.
	if (path.back() != '/')
		path.push_back('/');
	return path;
}

// Takes microseconds and drops the fraction. Minutes are not carried into hours: 3725 seconds
// print as 62:05.
static void PrintTime(char* buffer, size_t size, bigtime_t time)
{
	long seconds = (long)(time / 1000000);
	snprintf(buffer, size, "%ld:%02ld", seconds / 60, seconds % 60);
}

static int32 Cores()
{
	return BPrivate::usable_cpu_count();
}

int BatchTool::ListFormats()
{
	for (const OutputFormat& format : MenuFormats(BTranslatorRoster::Default())) {
		printf("%s\t%s\t%s\n", format.name.c_str(), format.mime.c_str(),
		       UsualExtension(format.mime).c_str());
	}
	return 0;
}

int BatchTool::ListFilters()
{
	for (int32 slot = 0; slot < gLoadedFilters; slot++) {
		Filter* filter = gExternalFilters[slot];
		printf("%s\t%s\n", FilterName(slot).c_str(),
		       filter->description != nullptr ? filter->description : "");
	}
	return 0;
}

// The field of the translator's settings that key names: the key itself ("jpeg/quality"), or
// the part after the translator's prefix ("quality").
static std::string SettingKey(const BMessage& known, const std::string& key)
{
	const char* name = nullptr;
	type_code type;
	for (int32 i = 0; known.GetInfo(B_ANY_TYPE, i, &name, &type) == B_OK; i++) {
		std::string field = name;
		// For "jpeg/quality" the last slash is at 4, so "quality" names the field as well as the
		// full text does. The first field that matches wins, and an empty result means there is
		// none.
		size_t slash = field.rfind('/');
		if (field == key || (slash != std::string::npos && field.substr(slash + 1) == key))
			return field;
	}
	return std::string();
}

bool BatchTool::SetWriteSettings(const BatchOptions& options, const OutputFormat& format,
                                 BatchSettings* settings)
{
	std::vector<std::pair<std::string, int32>> wanted;
	// --quality goes in front of the --set values, so with --quality 80 --set quality=90 the 90 is
	// applied last and stays.
	if (options.quality)
		wanted.emplace_back("quality", *options.quality);
	wanted.insert(wanted.end(), options.writeSettings.begin(), options.writeSettings.end());
	if (wanted.empty())
		return true;
	BMessage known;
	BTranslatorRoster::Default()->GetConfigurationMessage(format.translator, &known);
	for (const auto& [key, value] : wanted) {
		std::string field = SettingKey(known, key);
		if (field.empty()) {
			std::string names;
			const char* name = nullptr;
			type_code type;
			for (int32 i = 0; known.GetInfo(B_ANY_TYPE, i, &name, &type) == B_OK; i++)
				names += std::string(names.empty() ? "" : ", ") + name;
			fprintf(stderr, "quernix-batch: %s has no setting \"%s\" (its settings: %s)\n",
			        format.name.c_str(), key.c_str(), names.empty() ? "none" : names.c_str());
			return false;
		}
		// AddInt32 under a name already there would append a second value and leave the old one
		// first, so the field is cleared before.
		settings->writeSettings.RemoveName(field.c_str());
		settings->writeSettings.AddInt32(field.c_str(), value);
	}
	return true;
}

int BatchTool::DryRun(const BatchSettings& settings)
{
	std::string root = BatchConverter::BatchCommonRoot(settings.inputs);
	NamingRules rules = settings.naming;
	rules.makeFolders = false;
	int32 width = CounterWidth((int32)settings.inputs.size());
	std::set<std::string> given;
	for (size_t i = 0; i < settings.inputs.size(); i++) {
		const std::string& input = settings.inputs[i];
		OutputName name;
		std::string type = BPrivate::file_type(input.c_str());
		// A video's container, not the output format, names its extension.
		bool video = type.starts_with("video/");
		std::string extension = video ? std::string() : ChangedExtension(type, settings.outputMime);
		if (MakeOutputPath(rules, input.c_str(), (int32)i, width, root.c_str(), &name, extension) !=
		    B_OK) {
			Say(ConversionFailure::CannotWrite(input, B_NAME_TOO_LONG).Line(input));
			continue;
		}
		if (video)
			name = VideoOutputName(input, name, settings.filters);
		// Inputs of one name get the copy names a batch would give them.
		int32 copy = name.copy;
		// The copy number goes up until a name is free: starting from 0, the second input of a
		// name tries copy 1, and the third finds 1 taken and gets 2. With overwrite on, the same
		// name may be printed twice.
		while (!rules.overwrite && given.count(name.path) != 0)
			name.path = DuplicateName(name.unnumberedPath, ++copy);
		given.insert(name.path);
		// The shard is applied only after the name is recorded, so inputs of other shards still
		// use up their copy names, as they would in the whole list.
		if ((int32)i % settings.shardCount != settings.shard)
			continue;
		printf("%s -> %s\n", EscapeControls(input).c_str(), EscapeControls(name.path).c_str());
	}
	return 0;
}

int BatchTool::Run(const BatchOptions& options)
{
	fQuiet = options.quiet;
	fVerbose = options.verbose && !options.quiet;
	// The choice of a video's encoders is a detail for the verbose.
	gTellVideoEncoders = fVerbose;
	// A reader of the output that goes away must not end the batch: writes to it fail instead.
	signal(SIGPIPE, SIG_IGN);

	PrefsStorage prefs;
	ViewSettings view;
	strNEWcpy(&view.OutputDirectoryPath, DefaultOutputFolder().c_str());
	if (options.noSettings)
		TranslatorSettings::UseFiles(false);
	else
		SettingsFile::Load(&prefs, &view);

	LoadFilters(FilterFolder().c_str());
	// Unloads the filters on each return below. The converter lives in an inner scope and has
	// joined its workers by then, so none of them can still be inside a filter.
	struct Unloader {
		~Unloader() { UnloadFilters(); }
	} unloader;
	if (options.listFormats)
		return ListFormats();
	if (options.listFilters)
		return ListFilters();
	if (options.inputs.empty()) {
		fprintf(stderr, "quernix-batch: no input given (see --help)\n");
		return 2;
	}

	BatchSettings settings;
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	OutputFormat format;
	bool found = false;
	std::string wanted;
	if (options.format) {
		wanted = *options.format;
		found = FindFormat(roster, wanted, &format);
	} else {
		std::vector<OutputFormat> formats = MenuFormats(roster);
		int32 marked = MarkedFormat(formats, view.OutputGraphicType);
		if (marked >= 0) {
			wanted = formats[marked].name;
			found = ResolveFormat(roster, wanted.c_str(), &format);
		}
	}
	if (!found) {
		fprintf(stderr, "quernix-batch: no output format \"%s\" (see --list-formats)\n",
		        wanted.c_str());
		return 2;
	}
	settings.outputType = format.type;
	settings.outputMime = format.mime;
	if (!SetWriteSettings(options, format, &settings))
		return 2;

	for (const std::string& name : options.filters) {
		if (FindFilter(name.c_str()) < 0) {
			fprintf(stderr, "quernix-batch: no filter \"%s\" (see --list-filters)\n", name.c_str());
			return 2;
		}
	}
	settings.filters = options.filters;

	NamingRules& naming = settings.naming;
	naming.saveInOriginalFolder = prefs.SaveInOriginalFolder.value;
	naming.maintainDirStructure = prefs.MaintainDirStructure.value;
	naming.changeBaseName = prefs.ChangeBaseName.value;
	naming.changeExtension = prefs.ChangeExtentionName.value;
	naming.overwrite = prefs.OverWriteFiles.value;
	naming.baseName = prefs.ChangeBaseNameText.text ? prefs.ChangeBaseNameText.text : "";
	naming.extension = prefs.ChangeExtentionNameText.text ? prefs.ChangeExtentionNameText.text : "";
	naming.outputFolder = AbsoluteFolder(view.OutputDirectoryPath);
	// A folder given turns off saving beside the input, which the settings file may have turned
	// on. --in-place is applied after it and so wins over --output, whatever their order on the
	// command line.
	if (options.outputFolder) {
		naming.outputFolder = AbsoluteFolder(*options.outputFolder);
		naming.saveInOriginalFolder = false;
	}
	if (options.inPlace)
		naming.saveInOriginalFolder = true;
	if (options.keepStructure)
		naming.maintainDirStructure = *options.keepStructure;
	if (options.baseName) {
		naming.changeBaseName = true;
		naming.baseName = *options.baseName;
	}
	if (options.extension) {
		naming.changeExtension = true;
		naming.extension = *options.extension;
	}
	if (options.overwrite)
		naming.overwrite = *options.overwrite;
	settings.generateIcons = options.icons || prefs.GenerateFileIcon.value;
	settings.stripMetadata = options.strip;
	settings.fit = {options.resizeWidth, options.resizeHeight};
	settings.workers = options.jobs > 0 ? options.jobs : Cores();
	settings.memoryBudget = options.memory ? *options.memory : MemoryBudget::DefaultSize();
	settings.shard = options.shard;
	settings.shardCount = options.shardCount;
	settings.finishDelay = 0;
	settings.roster = roster;

	fTerminal = isatty(STDERR_FILENO) != 0 && !fQuiet;
	InputCollector collector(prefs.FilterNonImages.value);
	for (const std::string& input : options.inputs)
		collector.Add(input.c_str());
	for (const auto& [path, reason] : collector.Skipped())
		Say(EscapeControls(path) + ": " + reason);
	settings.inputs = collector.Sorted();
	if (options.dryRun)
		return DryRun(settings) == 0 && collector.Skipped().empty() ? 0 : 1;

	// Counts the places the converter will take by the same modulo rule: 10 inputs with shard 1/4
	// give places 1, 5 and 9, so 3. The total and fStart must be set before Start, because workers
	// may report files before it returns.
	fTotal = 0;
	for (size_t place = 0; place < settings.inputs.size(); place++)
		fTotal += (int32)(place % settings.shardCount == (size_t)settings.shard);
	fStart = system_time();
	if (!settings.inputs.empty()) {
		BatchConverter converter;
		ConversionFailure failure;
		status_t status = converter.Start(settings, this, nullptr, &failure);
		if (status != B_OK) {
			// Start can fail without filling in failure, as when no thread could be spawned; the
			// status text stands in then.
			Say(failure.Failed() ? failure.Text()
			                     : std::string("cannot start the workers: ") + strerror(status));
			return 1;
		}
		converter.Wait();
	}
	ShowProgress(true);
	int32 skipped = (int32)collector.Skipped().size();
	// Files never reported count as failed: with 10 in all, 4 converted and 1 failed before a
	// stop, 5 are left and the summary says 6 failed.
	int32 notDone = fTotal - fConverted - fFailed; // left by a stop
	if (!fQuiet) {
		printf("%d converted, %d skipped, %d failed", (int)fConverted, (int)skipped,
		       (int)(fFailed + notDone));
		// Files the filter rule leaves out of folders never join the list, as in the window.
		if (collector.Filtered() > 0)
			printf(" (%d files that are no pictures left out)", (int)collector.Filtered());
		printf("\n");
		fflush(stdout);
	}
	return skipped == 0 && fFailed == 0 && notDone == 0 ? 0 : 1;
}

void BatchTool::FileDone(int32, const char* input, const char* output,
                         const ConversionFailure& failure)
{
	std::lock_guard<std::mutex> locker(fLock);
	fDone++;
	if (failure.Failed()) {
		fFailed++;
		Say(failure.Line(input));
	} else {
		fConverted++;
		if (fVerbose) {
			printf("%s -> %s\n", EscapeControls(input).c_str(), EscapeControls(output).c_str());
			fflush(stdout);
		}
	}
	// Only videos have an entry, so for a picture this does nothing. It comes before the redraw so
	// that a finished video leaves the line.
	fFrames.erase(input);
	ShowProgress(false);
}

void BatchTool::FrameProgress(int32, const char* input, int64 frame, int64 total)
{
	std::lock_guard<std::mutex> locker(fLock);
	fFrames[input] = {frame, total};
	ShowProgress(false);
}

// Other workers may still finish the files they hold, so FileDone can follow this message.
void BatchTool::Stopped(int32, const ConversionFailure& failure)
{
	std::lock_guard<std::mutex> locker(fLock);
	Say("stopped: " + failure.Text());
}

// On a terminal the cursor first returns to column 0 and the progress text is cleared; the next
// ShowProgress draws it again below the message.
void BatchTool::Say(const std::string& line)
{
	fprintf(stderr, "%squernix-batch: %s\n", fTerminal ? "\r\033[K" : "", line.c_str());
	fflush(stderr);
}

// done/total, elapsed, rate and time left, redrawn in place at most ten times a second.
void BatchTool::ShowProgress(bool last)
{
	if (!fTerminal)
		return;
	bigtime_t now = system_time();
	// The limit does not hold once all files are done or for the closing call, so the line ends on
	// the final count.
	if (!last && now - fLastShown < 100000 && fDone != fTotal)
		return;
	fLastShown = now;
	bigtime_t elapsed = now - fStart;
	double rate = elapsed > 0 ? fDone * 1e6 / elapsed : 0;
	char elapsedText[32];
	char leftText[32] = "-";
	PrintTime(elapsedText, sizeof(elapsedText), elapsed);
	// With 30 of 120 files done in 15 seconds the rate is 2.0 and 90 files are left, so it shows
	// 0:45. Until a first file is done the rate is 0 and the dash stays.
	if (rate > 0)
		PrintTime(leftText, sizeof(leftText), (bigtime_t)((fTotal - fDone) / rate * 1e6));
	fprintf(stderr, "\r\033[K%d/%d  %s elapsed  %.1f files/s  %s left", (int)fDone, (int)fTotal,
	        elapsedText, rate, leftText);
	for (const auto& [input, frames] : fFrames) {
		// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is shown.
		size_t slash = input.rfind('/');
		fprintf(stderr, "  %s: frame %lld/%lld", input.c_str() + (slash + 1),
		        (long long)frames.first, (long long)frames.second);
	}
	if (last)
		fputc('\n', stderr);
	fflush(stderr);
}
