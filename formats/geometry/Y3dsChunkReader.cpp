/*
 * Walks nested chunks in a byte buffer by moving a cursor per chunk. OpenRoot treats the buffer as
 * one outer chunk and asks NextChild for its first child; NextChild checks a child's header
 * against its parent, hands out a cursor over the child's data and moves the parent past it. The
 * value readers go through Take, which alone checks bounds for them. The shared context carries
 * the first error, which stops later reads on whichever chunk they are made.
 */
#include "formats/geometry/Y3dsChunkReader.h"

#include <cstdio>
#include <cstring>

#include "formats/geometry/Y3dsFormat.h"

void Y3dsReadContext::Fail(const std::string& what, uint16_t id, size_t offset)
{
    if (mFailed)
        return;
    mFailed = true;
    char where[64];
    std::snprintf(where, sizeof(where), " (chunk 0x%04X at offset %zu)", static_cast<unsigned>(id), offset);
    mError = what + where;
}

bool Y3dsChunk::OpenRoot(Y3dsReadContext& context, Y3dsChunk& root)
{
    Y3dsChunk file;
    file.mContext = &context;
    file.mEnd = context.GetSize();
    file.mDepth = -1;
    if (file.NextChild(root))
        return true;
    // NextChild fails without an error only when there is nothing to read, which here means an
    // empty buffer.
    if (!context.Failed())
        context.Fail("The file holds no chunk", 0, 0);
    return false;
}

void Y3dsChunk::Fail(const char* what) const
{
    mContext->Fail(what, mId, mOffset);
}

// Hands out a pointer to the next bytes and moves the cursor past them; on failure both stay as
// they were.
bool Y3dsChunk::Take(size_t bytes, const uint8_t*& at)
{
    if (mContext->Failed())
        return false;
    if (bytes > GetRemaining()) {
        Fail("A value passes the end of its chunk");
        return false;
    }
    at = mContext->GetData() + mCursor;
    mCursor += bytes;
    return true;
}

bool Y3dsChunk::ReadU8(uint8_t& value)
{
    const uint8_t* at = nullptr;
    if (!Take(1, at))
        return false;
    value = at[0];
    return true;
}

bool Y3dsChunk::ReadU16(uint16_t& value)
{
    const uint8_t* at = nullptr;
    if (!Take(2, at))
        return false;
    // Put together byte by byte, so the host's byte order and alignment do not matter: bytes 34 12
    // give 0x1234.
    value = static_cast<uint16_t>(at[0] | (at[1] << 8));
    return true;
}

bool Y3dsChunk::ReadU32(uint32_t& value)
{
    const uint8_t* at = nullptr;
    if (!Take(4, at))
        return false;
    value = static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
            (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
    return true;
}

bool Y3dsChunk::ReadS32(int32_t& value)
{
    uint32_t bits = 0;
    if (!ReadU32(bits))
        return false;
    std::memcpy(&value, &bits, sizeof(value));
    return true;
}

bool Y3dsChunk::ReadFloat(float& value)
{
    uint32_t bits = 0;
    if (!ReadU32(bits))
        return false;
    std::memcpy(&value, &bits, sizeof(value));
    return true;
}

bool Y3dsChunk::ReadFloats(float* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (!ReadFloat(values[i]))
            return false;
    return true;
}

bool Y3dsChunk::ReadString(std::string& text)
{
    if (mContext->Failed())
        return false;
    const uint8_t* begin = mContext->GetData() + mCursor;
    // The search stops at the chunk's end, so a missing zero cannot lead it into the next chunk.
    const void* zero = std::memchr(begin, 0, GetRemaining());
    if (!zero) {
        Fail("A name runs past the end of its chunk");
        return false;
    }
    const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(zero) - begin);
    text.assign(reinterpret_cast<const char*>(begin), length);
    mCursor += length + 1;
    return true;
}

bool Y3dsChunk::CheckCount(uint32_t count, size_t elementSize)
{
    if (mContext->Failed())
        return false;
    // Dividing avoids a product that could overflow. With 100 bytes left and elements of 12 bytes,
    // 8 fit and a count of 9 fails.
    if (elementSize != 0 && count > GetRemaining() / elementSize) {
        Fail("A count gives more elements than its chunk holds");
        return false;
    }
    return true;
}

bool Y3dsChunk::NextChild(Y3dsChunk& child)
{
    if (mContext->Failed() || mCursor >= mEnd)
        return false;
    const size_t offset = mCursor;
    const uint8_t* at = mContext->GetData() + offset;
    // No bytes left was a normal end above; 1 to 5 bytes are a broken header, and must be caught
    // before at[] is read.
    if (GetRemaining() < tds::kChunkHeaderSize) {
        Fail("A chunk is cut short inside its parent");
        return false;
    }
    const uint16_t id = static_cast<uint16_t>(at[0] | (at[1] << 8));
    const uint32_t length = static_cast<uint32_t>(at[2]) | (static_cast<uint32_t>(at[3]) << 8) |
                            (static_cast<uint32_t>(at[4]) << 16) | (static_cast<uint32_t>(at[5]) << 24);
    if (length < tds::kChunkHeaderSize) {
        mContext->Fail("A chunk is shorter than its header", id, offset);
        return false;
    }
    // The stored length includes the header, and the cursor still stands at the header, so the two
    // are measured from the same point.
    if (length > GetRemaining()) {
        mContext->Fail("A chunk is longer than its parent", id, offset);
        return false;
    }
    if (mDepth + 1 >= tds::kMaxChunkDepth) {
        mContext->Fail("Chunks are nested too deep", id, offset);
        return false;
    }
    child.mContext = mContext;
    child.mId = id;
    child.mOffset = offset;
    child.mCursor = offset + tds::kChunkHeaderSize;
    child.mEnd = offset + length;
    child.mDepth = mDepth + 1;
    // The parent skips the whole child now, so a caller may leave the child partly read or
    // untouched. A length of at least the header size means that the walk moves on.
    mCursor = offset + length;
    return true;
}
