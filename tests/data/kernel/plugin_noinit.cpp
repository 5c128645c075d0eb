// A plug-in library without the initialising export.
#include <cstdint>

extern "C" int PluginOther(intptr_t argument)
{
    return static_cast<int>(argument);
}
