// Pictures on disk and a recording observer for the engine tests.
#pragma once

#include <BatchConverter.h>
#include <Bitmap.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Writes a width x height PNG whose pixel (x, y) is pixel(x, y) (memory order B, G, R, A).
void WritePng(const std::string& path, int32 width, int32 height, uint32 (*pixel)(int32, int32),
              color_space space = B_RGB32);
std::unique_ptr<BBitmap> ReadPicture(const std::string& path);
uint32 PixelOf(const BBitmap* bitmap, int32 x, int32 y);
// The stored MIME type of a file, or "".
std::string StoredType(const std::string& path);

class RecordingObserver : public BatchObserver {
public:
	void ItemTaken(int32 batch, int32 index, const char* path) override;
	void CountRose(int32 batch, int32 completed, int32 total) override;
	void FileDone(int32 batch, const char* input, const char* output,
	              const ConversionFailure& failure) override;
	void Stopped(int32 batch, const ConversionFailure& failure) override;
	void Finished(int32 batch, int32 completed, int32 total) override;

	// Waits (up to 30 s) for Finished; false when it did not come.
	bool WaitFinished();

	std::mutex lock;
	std::vector<int32> taken;
	std::vector<int32> counts;
	std::map<std::string, std::string> outputs; // input -> output
	std::map<ConversionFailure::Kind, int32> results;
	std::map<std::string, std::string> reasons; // input -> the failure's text
	std::vector<std::string> stops;
	int32 finishedCompleted = -1;
	int32 finishedTotal = -1;
	int32 finishedCalls = 0;
	// Called (outside the lock) after every count; may cancel.
	std::function<void(int32 completed)> onCount;

private:
	std::condition_variable fFinished;
};

// A folder of the test's own under /tmp, removed afterwards.
class TempFolder {
public:
	TempFolder();
	~TempFolder();
	const std::string& Path() const { return fPath; } // ends in a slash

private:
	std::string fPath;
};
