// The byte layer beneath the 3DS reader: a walk over the chunks of a file
// held whole in memory.
//
// Y3dsReadContext holds the bytes (borrowed) and the first error met; a
// Y3dsChunk is a cursor over one chunk's data. Every read stays inside its
// chunk: a value that would pass the chunk's end, a sub-chunk shorter than
// its 6-byte header or ending past its parent, a count whose elements do not
// fit what remains, or nesting deeper than tds::kMaxChunkDepth fails the
// read with a message naming the chunk and its offset, and the context
// keeps that first error. After an error every further read fails at once,
// so a caller may read a run of values and test once.
//
// One context per read, never shared between threads; chunks borrow their
// context and must not outlive it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Y3dsReadContext {
public:
    Y3dsReadContext(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    Y3dsReadContext(const Y3dsReadContext&) = delete;
    Y3dsReadContext& operator=(const Y3dsReadContext&) = delete;

    const uint8_t* GetData() const { return mData; }
    size_t GetSize() const { return mSize; }

    bool Failed() const { return mFailed; }
    // The first error's text; empty without one.
    const std::string& GetError() const { return mError; }
    // Records what went wrong where, unless an error stands already.
    void Fail(const std::string& what, uint16_t id, size_t offset);

private:
    const uint8_t* mData; // borrowed
    size_t mSize;
    bool mFailed = false;
    std::string mError;
};

class Y3dsChunk {
public:
    // The file's outermost chunk; false (context error) when the bytes do
    // not start with a whole chunk header or the chunk passes their end.
    [[nodiscard]] static bool OpenRoot(Y3dsReadContext& context, Y3dsChunk& root);

    uint16_t GetId() const { return mId; }
    // Offset of the chunk's header in the file.
    size_t GetOffset() const { return mOffset; }
    // Bytes of data left after the cursor, before the chunk's end.
    size_t GetRemaining() const { return mEnd - mCursor; }

    // Little-endian values at the cursor; false (context error) past the
    // chunk's end or after an error.
    [[nodiscard]] bool ReadU8(uint8_t& value);
    [[nodiscard]] bool ReadU16(uint16_t& value);
    [[nodiscard]] bool ReadU32(uint32_t& value);
    [[nodiscard]] bool ReadS32(int32_t& value);
    [[nodiscard]] bool ReadFloat(float& value);
    [[nodiscard]] bool ReadFloats(float* values, int count);
    // A zero-terminated text; false when no zero ends it inside the chunk.
    [[nodiscard]] bool ReadString(std::string& text);
    // False (context error) unless count elements of elementSize bytes fit
    // what remains; no count read from a file sizes anything before this.
    [[nodiscard]] bool CheckCount(uint32_t count, size_t elementSize);

    // The next sub-chunk after the cursor; the cursor moves past it. False
    // at the chunk's end (no error) or for a damaged sub-chunk (context
    // error).
    [[nodiscard]] bool NextChild(Y3dsChunk& child);
    // Moves the cursor to the chunk's end.
    void Skip() { mCursor = mEnd; }

    Y3dsReadContext& GetContext() const { return *mContext; }

private:
    bool Take(size_t bytes, const uint8_t*& at);
    void Fail(const char* what) const;

    Y3dsReadContext* mContext = nullptr; // borrowed
    uint16_t mId = 0;
    size_t mOffset = 0;
    size_t mCursor = 0;
    size_t mEnd = 0;
    int mDepth = 0;
};
