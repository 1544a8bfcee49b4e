/*
 * Defines the readers' shared state, with -1 for no semaphore or thread yet.
 */
#include "InputGlobals.h"

sem_id gDropSemaphore = -1;
std::atomic<bool> gDirDropInProgress{false};
std::atomic<bool> gCancelFileDrop{false};
std::atomic<thread_id> gDropThreadID{-1};
std::atomic<thread_id> gFilterListThreadID{-1};
std::atomic<bool> gDeleteInProgress{false};
