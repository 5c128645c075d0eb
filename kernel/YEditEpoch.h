// The edit epoch: a process-wide count of edits to animation and scene data.
//
// Results derived from that data (a node's matrices) are cached with the
// epoch at which they were last known to be current. While the epoch has not
// moved, nothing they depend on can have changed, so the check is one
// comparison however deep the tree above them is; once it has moved, the
// owner of the cache looks at its own inputs again and keeps what is still
// current. Every operation that changes such data (a curve's value or keys,
// a channel tree's shape, a node's take or parent) advances the epoch.
//
// The count only grows. It is atomic: edits and checks in different threads
// (on different scenes) never lose an advance.
#pragma once

#include <atomic>
#include <cstdint>

namespace yedit {

// The counter itself; use Current and Advance.
extern std::atomic<uint64_t> gEpoch;

inline uint64_t Current() { return gEpoch.load(std::memory_order_acquire); }

// Called by every edit of data that cached results depend on.
inline void Advance() { gEpoch.fetch_add(1, std::memory_order_acq_rel); }

} // namespace yedit
