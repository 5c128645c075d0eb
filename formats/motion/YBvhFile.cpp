/*
 * Parses the hierarchy and motion header of a BVH text file into a tree of joints, a channel
 * total, a frame count and a frame time. Read walks the parts in file order, while ReadOptions
 * skips ahead to the motion part and leaves the joints alone. The section readers work on the
 * current line of the base class, so each relies on its caller having moved to the right line.
 * Failures go through Fail, which stores the reason in mFailure. A successful header read leaves
 * the frame time line current, with the rows still to be read.
 */
#include "formats/motion/YBvhFile.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "fileio/YStreamOptionsMotion.h"

// The hierarchy and motion header of the BVH file; BuildNodes and
// BuildAnimation live in YBvhFileBuild.cpp, the writer's lines in
// YBvhFileWrite.cpp.

YBvhFile::YBvhFile(bool report)
    : YMotionTextFile(bvh::kFormatName, bvh::kSeparators, bvh::kComments, true, report)
    , mParts{{bvh::kHierarchy, 0}, {bvh::kMotion, 0}, {"", 0}}
    , mRootTable{{bvh::kRoot, 0}, {"", 0}}
    , mJointTable{{bvh::kOpen, 0},    {bvh::kOffset, 0},  {bvh::kChannels, 0}, {bvh::kJoint, 0},
                  {bvh::kEndSite, 0}, {bvh::kClose, 0},   {"", 0}}
    , mMotionTable{{bvh::kFrames, 0}, {bvh::kFrameTime, 0}, {"", 0}}
{
    // MatchKeyword answers an index into its table, so a channel's place in kChannelNames is the
    // number stored in a joint. The other tables must likewise keep the order of the enumerators
    // they are compared with.
    for (int i = 0; i < bvh::kChannelTypeCount; ++i)
        mChannelTable[i] = {bvh::kChannelNames[i], 0};
    mChannelTable[bvh::kChannelTypeCount] = {"", 0};
}

YBvhFile::~YBvhFile() = default;

// Replaces any earlier reason and answers false, so callers can return it directly. Text beyond
// kMessageMax is cut; the limit must exceed the length of the line prefix, which is subtracted
// from the room left.
bool YBvhFile::Fail(const char* format, ...)
{
    char text[kMessageMax + 1];
    const int lead = std::snprintf(text, sizeof text, "line %d: ", GetLineNumber());
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text + lead, sizeof text - static_cast<size_t>(lead), format, arguments);
    va_end(arguments);
    mFailure = text;
    return false;
}

// Appends in file order, so a parent precedes its children. Joint pointers are kept in mChildren
// and by ReadRoot while more are added, so mJoints must not move its elements when it grows.
// Clearing mJoints ends them.
YBvhJoint* YBvhFile::AddJoint(YBvhJoint* parent, bool isEndSite)
{
    mJoints.emplace_back(parent, isEndSite);
    YBvhJoint* joint = &mJoints.back();
    if (parent)
        parent->mChildren.push_back(joint);
    return joint;
}

// An end site is read without a name, so messages name its parent instead.
const char* YBvhFile::NameOf(const YBvhJoint* joint)
{
    return joint->mIsEndSite && joint->mParent ? joint->mParent->mName.Buffer() : joint->mName.Buffer();
}

// Overrides even a success or an earlier reason: a refused line may first have shown up as some
// vaguer failure, such as a missing keyword.
bool YBvhFile::RefuseLongLine(bool result)
{
    if (!IsLineTooLong())
        return result;
    return Fail("a line is longer than %d characters", kMaxCapacity - 1);
}

bool YBvhFile::Read()
{
    return RefuseLongLine(ReadParts());
}

bool YBvhFile::ReadParts()
{
    mJoints.clear();
    mChannelTotal = 0;
    mFrameCount = 0;
    mFrameTime = 0.0;
    mFailure.Clear();
    ResetKeywords(mParts);
    if (!Rewind())
        return Fail("the file is empty");
    // Files saved by some editors begin with the UTF-8 byte order mark.
    if (std::strncmp(GetPosition(), bvh::kByteOrderMark, std::strlen(bvh::kByteOrderMark)) == 0)
        SetPosition(SkipSeparators(GetPosition() + std::strlen(bvh::kByteOrderMark)));
    for (;;) {
        if (IsEndOfFile())
            return Fail("the file ends before its \"%s\" part", bvh::kMotion);
        switch (MatchKeyword(mParts)) {
        case bvh::ePartHierarchy:
            // ReadHierarchy has stored its own reason when it fails; the general text is for a
            // file that ends right after the keyword.
            if (!NextLine() || !ReadHierarchy())
                return mFailure.IsEmpty() ? Fail("the hierarchy is empty") : false;
            // Leaves the root's closing line. Running out of lines here is caught at the top of
            // the loop.
            static_cast<void>(NextLine());
            break;
        case bvh::ePartMotion:
            if (mJoints.empty())
                return Fail("\"%s\" comes before any \"%s\"", bvh::kMotion, bvh::kHierarchy);
            static_cast<void>(NextLine());
            // Without options the frame time stays as the file gives it, until TakeFileTimeFrame
            // applies it.
            return ReadMotionHeader(nullptr);
        default:
            return Fail("expected \"%s\" or \"%s\"", bvh::kHierarchy, bvh::kMotion);
        }
    }
}

bool YBvhFile::ReadOptions(YStreamOptionsMotion* options)
{
    bool result = false;
    mFailure.Clear();
    if (Rewind()) {
        while (!IsEndOfFile() && PeekKeyword(mParts) != bvh::ePartMotion)
            static_cast<void>(NextLine());
        if (IsEndOfFile()) {
            Fail("the file has no \"%s\" part", bvh::kMotion);
        } else {
            static_cast<void>(NextLine());
            result = ReadMotionHeader(options);
        }
    } else {
        Fail("the file is empty");
    }
    result = RefuseLongLine(result);
    // Set even when the header could not be read.
    if (options)
        static_cast<void>(options->SetOption(YStreamOptionsMotion::eImportCreateReferenceNode, 1));
    return result;
}

bool YBvhFile::ReadHierarchy()
{
    if (IsEndOfFile() || MatchKeyword(mRootTable) != 0)
        return Fail("expected \"%s\"", bvh::kRoot);
    return ReadRoot();
}

// Builds the tree with a current pointer instead of recursion: a joint line steps down, a closing
// line steps up to mParent. It starts by dropping earlier joints, so a second hierarchy part
// replaces the first.
bool YBvhFile::ReadRoot()
{
    mJoints.clear();
    mChannelTotal = 0;
    YBvhJoint* const root = AddJoint(nullptr, false);
    if (!ReadJointHeader(root))
        return false;
    YBvhJoint* current = root;
    for (;;) {
        if (IsEndOfFile())
            return Fail("the file ends inside joint \"%s\"", current->mName.Buffer());
        switch (MatchKeyword(mJointTable)) {
        case bvh::eLineJoint: {
            if (current->mDepth + 1 > bvh::kMaxDepth)
                return Fail("joints nest deeper than %d levels", bvh::kMaxDepth);
            YBvhJoint* child = AddJoint(current, false);
            if (!ReadJointHeader(child))
                return false;
            current = child;
            break;
        }
        case bvh::eLineEndSite:
            if (!ReadEndSite(current))
                return false;
            static_cast<void>(NextLine());
            break;
        case bvh::eLineClose:
            // Ends with the root's closing line still current, and keeps the step up below from
            // reaching a null parent.
            if (current == root)
                return true;
            current = current->mParent;
            static_cast<void>(NextLine());
            break;
        default:
            return Fail("unexpected text in joint \"%s\"", current->mName.Buffer());
        }
    }
}

// Takes name, opening brace, offset and channels in exactly this order, then moves to the line
// after the channels, where ReadRoot's loop goes on.
bool YBvhFile::ReadJointHeader(YBvhJoint* joint)
{
    if (!ReadWord(joint->mName) || joint->mName.IsEmpty())
        return Fail("a joint has no name");
    if (!NextLine() || MatchKeyword(mJointTable) != bvh::eLineOpen)
        return Fail("expected \"%s\" after joint \"%s\"", bvh::kOpen, joint->mName.Buffer());
    if (!NextLine() || !ReadOffset(joint))
        return false;
    if (!NextLine() || !ReadChannels(joint))
        return false;
    static_cast<void>(NextLine());
    return true;
}

bool YBvhFile::ReadEndSite(YBvhJoint* parent)
{
    YBvhJoint* const site = AddJoint(parent, true);
    // An end site without braces keeps a zero offset; the line after it is
    // passed over by the caller as if it had been its "{".
    if (!NextLine() || PeekKeyword(mJointTable) != bvh::eLineOpen)
        return true;
    static_cast<void>(MatchKeyword(mJointTable));
    if (!NextLine() || !ReadOffset(site))
        return false;
    if (!NextLine() || MatchKeyword(mJointTable) != bvh::eLineClose)
        return Fail("expected \"%s\" after the end site of \"%s\"", bvh::kClose, parent->mName.Buffer());
    return true;
}

bool YBvhFile::ReadOffset(YBvhJoint* joint)
{
    if (IsEndOfFile() || MatchKeyword(mJointTable) != bvh::eLineOffset)
        return Fail("expected \"%s\" in joint \"%s\"", bvh::kOffset, NameOf(joint));
    double offset[3];
    if (!ReadVector(offset, 1.0))
        return Fail("the offset of joint \"%s\" is not three numbers", NameOf(joint));
    for (int axis = 0; axis < 3; ++axis) {
        if (!std::isfinite(offset[axis]))
            return Fail("the offset of joint \"%s\" is not finite", NameOf(joint));
        joint->mOffset[axis] = offset[axis];
    }
    return true;
}

bool YBvhFile::ReadChannels(YBvhJoint* joint)
{
    if (IsEndOfFile() || MatchKeyword(mJointTable) != bvh::eLineChannels)
        return Fail("expected \"%s\" in joint \"%s\"", bvh::kChannels, joint->mName.Buffer());
    int count = 0;
    if (!ReadInt(&count))
        return Fail("the channel count of joint \"%s\" is not a number", joint->mName.Buffer());
    // Checked before the loop, because count bounds the writes into mChannels. Zero is accepted.
    if (count < 0 || count > bvh::kMaxChannels)
        return Fail("joint \"%s\" has %d channels (0 to %d allowed)", joint->mName.Buffer(), count, bvh::kMaxChannels);
    for (int i = 0; i < count; ++i) {
        const int channel = MatchKeyword(mChannelTable);
        if (channel < 0)
            return Fail("channel %d of joint \"%s\" is not a channel name", i + 1, joint->mName.Buffer());
        joint->mChannels[i] = channel;
    }
    joint->mChannelCount = count;
    // A root of 6 channels with two joints of 3 each makes 12.
    mChannelTotal += count;
    return true;
}

bool YBvhFile::ReadMotionHeader(YStreamOptionsMotion* options)
{
    if (IsEndOfFile() || MatchKeyword(mMotionTable) != bvh::eLineFrames || !ReadInt(&mFrameCount))
        return Fail("expected \"%s\" and a count", bvh::kFrames);
    if (!NextLine() || MatchKeyword(mMotionTable) != bvh::eLineFrameTime || !ReadDouble(&mFrameTime, 1.0))
        return Fail("expected \"%s\" and a time", bvh::kFrameTime);
    // A negative count is read as no frames rather than refused.
    if (mFrameCount < 0)
        mFrameCount = 0;
    ApplyFrameTime(options);
    if (options)
        options->SetFrameCount(mFrameCount);
    return true;
}

// A frame count above zero means the options already hold a choice, which is kept. Otherwise they
// take the values of the last header read.
void YBvhFile::TakeFileTimeFrame(YStreamOptionsMotion* options)
{
    if (!options || options->GetFrameCount() > 0)
        return;
    ApplyFrameTime(options);
    options->SetFrameCount(mFrameCount);
}

void YBvhFile::ApplyFrameTime(YStreamOptionsMotion* options)
{
    if (!options)
        return;
    // The format's rounding: the nearest whole rate, a fraction of exactly
    // one half rounding down (29.97 reads 30, 12.5 reads 12).
    const double rate = 1.0 / mFrameTime;
    // A frame time of 0.0417 gives a rate of about 23.98: floor 23, remainder 0.98, so 24.
    double whole = std::floor(rate);
    if (rate - whole > 0.5)
        whole += 1.0;
    // A rate the options refuse (from a frame time that is zero, negative,
    // not finite or shorter than a tick) keeps their default mode.
    if (options->SetTimeMode(0, whole))
        return;
    // Follows the rate the options settled on, not the rounded decimal in the file: at 30 frames
    // per second 0.033333 becomes 1/30. The test avoids dividing by zero.
    if (options->GetFrameRate() > 0.0)
        mFrameTime = 1.0 / options->GetFrameRate();
}

// Reads from the current line without moving to the next; buffer must have room for count values.
// On failure the values before the bad one are already stored. If the fourth of 12 cannot be read,
// the message says 3 of 12; if it is not finite, it names value 4.
bool YBvhFile::ReadValues(double* buffer, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!ReadDouble(&buffer[i], 1.0))
            return Fail("the row holds %d of its %d values", i, count);
        if (!std::isfinite(buffer[i]))
            return Fail("value %d of the row is not finite", i + 1);
    }
    return true;
}
