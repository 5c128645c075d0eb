// Fuzz target: time texts. The first byte picks the time mode, the second
// the protocol, the rest is the text to read. A time that was read prints in
// every format; reading its full text again gives the same text once more.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "kernel/YString.h"
#include "kernel/YTime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int mode = data[0] % 15;          // 14: outside the table
    const int protocol = data[1] % 4;       // 3: neither protocol
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    GetTimeModeFromName(text.c_str());
    YTime time(0x5EED);
    if (!time.SetTimeString(text.c_str(), mode, protocol))
        return 0;
    YString buffer;
    char small[8];
    for (int format = 0; format <= 7; ++format) {
        time.GetTimeString(buffer, format, mode, protocol);
        time.CopyTimeString(small, static_cast<int>(sizeof small), format, mode, protocol);
        if (std::strlen(small) >= sizeof small)
            moxfuzz::Fail("a copied time text overruns its buffer");
    }
    // Format 4 prints the framed time, which must survive a second reading.
    time.GetTimeString(buffer, 4, mode, protocol);
    const std::string first = buffer.Buffer();
    YTime again;
    if (!first.empty() && again.SetTimeString(first.c_str(), mode, protocol)) {
        again.GetTimeString(buffer, 4, mode, protocol);
        if (first != buffer.Buffer())
            moxfuzz::Fail("a printed time text does not read back to itself");
    }
    return 0;
}
