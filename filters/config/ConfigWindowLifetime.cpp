/*
 * Holds the add-on's lock and thread record in function-local statics, made on first use.
 */
#include "ConfigWindowLifetime.h"

std::mutex& ConfigWindowLock()
{
	static std::mutex lock;
	return lock;
}

thread_id& LastConfigWindowThread()
{
	static thread_id thread = -1;
	return thread;
}
