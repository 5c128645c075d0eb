// YC3dFile: writing the header, the POINT group with its labels, the
// frames, and the patches that complete the file.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "formats/motion/YC3dFile.h"
#include "formats/motion/YC3dParameter.h"
#include "formats/motion/YC3dPoint.h"

using namespace c3d;

namespace {

// Writes a C3D file front to back, then patches the fields known only at the end. The calls must
// come as WriteHeader, WriteMarkerNames, WriteFrame per frame, then WriteEnd; mHeaderWritten and a
// non-zero mDataBlock record how far the write has got, and a call out of turn is refused with a
// message. The header and parameter section are padded to whole blocks, because the file points at
// its sections by block number. WriteEnd sets the flag without which Close deletes the temporary
// file.
float FloatOf(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

bool YC3dFile::RefuseWrite(int markerCount, int frameCount, double rate, int firstFrame)
{
    if (!mFile || mTemporaryPath.empty()) {
        SetMessage("No C3D file is open for writing");
        return true;
    }
    if (frameCount < 0 || frameCount > kMaxWordValue) {
        SetMessage("Cannot write %d frames: a C3D file holds 0 to %d", frameCount, kMaxWordValue);
        return true;
    }
    if (markerCount < 0 || markerCount > kMaxWordValue) {
        SetMessage("Cannot write %d markers: a C3D file holds at most %d", markerCount, kMaxWordValue);
        return true;
    }
    // The range test is negated so that a NaN rate, which fails both comparisons, is refused too.
    if (!(rate > kRateMin && rate < kRateMax)) {
        SetMessage("Cannot write the frame rate %g: a C3D file holds rates above %g and below %g", rate, kRateMin,
                   kRateMax);
        return true;
    }
    // The last frame number must fit as well: a start at 65000 leaves room for 536 frames, as
    // 65000 + 536 - 1 = 65535. The 64-bit sum cannot overflow.
    if (firstFrame < 0 || firstFrame > kMaxWordValue || int64_t(firstFrame) + frameCount - 1 > kMaxWordValue) {
        SetMessage("Cannot write frames %d to %lld: C3D frame numbers run from 0 to %d", firstFrame,
                   static_cast<long long>(int64_t(firstFrame) + frameCount - 1), kMaxWordValue);
        return true;
    }
    return false;
}

bool YC3dFile::WriteHeader(int markerCount, YTime start, int frameCount, double rate, double scale)
{
    // Its patches and offsets count from the file's start: one header per
    // file opened.
    if (mHeaderWritten && !mTemporaryPath.empty()) {
        SetMessage("The C3D header was already written");
        return false;
    }
    mMessage = "";
    mHeaderWritten = mWriteComplete = false;
    const double first = std::round(start.GetSecondDouble() * rate);
    // A start of 2 seconds at rate 30 is frame 60. A value that is not finite, or is 1e9 or more
    // in size, becomes -1, which RefuseWrite turns down.
    int firstFrame = std::isfinite(first) && std::fabs(first) < 1e9 ? int(first) : -1;
    // Everything is checked before the first byte is written.
    if (RefuseWrite(markerCount, frameCount, rate, firstFrame))
        return false;
    // No frames: the last frame is the one before the first, which must
    // then be 1 or more to stay a 16-bit word.
    if (frameCount == 0)
        firstFrame = std::max(firstFrame, 1);
    mPointGroup = 1;
    mPointCount = markerCount;
    mAnalogCount = 0;
    mFirstFrame = firstFrame;
    mLastFrame = firstFrame + frameCount - 1;
    mMaxGap = 0;
    // Only the sign of scale matters: it picks the integer or the float form, and its size is not
    // used.
    mScale = scale >= 0.0 ? FloatOf(kWrittenScaleBits) : -1.0f;
    mDataBlock = 0;
    mAnalogSamples = 1;
    mRate = static_cast<float>(rate);
    mEvents.clear();
    mFramesAnnounced = frameCount;
    mFramesWritten = 0;
    mClamped = 0;
    if (!YC3dStream::WriteHeader(*mFile))
        return false;
    // Pads the header to one full block, so the parameter section starts in block 2.
    Fill(0, kBlockSize - Tell());
    mHeaderWritten = true;
    return !HasWriteFailed();
}

bool YC3dFile::WriteLabelParameters(const std::vector<YString>& names)
{
    // Markers past the limit keep their points but get no label; NameMarkers gives them their
    // index when the file is read back.
    const size_t count = std::min(names.size(), size_t(kMaxLabels));
    if (count < names.size())
        AddWarning("Only the first %d of %d marker names are written as labels", kMaxLabels, int(names.size()));
    if (count == 0)
        return true;
    size_t longest = 0;
    int cut = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t length = size_t(names[i].GetLen());
        if (length > size_t(kMaxLabelLength))
            ++cut;
        longest = std::max(longest, std::min(length, size_t(kMaxLabelLength)));
    }
    if (cut > 0)
        AddWarning("%d marker names were cut to %d characters", cut, kMaxLabelLength);
    // The extra column leaves a blank after the longest name, and a name of 254 characters gives
    // 255, the highest dimension a record can store. "HEAD" and "LFT" give width 5.
    const int width = int(longest) + 1;
    YC3dParameterData labels(YC3dParameterData::kTypeCharacter, {width, int(count)});
    YC3dParameterData descriptions(YC3dParameterData::kTypeCharacter, {kDescriptionWidth, int(count)});
    std::memset(descriptions.GetData(), ' ', descriptions.GetByteCount());
    char* out = reinterpret_cast<char*>(labels.GetData());
    std::memset(out, ' ', labels.GetByteCount());
    for (size_t i = 0; i < count; ++i)
        std::memcpy(out + i * size_t(width), names[i].Buffer(),
                    std::min(size_t(names[i].GetLen()), size_t(kMaxLabelLength)));
    const bool written = YC3dParameter(kLabels, mPointGroup, false, nullptr, &labels).Write(*this);
    return YC3dParameter(kDescriptions, mPointGroup, false, nullptr, &descriptions).Write(*this) && written;
}

bool YC3dFile::WriteMarkerNames(const std::vector<YString>& names)
{
    if (!mHeaderWritten || mTemporaryPath.empty()) {
        SetMessage("The C3D header was not written");
        return false;
    }
    if (mDataBlock != 0) {
        SetMessage("The C3D marker names were already written");
        return false;
    }
    if (names.size() != size_t(mPointCount)) {
        SetMessage("%d marker names for %d markers", int(names.size()), mPointCount);
        return false;
    }
    if (!WritePointParameters() || !WriteLabelParameters(names)) {
        SetMessage("The C3D parameter section could not be written");
        return false;
    }
    // The points start on a block boundary. With 1700 bytes written, 348 zeros reach 2048 and the
    // data block is 2048 / 512 + 1 = 5.
    Fill(0, C3dRoundUp(Tell(), kBlockSize) - Tell());
    mDataBlock = int(Tell() / kBlockSize) + 1;
    return !HasWriteFailed();
}

bool YC3dFile::WriteFrame(const YVector4* points, int count, YTime /*time*/, int /*frameIndex*/)
{
    if (mDataBlock == 0 || !mHeaderWritten || mTemporaryPath.empty()) {
        SetMessage("The C3D marker names were not written");
        return false;
    }
    if (count != mPointCount || (count > 0 && !points)) {
        SetMessage("A C3D frame holds %d points, not %d", mPointCount, count);
        return false;
    }
    // Fewer frames than announced are allowed, as WriteEnd corrects the counts; more are refused.
    if (mFramesWritten >= mFramesAnnounced) {
        SetMessage("More than the %d frames announced", mFramesAnnounced);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const YVector4& p = points[i];
        // Scene to file: X = -x, Y = z, Z = y.
        const double file[3] = {-p.x, p.z, p.y};
        // The mapping above undoes ReadFrame's default one: scene (-10, 30, 20) goes back to file
        // (10, 20, 30). A w of 0.5 or less marks a valid point, which fits the 0 and 1 that
        // ReadFrame stores. The result adds to the clamped coordinates WriteEnd warns about.
        mClamped += YC3dPoint::Write(*this, mScale, file, p.w <= 0.5, kMillimetreFactor);
    }
    ++mFramesWritten;
    return !HasWriteFailed();
}

bool YC3dFile::WriteEnd()
{
    // Frames announced but none written leave no last frame to patch.
    if (mDataBlock == 0 || !mHeaderWritten || mTemporaryPath.empty() ||
        (mFramesWritten == 0 && mFramesAnnounced > 0)) {
        SetMessage("The C3D file holds no frames");
        return false;
    }
    // At most 255 labels keep the section well within 255 blocks.
    const int blocks = mDataBlock - kParameterBlockWritten;
    ApplyPatch(mFirstWordPatch, kFirstWordWritten);
    ApplyPatch(mDataBlockPatch, mDataBlock);
    ApplyPatch(mDataStartPatch, mDataBlock);
    // A peer walks the parameter section by its block count.
    ApplyPatch(mBlockCountPatch, blocks);
    // A short write gets its real range: with first frame 60 and 40 of 100 frames written, the
    // last frame becomes 99.
    if (mFramesWritten != mFramesAnnounced) {
        mLastFrame = mFirstFrame + mFramesWritten - 1;
        ApplyPatch(mLastFramePatch, mLastFrame);
        ApplyPatch(mFramesPatch, mFramesWritten);
    }
    if (mClamped > 0)
        AddWarning("%lld coordinates beyond what the C3D integer form holds were clamped to +-%d units",
                   static_cast<long long>(mClamped), kMaxIntegerCoordinate);
    mWriteComplete = FlushWrites();
    if (!mWriteComplete)
        SetMessage("The C3D file could not be written");
    return mWriteComplete;
}
