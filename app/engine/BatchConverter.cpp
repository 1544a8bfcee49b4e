#include "BatchConverter.h"

#include "ConversionGlobals.h"
#include "FormatExtension.h"
#include "ImagePipeline.h"
#include "MemoryBudget.h"
#include "OutputFile.h"
#include "PictureLoader.h"
#include "VideoPipeline.h"

#include <Bitmap.h>
#include <Directory.h>
#include <MediaFormats.h>
#include <Message.h>
#include <Node.h>
#include <NodeInfo.h>
#include <PictureMetadata.h>
#include <StorageDefs.h>
#include <TranslationUtils.h>

#include <cstdio>
#include <cstring>
#include <map>

namespace {

enum class ItemState : uint8 { kQueued, kWorking, kConverted, kFailed, kCaught };

} // namespace

struct BatchConverter::Batch {
	explicit Batch(uint64 budget) : memory(budget) {}

	int32 serial = 0;
	BatchSettings settings;
	std::string commonRoot;
	BatchObserver* observer = nullptr;
	int32 size = 0;  // the inputs this batch converts
	int32 width = 0; // the digits of the numbers, from the whole list
	bigtime_t startTime = 0;
	std::vector<int32> places;       // the inputs to convert, by their place in the list
	std::vector<int32> firstCopies;  // of a shard: the copy number each input's name starts at
	int32 sequenceBase = 0;          // of a shard: the number of the list's first input
	size_t next = 0;                 // the queue's head in places; under gConversionSemaphore
	std::atomic<int32> completed{0}; // written under gIncreaseNumConvCountSemaphore
	std::atomic<int32> failed{0};
	std::atomic<int32> rolling{0};
	std::atomic<bool> cancelled{false};
	std::atomic<bool> stopped{false}; // a write failure that repeats: no further file is taken
	std::atomic<bool> finished{false};
	std::vector<thread_id> threads;
	MemoryBudget memory;
	// How each item ended; a cancel and the placing of an output take it in turn.
	mutable std::mutex itemLock;
	std::vector<ItemState> states;

	// Observer calls stop once the batch is cancelled.
	BatchObserver* Observer() const { return cancelled.load() ? nullptr : observer; }
};

struct BatchConverter::Worker {
	BatchConverter* converter;
	std::shared_ptr<Batch> batch;
	int32 number;
};

// Holds a semaphore for one scope.
class SemaphoreHolder {
public:
	explicit SemaphoreHolder(sem_id sem) : fSem(sem), fHeld(acquire_sem(sem) == B_OK) {}
	~SemaphoreHolder()
	{
		if (fHeld)
			release_sem(fSem);
	}
	SemaphoreHolder(const SemaphoreHolder&) = delete;
	SemaphoreHolder& operator=(const SemaphoreHolder&) = delete;

private:
	sem_id fSem;
	bool fHeld;
};

BatchConverter::BatchConverter()
{
	CreateConversionSemaphores();
}

BatchConverter::~BatchConverter()
{
	Cancel();
	Wait();
}

std::string BatchConverter::BatchCommonRoot(const std::vector<std::string>& inputs)
{
	if (inputs.empty())
		return std::string();
	return CommonRoot(inputs.front().c_str(), inputs.back().c_str());
}

// The output folder made and written into once, so that a folder that cannot take files stops
// the batch before its first file rather than failing every file in turn.
static ConversionFailure CheckOutputFolder(const std::string& folder)
{
	status_t status = create_directory(folder.c_str(), 0755);
	if (status != B_OK && status != B_FILE_EXISTS)
		return ConversionFailure::CannotWrite(folder, status);
	OutputFile probe(folder);
	if (probe.InitCheck() != B_OK)
		return ConversionFailure::CannotWrite(folder, probe.InitCheck());
	return ConversionFailure();
}

void BatchConverter::PlanPlaces(Batch& batch)
{
	const BatchSettings& settings = batch.settings;
	int32 count = (int32)settings.inputs.size();
	batch.width = CounterWidth(count);
	int32 shards = std::max<int32>(1, settings.shardCount);
	for (int32 index = 0; index < count; index++) {
		if (index % shards == settings.shard)
			batch.places.push_back(index);
	}
	batch.size = (int32)batch.places.size();
	if (shards == 1)
		return;
	// Every shard numbers the list as a whole, and the n-th input of the list that gets a name
	// already given to earlier ones starts at the n-th " copy" name, as one run in list order
	// would give it, whatever the other shards have placed so far.
	if (settings.naming.changeBaseName) {
		batch.sequenceBase = fSequence.load();
		fSequence += count;
	}
	NamingRules rules = settings.naming;
	rules.makeFolders = false;
	std::map<std::string, int32> earlier;
	batch.firstCopies.resize(count);
	for (int32 index = 0; index < count; index++) {
		const char* input = settings.inputs[index].c_str();
		std::string extension = ChangedExtension(BPrivate::file_type(input), settings.outputMime);
		OutputName name;
		if (MakeOutputPath(rules, input, batch.sequenceBase + index, batch.width,
		                   batch.commonRoot.c_str(), &name, extension) == B_OK)
			batch.firstCopies[index] = earlier[name.unnumberedPath]++;
	}
}

status_t BatchConverter::Start(const BatchSettings& settings, BatchObserver* observer,
                               int32* serial, ConversionFailure* error)
{
	if (CheckNamingTexts(settings.naming) != B_OK) {
		if (error != nullptr)
			*error = ConversionFailure::Other("a base name or extension must not hold \"/\"");
		return B_BAD_VALUE;
	}
	std::unique_lock<std::mutex> locker(fLock);
	if (fCurrent != nullptr && !fCurrent->finished && !fCurrent->cancelled)
		return B_BUSY;
	// Workers of finished batches are done or nearly so: collect them.
	if (fCurrent != nullptr && fCurrent->finished) {
		for (thread_id thread : fCurrent->threads) {
			wait_for_thread(thread, nullptr);
			std::erase(fThreads, thread);
		}
	}

	auto batch = std::make_shared<Batch>(settings.memoryBudget);
	batch->serial = fNextSerial++;
	batch->settings = settings;
	batch->observer = observer;
	batch->startTime = system_time();
	if (!batch->settings.naming.outputFolder.empty() &&
	    batch->settings.naming.outputFolder.back() != '/') {
		batch->settings.naming.outputFolder.push_back('/');
	}
	if (!batch->settings.naming.saveInOriginalFolder && !settings.inputs.empty()) {
		ConversionFailure failure = CheckOutputFolder(batch->settings.naming.outputFolder);
		if (failure.Failed()) {
			if (error != nullptr)
				*error = failure;
			return failure.Status();
		}
	}
	batch->commonRoot = BatchCommonRoot(settings.inputs);
	batch->states.assign(settings.inputs.size(), ItemState::kQueued);
	PlanPlaces(*batch);

	int32 workers = 1;
	if (batch->size >= 2)
		workers = std::max<int32>(1, std::min(settings.workers, batch->size));
	batch->rolling = workers;
	gConversionInProgress = true;
	fCurrent = batch;

	for (int32 n = 1; n <= workers; n++) {
		char name[B_OS_NAME_LENGTH];
		snprintf(name, sizeof(name), "ConversionThread%d", (int)n);
		auto* worker = new Worker{this, batch, n};
		thread_id thread = spawn_thread(WorkerEntry, name, B_NORMAL_PRIORITY, worker);
		if (thread < 0) {
			delete worker;
			// The workers that did start take the whole queue.
			if (--batch->rolling == 0) {
				batch->finished = true;
				gConversionInProgress = false;
			}
			continue;
		}
		if (n == 1) {
			gConversionThread1 = thread;
			gThread1Rolling = true;
		} else if (n == 2) {
			gConversionThread2 = thread;
			gThread2Rolling = true;
		}
		batch->threads.push_back(thread);
		fThreads.push_back(thread);
		fWorkers++;
	}
	if (serial != nullptr)
		*serial = batch->serial;
	// The workers start once the converter is free again: one that cancels the batch (from its
	// observer) must not wait for this call to return.
	std::vector<thread_id> started = batch->threads;
	locker.unlock();
	for (thread_id thread : started)
		resume_thread(thread);
	return started.empty() ? B_NO_MORE_THREADS : B_OK;
}

void BatchConverter::Cancel()
{
	std::lock_guard<std::mutex> locker(fLock);
	if (fCurrent == nullptr || fCurrent->finished || fCurrent->cancelled)
		return;
	{
		std::lock_guard<std::mutex> items(fCurrent->itemLock);
		fCurrent->cancelled = true;
		for (ItemState& state : fCurrent->states) {
			if (state == ItemState::kWorking)
				state = ItemState::kCaught;
		}
	}
	gConversionInProgress = false;
	gThread1Rolling = false;
	gThread2Rolling = false;
}

void BatchConverter::Wait()
{
	std::vector<thread_id> threads;
	{
		std::lock_guard<std::mutex> locker(fLock);
		threads.swap(fThreads);
	}
	for (thread_id thread : threads)
		wait_for_thread(thread, nullptr);
}

int32 BatchConverter::CurrentBatch() const
{
	std::lock_guard<std::mutex> locker(fLock);
	if (fCurrent == nullptr || fCurrent->finished || fCurrent->cancelled)
		return -1;
	return fCurrent->serial;
}

int32 BatchConverter::BatchSize() const
{
	std::lock_guard<std::mutex> locker(fLock);
	return fCurrent != nullptr ? fCurrent->size : 0;
}

int32 BatchConverter::Completed() const
{
	std::lock_guard<std::mutex> locker(fLock);
	return fCurrent != nullptr ? fCurrent->completed.load() : 0;
}

int32 BatchConverter::Failed() const
{
	std::lock_guard<std::mutex> locker(fLock);
	return fCurrent != nullptr ? fCurrent->failed.load() : 0;
}

std::vector<std::string> BatchConverter::NotConverted() const
{
	std::lock_guard<std::mutex> locker(fLock);
	std::vector<std::string> list;
	if (fCurrent == nullptr)
		return list;
	std::lock_guard<std::mutex> items(fCurrent->itemLock);
	for (size_t i = 0; i < fCurrent->states.size(); i++) {
		if (fCurrent->states[i] == ItemState::kFailed || fCurrent->states[i] == ItemState::kCaught)
			list.push_back(fCurrent->settings.inputs[i]);
	}
	return list;
}

bigtime_t BatchConverter::StartTime() const
{
	std::lock_guard<std::mutex> locker(fLock);
	return fCurrent != nullptr ? fCurrent->startTime : 0;
}

status_t BatchConverter::WorkerEntry(void* data)
{
	std::unique_ptr<Worker> worker(static_cast<Worker*>(data));
	worker->converter->Translate(*worker->batch, worker->number);
	worker->converter->FinishWorker(*worker->batch, worker->number);
	worker->converter->fWorkers--;
	return B_OK;
}

void BatchConverter::Translate(Batch& batch, int32 worker)
{
	(void)worker;
	for (;;) {
		// A cancel takes effect here, at the file boundary, at the latest.
		if (batch.cancelled || batch.stopped)
			break;
		std::string input;
		int32 number = 0;
		int32 index;
		{
			SemaphoreHolder queue(gConversionSemaphore);
			if (batch.cancelled || batch.stopped || batch.next >= batch.places.size())
				break;
			index = batch.places[batch.next++];
			if (batch.settings.shardCount > 1)
				number = batch.sequenceBase + index;
			else if (batch.settings.naming.changeBaseName)
				number = fSequence++;
			input = batch.settings.inputs[index];
			{
				std::lock_guard<std::mutex> items(batch.itemLock);
				batch.states[index] = ItemState::kWorking;
			}
			if (BatchObserver* observer = batch.Observer())
				observer->ItemTaken(batch.serial, index, input.c_str());
		}
		std::string placed;
		ConversionFailure failure = ConvertOne(batch, index, input, number, batch.width, &placed);
		EndFile(batch, index, input, placed, failure);
	}
}

// A video by the type the file system gives it (links followed).
static bool IsVideo(const char* path)
{
	return BPrivate::file_type(path).starts_with("video/");
}

static WriteOptions OptionsOf(const BatchSettings& settings, const std::atomic<bool>* cancel)
{
	WriteOptions options;
	options.type = settings.outputType;
	options.mime = settings.outputMime;
	options.icons = settings.generateIcons;
	options.overwrite = settings.naming.overwrite;
	options.roster = settings.roster;
	options.cancel = cancel;
	return options;
}

// The batch's translator settings join the picture's metadata in the writer's message.
static void AddWriteSettings(const BMessage& settings, BMessage* extension)
{
	const char* name = nullptr;
	type_code type;
	for (int32 i = 0; settings.GetInfo(B_INT32_TYPE, i, &name, &type) == B_OK; i++) {
		int32 value;
		if (settings.FindInt32(name, &value) == B_OK) {
			extension->RemoveName(name);
			extension->AddInt32(name, value);
		}
	}
}

// Why a video was not converted, from the video pipeline's status.
static ConversionFailure VideoFailure(const std::string& output, status_t status)
{
	if (status == B_NO_MEMORY)
		return ConversionFailure::OutOfMemory();
	// A track that ends before the frames it claims is damaged too.
	if (status == B_MEDIA_BAD_FORMAT || status == B_ILLEGAL_DATA || status == B_BAD_DATA ||
	    status == B_LAST_BUFFER_ERROR)
		return ConversionFailure::Damaged();
	if (ConversionFailure::IsFileSystemStatus(status))
		return ConversionFailure::CannotWrite(output, status);
	std::string reason = strerror(status);
	if (status == B_MISSING_LIBRARY || status == B_MISSING_SYMBOL)
		BPrivate::media_libraries_status(&reason);
	return ConversionFailure::Other("the video could not be converted: " + reason);
}

ConversionFailure BatchConverter::ConvertOne(Batch& batch, int32 index, const std::string& input,
                                             int32 number, int32 width, std::string* placed)
{
	const BatchSettings& settings = batch.settings;
	bool video = IsVideo(input.c_str());
	// The reader puts the picture's metadata here; it goes on, beside the bitmap, to the writer.
	BMessage extension;
	// Holds the picture's share of the batch's memory until the file is done.
	PictureLoader loader(&batch.memory, &batch.cancelled);
	ConversionFailure failure;
	// A video's frames replace the placeholder.
	BBitmap* in = video ? new BBitmap(BRect(0, 0, 5, 5), B_RGB32)
	                    : loader.Load(input.c_str(), settings.roster, &extension, &failure);
	if (in == nullptr)
		return failure;
	OutputName name;
	// A video's container names its extension in the video pipeline.
	std::string extensionOfFormat =
	    video ? std::string() : ChangedExtension(loader.Mime(), settings.outputMime);
	status_t status = MakeOutputPath(settings.naming, input.c_str(), number, width,
	                                 batch.commonRoot.c_str(), &name, extensionOfFormat);
	if (status != B_OK) {
		delete in;
		return ConversionFailure::CannotWrite(name.path.empty() ? input : name.path, status);
	}
	if (!batch.firstCopies.empty() && !settings.naming.overwrite)
		TakeCopyFrom(batch.firstCopies[index], &name);

	BBitmap* out = nullptr;
	bool inputOwned = true;
	WriteOptions options = OptionsOf(settings, &batch.cancelled);
	if (settings.stripMetadata)
		extension.AddBool(B_METADATA_KEEP, false);
	AddWriteSettings(settings.writeSettings, &extension);
	options.extension = &extension;
	options.place = [&](OutputFile* file, const OutputName& at, std::string* where) {
		return Place(batch, index, file, at, where);
	};
	if (video) {
		auto progress = [&](int64 frame, int64 total) {
			if (BatchObserver* observer = batch.Observer())
				observer->FrameProgress(batch.serial, input.c_str(), frame, total);
		};
		status = ProcessVideo(input, name, &in, &out, settings.filters, options, placed, progress);
	} else {
		RunFilterChain(settings.filters, &in, &out, &inputOwned);
		// Where out is the input itself, inputOwned is clear: the input goes once, with out.
		FitPicture(settings.fit, &out);
		status = WriteBitmap(&out, name, options, placed);
	}
	delete out;
	if (inputOwned)
		delete in;
	if (status == B_CANCELED)
		return ConversionFailure::Canceled();
	if (status == B_OK)
		return ConversionFailure();
	return video ? VideoFailure(name.path, status)
	             : ConversionFailure::CannotWrite(name.path, status);
}

status_t BatchConverter::Place(Batch& batch, int32 index, OutputFile* file, const OutputName& name,
                               std::string* placed)
{
	std::lock_guard<std::mutex> items(batch.itemLock);
	if (batch.cancelled)
		return B_CANCELED;
	status_t status = PlaceOutput(file, name, batch.settings.naming.overwrite, placed);
	if (status == B_OK)
		batch.states[index] = ItemState::kConverted;
	return status;
}

void BatchConverter::EndFile(Batch& batch, int32 index, const std::string& input,
                             const std::string& placed, const ConversionFailure& failure)
{
	{
		std::lock_guard<std::mutex> items(batch.itemLock);
		// A cancel listed it already: it is not this batch's failure.
		if (batch.states[index] == ItemState::kCaught ||
		    failure.What() == ConversionFailure::kCanceled)
			return;
		if (failure.Failed())
			batch.states[index] = ItemState::kFailed;
	}
	if (failure.Failed()) {
		batch.failed++;
	} else {
		int32 completed;
		{
			SemaphoreHolder count(gIncreaseNumConvCountSemaphore);
			completed = ++batch.completed;
		}
		if (BatchObserver* observer = batch.Observer())
			observer->CountRose(batch.serial, completed, batch.size);
	}
	BatchObserver* observer = batch.Observer();
	if (observer != nullptr)
		observer->FileDone(batch.serial, input.c_str(), placed.c_str(), failure);
	bool outputFolder =
	    !batch.settings.naming.saveInOriginalFolder &&
	    OutputFile::FolderOf(failure.Output()) == batch.settings.naming.outputFolder;
	if (failure.Repeats(outputFolder) && !batch.stopped.exchange(true) && observer != nullptr)
		observer->Stopped(batch.serial, failure);
}

void BatchConverter::FinishWorker(Batch& batch, int32 worker)
{
	if (batch.settings.finishDelay > 0 && !batch.cancelled)
		snooze(batch.settings.finishDelay);
	bool current = !batch.cancelled;
	if (current && worker == 1)
		gThread1Rolling = false;
	else if (current && worker == 2)
		gThread2Rolling = false;
	if (--batch.rolling > 0)
		return;
	// The last worker closes the batch; the observer hears of it outside the lock, so that it
	// may ask about the converter.
	{
		std::lock_guard<std::mutex> locker(fLock);
		if (batch.cancelled)
			return;
		batch.finished = true;
		gConversionInProgress = false;
	}
	if (batch.observer != nullptr)
		batch.observer->Finished(batch.serial, batch.completed, batch.size);
}
