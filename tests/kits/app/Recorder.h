// A handler that records what it receives, for tests that watch delivery from another thread.
#pragma once

#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <OS.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

struct Received {
	uint32 what;
	int32 number;
	thread_id thread;
};

class Recorder : public BHandler {
public:
	explicit Recorder(const char* name = "recorder") : BHandler(name) {}

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> lock(fMutex);
		fReceived.push_back({message->what, message->GetInt32("n", -1), find_thread(nullptr)});
		fChanged.notify_all();
	}

	// Waits until count messages have arrived; false after five seconds.
	bool WaitFor(size_t count)
	{
		std::unique_lock<std::mutex> lock(fMutex);
		return fChanged.wait_for(lock, std::chrono::seconds(5),
		                         [&] { return fReceived.size() >= count; });
	}

	std::vector<Received> Messages()
	{
		std::lock_guard<std::mutex> lock(fMutex);
		return fReceived;
	}

private:
	std::mutex fMutex;
	std::condition_variable fChanged;
	std::vector<Received> fReceived;
};

// A looper that records into its own recorder handler (its preferred handler) and says when it
// is gone.
class RecordingLooper : public BLooper {
public:
	explicit RecordingLooper(const char* name = "recording looper", bool* deleted = nullptr,
	                         int32 capacity = B_LOOPER_PORT_DEFAULT_CAPACITY)
	    : BLooper(name, B_NORMAL_PRIORITY, capacity), fDeleted(deleted)
	{
		AddHandler(&recorder);
		SetPreferredHandler(&recorder);
	}

	~RecordingLooper() override
	{
		RemoveHandler(&recorder);
		if (fDeleted != nullptr)
			*fDeleted = true;
	}

	Recorder recorder;

private:
	bool* fDeleted;
};
