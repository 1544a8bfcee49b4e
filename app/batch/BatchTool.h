// quernix-batch: one batch from the command line on the engine, translators, add-ons and
// settings file the program uses.
#pragma once

#include "BatchOptions.h"

#include <BatchObserver.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>

class BatchTool : public BatchObserver {
public:
	// The exit status.
	int Run(const BatchOptions& options);

	void FileDone(int32 batch, const char* input, const char* output, FileResult result) override;
	void FrameProgress(int32 batch, const char* input, int64 frame, int64 total) override;
	void Finished(int32 batch, int32 completed, int32 total) override;

private:
	int ListFormats();
	int ListFilters();
	void ShowProgress(bool last);

	std::mutex fLock;
	int32 fTotal = 0;
	int32 fDone = 0;
	int32 fConverted = 0;
	int32 fSkipped = 0;
	int32 fFailed = 0;
	bigtime_t fStart = 0;
	bigtime_t fLastShown = 0;
	bool fTerminal = false;
	std::map<std::string, std::pair<int64, int64>> fFrames; // the videos running: frame, total
};
