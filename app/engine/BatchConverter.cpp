#include "BatchConverter.h"

#include "ConversionGlobals.h"
#include "ImagePipeline.h"
#include "VideoPipeline.h"

#include <Bitmap.h>
#include <Directory.h>
#include <Message.h>
#include <Node.h>
#include <NodeInfo.h>
#include <PictureMetadata.h>
#include <StorageDefs.h>
#include <TranslationUtils.h>

#include <cstdio>
#include <cstring>

struct BatchConverter::Batch {
	int32 serial = 0;
	BatchSettings settings;
	std::string commonRoot;
	BatchObserver* observer = nullptr;
	int32 size = 0;
	bigtime_t startTime = 0;
	size_t next = 0;                 // the queue's head; under gConversionSemaphore
	std::atomic<int32> completed{0}; // written under gIncreaseNumConvCountSemaphore
	std::atomic<int32> rolling{0};
	std::atomic<bool> cancelled{false};
	std::atomic<bool> finished{false};
	std::vector<thread_id> threads;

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

status_t BatchConverter::Start(const BatchSettings& settings, BatchObserver* observer,
                               int32* serial)
{
	std::lock_guard<std::mutex> locker(fLock);
	if (fCurrent != nullptr && !fCurrent->finished && !fCurrent->cancelled)
		return B_BUSY;
	// Workers of finished batches are done or nearly so: collect them.
	if (fCurrent != nullptr && fCurrent->finished) {
		for (thread_id thread : fCurrent->threads) {
			wait_for_thread(thread, nullptr);
			std::erase(fThreads, thread);
		}
	}

	auto batch = std::make_shared<Batch>();
	batch->serial = fNextSerial++;
	batch->settings = settings;
	batch->observer = observer;
	batch->size = (int32)settings.inputs.size();
	batch->startTime = system_time();
	if (!batch->settings.naming.outputFolder.empty() &&
	    batch->settings.naming.outputFolder.back() != '/') {
		batch->settings.naming.outputFolder.push_back('/');
	}
	create_directory(batch->settings.naming.outputFolder.c_str(), 0755);
	batch->commonRoot = BatchCommonRoot(settings.inputs);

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
		resume_thread(thread);
	}
	if (serial != nullptr)
		*serial = batch->serial;
	return batch->threads.empty() ? B_NO_MORE_THREADS : B_OK;
}

void BatchConverter::Cancel()
{
	std::lock_guard<std::mutex> locker(fLock);
	if (fCurrent == nullptr || fCurrent->finished || fCurrent->cancelled)
		return;
	fCurrent->cancelled = true;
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
	return B_OK;
}

void BatchConverter::Translate(Batch& batch, int32 worker)
{
	(void)worker;
	int32 width = CounterWidth(batch.size);
	for (;;) {
		// A cancel takes effect here, at the file boundary, at the latest.
		if (batch.cancelled)
			break;
		std::string input;
		int32 number = 0;
		{
			SemaphoreHolder queue(gConversionSemaphore);
			if (batch.cancelled || batch.next >= batch.settings.inputs.size())
				break;
			if (batch.settings.naming.changeBaseName)
				number = fSequence++;
			int32 index = (int32)batch.next++;
			input = batch.settings.inputs[index];
			if (BatchObserver* observer = batch.Observer())
				observer->ItemTaken(batch.serial, index, input.c_str());
		}
		ConvertOne(batch, input, number, width);
	}
}

// A video by the type the file system gives it (links followed).
static bool IsVideo(const char* path)
{
	return BPrivate::file_type(path).starts_with("video/");
}

void BatchConverter::CountCompleted(Batch& batch)
{
	int32 completed;
	{
		SemaphoreHolder count(gIncreaseNumConvCountSemaphore);
		completed = ++batch.completed;
	}
	if (BatchObserver* observer = batch.Observer())
		observer->CountRose(batch.serial, completed, batch.size);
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

void BatchConverter::ConvertOne(Batch& batch, const std::string& input, int32 number, int32 width)
{
	auto done = [&](const std::string& output, FileResult result) {
		if (BatchObserver* observer = batch.Observer())
			observer->FileDone(batch.serial, input.c_str(), output.c_str(), result);
	};
	const BatchSettings& settings = batch.settings;
	bool video = IsVideo(input.c_str());
	// The reader puts the picture's metadata here; it goes on, beside the bitmap, to the writer.
	BMessage extension;
	// A video's frames replace the placeholder.
	BBitmap* in =
	    video ? new BBitmap(BRect(0, 0, 5, 5), B_RGB32)
	          : BTranslationUtils::GetBitmapFile(input.c_str(), settings.roster, &extension);
	if (in == nullptr) {
		done(std::string(), FileResult::kUnreadable);
		return;
	}
	OutputName name;
	if (MakeOutputPath(settings.naming, input.c_str(), number, width, batch.commonRoot.c_str(),
	                   &name) != B_OK) {
		printf("%s: the output path is too long; skipped\n", input.c_str());
		fflush(stdout);
		delete in;
		done(std::string(), FileResult::kPathTooLong);
		return;
	}

	BBitmap* out = nullptr;
	bool inputOwned = true;
	WriteOptions options = OptionsOf(settings, &batch.cancelled);
	if (settings.stripMetadata)
		extension.AddBool(B_METADATA_KEEP, false);
	options.extension = &extension;
	std::string placed;
	status_t status;
	if (video) {
		auto progress = [&](int64 frame, int64 total) {
			if (BatchObserver* observer = batch.Observer())
				observer->FrameProgress(batch.serial, input.c_str(), frame, total);
		};
		status = ProcessVideo(input, name, &in, &out, settings.filters, options, &placed, progress);
		if (status != B_OK && status != B_CANCELED) {
			printf("%s: the video could not be converted -- %s\n", input.c_str(), strerror(status));
			fflush(stdout);
		}
	} else {
		RunFilterChain(settings.filters, &in, &out, &inputOwned);
		status = WriteBitmap(&out, name, options, &placed);
	}

	FileResult result = FileResult::kConverted;
	if (status == B_CANCELED)
		result = FileResult::kCanceled;
	else if (status != B_OK)
		result = video ? FileResult::kFailed : FileResult::kWriteFailed;
	if (result == FileResult::kConverted || result == FileResult::kWriteFailed)
		CountCompleted(batch);
	done(status == B_OK ? placed : std::string(), result);
	delete out;
	if (inputOwned)
		delete in;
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
