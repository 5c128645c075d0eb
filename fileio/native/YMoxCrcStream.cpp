/*
 * Runs a table-driven CRC-32 register over a whole file, to check the value stored at its end or
 * to append one on closing. ComputeCrc, IsCrcValid and Close all go through ComputeFileCrc, which
 * reads the file back in chunks through UpdateCrc. It yields the raw register: Close complements
 * it before storing, while IsCrcValid compares it as it stands with the residue.
 */
#include "fileio/native/YMoxCrcStream.h"

#include <array>

namespace {

// CRC-32 with the polynomial 0x04C11DB7, most significant bit first: entry i
// is i in the top byte run through eight shift-and-conditional-XOR steps.
constexpr std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        // Entry 1 starts as 0x01000000, reaches 0x80000000 after seven shifts, and the eighth step
        // leaves 0x04C11DB7.
        uint32_t reg = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 0x80000000u) ? (reg << 1) ^ 0x04C11DB7u : (reg << 1);
        table[i] = reg;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

// Bytes read back per call while running the register over a file.
constexpr size_t kCrcChunk = 65536;

} // namespace

YMoxCrcStream::YMoxCrcStream(int32_t startOffset, YMoxStream* inner, int mode, bool ownsInner)
    : YMoxStream(startOffset, inner, mode, ownsInner)
{
}

YMoxCrcStream::~YMoxCrcStream()
{
    // Must happen here: once the base destructor runs, virtual calls no longer reach this class's
    // Close.
    if (mMode == kWriting && IsOpen())
        Close();
}

// The result can be passed back in as reg, so chunks give the same register as one run over all
// the bytes.
uint32_t YMoxCrcStream::UpdateCrc(uint32_t reg, const void* data, size_t n)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i)
        reg = (reg << 8) ^ kCrcTable[((reg >> 24) ^ bytes[i]) & 0xFFu];
    return reg;
}

uint32_t YMoxCrcStream::Crc32(const void* data, size_t n)
{
    return ~UpdateCrc(kCrcInit, data, n);
}

bool YMoxCrcStream::ComputeFileCrc(uint32_t* reg)
{
    *reg = kCrcInit;
    if (!IsOpen())
        return false;
    const int32_t old = Tell();
    if (old < 0)
        return false;
    if (Seek(kFromEnd, 0) != 0)
        return false;
    const int32_t length = Tell();
    bool ok = length >= 0 && SetPosition(0) == 0;
    if (ok) {
        unsigned char chunk[kCrcChunk];
        int64_t left = length;
        while (left > 0) {
            const size_t want = left < static_cast<int64_t>(kCrcChunk) ? static_cast<size_t>(left) : kCrcChunk;
            const size_t got = Read(chunk, want);
            *reg = UpdateCrc(*reg, chunk, got);
            left -= static_cast<int64_t>(got);
            // A short read leaves left above zero, which makes the result false.
            if (got != want)
                break;
        }
        ok = left == 0;
    }
    if (SetPosition(old) != 0)
        ok = false;
    return ok;
}

uint32_t YMoxCrcStream::ComputeCrc()
{
    uint32_t reg = kCrcInit;
    if (!ComputeFileCrc(&reg))
        SetStreamError();
    return reg;
}

bool YMoxCrcStream::IsCrcValid()
{
    if (mMode != kReading || !IsOpen())
        return false;
    const int32_t old = Tell();
    if (old < 0 || Seek(kFromEnd, 0) != 0)
        return false;
    const int32_t length = Tell();
    if (SetPosition(old) != 0 || length < 4)
        return false;
    uint32_t reg = kCrcInit;
    return ComputeFileCrc(&reg) && reg == kCrcResidue;
}

bool YMoxCrcStream::Close()
{
    bool ok = true;
    if (mMode == kWriting && IsOpen()) {
        uint32_t reg = kCrcInit;
        // The register is taken before the value is written, so it covers the content alone; the
        // seek follows because ComputeFileCrc returns to the old position, which need not be the
        // end.
        ok = ComputeFileCrc(&reg) && Seek(kFromEnd, 0) == 0;
        if (ok) {
            const uint32_t value = ~reg;
            // Stored most significant byte first (fixed by the file format).
            const unsigned char bytes[4] = {
                static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
            ok = Write(bytes, 4) == 4 && !IsError();
        }
    }
    // Runs even when appending failed; unqualified, the call would recurse.
    const bool closed = YMoxStream::Close();
    return ok && closed;
}
