#include "platform/MemoryInfo.h"

#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace platform {

int64_t QueryPageSize()
{
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<int64_t>(size) : 4096;
}

int64_t QueryAvailableMemory()
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return 0;
    const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    uint64_t available = (static_cast<uint64_t>(info.freeram) + info.freeswap) * unit;

    // The address-space limit stands in for the available virtual memory;
    // without a limit the 47-bit user address space of x86-64 is the bound.
    uint64_t virtualLeft = uint64_t(1) << 47;
    struct rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        virtualLeft = limit.rlim_cur;
    if (virtualLeft < available)
        available = virtualLeft;
    const uint64_t maximum = static_cast<uint64_t>(INT64_MAX);
    return static_cast<int64_t>(available > maximum ? maximum : available);
}

} // namespace platform
