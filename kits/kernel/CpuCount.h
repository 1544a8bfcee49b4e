// How many processors the program may run on: work inside one picture (a codec's threads) is
// spread over that many, and a taskset or a cgroup's CPU set narrows it as users expect.
#pragma once

#include <SupportDefs.h>

namespace BPrivate {

// The processors of the calling thread's affinity mask; at least 1.
int32 usable_cpu_count();

} // namespace BPrivate
