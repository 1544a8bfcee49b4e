/*
 * Writes and reads the small pictures that the engine tests convert, and records a batch's
 * callbacks for them to check. The callbacks store what they get under one lock, since several
 * workers may report at once, and Finished also wakes the test thread sleeping in WaitFinished. A
 * temporary folder holds a test's files and is removed with its object.
 */
#include "EngineTestSupport.h"

#include <BitmapStream.h>
#include <File.h>
#include <Node.h>
#include <NodeInfo.h>
#include <TranslationUtils.h>
#include <TranslatorFormats.h>
#include <TranslatorRoster.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>

void WritePng(const std::string& path, int32 width, int32 height, uint32 (*pixel)(int32, int32),
              color_space space)
{
	// Bounds are inclusive, so width 6 ends at 5. The stream below takes ownership of the bitmap
	// and deletes it.
	BBitmap* bitmap = new BBitmap(BRect(0, 0, width - 1, height - 1), space);
	for (int32 y = 0; y < height; y++) {
		// Rows may be padded, so each is found through BytesPerRow.
		uint8* row = static_cast<uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow();
		for (int32 x = 0; x < width; x++) {
			uint32 p = pixel(x, y);
			memcpy(row + 4 * x, &p, 4);
		}
	}
	BBitmapStream stream(bitmap);
	BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	ASSERT_EQ(file.InitCheck(), B_OK) << path;
	ASSERT_EQ(
	    BTranslatorRoster::Default()->Translate(&stream, nullptr, nullptr, &file, B_PNG_FORMAT),
	    B_OK);
}

std::unique_ptr<BBitmap> ReadPicture(const std::string& path)
{
	return std::unique_ptr<BBitmap>(BTranslationUtils::GetBitmapFile(path.c_str()));
}

uint32 PixelOf(const BBitmap* bitmap, int32 x, int32 y)
{
	uint32 p;
	memcpy(&p, static_cast<const uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow() + 4 * x, 4);
	return p;
}

std::string StoredType(const std::string& path)
{
	BNode node(path.c_str());
	BNodeInfo info(&node);
	char type[B_MIME_TYPE_LENGTH];
	return info.GetStoredType(type) == B_OK ? std::string(type) : std::string();
}

void RecordingObserver::ItemTaken(int32, int32 index, const char*)
{
	std::lock_guard<std::mutex> locker(lock);
	taken.push_back(index);
}

void RecordingObserver::CountRose(int32, int32 completed, int32)
{
	{
		std::lock_guard<std::mutex> locker(lock);
		counts.push_back(completed);
	}
	// Called after the lock is released, because the callback may cancel and the mutex is not
	// recursive.
	if (onCount)
		onCount(completed);
}

void RecordingObserver::FileDone(int32, const char* input, const char* output,
                                 const ConversionFailure& failure)
{
	std::lock_guard<std::mutex> locker(lock);
	// Keyed by input: a path reported twice keeps its last output.
	outputs[input] = output;
	results[failure.What()]++;
	if (failure.Failed())
		reasons[input] = failure.Text();
}

void RecordingObserver::Stopped(int32, const ConversionFailure& failure)
{
	std::lock_guard<std::mutex> locker(lock);
	stops.push_back(failure.Text());
}

void RecordingObserver::Finished(int32, int32 completed, int32 total)
{
	std::lock_guard<std::mutex> locker(lock);
	finishedCompleted = completed;
	finishedTotal = total;
	finishedCalls++;
	fFinished.notify_all();
}

bool RecordingObserver::WaitFinished()
{
	std::unique_lock<std::mutex> locker(lock);
	// The predicate also covers a Finished that came before the wait began.
	return fFinished.wait_for(locker, std::chrono::seconds(30), [&] { return finishedCalls > 0; });
}

TempFolder::TempFolder()
{
	char folder[] = "/tmp/quernix-engine-XXXXXX";
	// On failure fPath stays empty, and the destructor then removes nothing.
	if (mkdtemp(folder) != nullptr)
		fPath = std::string(folder) + "/";
}

TempFolder::~TempFolder()
{
	if (!fPath.empty())
		std::filesystem::remove_all(fPath);
}
