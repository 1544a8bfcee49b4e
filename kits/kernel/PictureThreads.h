// One pool of threads, of the machine's size, for the work inside a picture (compressing its
// bands, filtering its rows). Every batch worker, the viewer's preview and any codec share it,
// so that two workers keep every core busy without starting threads of their own per picture.
#pragma once

#include <SupportDefs.h>

#include <functional>

namespace BPrivate {

// Runs task(0) … task(count - 1), on the pool and on the calling thread, and returns when all
// have run. Tasks may run in any order and at once, so each must touch only its own part of the
// data; a task must not wait for another. Calls from several threads at once share the pool.
void run_in_parallel(int32 count, const std::function<void(int32)>& task);

} // namespace BPrivate
