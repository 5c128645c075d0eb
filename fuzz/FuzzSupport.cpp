#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "support/TempDir.h"

namespace moxfuzz {

const std::string& ScratchFolder()
{
    // Never destroyed before the last input: the destructor runs at exit.
    static const std::unique_ptr<moxtest::TempDir> folder = std::make_unique<moxtest::TempDir>();
    return folder->Path();
}

void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

} // namespace moxfuzz
