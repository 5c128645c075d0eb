// Host system facts and the local clock.
//
// Stands in for the Windows calls behind the kernel's system services: the
// operating-system version (uname), the processor count (sysconf), the
// user's configuration folder, and reading and setting the local clock.
// Nothing here keeps state.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

namespace platform {

// Major and minor number of the running kernel's release ("6.1.0-13" gives
// 6 and 1); false (both 0) when it cannot be read.
[[nodiscard]] bool SysGetOSVersion(int* major, int* minor);

// Processors online; at least 1.
int SysGetProcessorCount();

// The library's folder in the user's configuration: "$XDG_CONFIG_HOME/mox"
// (an absolute XDG_CONFIG_HOME only), else "$HOME/.config/mox"; empty when
// neither is usable. The registry store lives in its "registry" folder.
std::string SysGetUserConfigFolder();

// The local date and time now, with the milliseconds of the second.
[[nodiscard]] bool SysGetLocalNow(std::tm* local, int* milliseconds);

// Sets the system clock to a local date and time. False when the fields do
// not name a time or the process may not set the clock.
[[nodiscard]] bool SysSetLocalClock(const std::tm& local, int milliseconds);

// Flushes an open stream and asks the system to put its bytes on the disk
// before returning (so that a file renamed over another after it is never
// found half written); true on success.
[[nodiscard]] bool SysFlushToDisk(std::FILE* stream);

} // namespace platform
