#include "kernel/YKeyedHash.h"

#include <chrono>

#include "platform/Random.h"

namespace {

YHashKey DrawKey()
{
    YHashKey key;
    if (platform::FillRandomBytes(&key, sizeof key))
        return key;
    // Without the random source: the clock, and where the loader put this
    // library and the stack.
    static const int here = 0;
    const int stack = 0;
    key.k0 = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
             reinterpret_cast<uintptr_t>(&here);
    key.k1 = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
             (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&stack)) << 17);
    return key;
}

} // namespace

const YHashKey& ProcessHashKey()
{
    static const YHashKey key = DrawKey();
    return key;
}
