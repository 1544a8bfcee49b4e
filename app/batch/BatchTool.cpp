#include "BatchTool.h"

#include "InputCollector.h"

#include <BatchConverter.h>
#include <FilterHost.h>
#include <OutputFormat.h>
#include <Path.h>
#include <PrefsStorage.h>
#include <ProgramFolder.h>
#include <SettingsFile.h>
#include <TranslatorRoster.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// The program's folder with its slash: the default output folder, as in the window.
static std::string ProgramFolder()
{
	std::string folder = BPrivate::program_folder();
	return folder.empty() ? std::string("./") : folder;
}

static std::string AbsoluteFolder(const std::string& folder)
{
	std::string path = BPath::Normalize(folder.c_str());
	if (path.empty())
		path = folder;
	if (path.back() != '/')
		path.push_back('/');
	return path;
}

static void PrintTime(char* buffer, size_t size, bigtime_t time)
{
	long seconds = (long)(time / 1000000);
	snprintf(buffer, size, "%ld:%02ld", seconds / 60, seconds % 60);
}

int BatchTool::ListFormats()
{
	for (const OutputFormat& format : MenuFormats(BTranslatorRoster::Default()))
		printf("%s\t%s\n", format.name.c_str(), format.mime.c_str());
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

int BatchTool::Run(const BatchOptions& options)
{
	PrefsStorage prefs;
	ViewSettings view;
	strNEWcpy(&view.OutputDirectoryPath, ProgramFolder().c_str());
	if (!options.noSettings)
		SettingsFile::Load(&prefs, &view);

	LoadFilters(FilterFolder().c_str());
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
	std::vector<OutputFormat> formats = MenuFormats(roster);
	std::string label;
	if (options.format) {
		label = *options.format;
	} else {
		int32 marked = MarkedFormat(formats, view.OutputGraphicType);
		if (marked >= 0)
			label = formats[marked].name;
	}
	OutputFormat format;
	if (label.empty() || !ResolveFormat(roster, label.c_str(), &format)) {
		fprintf(stderr, "quernix-batch: no output format \"%s\" (see --list-formats)\n",
		        label.c_str());
		return 2;
	}
	settings.outputType = format.type;
	settings.outputMime = format.mime;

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
	settings.workers = options.jobs;
	settings.finishDelay = 0;
	settings.roster = roster;

	InputCollector collector(prefs.FilterNonImages.value);
	int32 missing = 0;
	for (const std::string& input : options.inputs) {
		if (!collector.Add(input.c_str())) {
			fprintf(stderr, "quernix-batch: %s: no such file or folder\n", input.c_str());
			missing++;
		}
	}
	settings.inputs = collector.Sorted();
	fTotal = (int32)settings.inputs.size();
	fTerminal = isatty(STDERR_FILENO) != 0;
	fStart = system_time();

	if (!settings.inputs.empty()) {
		BatchConverter converter;
		status_t status = converter.Start(settings, this);
		if (status != B_OK) {
			fprintf(stderr, "quernix-batch: cannot start the workers: %s\n", strerror(status));
			return 1;
		}
		converter.Wait();
	}
	ShowProgress(true);
	printf("%d converted, %d skipped, %d failed", (int)fConverted, (int)fSkipped, (int)fFailed);
	// Files the filter rule leaves out never join the list, as in the window.
	if (collector.Filtered() > 0)
		printf(" (%d files that are no pictures left out)", (int)collector.Filtered());
	printf("\n");
	bool all = missing == 0 && fSkipped == 0 && fFailed == 0 && fConverted == fTotal;
	return all ? 0 : 1;
}

void BatchTool::FileDone(int32, const char* input, const char* output, FileResult result)
{
	std::lock_guard<std::mutex> locker(fLock);
	fDone++;
	switch (result) {
	case FileResult::kConverted:
		fConverted++;
		break;
	case FileResult::kWriteFailed:
	case FileResult::kCanceled:
		fFailed++;
		fprintf(stderr, "%squernix-batch: %s: could not write the output\n",
		        fTerminal ? "\r\033[K" : "", input);
		break;
	case FileResult::kFailed:
		fFailed++;
		fprintf(stderr, "%squernix-batch: %s: the video could not be converted\n",
		        fTerminal ? "\r\033[K" : "", input);
		break;
	case FileResult::kUnreadable:
		fSkipped++;
		fprintf(stderr, "%squernix-batch: %s: no translator reads it; skipped\n",
		        fTerminal ? "\r\033[K" : "", input);
		break;
	case FileResult::kPathTooLong:
		fSkipped++;
		break;
	}
	(void)output;
	fFrames.erase(input);
	ShowProgress(false);
}

void BatchTool::FrameProgress(int32, const char* input, int64 frame, int64 total)
{
	std::lock_guard<std::mutex> locker(fLock);
	fFrames[input] = {frame, total};
	ShowProgress(false);
}

void BatchTool::Finished(int32, int32, int32) {}

// done/total, elapsed, rate and time left, redrawn in place at most ten times a second.
void BatchTool::ShowProgress(bool last)
{
	if (!fTerminal)
		return;
	bigtime_t now = system_time();
	if (!last && now - fLastShown < 100000 && fDone != fTotal)
		return;
	fLastShown = now;
	bigtime_t elapsed = now - fStart;
	double rate = elapsed > 0 ? fDone * 1e6 / elapsed : 0;
	char elapsedText[32];
	char leftText[32] = "-";
	PrintTime(elapsedText, sizeof(elapsedText), elapsed);
	if (rate > 0)
		PrintTime(leftText, sizeof(leftText), (bigtime_t)((fTotal - fDone) / rate * 1e6));
	fprintf(stderr, "\r\033[K%d/%d  %s elapsed  %.1f files/s  %s left", (int)fDone, (int)fTotal,
	        elapsedText, rate, leftText);
	for (const auto& [input, frames] : fFrames) {
		size_t slash = input.rfind('/');
		fprintf(stderr, "  %s: frame %lld/%lld", input.c_str() + (slash + 1),
		        (long long)frames.first, (long long)frames.second);
	}
	if (last)
		fputc('\n', stderr);
	fflush(stderr);
}
