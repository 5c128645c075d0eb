/*
 * Reads AMC motion into the curves of an ASF skeleton and writes a skeleton's motion as AMC text.
 * Reading takes two passes over the file: ReadOptions counts the frames and sets rate, start and
 * frame count in the options, then ReadFrames rewinds and keys the bones by them. Within that pass
 * mKeyedBones remembers what the current frame has added, so that a frame which fails half way can
 * be taken back. Writing goes through WriteHeader and then WriteFrame for each frame, which walks
 * the bones from the root down.
 */
#include "formats/motion/YAmcFile.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YAmcFormat.h"
#include "formats/motion/YAsfFormat.h"
#include "formats/motion/YMoxAsfScene.h"
#include "kernel/YAllocationGuard.h"
#include "kernel/YAscii.h"
#include "kernel/YMatrix.h"
#include "kernel/YRotation.h"

namespace {

// Ticks of the finite time range: the extremes stand for the infinities.
constexpr double kLargestTicks = 9.0e18;

// A tick count a + b * factor, when it lies in the finite range.
bool AddTicks(int64_t a, int64_t b, double factor, int64_t& out)
{
    // A whole factor is worked out exactly in 128 bits, since a double keeps only 53 bits and
    // would round large tick counts. The size test also keeps the cast to int64_t in range.
    if (std::floor(factor) == factor && std::fabs(factor) < 9.0e18) {
        const __int128 exact = static_cast<__int128>(b) * static_cast<__int128>(static_cast<int64_t>(factor)) + a;
        if (exact > static_cast<__int128>(kLargestTicks) || exact < -static_cast<__int128>(kLargestTicks))
            return false;
        out = static_cast<int64_t>(exact);
        return true;
    }
    // With a fractional factor the product is cut towards zero before a is added: a = 10, b = 1001
    // and factor 1.5 give 1501 + 10 = 1511.
    const double product = std::trunc(static_cast<double>(b) * factor) + static_cast<double>(a);
    if (!std::isfinite(product) || std::fabs(product) > kLargestTicks)
        return false;
    out = static_cast<int64_t>(product);
    return true;
}

// Centimetres per unit of the skeleton's file: a skeleton without a usable
// length unit keeps its values as they stand.
double LengthFactor(const YMoxAsfScene& scene)
{
    const double unit = scene.mLengthUnit;
    // A zero unit makes this infinite; the test below catches that, as it does negative and NaN
    // units. The result is greater than zero, so WriteFrame can divide by it.
    const double factor = amcformat::kCentimetresPerInch / unit;
    return std::isfinite(unit) && unit > 0.0 && std::isfinite(factor) && factor > 0.0 ? factor : 1.0;
}

// The three values of a channel node at time; false, values untouched,
// without the node.
bool EvaluateTriple(YFCurveNode* node, YTime time, YMathVector3& out)
{
    if (!node)
        return false;
    // Evaluate fills as many values as the node has, which may be more than the three wanted. Up
    // to 16 fit on the stack; a larger node gets a vector, so the call cannot write past the end.
    double small[16];
    std::vector<double> large;
    const int count = node->GetValueCount();
    double* values = small;
    if (count > 16) {
        large.resize(static_cast<size_t>(count));
        values = large.data();
    }
    // A node with fewer than three values leaves the others at zero.
    for (int i = 0; i < 3; ++i)
        values[i] = 0.0;
    node->Evaluate(values, time);
    out.Set(values[0], values[1], values[2]);
    return true;
}

// A channel's value: a translation component or an angle.
double ChannelValue(int code, const YMathVector3& translation, const YVector4& angles)
{
    // Translation codes pick a component of the move, the others an angle; a code not listed falls
    // to the x angle.
    switch (code) {
    case YAsfBone::eTx:
        return translation.x;
    case YAsfBone::eTy:
        return translation.y;
    case YAsfBone::eTz:
        return translation.z;
    case YAsfBone::eRz:
        return angles.z;
    case YAsfBone::eRy:
        return angles.y;
    default:
        return angles.x;
    }
}

} // namespace

YMoxAsfScene* FindAsfSkeleton(const YStreamOptionsMotion& options)
{
    YObject* target = options.GetTargetObject();
    // The class test has to come before the static_cast, which checks nothing itself.
    if (!target || !target->IsA(YMoxAsfScene::StaticClassId()))
        return nullptr;
    return static_cast<YMoxAsfScene*>(target);
}

YAmcFile::YAmcFile(bool report)
    : YMotionTextFile(amcformat::kFormatName, amcformat::kSeparators, amcformat::kComments, true, report)
    , mKeywords{{amcformat::kFormat, 0},     {amcformat::kFullySpecified, 0}, {amcformat::kDegrees, 0},
                {amcformat::kAsfFile, 0},    {amcformat::kAsfPath, 0},        {amcformat::kSamplesPerSecond, 0},
                {amcformat::kFrameRange, 0}, {amcformat::kKeyframeList, 0},   {amcformat::kSmpte, 0},
                {amcformat::kAnyKeyword, 0}, {"", 0}}
{
}

// The base closes a file read and drops one written but not closed.
YAmcFile::~YAmcFile() = default;

// Tells a frame number line from a bone line by its first characters: "12", "-3" and ".5" count as
// numbers, "-x" does not. Each step looks further only when the character before matched, so it
// stops at the end of the string.
bool YAmcFile::StartsWithNumber(const char* p)
{
    if (!p)
        return false;
    if (*p == '+' || *p == '-')
        ++p;
    if (*p == '.')
        ++p;
    return *p >= '0' && *p <= '9';
}

// Leaves the reader on the number line of the next frame, or at the end of the file. A caller must
// not call NextLine afterwards, or it would lose that frame's number.
int YAmcFile::SkipFrame()
{
    int lines = 0;
    while (NextLine()) {
        ++lines;
        if (StartsWithNumber(GetPosition()))
            break;
    }
    return lines;
}

bool YAmcFile::ReadFormat()
{
    YString word;
    if (!ReadWord(word))
        return false;
    // Only this one format is refused; any other word passes. A format keyword without a word
    // fails as well.
    if (CompareLowerAscii(word.Buffer(), amcformat::kFirstFrameIndexed) == 0) {
        Error("%s", amcformat::kUnsupportedFormat);
        return false;
    }
    return true;
}

// Reads a range such as "5-10". Each number is stored as soon as it is read, so first can be set
// while range stays false, when the dash or the end is missing or the end lies before the start.
void YAmcFile::ReadFrameRange(int& first, int& last, bool& range)
{
    if (!ReadInt(&first))
        return;
    char dash = 0;
    if (!GetChar(&dash) || dash != amcformat::kRangeDash)
        return;
    int end = 0;
    if (!ReadInt(&end))
        return;
    last = end;
    range = last >= first;
}

// Frame 1 falls on the start time. With start 0 and a period of 100 ticks, frame 3 is at 200 and
// frame 1.5 at 50.
bool YAmcFile::FrameTime(double number, YTime start, YTime period, YTime& time)
{
    if (!std::isfinite(number))
        return false;
    int64_t ticks = 0;
    if (!AddTicks(start.Get(), period.Get(), number - 1.0, ticks))
        return false;
    time = YTime(ticks);
    return true;
}

// Scans the whole file without keying anything. Rate, start time and frame count end up in the
// options, where ReadFrameBlocks picks them up.
bool YAmcFile::ReadOptions(YStreamOptionsMotion& options)
{
    static_cast<void>(Rewind());
    ResetKeywords(mKeywords);
    int64_t frames = 0;
    int first = 0;
    int last = 0;
    bool withRate = false;
    bool withRange = false;
    double rate = 0.0;
    while (!IsEndOfFile()) {
        switch (MatchKeyword(mKeywords)) {
        case eFormat:
            if (!ReadFormat())
                return false;
            break;
        case eSamplesPerSecond: {
            double read = 0.0;
            if (ReadDouble(&read, 1.0)) {
                rate = read;
                withRate = true;
            }
            break;
        }
        case eFrameRange:
            ReadFrameRange(first, last, withRange);
            break;
        // A line without a keyword must begin a frame. SkipFrame already stops on the next number
        // line, so the loop goes on without the NextLine at its end.
        case -1: {
            int number = 0;
            if (!ReadInt(&number))
                return false;
            ++frames;
            SkipFrame();
            continue;
        }
        default:
            break;
        }
        NextLine();
    }
    // A line too long to read ends the scan early: the frames after it
    // would go uncounted.
    if (IsLineTooLong())
        return false;
    // A rate the options refuse (zero, negative, not finite, shorter than a
    // tick) keeps their mode.
    if (withRate)
        static_cast<void>(options.SetTimeMode(0, rate));
    // The range can only lower the count: "5-10" allows 6 frames, so a file with 8 is read for 6
    // and one with 4 keeps 4. The length is computed in 64 bits, as the ends may be far enough
    // apart to overflow an int.
    if (withRange) {
        const int64_t length = static_cast<int64_t>(last) - first + 1;
        if (length < frames)
            frames = length;
    }
    int64_t start = 0;
    // The period is asked for only now, after the file's rate has been set, because that rate may
    // change it. With a period of 100 ticks and a first frame of 5 the start is 500. Without a
    // frame range, first is 0 and so is the start.
    if (!AddTicks(0, options.GetFramePeriod().Get(), first, start)) {
        Error("%s", amcformat::kBadFrameRange);
        return false;
    }
    options.SetStartTime(YTime(start));
    options.SetFrameCount(frames > INT32_MAX ? INT32_MAX : static_cast<int>(frames));
    return true;
}

// Keys the bones with the frames of the file. On failure the frames read whole stay keyed; only
// the one in progress is undone.
bool YAmcFile::ReadFrames(YMoxAsfScene& scene, YStreamOptionsMotion& options)
{
    YAsfBone* root = scene.mRoot.get();
    if (!root)
        return false;
    mKeyedBones.clear();
    const bool read = YRunGuarded(
        [&] {
            // The index holds views of the bones' names, so it lives only for this read and the
            // names must not change meanwhile.
            BoneIndex bones;
            IndexBones(*root, bones);
            static_cast<void>(Rewind());
            ResetKeywords(mKeywords);
            root->CreateCurves();
            root->BeginCurves();
            return ReadFrameBlocks(scene, options, bones);
        },
        [](const char*) {});
    // Has to run before FinishCurves, while the counts in mKeyedBones still match the curves.
    if (!read)
        UndoFrame();
    // The clean-up after the keys may run out of memory too.
    const bool finished = YRunGuarded(
        [&] {
            // Runs after a failed read too, because the frames kept were keyed between BeginCurves
            // and this call.
            root->FinishCurves();
            return true;
        },
        [](const char*) {});
    return read && finished;
}

void YAmcFile::IndexBones(YAsfBone& root, BoneIndex& bones)
{
    // Depth first, parents before children, children in order: the first
    // bone of a name is the one a search from the root finds.
    std::vector<YAsfBone*> open{&root};
    // An explicit stack instead of recursion, so a deep skeleton cannot exhaust the call stack.
    while (!open.empty()) {
        YAsfBone* bone = open.back();
        open.pop_back();
        bones.emplace(std::string_view(bone->mName.Buffer(), bone->mName.GetLen()), bone);
        // Pushed in reverse, so that the first child is popped first and the search order holds.
        for (auto child = bone->mChildren.rbegin(); child != bone->mChildren.rend(); ++child)
            open.push_back(child->get());
    }
}

// Alternates between keyword lines and frames until the file ends, the frame limit is reached or
// something is wrong. ReadFrame returns with the reader on the next number line, which the next
// turn of the loop picks up.
bool YAmcFile::ReadFrameBlocks(YMoxAsfScene& scene, YStreamOptionsMotion& options, const BoneIndex& bones)
{
    const YTime start = options.GetStartTime();
    const YTime period = options.GetFramePeriod();
    const int64_t limit = options.GetFrameCount();
    int64_t framesRead = 0;
    while (!IsEndOfFile()) {
        const int keyword = MatchKeyword(mKeywords);
        if (keyword >= 0) {
            if (keyword == eFormat && !ReadFormat())
                return false;
            if (keyword == eAnyKeyword)
                Warning(amcformat::kIgnoringKeyword, GetPosition());
            if (!NextLine()) {
                Error("%s", amcformat::kUnexpectedEnd);
                return false;
            }
            continue;
        }
        double number = 0.0;
        if (!ReadDouble(&number, 1.0)) {
            Error("%s", amcformat::kUnknownKeyword);
            return false;
        }
        // A limit of zero or less means no limit. Reaching it is a success, and the rest of the
        // file is not looked at.
        if (limit > 0 && framesRead >= limit)
            return true;
        options.Progress(0, amcformat::kProgressReading,
                         limit > 0 ? static_cast<float>(100 * framesRead / limit) : 0.0f);
        YTime time;
        if (!FrameTime(number, start, period, time)) {
            Error("%s", amcformat::kBadFrameNumber);
            return false;
        }
        if (!ReadFrame(scene, time, bones))
            return false;
        // The frame is whole: nothing of it is taken back.
        mKeyedBones.clear();
        ++framesRead;
    }
    // The file ends here only when no line was too long to read.
    return !IsLineTooLong();
}

// Reads the bone lines of one frame up to the next number line or the end of the file. An unknown
// bone, a bad value or a refused key fails the frame, and ReadFrames then undoes what it had
// keyed.
bool YAmcFile::ReadFrame(YMoxAsfScene& scene, YTime time, const BoneIndex& bones)
{
    const double lengthFactor = LengthFactor(scene);
    const double angleFactor = scene.mAngleFactor;
    bool rootRead = false;
    YString name;
    while (NextLine()) {
        if (StartsWithNumber(GetPosition()))
            return true;
        // A line without a word holds no bone and is passed over.
        if (!ReadWord(name))
            continue;
        YAsfBone* bone = nullptr;
        // The root goes by its fixed name and is taken once per frame: a second root line leaves
        // bone null and is reported as unknown.
        if (std::strcmp(name.Buffer(), asf::kRootName) == 0) {
            if (!rootRead)
                bone = scene.mRoot.get();
            rootRead = true;
        } else {
            const auto found = bones.find(std::string_view(name.Buffer()));
            if (found != bones.end())
                bone = found->second;
        }
        if (!bone) {
            Error(amcformat::kUnknownBone, name.Buffer());
            return false;
        }
        double values[kValuesPerLine] = {};
        if (!ReadBoneValues(values, lengthFactor, angleFactor)) {
            Error(amcformat::kBadValue, name.Buffer());
            return false;
        }
        KeyedBone keyed{bone, {}};
        // The key counts are recorded before AddFrame, which may fail after keying some of the
        // curves. A curve that does not exist yet counts as 0.
        for (int c = 0; c < kCurvesPerBone; ++c)
            keyed.counts[c] = bone->mCurves[c] ? bone->mCurves[c]->KeyGetCount() : 0;
        mKeyedBones.push_back(keyed);
        if (!bone->AddFrame(values, time, lengthFactor, angleFactor)) {
            Error(amcformat::kKeysRefused, name.Buffer());
            return false;
        }
    }
    // A line too long to read is no end of the frame.
    return !IsLineTooLong();
}

bool YAmcFile::ReadBoneValues(double values[kValuesPerLine], double lengthFactor, double angleFactor)
{
    // Which value is a length and which an angle is not known here, so each is tested with the
    // larger factor. With factors 2 and 1, a value of 10 is held against the limit as 20.
    const double factor = std::fmax(std::fabs(lengthFactor), std::fabs(angleFactor));
    int count = 0;
    char c = 0;
    while (PeekChar(&c)) {
        double value = 0.0;
        if (!ReadDouble(&value, 1.0) || !std::isfinite(value) || std::fabs(value) * factor > amcformat::kLargestValue)
            return false;
        // Values beyond the array are still read and checked, but not kept. When a line has fewer,
        // the others stay at the zeros the caller set.
        if (count < kValuesPerLine)
            values[count] = value;
        ++count;
    }
    return true;
}

// Cuts each curve named in mKeyedBones back to its recorded count. A curve made during the frame
// was recorded with 0 and loses all its keys.
void YAmcFile::UndoFrame()
{
    // Latest first, so a bone named twice ends at its count before the frame.
    for (auto keyed = mKeyedBones.rbegin(); keyed != mKeyedBones.rend(); ++keyed)
        for (int c = 0; c < kCurvesPerBone; ++c)
            if (YFCurve* curve = keyed->bone->mCurves[c].get())
                while (curve->KeyGetCount() > keyed->counts[c])
                    curve->KeyRemoveAt(curve->KeyGetCount() - 1);
    mKeyedBones.clear();
}

// --- writing -----------------------------------------------------------------

void YAmcFile::WriteHeader(bool withRate, double rate, bool withRange, int first, int last)
{
    // Rate and range are written on request. The two lines after them are written every time, and
    // they match the degrees and the full set of channels that WriteBoneLine writes.
    if (withRate)
        Print(0, "%s %g\n", amcformat::kSamplesPerSecond, rate);
    if (withRange)
        Print(0, "%s %d-%d\n", amcformat::kFrameRange, first, last);
    Print(0, "%s\n", amcformat::kFullySpecified);
    Print(0, "%s\n", amcformat::kDegrees);
}

void YAmcFile::WriteFrame(YMoxAsfScene& scene, int frame, YTime time, const YMathMatrix* parent)
{
    char number[16];
    // One character is held back for the line end. The longest int takes 11 characters with its
    // sign, so the number fits.
    char* end = std::to_chars(number, number + sizeof number - 1, frame).ptr;
    *end++ = '\n';
    PrintText(number, static_cast<size_t>(end - number));
    YAsfBone* root = scene.mRoot.get();
    if (!root)
        return;
    // Depth first with a stack of our own: a tree built from a scene's nodes
    // may be a chain of any depth.
    mWriteStack.clear();
    // Without a parent matrix the root is written from its own nodes alone; the flag tells that
    // case from an identity matrix.
    mWriteStack.push_back(PendingBone{root, parent ? *parent : YMathMatrix(), parent != nullptr});
    // The reverse of the factor used in reading: centimetres back to the skeleton's unit.
    const double unitFactor = 1.0 / LengthFactor(scene);
    while (!mWriteStack.empty()) {
        const PendingBone pending = mWriteStack.back();
        mWriteStack.pop_back();
        YMathMatrix childParent;
        WriteBoneLine(*pending.bone, time, pending.hasParent ? &pending.parent : nullptr, unitFactor, childParent);
        const auto& children = pending.bone->mChildren;
        // Each child gets its own copy of the matrix, as the next bone's line is computed into a
        // fresh one. The reverse order makes the first child come out first.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            mWriteStack.push_back(PendingBone{child->get(), childParent, true});
    }
}

// Turns a bone's local motion at the given time into channel values relative to its rest pose,
// writes the line and returns in childParent the matrix its children need.
void YAmcFile::WriteBoneLine(const YAsfBone& bone, YTime time, const YMathMatrix* parent, double unitFactor,
                             YMathMatrix& childParent)
{
    // The children are scaled by their ancestors' scaling, not turned by
    // their rotation.
    MatrixSetIdentity(childParent);
    if (parent) {
        YMathVector3 scaling;
        MatrixGetScaling(scaling, *parent);
        for (int r = 0; r < 3; ++r)
            childParent.m[r][r] = scaling[r];
    }
    // A bone without channels has no line in the file, but its ancestors' scaling has been put in
    // childParent by now and still reaches its children.
    if (bone.mDofCount <= 0)
        return;
    YMathVector3 translation;
    YMathVector3 rotation;
    YMathVector3 scaling;
    static_cast<void>(EvaluateTriple(bone.mTranslationNode, time, translation));
    static_cast<void>(EvaluateTriple(bone.mRotationNode, time, rotation));
    if (EvaluateTriple(bone.mScalingNode, time, scaling))
        MatrixScaleRows33(childParent, childParent, scaling);

    YMathMatrix turn(rotation);
    if (parent) {
        // A copy, because the result is written over the vector it is computed from.
        const YMathVector3 local = translation;
        MatrixTransformPoint(translation, *parent, local);
        YMathMatrix parentTurn;
        // Normalizing the rows takes the scaling out of the parent, so only its rotation turns the
        // bone.
        MatrixNormalizeRows(parentTurn, *parent);
        MatrixMult33(turn, parentTurn, turn);
    }
    // The root has no parent bone, so it is computed with an identity axis and no offset.
    const bool child = bone.mParent != nullptr;
    const YMathMatrix identity;
    const YMathMatrix& parentAxis = child ? bone.mParentAxis : identity;
    const YMathVector3 offset = child ? YMathVector3(bone.mOffset) : YMathVector3();
    const YMathMatrix& axisInverse = bone.mAxisInverse;

    // The channel rotation: the node's, then into the parent's axes, then
    // out of the bone's own.
    YMathMatrix channelTurn = turn;
    MatrixMult33(channelTurn, parentAxis, channelTurn);
    MatrixMult33(channelTurn, axisInverse, channelTurn);
    // The angles must be split in the order in which the bone lists its channels, or the same
    // numbers would describe another rotation.
    const int order = RotationOrderFromDof(bone.mDof, bone.mDofCount);
    YMathVector3 applied;
    MatrixToEulerByOrder(applied, channelTurn, order);
    // ChannelValue picks angles by axis, so they are moved from rotation order to x, y and z.
    const YVector4 angles = EulerToAxes(YVector4(applied), order);

    YMathVector3 along;
    MatrixRotateVector(along, parentAxis, translation);
    // The rest offset is part of the node's translation but not of the channel. With identity
    // axes, a translation of 5 along x, an offset of 3 and a unit factor of 0.5, the channel value
    // is 1.
    along.Set(along.x - offset.x, along.y - offset.y, along.z - offset.z);
    YMathVector3 channelMove;
    MatrixRotateVector(channelMove, axisInverse, along);
    channelMove.Set(channelMove.x * unitFactor, channelMove.y * unitFactor, channelMove.z * unitFactor);

    // The name, a blank, then " %g" per channel: lines are most of a file,
    // so the values go through to_chars (its general form with six digits
    // is the text of "%g" in the "C" locale) rather than the formatter.
    PrintText(bone.mName.Buffer(), static_cast<size_t>(bone.mName.GetLen()));
    // Room for the blank after the name and the line end, plus kValueRoom for each channel, which
    // includes the blank before its value. The loop's kMaxDof bound keeps the text within this
    // size.
    char text[2 + YAsfBone::kMaxDof * kValueRoom];
    char* p = text;
    *p++ = ' ';
    for (int i = 0; i < bone.mDofCount && i < YAsfBone::kMaxDof; ++i) {
        *p++ = ' ';
        const double value = ChannelValue(bone.mDof[i], channelMove, angles) + 0.0; // no "-0"
        p = std::to_chars(p, p + kValueRoom - 1, value, std::chars_format::general, kValueDigits).ptr;
    }
    *p++ = '\n';
    PrintText(text, static_cast<size_t>(p - text));
}
