/*
 * Turns a capture of numbered sensors into keyed marker nodes, in two stages that share the parsed
 * tracks. The parse groups the rows by sensor, notes the span of frames and its times, and derives
 * a rate; the result stays in the members until Close, so options and reading can use it in turn.
 * Read then makes one node per track, keys it and hangs the set below the scene's root. Nodes and
 * tracks are matched by position, so both keep the same order.
 */
#include "formats/motion/YMoxReaderBrd.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "animation/YFCurve.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YBrdFile.h"
#include "formats/motion/YBrdFormat.h"
#include "formats/motion/YMarkerNodes.h"
#include "formats/motion/YMotionKeyCleanUp.h"
#include "formats/motion/YMotionReaderFile.h"
#include "kernel/YAllocationGuard.h"
#include "kernel/YMatrix.h"
#include "kernel/YPath.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"

namespace {

// The curves one track keys, in this order.
enum ECurve : int { eTX, eTY, eTZ, eRX, eRY, eRZ, eOcclusion, kCurveCount };

// The quaternion's rotation as Euler XYZ degrees. The quaternion is first
// divided by its largest component, which changes no rotation but keeps
// the conversion's squares from running over or under the range of
// doubles; the zero quaternion is no turn.
YVector4 QuaternionDegrees(const YMoxVector4& q)
{
    // The scaled quaternion need not be of unit length: (0, 0, 3, 3) becomes (0, 0, 1, 1), still a
    // quarter turn about z. Its length lies between 1 and 2, and the matrix conversion has to
    // accept that.
    const double largest = std::max(std::max(std::fabs(q.x), std::fabs(q.y)), std::max(std::fabs(q.z), std::fabs(q.w)));
    if (largest == 0.0)
        return YVector4();
    YMathMatrix m;
    QuaternionToMatrix(m, YMathQuaternion(q.x / largest, q.y / largest, q.z / largest, q.w / largest));
    YVector4 angles;
    MatrixToEulerXYZ(angles, m);
    angles.w = 0.0;
    return angles;
}

} // namespace

YMoxReaderBrd::YMoxReaderBrd(YMoxObjectManager* manager) : YMoxReader(manager) {}

YMoxReaderBrd::~YMoxReaderBrd() = default;

bool YMoxReaderBrd::Open(const char* fileName) { return mFile.Open(*this, fileName); }

bool YMoxReaderBrd::Close()
{
    // The parse is dropped only after a file was really closed. Without the reset, mParsed would
    // answer for the next file with the tracks of this one.
    if (!mFile.Close(*this))
        return false;
    ResetParse();
    return true;
}

bool YMoxReaderBrd::IsOpen() const { return mFile.IsOpen(); }

void YMoxReaderBrd::ResetParse()
{
    mParsed = false;
    mTracks.clear();
    mTracks.shrink_to_fit();
    mFrameCount = 0;
    mRate = 0.0;
    mFirstFrame = 0;
    mLastFrame = 0;
    mFirstTime = 0.0;
    mLastTime = 0.0;
}

bool YMoxReaderBrd::FailCorrupted(const char* reason)
{
    GetError().SetLastError(eFileCorrupted, reason);
    return false;
}

// --- parsing -----------------------------------------------------------------------

bool YMoxReaderBrd::ParseFile()
{
    if (mParsed)
        return true;
    ResetParse();
    const bool parsed = YRunGuarded(GetError(), eFileCorrupted, [&] { return ReadRows(); });
    if (!parsed) {
        // Rows read before the failure have already filled tracks and frame numbers; the getters
        // must not show them.
        ResetParse();
        return false;
    }
    mParsed = true;
    return true;
}

bool YMoxReaderBrd::ReadRows()
{
    // Tracks are appended as their sensors first appear and put in order
    // at the end; the map finds a row's track.
    std::unordered_map<int, size_t> trackOf;
    YBrdRecord record;
    int64_t rows = 0;
    for (bool first = true; mFile->ReadFrame(record, first); first = false) {
        // The first row sets both ends whatever its number; otherwise the zeros of the reset would
        // count as a frame, and frames 100 to 200 would begin at 0. Strict comparisons keep the
        // time of the first row when several share an end frame.
        if (rows == 0 || record.frame < mFirstFrame) {
            mFirstFrame = record.frame;
            mFirstTime = record.seconds;
        }
        if (rows == 0 || record.frame > mLastFrame) {
            mLastFrame = record.frame;
            mLastTime = record.seconds;
        }
        ++rows;
        // emplace leaves a known sensor's entry alone, and the size is taken before the track is
        // appended, so it is the new track's index. For sensors 7, 3, 7 the tracks are 0 and 1,
        // and the third row goes to track 0 again.
        const auto found = trackOf.emplace(record.id, mTracks.size());
        if (found.second)
            mTracks.emplace_back(record.id);
        mTracks[found.first->second].AddRecord(record);
    }
    char reason[128];
    // The loop ends in the same way at the end of the file and at a row that cannot be read. These
    // tests tell the cases apart, the long line first because it has a message of its own.
    if (mFile->IsLineTooLong()) {
        std::snprintf(reason, sizeof reason, "%s (line %d is too long)", brd::kCorrupted, mFile->GetLineNumber());
        return FailCorrupted(reason);
    }
    if (!mFile->IsEndOfFile()) {
        std::snprintf(reason, sizeof reason, "%s (line %d)", brd::kCorrupted, mFile->GetLineNumber());
        return FailCorrupted(reason);
    }
    // Past this test there is at least one track, which FinishParse needs: it divides by the
    // number of sensors.
    if (rows == 0) {
        std::snprintf(reason, sizeof reason, "%s: no rows", brd::kCorrupted);
        return FailCorrupted(reason);
    }
    // Sorting moves the tracks and makes the indexes in trackOf stale, so it has to wait until the
    // last row is stored.
    std::sort(mTracks.begin(), mTracks.end(),
              [](const YBrdTrack& a, const YBrdTrack& b) { return a.GetId() < b.GetId(); });
    int64_t records = 0;
    for (YBrdTrack& track : mTracks) {
        track.Finish();
        records += static_cast<int64_t>(track.GetRecordCount());
    }
    return FinishParse(records);
}

bool YMoxReaderBrd::FinishParse(int64_t records)
{
    // The frames keyed run from the first to the last, for every sensor:
    // far more than the rows that fill them means frame numbers that name
    // no capture (0 and 2,000,000,000), not gaps.
    const int64_t frames = static_cast<int64_t>(mLastFrame) - mFirstFrame + 1;
    const int64_t sensors = static_cast<int64_t>(mTracks.size());
    // With 100 records from 2 sensors, 64 * 100 / 2 allows 3200 frames. The INT_MAX limit is what
    // lets the count go into an int below.
    const int64_t allowed = std::min<int64_t>(INT_MAX, kMaxKeysPerRow * records / sensors);
    if (frames > allowed) {
        char reason[160];
        std::snprintf(reason, sizeof reason, "%s: frames %d to %d for %lld sensors in only %lld rows",
                      brd::kCorrupted, mFirstFrame, mLastFrame, static_cast<long long>(sensors),
                      static_cast<long long>(records));
        return FailCorrupted(reason);
    }
    mFrameCount = static_cast<int>(frames);
    // Only a positive time between the first and the last frame gives a
    // rate: rows whose later frame has the same or an earlier time keep
    // the default one. The rows' clocks are seconds as read (a wall clock
    // lies far past the ticks of the time line).
    const double duration = mLastTime - mFirstTime;
    // The rate counts the steps between frames, not the frames: 1 to 121 is 121 frames but 120
    // steps, which over 2 seconds gives 60 per second. A NaN duration fails the comparison and
    // takes the default rate too.
    if (frames > 1 && duration > 0.0)
        mRate = static_cast<double>(frames - 1) / duration;
    else
        mRate = GetFrameRate(0);
    // Frame f is keyed at f periods: the first and the last frame, and so
    // every key between them, within the time line.
    for (const int frame : {mFirstFrame, mLastFrame}) {
        if (std::fabs(static_cast<double>(frame) / mRate) > brd::kMaxSeconds) {
            char reason[128];
            std::snprintf(reason, sizeof reason, "%s: frame %d lies past the time line", brd::kCorrupted, frame);
            return FailCorrupted(reason);
        }
    }
    return true;
}

// --- options -----------------------------------------------------------------------

std::unique_ptr<YStreamOptions> YMoxReaderBrd::GetReadOptions(bool /*scanContent*/)
{
    if (!mFile.Require(*this))
        return nullptr;
    if (!ParseFile())
        return nullptr;
    std::unique_ptr<YStreamOptionsMotion> options;
    const bool made = YRunGuarded(GetError(), eFileCorrupted, [&] {
        options = YStreamOptionsMotion::Create();
        if (!options) {
            GetError().SetLastError(eFileCorrupted, kOutOfMemoryText);
            return false;
        }
        FillOptions(*options);
        static_cast<void>(options->SetOption(YStreamOptionsMotion::eImportAsOpticalSegments, 0));
        static_cast<void>(options->SetOption(YStreamOptionsMotion::eImportSetOccludedToLastValidPosition, 1));
        return true;
    });
    if (!made)
        return nullptr;
    return options;
}

void YMoxReaderBrd::FillOptions(YStreamOptionsMotion& options) const
{
    // Options that already have a frame count keep their start and mode. Those made by
    // GetReadOptions pass through here again from Read, with the caller's edits intact. For a file
    // of 300 frames, 500 becomes 300 and 100 stays 100.
    if (options.GetFrameCount() > 0) {
        options.SetFrameCount(std::min(options.GetFrameCount(), mFrameCount));
        return;
    }
    options.SetFrameCount(mFrameCount);
    // A rate the options refuse keeps their default mode.
    static_cast<void>(options.SetTimeMode(0, mRate));
    // Frame f at f periods, exactly when the rate is a mode's (the parse
    // keeps the first frame's time within the time line).
    const YTime start = options.GetFramePeriod() * static_cast<int64_t>(mFirstFrame);
    // The period has to be read after SetTimeMode, as it belongs to the mode then in force: at 30
    // frames per second, first frame 60 starts at 2 seconds.
    options.SetStartTime(start);
}

// --- reading -----------------------------------------------------------------------

bool YMoxReaderBrd::Read(YMoxScene* scene, YStreamOptions* options)
{
    if (!mFile.Require(*this))
        return false;
    if (!ParseFile())
        return false;
    YStreamOptionsMotion* const checked = YMotionReadOptions(*this, scene, options);
    if (!checked)
        return false;
    YStreamOptionsMotion& motion = *checked;
    return YRunGuarded(GetError(), eFileCorrupted, [&] {
        FillOptions(motion);
        const YString takeName = GetFileName(mFile.GetFileName().Buffer(), false);
        std::vector<YMoxNode*> nodes;
        // The order matters on failure: the nodes are keyed while still apart from the scene, and
        // only a complete set is attached to it.
        if (!CreateMarkerNodes(nodes) || !LoadFrames(nodes, takeName, motion) ||
            !CreateReferenceNode(scene, nodes, motion))
            return false;
        if (!RecordImportTake(scene, takeName.Buffer(), motion, true)) {
            GetError().SetLastError(eUnidentifiedError, scene->GetLastErrorString());
            return false;
        }
        return true;
    });
}

bool YMoxReaderBrd::CreateMarkerNodes(std::vector<YMoxNode*>& nodes)
{
    // LoadFrames pairs nodes and tracks by position, so one node is pushed per track, and a node
    // that cannot be made ends the read instead of being left out.
    nodes.reserve(mTracks.size());
    for (const YBrdTrack& track : mTracks) {
        const std::string name = brd::kMarkerPrefix + std::to_string(track.GetId());
        YMoxNode* const node = CreateMarkerNode(GetManager(), name.c_str());
        if (!node) {
            GetError().SetLastErrorID(eUnidentifiedError);
            return false;
        }
        nodes.push_back(node);
    }
    return true;
}

bool YMoxReaderBrd::LoadFrames(const std::vector<YMoxNode*>& nodes, const YString& takeName,
                               const YStreamOptionsMotion& options)
{
    const size_t count = mTracks.size();
    for (size_t i = 0; i < count; ++i) {
        options.Progress(0, brd::kLoadingProgress, static_cast<float>(i) * 100.0f / static_cast<float>(count));
        if (!LoadTrack(mTracks[i], nodes[i], takeName, options))
            return false;
    }
    return true;
}

bool YMoxReaderBrd::LoadTrack(YBrdTrack& track, YMoxNode* node, const YString& takeName,
                              const YStreamOptionsMotion& options)
{
    if (!AddCurrentTakeNode(node, takeName.Buffer())) {
        GetError().SetLastError(eUnidentifiedError, node->GetLastErrorString());
        return false;
    }
    YMoxTakeNode* const take = node->GetCurrentTakeNode();
    YFCurve* const curves[kCurveCount] = {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(),
                                          take->GetRotationX(),    take->GetRotationY(),    take->GetRotationZ(),
                                          take->GetOcclusion()};
    // At most the file's frames (FillOptions): bounded by its rows.
    const int frames = options.GetFrameCount();
    for (YFCurve* curve : curves)
        if (!ReserveImportKeys(curve, frames))
            return FailCorrupted(kOutOfMemoryText);
    const bool keepLast = options.GetOption(YStreamOptionsMotion::eImportSetOccludedToLastValidPosition) == 1;
    const YTime start = options.GetStartTime();
    const YTime period = options.GetFramePeriod();
    YVector4 position;
    YVector4 rotation;
    // The tracks outlive a Read, so an earlier one may have left this track part way through.
    track.Rewind();
    for (int k = 0; k < frames; ++k) {
        // Key index and file frame run together: with first frame 10, key 5 takes frame 15 and
        // lies 5 periods after the start, wherever the options put that start.
        const YTime time = start + period * k;
        const YBrdRecord* const record = track.FindFrame(mFirstFrame + k);
        // position and rotation live across the loop, which is how a gap repeats them: with rows
        // in frames 1 and 3, frame 2 gets the values of frame 1. Gaps before a sensor's first row
        // get the initial values.
        if (record) {
            position = record->position;
            rotation = QuaternionDegrees(record->quaternion);
        } else if (!keepLast) {
            position = YVector4();
            rotation = YVector4();
        }
        // eOcclusion is also the number of curves before it, so this holds the six values in curve
        // order.
        const double values[eOcclusion] = {position.x, position.y, position.z, rotation.x, rotation.y, rotation.z};
        for (int c = 0; c < eOcclusion; ++c)
            if (!SetImportKey(curves[c], k, time, values[c]))
                return FailCorrupted(kOutOfMemoryText);
        if (!SetImportKey(curves[eOcclusion], k, time, record ? 0.0 : 1.0, true))
            return FailCorrupted(kOutOfMemoryText);
    }
    for (YFCurve* curve : curves)
        if (curve)
            curve->KeySetCount(frames);
    // Angles are converted frame by frame and can jump, say from 179 to -179 degrees for a turn of
    // 2. The rotation is filtered while the frames still have their keys, before the reduction.
    FilterImportedRotation(curves[eRX], curves[eRY], curves[eRZ]);
    ReduceImportedKeys(curves, kCurveCount);
    return true;
}

bool YMoxReaderBrd::CreateReferenceNode(YMoxScene* scene, const std::vector<YMoxNode*>& nodes,
                                        const YStreamOptionsMotion& options)
{
    const bool optical = options.GetOption(YStreamOptionsMotion::eImportAsOpticalSegments) == 1;
    YMoxNode* const parent = CreateMarkerParentNode(GetManager(), brd::kParentPrefix, optical);
    if (!parent) {
        GetError().SetLastErrorID(eUnidentifiedError);
        return false;
    }
    // The markers go below the parent first and the parent below the root last, so a child that is
    // refused leaves the scene's tree as it was.
    for (YMoxNode* node : nodes) {
        if (!parent->AddChild(node)) {
            GetError().SetLastError(eUnidentifiedError, parent->GetLastErrorString());
            return false;
        }
    }
    YMoxNode* const root = scene->GetRootNode();
    if (!root->AddChild(parent)) {
        GetError().SetLastError(eUnidentifiedError, root->GetLastErrorString());
        return false;
    }
    return true;
}
