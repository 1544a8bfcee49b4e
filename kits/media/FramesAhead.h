// Frames made ahead on a thread of their own, a few at most, so that decoding the next video
// frame overlaps the caller's work on this one.
#pragma once

#include "MediaPrivate.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace BPrivate {

class FramesAhead {
public:
	struct Made {
		Frame frame; // a frame given back earlier, or empty: the producer fills it
		status_t status = B_OK;
		int64 timestamp = AV_NOPTS_VALUE;
		bool key = false;
	};
	// Makes the next frame into made; a status other than B_OK ends the making.
	using Producer = std::function<status_t(Made* made)>;

	explicit FramesAhead(Producer producer);
	// Stops the thread after the frame it is making.
	~FramesAhead();
	FramesAhead(const FramesAhead&) = delete;
	FramesAhead& operator=(const FramesAhead&) = delete;

	// The next frame, in order; after the last one, the status that ended the making.
	Made Next();
	// A frame the caller is done with, for the producer to fill again.
	void GiveBack(Frame frame);

private:
	static const size_t kAhead = 2;

	void Run();

	Producer fProducer;
	std::mutex fLock;
	std::condition_variable fChanged;
	std::deque<Made> fReady;
	std::vector<Frame> fSpare;
	status_t fEnd = B_OK; // what ended the making, once the consumer has reached it
	bool fStop = false;
	std::thread fThread; // last: started once everything else is there
};

} // namespace BPrivate
