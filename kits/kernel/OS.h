// Threads, semaphores and time.
//
// Threads are POSIX threads with an id of their own. A thread is created suspended by
// spawn_thread and starts running at resume_thread (or at wait_for_thread, which resumes a
// suspended thread before waiting). Every thread has an id, also those the kit did not create
// (the main thread, a library's thread): find_thread(NULL) gives it.
//
// kill_thread does not stop a thread at once: no thread can be stopped safely from outside on
// Linux. It is a cancellation request. The thread honours it at its next blocking call of this
// kit (acquire_sem, acquire_sem_etc, snooze, snooze_until, wait_for_thread) or at its next
// check_thread_cancel(), which long-running code calls at safe points; a thread blocked in one
// of those calls is woken. The cancelled thread then unwinds as pthread_exit does: destructors
// and clean-up handlers run, so a lock or semaphore held by a guard object is given back, and a
// semaphore being waited for is not taken. Its exit value is B_INTERRUPTED. Anywhere else
// (inside a codec, say) the request waits: the thread is never stopped in the middle of code
// that does not expect it, and no C library call is cancelled by it. Two rules follow from the
// unwinding: a catch (...) around a cancellation point must rethrow, and a noexcept function
// (a destructor) must not reach one in a thread that can be killed.
//
// kill_thread of a suspended thread ends it without running its function; kill_thread of the
// calling thread exits it at once. Threads the kit did not create cannot be killed
// (B_NOT_ALLOWED). Priorities are kept but do not change scheduling.
#pragma once

#include <SupportDefs.h>

typedef int32 thread_id;
typedef int32 sem_id;
typedef int32 team_id;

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

typedef enum {
	B_THREAD_RUNNING = 1,
	B_THREAD_READY,
	B_THREAD_RECEIVING,
	B_THREAD_ASLEEP,
	B_THREAD_SUSPENDED,
	B_THREAD_WAITING,
} thread_state;

typedef struct {
	thread_id thread;
	team_id team;
	char name[B_OS_NAME_LENGTH];
	thread_state state;
	int32 priority;
} thread_info;

// Threads.
// A new suspended thread, or B_BAD_VALUE (no function), B_NO_MORE_THREADS.
thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data);
// B_BAD_THREAD_STATE unless the thread is suspended.
status_t resume_thread(thread_id thread);
// Waits until the thread has ended and gives its exit value; the first wait collects it, later
// ones give B_BAD_THREAD_ID. B_DONT_DO_THAT for the calling thread itself.
status_t wait_for_thread(thread_id thread, status_t* exitValue);
status_t kill_thread(thread_id thread);
[[noreturn]] void exit_thread(status_t status);
// The calling thread's id when name is null, else the id of a live thread of that name, or
// B_NAME_NOT_FOUND.
thread_id find_thread(const char* name);
status_t get_thread_info(thread_id thread, thread_info* info);
status_t rename_thread(thread_id thread, const char* newName);
// The previous priority, or B_BAD_THREAD_ID.
status_t set_thread_priority(thread_id thread, int32 newPriority);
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

// Counting semaphores. Units go to waiting threads in the order they came: a thread that asks
// for more than is free keeps the ones behind it waiting. A deleted or unknown id gives
// B_BAD_SEM_ID; ids are not reused.
sem_id create_sem(int32 count, const char* name);
status_t delete_sem(sem_id sem); // waiters wake with B_BAD_SEM_ID
status_t acquire_sem(sem_id sem);
// Takes count units. With B_RELATIVE_TIMEOUT, timeout is a duration (0 or less polls, giving
// B_WOULD_BLOCK), with B_ABSOLUTE_TIMEOUT a system_time() to give up at; either ends in
// B_TIMED_OUT. Without either flag it waits as long as it takes. B_CAN_INTERRUPT has no effect:
// no signal interrupts a wait.
status_t acquire_sem_etc(sem_id sem, int32 count, uint32 flags, bigtime_t timeout);
status_t release_sem(sem_id sem);
status_t release_sem_etc(sem_id sem, int32 count, uint32 flags);
// The count; below zero, minus the units that waiting threads ask for.
status_t get_sem_count(sem_id sem, int32* count);
status_t get_sem_name(sem_id sem, char* name, size_t size);

enum { B_DO_NOT_RESCHEDULE = 0x02 };
enum { B_SYSTEM_TIMEBASE = 0 };
