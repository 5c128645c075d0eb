// A plug-in library for the loader's tests: it counts the calls of its
// exports and tells the counts through PluginCallCount.
#include <cstdint>
#include <cstring>

namespace {

int gInitCalls = 0;
intptr_t gInitArgument = -1;
int gOpenCalls = 0;
int gReadyCalls = 0;
int gCloseCalls = 0;
int gReleaseCalls = 0;

} // namespace

extern "C" {

int LIBRARY_INIT(intptr_t argument)
{
    ++gInitCalls;
    gInitArgument = argument;
    return 0;
}

int LIBRARY_OPEN(intptr_t) { return ++gOpenCalls; }
int LIBRARY_READY(intptr_t) { return ++gReadyCalls; }
int LIBRARY_CLOSE(intptr_t) { return ++gCloseCalls; }
int LIBRARY_RELEASE(intptr_t) { return ++gReleaseCalls; }

// Calls of an export by its name; "argument" gives the last argument of
// LIBRARY_INIT.
int PluginCallCount(const char* name)
{
    if (std::strcmp(name, "LIBRARY_INIT") == 0)
        return gInitCalls;
    if (std::strcmp(name, "argument") == 0)
        return static_cast<int>(gInitArgument);
    if (std::strcmp(name, "LIBRARY_OPEN") == 0)
        return gOpenCalls;
    if (std::strcmp(name, "LIBRARY_READY") == 0)
        return gReadyCalls;
    if (std::strcmp(name, "LIBRARY_CLOSE") == 0)
        return gCloseCalls;
    if (std::strcmp(name, "LIBRARY_RELEASE") == 0)
        return gReleaseCalls;
    return -1;
}

} // extern "C"
