// The state the image list readers share with the main view: one reader at a time, whether one
// runs, whether the user asked it to stop, and whether the list is being emptied.
#pragma once

#include <OS.h>

#include <atomic>

// Count 1: only one reader (drop, open or image list file) works at a time.
extern sem_id gDropSemaphore;
extern std::atomic<bool> gDirDropInProgress;
extern std::atomic<bool> gCancelFileDrop;
extern std::atomic<thread_id> gDropThreadID;
extern std::atomic<thread_id> gFilterListThreadID;
// Set while items are removed by a delete or clear: the list sends no selection notices then.
extern std::atomic<bool> gDeleteInProgress;
