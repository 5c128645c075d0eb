// Stand-in for the system's memory queries (page size, free memory).
#pragma once

#include <cstdint>

namespace platform {

// Size of a virtual-memory page in bytes (4096 when the system cannot tell).
int64_t QueryPageSize();

// Bytes a process could still obtain: the smaller of the address space left
// under the process limit and the free physical memory plus free swap.
// 0 when the system cannot tell.
int64_t QueryAvailableMemory();

} // namespace platform
