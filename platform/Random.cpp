/*
 * Fills a buffer from getrandom and turns to the device file for whatever part is still missing.
 */
#include "platform/Random.h"

#include <cerrno>
#include <cstdio>
#include <sys/random.h>

namespace platform {

bool FillRandomBytes(void* buffer, size_t n)
{
    unsigned char* p = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < n) {
        const ssize_t got = getrandom(p + done, n - done, 0);
        if (got < 0) {
            // A signal only interrupts the call; another error ends the loop, keeping the bytes
            // got so far.
            if (errno == EINTR)
                continue;
            break;
        }
        done += static_cast<size_t>(got);
    }
    if (done == n)
        return true;
    std::FILE* f = std::fopen("/dev/urandom", "rb");
    if (!f)
        return false;
    done += std::fread(p + done, 1, n - done, f);
    std::fclose(f);
    return done == n;
}

} // namespace platform
