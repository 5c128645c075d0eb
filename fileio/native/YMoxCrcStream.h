// Stream with a whole-file CRC-32 check value.
//
// YMoxCrcStream is a YMoxStream that can check, and on closing append, a
// CRC-32/BZIP2 check value over a whole file: polynomial 0x04C11DB7 taken
// most significant bit first, register starting at 0xFFFFFFFF, the stored
// value being the complement of the register, big-endian, as the last four
// bytes of the file. Run over a file together with its stored value, the
// register ends at the residue 0xC704DD7B. The check catches damaged files;
// it is no protection against anyone changing them on purpose.
//
// Reading and writing otherwise behave as in YMoxStream. Computing the value
// reads the file back, so a file written with a check value must be opened
// for reading and writing (kind kReadWrite, "w+b").
#pragma once

#include <cstddef>
#include <cstdint>

#include "fileio/native/YMoxStream.h"

class YMoxCrcStream : public YMoxStream {
public:
    // Register start value (the "initial value" of CRC-32/BZIP2).
    static constexpr uint32_t kCrcInit = 0xFFFFFFFFu;
    // Register after running over a file followed by its stored check value.
    static constexpr uint32_t kCrcResidue = 0xC704DD7Bu;

    explicit YMoxCrcStream(int32_t startOffset = 0, YMoxStream* inner = nullptr,
                           int mode = kClosed, bool ownsInner = true);
    // Closes as Close does (appending the check value in mode 2).
    ~YMoxCrcStream() override;

    // In mode 2 appends the complement of ComputeCrc as four bytes, most
    // significant first, at the end of the file, then closes. False (and no
    // value appended) when the file could not be read back or the value not
    // written; the file is closed in any case.
    bool Close() override;

    // Only in mode 1: true when the register run over every byte of the file,
    // the stored four included, equals kCrcResidue. False for files shorter
    // than four bytes and when the file cannot be read whole.
    bool IsCrcValid();
    // Runs the register over every byte of the file from the start and
    // returns it without complementing it; the position is kept. When the
    // file cannot be read whole the stream's error indicator is set and the
    // result covers only what was read.
    uint32_t ComputeCrc();

    // The register update over a run of bytes: for each byte b,
    // reg = (reg << 8) ^ table[(reg >> 24) ^ b].
    static uint32_t UpdateCrc(uint32_t reg, const void* data, size_t n);
    // The complete CRC-32/BZIP2 of a buffer (complemented register); the
    // value stored big-endian at the end of a checked file.
    static uint32_t Crc32(const void* data, size_t n);

private:
    // Runs the register over the whole file; false when it could not be read
    // whole (or its length taken). The position is restored.
    bool ComputeFileCrc(uint32_t* reg);
};
