#include "platform/DynamicLibrary.h"

#include <cstring>
#include <string>

#include <dlfcn.h>

namespace platform {

void* DlOpen(const char* path, bool alreadyLoadedOnly)
{
    if (!path || !*path)
        return nullptr;
    // A path with a "/" is opened as given; dlopen would search the library
    // path for a bare name.
    std::string file(path);
    if (file.find('/') == std::string::npos)
        file = "./" + file;
    int flags = RTLD_NOW | RTLD_LOCAL;
    if (alreadyLoadedOnly)
        flags |= RTLD_NOLOAD;
    return dlopen(file.c_str(), flags);
}

void* DlSymbol(void* handle, const char* name)
{
    if (!handle || !name)
        return nullptr;
    return dlsym(handle, name);
}

bool DlClose(void* handle)
{
    return handle && dlclose(handle) == 0;
}

} // namespace platform
