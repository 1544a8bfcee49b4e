// quernix-batch: one batch from the command line on the engine, translators, add-ons and
// settings file the program uses.
#pragma once

#include "BatchOptions.h"

#include <BatchObserver.h>
#include <OutputFormat.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>

struct BatchSettings;

class BatchTool : public BatchObserver {
public:
	// The exit status.
	int Run(const BatchOptions& options);

	void FileDone(int32 batch, const char* input, const char* output,
	              const ConversionFailure& failure) override;
	void Stopped(int32 batch, const ConversionFailure& failure) override;
	void FrameProgress(int32 batch, const char* input, int64 frame, int64 total) override;

private:
	int ListFormats();
	int ListFilters();
	// The output translator's settings of the command line into settings.writeSettings; false
	// (with a message) for a setting the translator does not have.
	bool SetWriteSettings(const BatchOptions& options, const OutputFormat& format,
	                      BatchSettings* settings);
	int DryRun(const BatchSettings& settings);
	void ShowProgress(bool last);
	// One line on standard error, above the progress line.
	void Say(const std::string& line);

	std::mutex fLock;
	bool fQuiet = false;
	bool fVerbose = false;
	int32 fTotal = 0;
	int32 fDone = 0;
	int32 fConverted = 0;
	int32 fFailed = 0;
	bigtime_t fStart = 0;
	bigtime_t fLastShown = 0;
	bool fTerminal = false;
	std::map<std::string, std::pair<int64, int64>> fFrames; // the videos running: frame, total
};
