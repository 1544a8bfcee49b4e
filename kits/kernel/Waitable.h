// Inside the kernel kit: what a thread blocks on, so that kill_thread can wake it.
#pragma once

#include <SupportDefs.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace BPrivate {

// A lock and a condition that one or more threads wait on.
struct Waitable {
	std::mutex lock;
	std::condition_variable condition;
};

enum class WaitResult { kReady, kTimedOut, kCancelled };

// Waits on waitable, whose lock `held` holds, until ready() is true, the deadline (a
// system_time(), or B_INFINITE_TIMEOUT) passes, or kill_thread asks the calling thread to stop.
// A cancellation is reported first, before ready() is asked; the caller undoes what it began,
// lets go of the lock and calls ExitCancelledThread().
template <typename Ready>
WaitResult WaitFor(const std::shared_ptr<Waitable>& waitable, std::unique_lock<std::mutex>& held,
                   bigtime_t deadline, Ready ready);

// Ends the calling thread as kill_thread asks: it unwinds with exit value B_INTERRUPTED.
[[noreturn]] void ExitCancelledThread();

// The parts of WaitFor that do not depend on the condition.
void BeginWait(const std::shared_ptr<Waitable>& waitable);
bool CancelRequested();
void EndWait();
bool WaitOnce(Waitable& waitable, std::unique_lock<std::mutex>& held, bigtime_t deadline);

template <typename Ready>
WaitResult WaitFor(const std::shared_ptr<Waitable>& waitable, std::unique_lock<std::mutex>& held,
                   bigtime_t deadline, Ready ready)
{
	BeginWait(waitable);
	WaitResult result = WaitResult::kReady;
	while (true) {
		if (CancelRequested()) {
			result = WaitResult::kCancelled;
			break;
		}
		if (ready())
			break;
		if (!WaitOnce(*waitable, held, deadline)) {
			result = ready() ? WaitResult::kReady : WaitResult::kTimedOut;
			break;
		}
	}
	EndWait();
	return result;
}

} // namespace BPrivate
