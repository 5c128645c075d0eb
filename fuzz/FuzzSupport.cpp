#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "support/TempDir.h"

namespace moxfuzz {

const std::string& ScratchFolder()
{
    // Never destroyed before the last input: the destructor runs at exit.
    static const std::unique_ptr<moxtest::TempDir> folder = std::make_unique<moxtest::TempDir>();
    return folder->Path();
}

std::string WriteScratchFile(const char* name, const void* data, size_t size)
{
    const std::string path = ScratchFolder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return out.flush() ? path : std::string();
}

void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

} // namespace moxfuzz
