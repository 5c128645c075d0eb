/*
 * Builds a chunked file in a byte buffer and then writes it to disk in one go. Begin keeps the
 * header's offset on a stack and End pops it to fill in the length, so chunks close in the reverse
 * of the order they were opened. Misuse sets an error flag that stays until Clear, so a caller can
 * test it once before WriteFileReplacing.
 */
#include "formats/geometry/Y3dsChunkWriter.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "formats/geometry/YTextFileOut.h"

namespace tds {

void ChunkWriter::Begin(uint16_t id)
{
    mOpen.push_back(mBytes.size());
    PutU16(id);
    PutU32(0); // patched by End
}

void ChunkWriter::End()
{
    if (mOpen.empty()) {
        mError = true;
        return;
    }
    const size_t start = mOpen.back();
    mOpen.pop_back();
    const size_t length = mBytes.size() - start;
    if (length > std::numeric_limits<uint32_t>::max()) {
        mError = true;
        return;
    }
    const uint32_t value = static_cast<uint32_t>(length);
    // The length sits after the two-byte id, lowest byte first, and counts the header: a chunk
    // without data stores 6.
    for (int i = 0; i < 4; ++i)
        mBytes[start + 2 + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

void ChunkWriter::PutU16(uint16_t value)
{
    mBytes.push_back(static_cast<uint8_t>(value));
    mBytes.push_back(static_cast<uint8_t>(value >> 8));
}

void ChunkWriter::PutU32(uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        mBytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void ChunkWriter::PatchU16(size_t offset, uint16_t value)
{
    // Compared by subtraction, so that a huge offset cannot wrap around in offset + 2.
    if (offset > mBytes.size() || mBytes.size() - offset < 2) {
        mError = true;
        return;
    }
    mBytes[offset] = static_cast<uint8_t>(value);
    mBytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void ChunkWriter::PutFloat(double value)
{
    float single = std::isfinite(value) ? static_cast<float>(value) : 0.0f;
    if (!std::isfinite(single))
        single = 0.0f; // a double beyond the float range
    single += 0.0f;    // -0 is written as 0
    uint32_t bits = 0;
    std::memcpy(&bits, &single, sizeof(bits));
    PutU32(bits);
}

void ChunkWriter::PutString(std::string_view text, size_t maxLength)
{
    const size_t zero = text.find('\0');
    // A reader stops at the first zero, so text kept after it would be taken for the data that
    // follows.
    if (zero != std::string_view::npos)
        text = text.substr(0, zero);
    if (text.size() > maxLength)
        text = text.substr(0, maxLength);
    mBytes.insert(mBytes.end(), text.begin(), text.end());
    mBytes.push_back(0);
}

void ChunkWriter::Append(const ChunkWriter& other)
{
    // A chunk still open there has a length of 0 in its header, and its End could never patch the
    // copy made here.
    if (other.GetOpenCount() != 0 || other.HasError()) {
        mError = true;
        return;
    }
    mBytes.insert(mBytes.end(), other.mBytes.begin(), other.mBytes.end());
}

bool WriteFileReplacing(const char* path, const std::vector<uint8_t>& bytes)
{
    YTextFileOut out;
    if (!out.Open(path))
        return false;
    out.Put(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return out.Commit();
}

} // namespace tds
