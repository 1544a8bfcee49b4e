// Threads, semaphores and time.
//
// Threads are POSIX threads with an id of their own. A thread is created suspended by
// spawn_thread and starts running at resume_thread.
//
// kill_thread does not stop a thread at once: no thread can be stopped safely from outside on
// Linux. It is a cancellation request. The thread honours it at its next blocking call of this
// kit (acquire_sem, acquire_sem_etc, snooze, wait_for_thread) or at its next
// check_thread_cancel(), which long-running code calls at safe points. The cancelled thread then
// unwinds: destructors and clean-up handlers run, so no lock or semaphore stays taken, and its
// exit status is B_INTERRUPTED. Anywhere else (inside a codec, say) the request waits: the
// thread is never stopped in the middle of code that does not expect it.
#pragma once

#include <SupportDefs.h>

typedef int32 thread_id;
typedef int32 sem_id;

typedef status_t (*thread_func)(void* data);

#define B_OS_NAME_LENGTH 32
#define B_INFINITE_TIMEOUT (9223372036854775807LL)

enum {
	B_LOW_PRIORITY = 5,
	B_NORMAL_PRIORITY = 10,
	B_DISPLAY_PRIORITY = 15,
	B_URGENT_DISPLAY_PRIORITY = 20,
	B_REAL_TIME_DISPLAY_PRIORITY = 100,
	B_URGENT_PRIORITY = 110,
	B_REAL_TIME_PRIORITY = 120,
};

// Flags of acquire_sem_etc.
enum {
	B_CAN_INTERRUPT = 0x01,
	B_RELATIVE_TIMEOUT = 0x08,
	B_ABSOLUTE_TIMEOUT = 0x10,
};

// Threads.
thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data);
status_t resume_thread(thread_id thread);
status_t wait_for_thread(thread_id thread, status_t* exitValue);
status_t kill_thread(thread_id thread);
void exit_thread(status_t status);
// The calling thread's id when name is null, else the id of a live thread of that name.
thread_id find_thread(const char* name);
status_t rename_thread(thread_id thread, const char* newName);
status_t get_thread_name(thread_id thread, char* name, size_t size);
// Cancellation point: unwinds the calling thread if kill_thread was asked for it.
void check_thread_cancel();
// True once kill_thread was asked for the calling thread (for code that must stop on its own).
bool thread_cancel_requested();

// Time.
status_t snooze(bigtime_t microseconds);
status_t snooze_until(bigtime_t time, int timeBase);
bigtime_t system_time(); // microseconds since an arbitrary start, monotonic
bigtime_t real_time_clock_usecs();

// Counting semaphores.
sem_id create_sem(int32 count, const char* name);
status_t delete_sem(sem_id sem); // waiters wake with B_BAD_SEM_ID
status_t acquire_sem(sem_id sem);
status_t acquire_sem_etc(sem_id sem, int32 count, uint32 flags, bigtime_t timeout);
status_t release_sem(sem_id sem);
status_t release_sem_etc(sem_id sem, int32 count, uint32 flags);
status_t get_sem_count(sem_id sem, int32* count);

enum { B_DO_NOT_RESCHEDULE = 0x02 };
enum { B_SYSTEM_TIMEBASE = 0 };
