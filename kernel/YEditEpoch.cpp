// The process-wide edit epoch (kernel/YEditEpoch.h).
#include "kernel/YEditEpoch.h"

namespace yedit {

// Starts at 1 so that 0 can stand for "never checked".
std::atomic<uint64_t> gEpoch{1};

} // namespace yedit
