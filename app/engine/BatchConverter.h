// The batch driver: a work queue of input paths, taken by up to two (or more) worker threads,
// each file loaded, named, filtered and written. Owned by whoever drives batches (the main view,
// quernix-batch); it runs without a window.
//
// The main view drives it so: DoConversion copies the list paths, the active filter names, the
// file options and the resolved format (ResolveFormat with the marked menu label) into
// BatchSettings and calls Start; Convert pressed during a batch calls Cancel. Its observer
// locks the window and, when the call's batch is still CurrentBatch(), removes the first list
// item (ItemTaken, in list mode), moves the status bar (CountRose) and relabels the button
// (Finished). The worker loop is Translate; ProcessBitmap is RunFilterChain and WriteBitmap;
// ProcessVideo takes the videos.
//
// Every input ends one way: converted (counted in Completed) or not, with its reason
// (FileDone; counted in Failed). An input a cancel caught before its output was placed is
// neither: NotConverted lists it with the failed ones, so that nothing taken is lost.
#pragma once

#include "BatchObserver.h"
#include "ImagePipeline.h"
#include "OutputPath.h"

#include <Message.h>
#include <OS.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class BTranslatorRoster;
class OutputFile;

struct BatchSettings {
	std::vector<std::string> inputs;  // absolute paths, in list order
	NamingRules naming;               // copied: later changes of the settings do not reach it
	std::vector<std::string> filters; // the active filter chain, by add-on name
	uint32 outputType = 0;
	std::string outputMime;
	bool generateIcons = false;     // GenerateFileIcon
	bool stripMetadata = false;     // write no metadata or profile, whatever the writer's setting
	FitSize fit;                    // pictures fitted inside it after the filters; videos are not
	bool listMode = false;          // DeleteImageList: the observer removes taken list items
	int32 workers = 2;              // a second worker (and more) only for two or more files
	bigtime_t finishDelay = 500000; // the last worker's pause before it closes the batch
	BTranslatorRoster* roster = nullptr; // null: the default roster
	// The memory the batch's pictures may take at once (MemoryBudget); 0: no limit.
	uint64 memoryBudget = 0;
	// The output translator's settings for this batch, as extension message fields.
	BMessage writeSettings;
	// One of shardCount parts of the list: only the inputs at the places shard, shard +
	// shardCount, ... are converted, numbered and given " copy" names as in the whole list.
	int32 shard = 0;
	int32 shardCount = 1;
};

class BatchConverter {
public:
	BatchConverter();
	// Cancels a running batch and waits for its workers.
	~BatchConverter();
	BatchConverter(const BatchConverter&) = delete;
	BatchConverter& operator=(const BatchConverter&) = delete;

	// Starts a batch: computes the common root, makes the output folder, starts the workers.
	// The observer (may be null) must outlive the batch's workers. Returns the batch's serial
	// number, or an error; an output folder that cannot be made or written, or naming texts
	// with a slash, start nothing and say why in *error.
	status_t Start(const BatchSettings& settings, BatchObserver* observer, int32* batch = nullptr,
	               ConversionFailure* error = nullptr);
	// Stops the running batch: every worker stops at its next file boundary at the latest and
	// places no output after this; items not taken stay untaken. Returns at once.
	void Cancel();
	// Waits for every worker this converter started, cancelled batches' too.
	void Wait();

	// The serial number of the running batch; -1 when none runs (also after a cancel).
	int32 CurrentBatch() const;
	bool IsRunning() const { return CurrentBatch() >= 0; }
	// Whether a worker is still at work, a cancelled batch's too (it ends its file first).
	bool HasWorkers() const { return fWorkers.load() > 0; }
	// Of the last batch started.
	int32 BatchSize() const;
	int32 Completed() const;
	// Inputs of the last batch that were not converted for a reason of their own.
	int32 Failed() const;
	// The failed inputs of the last batch, and those a cancel caught before their output was
	// placed, in list order.
	std::vector<std::string> NotConverted() const;
	bigtime_t StartTime() const;
	// The next number for a changed base name; it runs on across batches.
	int32 SequenceCounter() const { return fSequence.load(); }

	// The common root of a batch: from its first and last item.
	static std::string BatchCommonRoot(const std::vector<std::string>& inputs);

private:
	struct Batch;
	struct Worker;

	// Which inputs the batch converts, the digits of its numbers and, for a shard, the numbers
	// and copy names its inputs have in the whole list.
	void PlanPlaces(Batch& batch);
	static status_t WorkerEntry(void* data);
	void Translate(Batch& batch, int32 worker);
	ConversionFailure ConvertOne(Batch& batch, int32 index, const std::string& input, int32 number,
	                             int32 width, std::string* placed);
	// Places a complete output unless a cancel came first; the item counts as converted from
	// the same moment, so that a cancel never lists a placed file as not converted.
	status_t Place(Batch& batch, int32 index, OutputFile* file, const OutputName& name,
	               std::string* placed);
	void EndFile(Batch& batch, int32 index, const std::string& input, const std::string& placed,
	             const ConversionFailure& failure);
	void FinishWorker(Batch& batch, int32 worker);

	mutable std::mutex fLock; // guards fCurrent and fThreads
	std::shared_ptr<Batch> fCurrent;
	std::vector<thread_id> fThreads;
	std::atomic<int32> fSequence{0};
	std::atomic<int32> fWorkers{0};
	int32 fNextSerial = 1;
};
