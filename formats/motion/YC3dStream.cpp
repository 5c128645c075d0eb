/*
 * Reads a C3D file through a buffer of one block and decodes its numbers for the processor format
 * in use. The processor type has to be set before ReadHeader, because words and floats are decoded
 * by it; the header then gives the block numbers of the later sections. BeginParameters takes the
 * current read position as the start of the parameter section, and ReadRecord is called after it
 * until it returns null. The reads share the block number, fill count and position, which
 * NextBlock and SeekBlock keep in step.
 */
#include "formats/motion/YC3dStream.h"

#include <algorithm>
#include <cstring>

#include "formats/motion/YC3dParameter.h"
#include "kernel/YByteOrder.h"
#include "kernel/YFile.h"

using namespace c3d;

namespace {

// Index of the byte holding the sign and the high exponent bits.
int SignByte(int processor)
{
    switch (processor) {
    case kProcessorDec:
        return 1;
    case kProcessorMips:
        return 0;
    default:
        return 3;
    }
}

bool IsKnownProcessor(int processor) { return processor >= kProcessorIntel && processor <= kProcessorMips; }

float FloatFromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

YC3dStream::YC3dStream() = default;
YC3dStream::~YC3dStream() = default;

int YC3dStream::GetProcessorType(YFile& file)
{
    unsigned char first = 0;
    if (file.ReadAt(0, &first, 1) != 1 || first == 0)
        return 0;
    unsigned char code = 0;
    // The file's first byte is the parameter section's block number, counted from 1, so 2 leads to
    // offset 512 plus kSectionProcessorByte.
    const int64_t offset = int64_t(first - 1) * kBlockSize + kSectionProcessorByte;
    if (file.ReadAt(offset, &code, 1) != 1)
        return 0;
    static_cast<void>(file.SeekSet(0));
    // The result is not checked for range here; SetProcessorType turns an unknown type into Intel.
    return code - kProcessorCodeBase;
}

void YC3dStream::SetProcessorType(int type) { mProcessor = IsKnownProcessor(type) ? type : kProcessorIntel; }

// --- floats ----------------------------------------------------------------------

void YC3dStream::ConvertFloat(unsigned char bytes[4], int from, int to)
{
    if (!IsKnownProcessor(from))
        from = kProcessorIntel;
    if (!IsKnownProcessor(to))
        to = kProcessorIntel;
    if (from == to)
        return;
    // Zero bytes mean zero in each format and must not reach the exponent step, which would turn
    // them into another number.
    if (bytes[0] == 0 && bytes[2] == 0 && bytes[3] == 0 && (bytes[1] == 0 || bytes[1] == 0x80))
        return;
    if (from == kProcessorDec) {
        // DEC exponents 0 and 1 have no IEEE form (0 is zero in DEC): the
        // adjustment below would borrow into the sign.
        const int exponent = ((bytes[1] & 0x7F) << 1) | (bytes[0] >> 7);
        if (exponent < 2) {
            std::memset(bytes, 0, 4);
            return;
        }
    }
    // Target position of source byte i, by processor pair [from-1][to-1].
    static constexpr int kOrder[3][3][4] = {
        {{0, 1, 2, 3}, {2, 3, 0, 1}, {3, 2, 1, 0}},
        {{2, 3, 0, 1}, {0, 1, 2, 3}, {1, 0, 3, 2}},
        {{3, 2, 1, 0}, {1, 0, 3, 2}, {0, 1, 2, 3}},
    };
    unsigned char out[4];
    for (int i = 0; i < 4; ++i)
        out[kOrder[from - 1][to - 1][i]] = bytes[i];
    // The same exponent bits mean a quarter of the IEEE value in DEC, and one step of this byte
    // raises the exponent by 2, a factor of 4. Intel 1.0, 00 00 80 3F, is reordered to 80 3F 00 00
    // and becomes 80 40 00 00.
    if (to == kProcessorDec)
        ++out[SignByte(to)];
    else if (from == kProcessorDec)
        --out[SignByte(to)];
    std::memcpy(bytes, out, 4);
}

// --- blocks ----------------------------------------------------------------------

bool YC3dStream::NextBlock()
{
    if (mEndOfFile || !mFile)
        return false;
    const int64_t next = mBlock + 1;
    // After a full block the file already stands at the next one, so the seek is left out. Nothing
    // else may move the file's position between sequential reads.
    if (mBlock < 0 || mCount != kBlockSize) {
        if (!mFile->SeekSet(next * kBlockSize)) {
            mEndOfFile = true;
            return false;
        }
    }
    const size_t got = mFile->Read(mBuffer + kCarry, kBlockSize);
    mBlock = next;
    mPosition = 0;
    // The last block may be short; a count below the block size makes the next call seek before it
    // reads.
    mCount = static_cast<int>(got);
    if (got == 0) {
        mEndOfFile = true;
        return false;
    }
    return true;
}

bool YC3dStream::SeekBlock(int64_t block)
{
    if (!mFile || block < 0)
        return false;
    // The block is still in the buffer, so only the position is reset.
    if (block == mBlock && mCount > 0) {
        mPosition = 0;
        mEndOfFile = false;
        return true;
    }
    mEndOfFile = false;
    if (!(block == mBlock + 1 && mBlock >= 0 && mCount == kBlockSize)) {
        // Positioned reads: the next block is taken from block * 512.
        mBlock = block - 1;
        // The zero count forces NextBlock to seek: for block 7, mBlock becomes 6 and the read
        // starts at 7 x 512 = 3584.
        mCount = 0;
    }
    return NextBlock();
}

bool YC3dStream::ReadBytesSlow(unsigned char* out, int n)
{
    for (int i = 0; i < n; ++i) {
        // A value may straddle two blocks, so the refill is checked for each byte. On failure the
        // bytes copied so far remain in out.
        if (mPosition >= mCount && !NextBlock())
            return false;
        out[i] = mBuffer[kCarry + mPosition++];
    }
    return true;
}

int YC3dStream::ReadString(char* buffer, int n)
{
    int got = 0;
    unsigned char c;
    while (got < n && ReadByte(c))
        buffer[got++] = static_cast<char>(c);
    // The terminator comes on top of the n characters, so buffer needs room for n + 1.
    buffer[got] = 0;
    return got;
}

bool YC3dStream::ReadWord(uint16_t& value)
{
    unsigned char b[2];
    if (!ReadBytes(b, 2))
        return false;
    // Integer words are high byte first only for MIPS; DEC shares the Intel order here, although
    // its floats differ.
    value = mProcessor == kProcessorMips ? static_cast<uint16_t>((b[0] << 8) | b[1])
                                         : static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool YC3dStream::ReadShort(int16_t& value)
{
    uint16_t word;
    if (!ReadWord(word))
        return false;
    value = static_cast<int16_t>(word);
    return true;
}

bool YC3dStream::ReadFloat(float& value)
{
    unsigned char b[4];
    if (!ReadBytes(b, 4))
        return false;
    // The bytes are brought into Intel order and then assembled as little-endian, which gives the
    // same value whatever the host's byte order.
    ConvertFloat(b, mProcessor, kProcessorIntel);
    value = FloatFromBits(LoadLittle32(b));
    return true;
}

bool YC3dStream::SkipByte()
{
    unsigned char c;
    return ReadByte(c);
}

int64_t YC3dStream::Skip(int64_t n)
{
    if (n <= 0 || mEndOfFile)
        return 0;
    const int64_t inBlock = mCount - mPosition;
    if (n <= inBlock) {
        mPosition += static_cast<int>(n);
        return n;
    }
    // Jump to the block holding the target and read it.
    const int64_t target = GetReadOffset() + n;
    // From position 500 of block 2 (offset 1524), skipping 20 gives target 1544, which is byte 8
    // of block 3.
    if (!SeekBlock(target / kBlockSize)) {
        mEndOfFile = true;
        return inBlock;
    }
    const int within = static_cast<int>(target % kBlockSize);
    // The target lies past the end of a short block. If block 3 above held only 5 bytes, the
    // result would be 20 - (8 - 5) = 17, the bytes really passed.
    if (within > mCount) {
        mPosition = mCount;
        mEndOfFile = true;
        return n - (within - mCount);
    }
    mPosition = within;
    return n;
}

// --- header ----------------------------------------------------------------------

void YC3dStream::Attach(YFile& file)
{
    mFile = &file;
    // Finding the size leaves the file at its end; mBlock = -1 below makes the first read seek to
    // the start.
    mFileSize = file.Seek(YFile::kFromEnd, 0) ? std::max<int64_t>(file.Tell(), 0) : 0;
    mBlock = -1;
    mCount = 0;
    mPosition = 0;
    mEndOfFile = false;
    mLastRecordRead = false;
}

void YC3dStream::Detach()
{
    mFile = nullptr;
    mBlock = -1;
    mCount = 0;
    mPosition = 0;
    mEndOfFile = true;
}

bool YC3dStream::ReadHeader(YFile& file)
{
    Attach(file);
    mEvents.clear();
    // Word 1 holds two single bytes in every processor format.
    unsigned char first[2];
    if (!ReadBytes(first, 2) || (first[1] >> 4) != kKeyNibble)
        return false;
    // The low four bits of the second byte extend the block number to 12 bits: 2 with low bits 1
    // gives 258.
    mParameterBlock = first[0] | ((first[1] & 0x0F) << 8);
    uint16_t words[5];
    for (uint16_t& word : words)
        if (!ReadWord(word))
            return false;
    mPointCount = words[0];
    mAnalogCount = words[1];
    mFirstFrame = words[2];
    mLastFrame = words[3];
    mMaxGap = words[4];
    uint16_t dataBlock = 0;
    uint16_t analogSamples = 0;
    if (!ReadFloat(mScale) || !ReadWord(dataBlock) || !ReadWord(analogSamples) || !ReadFloat(mRate))
        return false;
    mDataBlock = dataBlock;
    mAnalogSamples = analogSamples;
    // Blocks are counted from 1, so 0 points nowhere.
    if (mParameterBlock == 0 || mDataBlock == 0)
        return false;
    // A negative scale is kept, since it marks the float layout. The negated tests also send NaN
    // to the default, as the one for the rate does.
    if (!(mScale < 0.0f) && !(mScale > kScaleMin && mScale < kScaleMax))
        mScale = FloatFromBits(kDefaultScaleBits);
    if (!(mRate > kRateMin && mRate < kRateMax))
        mRate = static_cast<float>(kDefaultRate);
    return ReadEvents();
}

bool YC3dStream::ReadEvents()
{
    uint16_t check = 0;
    uint16_t count = 0;
    // The skip is relative, so this must run directly after the header's rate has been read.
    if (Skip(kHeaderUnusedBytes) != kHeaderUnusedBytes || !ReadWord(check) || !ReadWord(count))
        return false;
    // Events are read only when they fit in the header block.
    if (count > (kBlockSize - kEventOffset) / kEventBytes)
        return true;
    mEvents.resize(count);
    // The file stores all times first, then all flags, then all labels, hence three passes over
    // the events instead of one.
    for (YC3dEvent& event : mEvents)
        if (!ReadFloat(event.mTime))
            return false;
    for (YC3dEvent& event : mEvents) {
        unsigned char flag;
        if (!ReadByte(flag))
            return false;
        event.mDisplayed = flag == 0;
    }
    for (YC3dEvent& event : mEvents)
        if (!ReadBytes(reinterpret_cast<unsigned char*>(event.mLabel), kEventLabelLength))
            return false;
    return true;
}

// --- parameter section -------------------------------------------------------------

bool YC3dStream::BeginParameters()
{
    const int64_t start = GetReadOffset();
    unsigned char head[kSectionHeaderBytes];
    mLastRecordRead = false;
    if (!ReadBytes(head, kSectionHeaderBytes))
        return false;
    const int blocks = head[kSectionBlockCountByte];
    // A section that does not give its size ends where the file does.
    mSectionEnd = blocks > 0 ? std::min(start + int64_t(blocks) * kBlockSize, mFileSize) : mFileSize;
    return true;
}

std::unique_ptr<YC3dParameter> YC3dStream::ReadRecord()
{
    if (mLastRecordRead || GetReadOffset() >= mSectionEnd)
        return nullptr;
    unsigned char nameLength = 0;
    unsigned char groupId = 0;
    // A name length or group id of 0 ends the walk, as does the end of the file. Both bytes are
    // signed, which is why they are cast before being passed to Read.
    if (!ReadByte(nameLength) || !ReadByte(groupId) || nameLength == 0 || groupId == 0)
        return nullptr;
    auto record = std::make_unique<YC3dParameter>();
    // A record the file cuts short is still handed out: its data hold what
    // was there, and the next call ends the walk.
    record->Read(*this, static_cast<signed char>(nameLength), static_cast<signed char>(groupId), mLastRecordRead);
    return record;
}
