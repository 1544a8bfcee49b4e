/*
 * Runs a producer on its own thread and hands its results to a consumer in order. Run fills fReady
 * up to kAhead entries and Next empties it, while GiveBack returns used frames through fSpare for
 * refilling. fLock guards this shared state and fChanged wakes both sides.
 */
#include "FramesAhead.h"

namespace BPrivate {

FramesAhead::FramesAhead(Producer producer)
    : fProducer(std::move(producer)), fThread(&FramesAhead::Run, this)
{
}

FramesAhead::~FramesAhead()
{
	{
		std::lock_guard<std::mutex> locker(fLock);
		fStop = true;
	}
	fChanged.notify_all();
	fThread.join();
}

void FramesAhead::Run()
{
	for (;;) {
		Made made;
		{
			std::unique_lock<std::mutex> locker(fLock);
			fChanged.wait(locker, [this] { return fStop || fReady.size() < kAhead; });
			if (fStop)
				return;
			if (!fSpare.empty()) {
				made.frame = std::move(fSpare.back());
				fSpare.pop_back();
			}
		}
		// Runs without fLock, so Next and GiveBack need not wait while a frame is being made.
		made.status = fProducer(&made);
		bool last = made.status != B_OK;
		{
			std::lock_guard<std::mutex> locker(fLock);
			fReady.push_back(std::move(made));
		}
		fChanged.notify_all();
		if (last)
			return;
	}
}

FramesAhead::Made FramesAhead::Next()
{
	std::unique_lock<std::mutex> locker(fLock);
	fChanged.wait(locker, [this] { return !fReady.empty() || fEnd != B_OK; });
	if (fReady.empty()) {
		Made end;
		end.status = fEnd;
		return end;
	}
	Made made = std::move(fReady.front());
	fReady.pop_front();
	// Set only when the ending entry is taken, so frames queued before it still come out first.
	if (made.status != B_OK)
		fEnd = made.status;
	locker.unlock();
	fChanged.notify_all();
	return made;
}

void FramesAhead::GiveBack(Frame frame)
{
	std::lock_guard<std::mutex> locker(fLock);
	fSpare.push_back(std::move(frame));
}

} // namespace BPrivate
