// Waiting in tests for what another thread, process or the display does.
#pragma once

#include <OS.h>

#include <functional>

// Polls until done() holds, at most timeout microseconds; whether it held.
inline bool WaitUntil(const std::function<bool()>& done, bigtime_t timeout = 5000000)
{
	bigtime_t end = system_time() + timeout;
	while (system_time() < end) {
		if (done())
			return true;
		snooze(10000);
	}
	return done();
}
