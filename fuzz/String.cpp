// Fuzz target: string conversions. The input is the text (zero bytes
// included); its first bytes also serve as indices and sizes for the
// extraction, search and UTF-8 flattening functions.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "kernel/YString.h"

namespace {

int Byte(const uint8_t* data, size_t size, size_t i)
{
    return size > i ? data[i] : 0;
}

volatile unsigned gSink; // keeps the reads below from being dropped

void Touch(const YString& s)
{
    // Every byte of the length and the terminator behind it.
    for (int i = 0; i <= s.GetLen(); ++i)
        gSink = gSink + static_cast<unsigned char>(s.Buffer()[i]);
    if (s.Buffer()[s.GetLen()] != 0)
        moxfuzz::Fail("a string lost its terminator");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const YString s(bytes, static_cast<int>(size));
    Touch(s);
    if (s.GetLen() != static_cast<int>(size) || std::memcmp(s.Buffer(), bytes, size) != 0)
        moxfuzz::Fail("a string does not hold the bytes it was made from");
    const std::string text(bytes, size);
    const char* c = text.c_str(); // up to the first zero byte
    const int first = Byte(data, size, 0) - 16;
    const int count = Byte(data, size, 1) - 16;

    Touch(YString(c));
    Touch(s.Mid(first, count));
    Touch(s.Mid(first));
    Touch(s.Left(count));
    Touch(s.Right(count));
    Touch(s.Upper());
    Touch(s.Lower());
    Touch(s.Reverse());
    Touch(s.Trim(first & 3));
    Touch(s.Pad(first & 3, count, '.'));
    const YString unix = s.ConvertToUnix();
    const YString dos = s.ConvertToDos();
    Touch(unix);
    Touch(dos);
    if (dos.ConvertToUnix() != unix)
        moxfuzz::Fail("line ends do not survive a DOS round trip");

    const std::string pattern = text.substr(0, static_cast<size_t>(Byte(data, size, 2) % 4));
    s.Find(pattern.c_str(), first);
    s.Find(static_cast<char>(Byte(data, size, 3)), first);
    s.ReverseFind(static_cast<char>(Byte(data, size, 3)));
    s.FindOneOf(pattern.c_str(), first);
    s.Compare(c);
    s.CompareNoCase(c);
    YString replaced = s;
    replaced.FindAndReplace(pattern.c_str(), "<>", first);
    Touch(replaced);
    const int tokens = s.GetTokenCount(pattern.c_str());
    for (int i = -1; i <= tokens && i < 64; ++i)
        Touch(s.GetToken(i, pattern.c_str()));

    YString appended = s;
    appended.Append(c, count);
    appended += s;
    Touch(appended);
    YString assigned;
    assigned.Assign(count, c);
    Touch(assigned);

    // UTF-8 flattening into buffers of every small size and one that fits.
    std::vector<char> out(size + 2, '\x7F');
    for (int n = -1; n <= 4; ++n) {
        std::vector<char> small(8, '\x7F');
        Utf8ToSingleByte(c, n >= 0 ? small.data() : nullptr, n, '?');
        if (n > 0 && std::memchr(small.data(), 0, static_cast<size_t>(n)) == nullptr)
            moxfuzz::Fail("flattened text is not terminated inside its buffer");
        for (size_t i = static_cast<size_t>(n > 0 ? n : 0); i < small.size(); ++i)
            if (small[i] != '\x7F')
                moxfuzz::Fail("flattening wrote past its buffer");
    }
    Utf8ToSingleByte(c, out.data(), static_cast<int>(out.size()), '?');
    if (std::strlen(out.data()) > std::strlen(c))
        moxfuzz::Fail("flattened text is longer than its source");
    return 0;
}
