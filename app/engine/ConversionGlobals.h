// The process-wide state of conversions, shared by the batch driver and the main window.
#pragma once

#include <OS.h>

#include <atomic>

// Guards taking the head of the work queue together with the sequence number.
extern sem_id gConversionSemaphore;
// Guards the completed count.
extern sem_id gIncreaseNumConvCountSemaphore;
// A batch runs; the main view refuses list edits while it is set.
extern std::atomic<bool> gConversionInProgress;
// Worker 1 / worker 2 of the current batch is still working.
extern std::atomic<bool> gThread1Rolling;
extern std::atomic<bool> gThread2Rolling;
extern std::atomic<thread_id> gConversionThread1;
extern std::atomic<thread_id> gConversionThread2;

// Creates the two semaphores (count 1) unless they exist; they live until the program quits.
void CreateConversionSemaphores();
