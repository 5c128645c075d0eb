/*
 * Wraps POSIX calls for host facts, the wall clock and disk flushing, turning a failure into a
 * false, empty or fallback result.
 */
#include "platform/SystemInfo.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <sys/utsname.h>
#include <unistd.h>

#include "platform/FileSystem.h"

namespace platform {

bool SysGetOSVersion(int* major, int* minor)
{
    *major = 0;
    *minor = 0;
    utsname name;
    if (uname(&name) != 0)
        return false;
    char* end = nullptr;
    // strtol leaves end at the first character after the number, so "6.1.0-13" gives 6, then 1
    // from behind the dot; without a dot the minor number stays 0.
    const long first = std::strtol(name.release, &end, 10);
    if (end == name.release)
        return false;
    long second = 0;
    if (*end == '.')
        second = std::strtol(end + 1, nullptr, 10);
    *major = static_cast<int>(first);
    *minor = static_cast<int>(second);
    return true;
}

int SysGetProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}

std::string SysGetUserConfigFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/')
        return std::string(config) + "/mox";
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.config/mox";
    return std::string();
}

bool SysGetLocalNow(std::tm* local, int* milliseconds)
{
    timespec now;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0 || !FsLocalTime(now.tv_sec, local))
        return false;
    *milliseconds = static_cast<int>(now.tv_nsec / 1000000);
    return true;
}

bool SysSetLocalClock(const std::tm& local, int milliseconds)
{
    // mktime rewrites its argument, hence the copy; -1 makes it work out daylight saving for that
    // date.
    std::tm copy = local;
    copy.tm_isdst = -1;
    const time_t seconds = mktime(&copy);
    if (seconds == static_cast<time_t>(-1))
        return false;
    timespec when;
    when.tv_sec = seconds;
    // 250 ms becomes 250000000 ns; clock_settime rejects milliseconds outside 0 to 999.
    when.tv_nsec = static_cast<long>(milliseconds) * 1000000L;
    return clock_settime(CLOCK_REALTIME, &when) == 0;
}

bool SysFlushToDisk(std::FILE* stream)
{
    // fflush must come first: fsync cannot see bytes still in the stream's own buffer.
    return stream && std::fflush(stream) == 0 && fsync(fileno(stream)) == 0;
}

} // namespace platform
