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
    // A time of plain numbers reads to a time of their sign: a time code
    // without a minus is not negative (its minus belongs to the hours alone:
    // "-00:00:02.00" is two seconds), a frame count reads with its sign. A
    // text beyond the 64-bit range is refused, never wrapped round.
    const int effective = protocol == YTime::eDefaultProtocol ? YTime::GetGlobalTimeProtocol() : protocol;
    const bool frameCount = effective != YTime::eTimeCode;
    const size_t lead = text.find_first_not_of(" \t\n\v\f\r");
    const bool plain = lead != std::string::npos &&
                       text.find_first_not_of("0123456789:. \t\n\v\f\r", lead + 1) == std::string::npos;
    const bool minus = plain && text[lead] == '-';
    const bool digits = plain && text[lead] >= '0' && text[lead] <= '9';
    if ((digits && time.Get() < 0) || (minus && frameCount && time.Get() > 0))
        moxfuzz::Fail("a time text reads with the opposite sign");
    // Formats 4 and 6 print the framed time and the time to the hundredth;
    // every printed text reads back, to a time that prints the same text.
    for (int format : {4, 6}) {
        time.GetTimeString(buffer, format, mode, protocol);
        const std::string first = buffer.Buffer();
        YTime again;
        if (!again.SetTimeString(first.c_str(), mode, protocol))
            moxfuzz::Fail("a printed time text does not read back");
        again.GetTimeString(buffer, format, mode, protocol);
        if (first != buffer.Buffer())
            moxfuzz::Fail("a printed time text does not read back to itself");
    }
    return 0;
}
