// The chunk layer under the 3DS writer: a file built in memory, then put on
// disk in one step.
//
// tds::ChunkWriter appends little-endian values to a byte buffer and nests
// chunks: Begin writes a chunk header with a zero length and End patches
// the length once the chunk's data and sub-chunks are in. A chunk written
// into another ChunkWriter can be spliced in whole with Append, so that the
// parts of a file made in another order than the file's (the materials, the
// objects, the keyframer nodes) join at the end. Strings are written with
// their terminating zero and cut to the length the record holds.
//
// The writer is the state of one write, never shared: its error (an End
// without Begin, a chunk that outgrows a 32-bit length, chunks left open)
// is its own, and WriteFileReplacing reports a failed disk write through
// its result alone. Not copyable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tds {

class ChunkWriter {
public:
    ChunkWriter() = default;
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;

    // Forgets every byte, open chunk and the error.
    void Clear()
    {
        mBytes.clear();
        mOpen.clear();
        mError = false;
    }
    // Opens a chunk: its id and a length patched by the matching End.
    void Begin(uint16_t id);
    // Closes the innermost open chunk. Sets the error when none is open or
    // the chunk is longer than a 32-bit length holds.
    void End();
    // A chunk of a header and nothing else.
    void Empty(uint16_t id)
    {
        Begin(id);
        End();
    }

    void PutU8(uint8_t value) { mBytes.push_back(value); }
    void PutU16(uint16_t value);
    void PutI16(int16_t value) { PutU16(static_cast<uint16_t>(value)); }
    void PutU32(uint32_t value);
    void PutI32(int32_t value) { PutU32(static_cast<uint32_t>(value)); }
    // IEEE single precision; a value that is not finite is written as 0.
    void PutFloat(double value);
    // The text up to its first zero, cut to maxLength characters, and a
    // terminating zero.
    void PutString(std::string_view text, size_t maxLength);
    // Every byte of another writer, whose chunks must all be closed (else
    // this writer's error is set and nothing is appended).
    void Append(const ChunkWriter& other);
    // Bytes written so far: the offset of the next value.
    size_t GetSize() const { return mBytes.size(); }
    // Writes a value over two bytes written before (the error is set when
    // they are not all there).
    void PatchU16(size_t offset, uint16_t value);

    // Chunks opened and not yet closed.
    size_t GetOpenCount() const { return mOpen.size(); }
    // True after a misuse; the bytes are then not a sound file.
    bool HasError() const { return mError; }
    const std::vector<uint8_t>& GetBytes() const { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
    std::vector<size_t> mOpen; // offsets of the open chunks' headers
    bool mError = false;
};

// Writes the bytes into a temporary file beside path and renames it into
// place: false, with the previous file at path untouched and no temporary
// file left, when any step fails.
[[nodiscard]] bool WriteFileReplacing(const char* path, const std::vector<uint8_t>& bytes);

} // namespace tds
