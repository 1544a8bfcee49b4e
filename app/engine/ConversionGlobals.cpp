/*
 * Defines the process-wide conversion state; both semaphore ids stay -1 until
 * CreateConversionSemaphores runs, so it must come before any acquire.
 */
#include "ConversionGlobals.h"

#include <mutex>

sem_id gConversionSemaphore = -1;
sem_id gIncreaseNumConvCountSemaphore = -1;
std::atomic<bool> gConversionInProgress{false};
std::atomic<bool> gThread1Rolling{false};
std::atomic<bool> gThread2Rolling{false};
std::atomic<thread_id> gConversionThread1{-1};
std::atomic<thread_id> gConversionThread2{-1};

void CreateConversionSemaphores()
{
	static std::once_flag once;
	// Concurrent first callers wait here until both ids are set.
	std::call_once(once, [] {
		gConversionSemaphore = create_sem(1, "ConversionSemaphore");
		gIncreaseNumConvCountSemaphore = create_sem(1, "IncreaseNumConvCountSemaphore");
	});
}
