/*
 * Turns the segments of the open file into marker nodes below one parent node and hands that
 * parent to the scene as the very last step. Read chains the work: ReadSegments creates and keys
 * the nodes, CheckDuplicates looks at the finished set of names, and PlaceParent attaches it. All
 * steps share mFile and take its content in file order, so a segment has to be read or skipped to
 * its end before the next header can be asked for. A step that fails sets the error and answers
 * false, and Read then destroys the parent.
 */
#include "formats/motion/YMoxReaderVpm.h"

#include <algorithm>
#include <cstdint>

#include "animation/YFCurve.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YMarkerNodes.h"
#include "formats/motion/YMotionKeyCleanUp.h"
#include "formats/motion/YMotionReaderFile.h"
#include "formats/motion/YVpmFile.h"
#include "kernel/YAllocationGuard.h"
#include "kernel/YPath.h"
#include "kernel/YVector.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"

namespace {

// Texts of the reader's own.
constexpr char kProgressText[] = "Reading VPM nodes";
constexpr char kOkButton[] = "Ok";
// Progress is reported every this many rows.
constexpr int kProgressRows = 64;
// Curves of a segment: translation, rotation, scaling, each X, Y, Z.
constexpr int kCurveCount = 9;

} // namespace

YMoxReaderVpm::YMoxReaderVpm(YMoxObjectManager* manager) : YMoxReader(manager) {}

YMoxReaderVpm::~YMoxReaderVpm() = default;

bool YMoxReaderVpm::Open(const char* fileName) { return mFile.Open(*this, fileName); }

bool YMoxReaderVpm::Close() { return mFile.Close(*this); }

bool YMoxReaderVpm::IsOpen() const { return mFile.IsOpen(); }

// Answers false in both branches, so that a caller can set the error and leave with one return
// statement.
bool YMoxReaderVpm::FailCorrupted()
{
    // One branch is a temporary, so the conditional yields a string of its own; binding it to the
    // reference keeps it alive until the function ends. Without a file the reason is empty and the
    // plain error is set.
    const YString& reason = mFile ? mFile->GetFailure() : YString();
    if (reason.IsEmpty()) {
        GetError().SetLastErrorID(eFileCorrupted);
        return false;
    }
    YString text(GetErrorText(eFileCorrupted));
    text += " (";
    text += reason;
    text += ")";
    GetError().SetLastError(eFileCorrupted, text.Buffer());
    return false;
}

std::unique_ptr<YStreamOptions> YMoxReaderVpm::GetReadOptions(bool /*scanContent*/)
{
    // Require sets the error itself, so nothing is added here.
    if (!mFile.Require(*this))
        return nullptr;
    // Declared outside the lambda so that the filled options outlive it. When the header does not
    // read, they are destroyed on return and the caller gets null.
    std::unique_ptr<YStreamOptionsMotion> options;
    const bool read = YRunGuarded(
        [&] {
            options = YStreamOptionsMotion::Create();
            YString name;
            int frameCount = 0;
            double frameTime = 0.0;
            if (!options || !mFile->ReadSegmentHeader(name, frameCount, frameTime, true))
                return FailCorrupted();
            // Start 0 with the first segment's count makes a Read with unchanged options cover
            // that whole segment. It also caps later ones: with 100 frames in the first segment, a
            // later one of 150 is keyed for 100 rows.
            options->SetStartTime(YTime(0));
            options->SetFrameCount(frameCount);
            // A rate the options refuse keeps their default mode.
            static_cast<void>(options->SetTimeMode(0, 1.0 / frameTime));
            // Off by default; Read compares this option with 1 to choose the kind of parent node.
            options->SetOption(YStreamOptionsMotion::eImportAsOpticalSegments, 0);
            return true;
        },
        [&](const char*) { GetError().SetLastErrorID(eFileCorrupted); });
    if (!read)
        return nullptr;
    return options;
}

bool YMoxReaderVpm::Read(YMoxScene* scene, YStreamOptions* options)
{
    if (!mFile.Require(*this))
        return false;
    YStreamOptionsMotion* const checked = YMotionReadOptions(*this, scene, options);
    if (!checked)
        return false;
    YStreamOptionsMotion& motion = *checked;
    // Kept outside the lambda so that the clean-up below still finds the parent when memory runs
    // out halfway through.
    YMoxNode* parent = nullptr;
    const bool read = YRunGuarded(
        [&] {
            const YString takeName = GetFileName(mFile.GetFileName().Buffer(), false);
            const bool optical = motion.GetOption(YStreamOptionsMotion::eImportAsOpticalSegments) == 1;
            parent = CreateMarkerParentNode(GetManager(), vpmfmt::kParentPrefix, optical);
            if (!parent) {
                GetError().SetLastErrorID(eUnidentifiedError);
                return false;
            }
            // The chain stops at the first false. PlaceParent has to come last: until then the
            // parent is not attached to the scene, and a bad segment or a duplicate name is found
            // before the scene is touched.
            return ReadSegments(parent, takeName, motion) && CheckDuplicates(parent, motion) &&
                   PlaceParent(scene, parent, takeName, motion);
        },
        // Memory running out while nodes and keys are made is a file that
        // asks for more than there is.
        [&](const char*) { GetError().SetLastErrorID(eFileCorrupted); });
    // A failed read leaves the scene as it was.
    if (!read && parent)
        static_cast<void>(GetManager()->DestroyNode(parent, true));
    return read;
}

bool YMoxReaderVpm::ReadSegments(YMoxNode* parent, const YString& takeName, YStreamOptionsMotion& options)
{
    // Only here does a false become an error. The same false from a later segment, whether a row
    // did not read or a node could not be made, just ends the loop below.
    if (!ReadSegment(parent, takeName.Buffer(), options, true))
        return FailCorrupted();
    // A later segment that does not read ends the segments without failing
    // the read.
    while (ReadSegment(parent, takeName.Buffer(), options, false)) {
    }
    return true;
}

bool YMoxReaderVpm::ReadSegment(YMoxNode* parent, const char* takeName, YStreamOptionsMotion& options, bool first)
{
    YString name;
    int frameCount = 0;
    double frameTime = 0.0;
    // Header and titles are read before any node exists, so a failure up to here leaves nothing to
    // destroy.
    if (!mFile || !parent || !mFile->ReadSegmentHeader(name, frameCount, frameTime, first) ||
        !mFile->ReadColumnHeaders())
        return false;
    // With 100 frames in the options and 250 in the segment, 100 rows are keyed and 150 skipped
    // below; with 300 in the options, all 250 are keyed and none skipped.
    const int rows = std::min(options.GetFrameCount(), frameCount);
    YMoxNode* const node = CreateMarkerNode(GetManager(), name.Buffer());
    if (!node)
        return false;
    // The take must be added first, because KeyRows fetches its curves from the current take. The
    // node joins the parent last, so after a false here the parent does not own it and it has to
    // be destroyed on the spot.
    if (!AddCurrentTakeNode(node, takeName) || !KeyRows(node, rows, options) || !parent->AddChild(node)) {
        static_cast<void>(GetManager()->DestroyNode(node, true));
        return false;
    }
    // Moves past the rows that were not keyed; otherwise the next ReadSegment would look for a
    // header among them.
    mFile->SkipRows(static_cast<int64_t>(frameCount) - rows);
    return true;
}

bool YMoxReaderVpm::KeyRows(YMoxNode* node, int rows, YStreamOptionsMotion& options)
{
    YMoxTakeNode* const take = node->GetCurrentTakeNode();
    // The order must match the values array below, where index c pairs a curve with its number,
    // and the rotation filter, which takes indices 3 to 5.
    YFCurve* const curves[kCurveCount] = {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(),
                                          take->GetRotationX(),    take->GetRotationY(),    take->GetRotationZ(),
                                          take->GetScalingX(),     take->GetScalingY(),     take->GetScalingZ()};
    // Room for the rows the file can still hold, not for what its header
    // announces; SetImportKey grows past it when needed.
    const int reserved = static_cast<int>(std::min<int64_t>(rows, mFile->GetRowsLeftAtMost()));
    for (YFCurve* curve : curves) {
        if (!ReserveImportKeys(curve, reserved))
            return false;
    }
    const YTime start = options.GetStartTime();
    const YTime period = options.GetFramePeriod();
    YVector4 translation;
    YVector4 rotation;
    YVector4 scaling;
    for (int j = 0; j < rows; ++j) {
        // Row 128 of 256 reports 50 percent. The division is only reached with at least one row.
        if (j % kProgressRows == 0)
            options.Progress(0, kProgressText, static_cast<float>(j) * 100.0f / static_cast<float>(rows));
        if (!mFile->ReadFrame(translation, rotation, scaling))
            return false;
        // Computed from the start for each row instead of adding up, so a key's time depends only
        // on its index: row 3 lies three periods after the start.
        const YTime time = start + period * j;
        const double values[kCurveCount] = {translation.x, translation.y, translation.z, rotation.x, rotation.y,
                                            rotation.z,    scaling.x,     scaling.y,     scaling.z};
        for (int c = 0; c < kCurveCount; ++c) {
            if (!SetImportKey(curves[c], j, time, values[c]))
                return false;
        }
    }
    // Reached only when every row was read and keyed, so the count is rows, however few keys were
    // reserved.
    for (YFCurve* curve : curves) {
        if (curve)
            curve->KeySetCount(rows);
    }
    // The filter runs before the reduction and so still sees a key for each frame on all three
    // rotation curves.
    FilterImportedRotation(curves[3], curves[4], curves[5]);
    ReduceImportedKeys(curves, kCurveCount);
    return true;
}

bool YMoxReaderVpm::CheckDuplicates(YMoxNode* parent, YStreamOptionsMotion& options)
{
    YString text(markernodes::kDuplicateNamesText);
    text += GetFileName(mFile.GetFileName().Buffer(), true);
    text += ":";
    // True means that the names differ. Otherwise the text, passed along for the names found,
    // becomes the message.
    if (CheckDuplicateNodeNames(parent, text))
        return true;
    // Texts quoting the file are cut like every message of the motion files.
    if (text.GetLen() > YMotionTextFile::kMessageMax)
        text = YString(text.Buffer(), YMotionTextFile::kMessageMax);
    // The answer to the message is ignored: duplicate names fail the read whatever the user
    // chooses.
    static_cast<void>(options.ShowError(text.Buffer(), kOkButton));
    GetError().SetLastError(eFileCorrupted, text.Buffer());
    return false;
}

bool YMoxReaderVpm::PlaceParent(YMoxScene* scene, YMoxNode* parent, const YString& takeName,
                                const YStreamOptionsMotion& options)
{
    YMoxNode* const root = scene->GetRootNode();
    if (!root->AddChild(parent)) {
        // A node of the scene already bears one of the names.
        GetError().SetLastError(eUnidentifiedError, root->GetLastErrorString());
        return false;
    }
    // The parent already hangs below the root at this point. When the take is refused, Read's
    // clean-up takes it out again by destroying it.
    if (!RecordImportTake(scene, takeName.Buffer(), options, false)) {
        GetError().SetLastError(eUnidentifiedError, scene->GetLastErrorString());
        return false;
    }
    return true;
}
