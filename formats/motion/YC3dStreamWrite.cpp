// YC3dStream: writing. Bytes are gathered in a buffer and written in bulk;
// patches flush it, rewrite their bytes and come back.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "formats/motion/YC3dParameter.h"
#include "formats/motion/YC3dStream.h"
#include "kernel/YFile.h"

using namespace c3d;

namespace {

// Largest magnitude the DEC format holds: the IEEE exponent must leave
// room for the DEC offset of 2.
constexpr uint32_t kLargestDecBits = 0x7EFFFFFFu;

// Copies the bytes with memcpy because reading a float through a uint32_t pointer would break the
// aliasing rules.
uint32_t BitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float FloatOf(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

// Tell counts from offset 0 here, so the file must stand at its start. The patches go back to
// offset -1, which makes ApplyPatch skip any left from an earlier file.
void YC3dStream::StartWriting(YFile& file)
{
    mFile = &file;
    mOut.clear();
    // The extra block lets an append cross the flush threshold without reallocating.
    mOut.reserve(kWriteBufferSize + kBlockSize);
    mWriteFailed = false;
    mWriteBase = 0;
    mFirstWordPatch = mDataBlockPatch = mLastFramePatch = YC3dPatch();
    mBlockCountPatch = mFramesPatch = mDataStartPatch = YC3dPatch();
}

void YC3dStream::WriteBytes(const void* data, size_t n)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    mOut.insert(mOut.end(), bytes, bytes + n);
    FlushWhenFull();
}

void YC3dStream::WriteFloat(float value)
{
    // 0x7EFFFFFF has exponent field 253, and the DEC offset of 2 takes it to 255, the field's
    // maximum; the value is about 1.7e38. Infinities are clamped to it with their sign kept.
    const float largest = FloatOf(kLargestDecBits);
    // NaN is tested first because it fails both comparisons. Negative zero also lands here and
    // loses its sign.
    if (std::isnan(value) || std::fabs(value) < FLT_MIN)
        value = 0.0f;
    else if (std::fabs(value) > largest)
        value = std::copysign(largest, value);
    const uint32_t bits = BitsOf(value);
    // Shifts give Intel byte order on any host, which is the source format named to ConvertFloat.
    unsigned char b[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                          static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    ConvertFloat(b, kProcessorIntel, kProcessorDec);
    WriteBytes(b, 4);
}

// A count of zero or less adds nothing. The whole run enters the buffer before the flush check, so
// a large count grows it past its usual size.
void YC3dStream::Fill(int value, int64_t count)
{
    if (count > 0)
        mOut.insert(mOut.end(), static_cast<size_t>(count), static_cast<unsigned char>(value));
    FlushWhenFull();
}

int64_t YC3dStream::Tell() const { return mWriteBase + static_cast<int64_t>(mOut.size()); }

bool YC3dStream::FlushWrites()
{
    if (!mOut.empty()) {
        if (!mFile || mFile->Write(mOut.data(), mOut.size()) != mOut.size())
            mWriteFailed = true;
        // The base advances even after a short write, so Tell and later patch offsets keep the
        // intended layout; the failure stays in mWriteFailed.
        mWriteBase += static_cast<int64_t>(mOut.size());
        mOut.clear();
    }
    return !mWriteFailed;
}

// Pending bytes belong at the old position, so they go out before the move. The result reports the
// move alone; a short flush shows in mWriteFailed.
bool YC3dStream::Seek(int64_t offset)
{
    FlushWrites();
    if (!mFile || !mFile->SeekSet(offset)) {
        mWriteFailed = true;
        return false;
    }
    mWriteBase = offset;
    return true;
}

YC3dPatch YC3dStream::WritePatchableWord(uint16_t value)
{
    // The offset is taken before the write and is absolute, so a flush in between does not disturb
    // it.
    YC3dPatch patch{Tell(), 2};
    WriteShort(value);
    return patch;
}

YC3dPatch YC3dStream::WritePatchableByte(int value)
{
    YC3dPatch patch{Tell(), 1};
    WriteByte(value);
    return patch;
}

void YC3dStream::ApplyPatch(const YC3dPatch& patch, int value)
{
    if (patch.mOffset < 0)
        return;
    // With 600 bytes pending from base 0 and a patch at 0, back is 600: the first Seek writes the
    // 600 bytes, the second writes the patched ones at 0 and returns to 600.
    const int64_t back = Tell();
    if (!Seek(patch.mOffset))
        return;
    if (patch.mSize == 1)
        WriteByte(value);
    else
        WriteShort(value);
    static_cast<void>(Seek(back));
}

// --- header and POINT group ---------------------------------------------------------

bool YC3dStream::WriteHeader(YFile& file)
{
    // Must precede the patchable writes, since it clears the patches they set.
    StartWriting(file);
    mProcessor = kProcessorDec;
    mFirstWordPatch = WritePatchableWord(kFirstWordWritten);
    WriteShort(mPointCount);
    WriteShort(mAnalogCount);
    WriteShort(mFirstFrame);
    mLastFramePatch = WritePatchableWord(static_cast<uint16_t>(mLastFrame));
    WriteShort(mMaxGap);
    WriteFloat(mScale);
    mDataBlockPatch = WritePatchableWord(static_cast<uint16_t>(mDataBlock));
    WriteShort(mAnalogSamples);
    WriteFloat(mRate);
    Fill(0, kHeaderUnusedBytes);
    WriteShort(kHeaderCheckWord);
    WriteShort(static_cast<int>(mEvents.size()));
    // Events are stored as three runs, all times, then all flags, then all labels without their
    // terminator, so the loops cannot be merged.
    for (const YC3dEvent& event : mEvents)
        WriteFloat(event.mTime);
    for (const YC3dEvent& event : mEvents)
        WriteByte(event.mDisplayed ? 0 : 1);
    for (const YC3dEvent& event : mEvents)
        WriteBytes(event.mLabel, kEventLabelLength);
    // Short writes are not reported here; they show in HasWriteFailed.
    return true;
}

bool YC3dStream::WritePointParameters()
{
    WriteBytes(kSectionStartWritten, kSectionBlockCountByte);
    mBlockCountPatch = WritePatchableByte(kSectionStartWritten[kSectionBlockCountByte]);
    WriteByte(kSectionStartWritten[kSectionProcessorByte]);
    // The negated id marks a group record; its parameters carry the same id as a positive number.
    bool written = YC3dParameter(kGroupPoint, -mPointGroup, false, nullptr, nullptr).Write(*this);

    int16_t used = static_cast<int16_t>(mPointCount);
    // Both end frames count: 1 to 100 gives 100.
    int16_t frames = static_cast<int16_t>(mLastFrame - mFirstFrame + 1);
    int16_t dataStart = static_cast<int16_t>(mDataBlock);
    float scale = mScale;
    float rate = mRate;
    // These sizes must match the dimensions {2}, {2} and {4} given below.
    char xScreen[2], yScreen[2], units[4];
    std::memcpy(xScreen, kXScreenWritten, sizeof xScreen);
    std::memcpy(yScreen, kYScreenWritten, sizeof yScreen);
    std::memcpy(units, kUnitsWritten, sizeof units);
    const YC3dParameterData usedData(YC3dParameterData::kTypeInteger, {}, &used);
    const YC3dParameterData framesData(YC3dParameterData::kTypeInteger, {}, &frames);
    const YC3dParameterData dataStartData(YC3dParameterData::kTypeInteger, {}, &dataStart);
    const YC3dParameterData scaleData(YC3dParameterData::kTypeFloat, {}, &scale);
    const YC3dParameterData rateData(YC3dParameterData::kTypeFloat, {}, &rate);
    const YC3dParameterData xScreenData(YC3dParameterData::kTypeCharacter, {2}, xScreen);
    const YC3dParameterData yScreenData(YC3dParameterData::kTypeCharacter, {2}, yScreen);
    const YC3dParameterData unitsData(YC3dParameterData::kTypeCharacter, {4}, units);

    auto write = [this, &written](const char* name, const YC3dParameterData& data, YC3dPatch* patch = nullptr) {
        int64_t at = -1;
        // Write stands before the && so that a record is still written after an earlier one
        // failed.
        written = YC3dParameter(name, mPointGroup, false, nullptr, &data).Write(*this, &at) && written;
        if (patch)
            *patch = YC3dPatch{at, 2};
    };
    write(kUsed, usedData);
    write(kFrames, framesData, &mFramesPatch);
    write(kDataStart, dataStartData, &mDataStartPatch);
    write(kScale, scaleData);
    write(kRate, rateData);
    write(kXScreen, xScreenData);
    write(kYScreen, yScreenData);
    write(kUnits, unitsData);
    return written;
}
