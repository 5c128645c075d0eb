// Random bytes from the operating system's random source.
//
// Stands in for the host's cryptographic random service. Used where a file
// needs unpredictable bytes (the key block of an enciphered native file).
#pragma once

#include <cstddef>

namespace platform {

// Fills n bytes from the system's random source (getrandom, else
// /dev/urandom). False when the source could not deliver them all.
[[nodiscard]] bool FillRandomBytes(void* buffer, size_t n);

} // namespace platform
