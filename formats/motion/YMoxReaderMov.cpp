/*
 * Turns a table of numbers into keyed marker nodes. Read settles the layout first, from the first
 * line's column count and the enabled groups, then copies the value columns into mRows, makes the
 * nodes, keys them from mRows, and only then hangs them below the scene's root and records the
 * take. mRows, mRowCount and mValuesPerRow carry the table from ReadRows to LoadNode, so ReadRows
 * must run first. GetReadOptions goes through the same open file but leaves these three members
 * alone.
 */
#include "formats/motion/YMoxReaderMov.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "animation/YFCurve.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YMarkerNodes.h"
#include "formats/motion/YMotionKeyCleanUp.h"
#include "formats/motion/YMotionReaderFile.h"
#include "formats/motion/YMovFile.h"
#include "formats/motion/YMovFormat.h"
#include "kernel/YAllocationGuard.h"
#include "kernel/YPath.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneTimeSettings.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"

namespace {

// The three curves of a group, and whether they take the rotation filter.
struct GroupCurves {
    // Borrowed from the take node in X, Y, Z order, which is also the order of a group's three
    // columns.
    YFCurve* curves[movfmt::kValuesPerGroup];
    bool rotation;
};

GroupCurves TranslationCurves(YMoxTakeNode* take)
{
    return {{take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ()}, false};
}

GroupCurves RotationCurves(YMoxTakeNode* take)
{
    return {{take->GetRotationX(), take->GetRotationY(), take->GetRotationZ()}, true};
}

GroupCurves ScalingCurves(YMoxTakeNode* take)
{
    return {{take->GetScalingX(), take->GetScalingY(), take->GetScalingZ()}, false};
}

} // namespace

YMoxReaderMov::YMoxReaderMov(YMoxObjectManager* manager) : YMoxReader(manager) {}

// Defaulted here, where YMovFile is a complete type; the header only forward-declares it.
YMoxReaderMov::~YMoxReaderMov() = default;

bool YMoxReaderMov::Open(const char* fileName) { return mFile.Open(*this, fileName); }

bool YMoxReaderMov::Close() { return mFile.Close(*this); }

bool YMoxReaderMov::IsOpen() const { return mFile.IsOpen(); }

bool YMoxReaderMov::FailCorrupted(const char* text)
{
    GetError().SetLastError(eFileCorrupted, text);
    return false;
}

// Each new interval weighs as much as all before it together. Times 0, 0.5, 0.75 give 1 / 0.5 = 2
// first, then (2 + 1 / 0.25) / 2 = 3.
double YMoxReaderMov::EstimateRate(const double* times, int count)
{
    double rate = 0.0;
    for (int k = 1; k < count; ++k) {
        // Written as a negated comparison so that a NaN time is passed over as well.
        if (!(times[k] > times[0]))
            continue;
        // Zero stands for "no rate yet". This first interval is measured from times[0], so with
        // times 0, 0, 0.5 the repeated row is skipped and the rate starts at 2.
        if (rate == 0.0) {
            rate = 1.0 / (times[k] - times[0]);
            continue;
        }
        // Two rows at one time (a repeated frame) say nothing of the rate.
        const double interval = times[k] - times[k - 1];
        if (interval == 0.0)
            continue;
        rate = (rate + 1.0 / interval) * 0.5;
    }
    return rate;
}

std::unique_ptr<YStreamOptions> YMoxReaderMov::GetReadOptions(bool /*scanContent*/)
{
    if (!mFile.Require(*this))
        return nullptr;
    std::unique_ptr<YStreamOptionsMotion> options;
    const bool read = YRunGuarded(GetError(), eFileCorrupted, [&] {
        int columns = 0;
        int lines = 0;
        if (!mFile->CountColumns(columns) || !mFile->ReadHeader(lines)) {
            GetError().SetLastErrorID(eFileCorrupted);
            return false;
        }
        double times[movfmt::kRateRows] = {};
        const int rows = std::min(lines, movfmt::kRateRows);
        int timesRead = 0;
        // The count grows only after a row has been read, so EstimateRate does not see the zeros
        // left in the unused tail of the array. The bound is tested first, which keeps the index
        // inside it.
        while (timesRead < rows && mFile->ReadRow(&times[timesRead], 1, timesRead == 0))
            ++timesRead;
        options = YStreamOptionsMotion::Create();
        if (!options) {
            GetError().SetLastErrorID(eFileCorrupted);
            return false;
        }
        YTime start;
        start.SetSecondDouble(timesRead > 0 ? times[0] : 0.0);
        options->SetStartTime(start);
        options->SetFrameCount(lines);
        const double rate = EstimateRate(times, timesRead);
        // A rate the options refuse keeps their default mode.
        if (rate > 0.0)
            static_cast<void>(options->SetTimeMode(0, rate));
        static_cast<void>(options->SetOption(YStreamOptionsMotion::eTranslation, 1));
        static_cast<void>(options->SetOption(YStreamOptionsMotion::eRotation, 1));
        static_cast<void>(options->SetOption(YStreamOptionsMotion::eScaling, 1));
        static_cast<void>(options->SetOption(YStreamOptionsMotion::eImportAsOpticalSegments, 0));
        return true;
    });
    if (!read)
        return nullptr;
    return options;
}

// Needs valuesPerRow to be at most columns less the time column, or the copy into mRows would run
// past the row buffer. Read's rounded-down node count ensures this.
bool YMoxReaderMov::ReadRows(const YStreamOptionsMotion& options, int columns, int valuesPerRow)
{
    mRows.clear();
    mRowCount = 0;
    mValuesPerRow = valuesPerRow;
    const int frames = options.GetFrameCount();
    // As many numbers as the first line holds: each is backed by the file.
    std::vector<double> row(static_cast<size_t>(columns));
    int64_t held = 0;
    for (int i = 0; i < frames; ++i) {
        options.Progress(0, movfmt::kReadingProgress,
                         static_cast<float>(i) * 50.0f / static_cast<float>(frames));
        int read = 0;
        // A row that does not read ends the table without an error, and the rows before it are
        // kept.
        if (!mFile->ReadRow(row.data(), columns, i == 0, &read))
            break;
        // The values the row holds for the keys; the rest are zeros.
        held += std::clamp(read - movfmt::kTimeColumns, 0, valuesPerRow);
        // Zeros filled in so far are the values needed less those held, so this fails once they
        // exceed the held values plus the allowance. With 9 values per row and 3 held in each, n
        // rows need 9n against 6n plus the allowance. The test comes before the insert, so mRows
        // does not grow for a refused row, and the 64-bit product keeps large counts from
        // overflowing.
        if (static_cast<int64_t>(i + 1) * valuesPerRow > 2 * held + movfmt::kPaddingAllowance) {
            char text[YMotionTextFile::kMessageMax + 1];
            std::snprintf(text, sizeof(text), movfmt::kRowsTooShort, mFile->GetLineNumber(), columns);
            return FailCorrupted(text);
        }
        mRows.insert(mRows.end(), row.begin() + movfmt::kTimeColumns,
                     row.begin() + movfmt::kTimeColumns + valuesPerRow);
        ++mRowCount;
    }
    // Asking for zero frames succeeds with an empty table; asking for some and getting none is a
    // failure.
    if (frames > 0 && mRowCount == 0) {
        GetError().SetLastErrorID(eFileCorrupted);
        return false;
    }
    return true;
}

bool YMoxReaderMov::CreateMarkerNodes(int count, std::vector<YMoxNode*>& nodes)
{
    nodes.clear();
    nodes.reserve(static_cast<size_t>(count));
    std::string name = movfmt::kMarkerPrefix;
    const size_t prefix = name.size();
    for (int i = 0; i < count; ++i) {
        // Cuts the name back to the prefix so that the last number does not stay in front of the
        // next one.
        name.resize(prefix);
        name += std::to_string(i);
        YMoxNode* const node = CreateMarkerNode(GetManager(), name.c_str());
        if (!node) {
            GetError().SetLastErrorID(eFileCorrupted);
            return false;
        }
        nodes.push_back(node);
    }
    return true;
}

bool YMoxReaderMov::LoadNode(YMoxNode* node, int index, const char* takeName, const YStreamOptionsMotion& options,
                             const Groups& groups)
{
    // The take has to be current on the node before its curves are fetched, since they come from
    // the current take node.
    if (!AddCurrentTakeNode(node, takeName)) {
        GetError().SetLastErrorID(eFileCorrupted);
        return false;
    }
    YMoxTakeNode* const take = node->GetCurrentTakeNode();
    // The enabled groups in column order; the node's columns follow those
    // of the node before it.
    GroupCurves enabled[movfmt::kGroupCount];
    int count = 0;
    if (groups.translation)
        enabled[count++] = TranslationCurves(take);
    if (groups.rotation)
        enabled[count++] = RotationCurves(take);
    if (groups.scaling)
        enabled[count++] = ScalingCurves(take);
    // With translation and rotation on, node 2 starts at value column 2 * 2 * 3 = 12, and its
    // rotation Y (g 1, axis 1) is column 12 + 3 + 1 = 16.
    const int first = index * count * movfmt::kValuesPerGroup;
    const YTime start = options.GetStartTime();
    const YTime period = options.GetFramePeriod();
    for (int g = 0; g < count; ++g) {
        for (int axis = 0; axis < movfmt::kValuesPerGroup; ++axis) {
            YFCurve* const curve = enabled[g].curves[axis];
            if (!ReserveImportKeys(curve, mRowCount)) {
                GetError().SetLastErrorID(eFileCorrupted);
                return false;
            }
            const size_t column = static_cast<size_t>(first + g * movfmt::kValuesPerGroup + axis);
            for (int j = 0; j < mRowCount; ++j) {
                // Rows lie end to end in mRows. With 18 values per row, column 16 of row 1 is
                // element 1 * 18 + 16 = 34.
                const float value = mRows[static_cast<size_t>(j) * static_cast<size_t>(mValuesPerRow) + column];
                static_cast<void>(SetImportKey(curve, j, start + period * static_cast<int64_t>(j), value));
            }
            if (curve)
                curve->KeySetCount(mRowCount);
        }
    }
    // A second pass, because the rotation filter takes the three axes together and so needs them
    // all keyed. It runs before the reduction, while the curves still have their keys for every
    // row.
    for (int g = 0; g < count; ++g) {
        YFCurve* const* curves = enabled[g].curves;
        if (enabled[g].rotation)
            FilterImportedRotation(curves[0], curves[1], curves[2]);
        ReduceImportedKeys(curves, movfmt::kValuesPerGroup);
    }
    return true;
}

bool YMoxReaderMov::LoadFrames(const std::vector<YMoxNode*>& nodes, const char* takeName,
                               const YStreamOptionsMotion& options, const Groups& groups)
{
    const int count = static_cast<int>(nodes.size());
    // The position in the vector is the node's index in the table, so the order from
    // CreateMarkerNodes must be kept. Progress takes the upper half, 50 to 100, after ReadRows has
    // used the lower.
    for (int i = 0; i < count; ++i) {
        options.Progress(0, movfmt::kLoadingProgress,
                         static_cast<float>(i) * 50.0f / static_cast<float>(count) + 50.0f);
        if (!LoadNode(nodes[static_cast<size_t>(i)], i, takeName, options, groups))
            return false;
    }
    return true;
}

bool YMoxReaderMov::PlaceNodes(YMoxScene* scene, const std::vector<YMoxNode*>& nodes, bool optical)
{
    YMoxNode* const parent = CreateMarkerParentNode(GetManager(), movfmt::kParentPrefix, optical);
    if (!parent) {
        GetError().SetLastErrorID(eFileCorrupted);
        return false;
    }
    // The children go below the parent before the parent joins the scene, so a refused child
    // leaves the scene's tree as it was. The error text is taken from the node that refused.
    for (YMoxNode* node : nodes) {
        if (!parent->AddChild(node)) {
            GetError().SetLastError(eUnidentifiedError, parent->GetLastErrorString());
            return false;
        }
    }
    YMoxNode* const root = scene->GetRootNode();
    if (!root->AddChild(parent)) {
        // A node of the scene already bears one of the names.
        GetError().SetLastError(eUnidentifiedError, root->GetLastErrorString());
        return false;
    }
    return true;
}

bool YMoxReaderMov::Read(YMoxScene* scene, YStreamOptions* options)
{
    if (!mFile.Require(*this))
        return false;
    int columns = 0;
    if (!mFile->CountColumns(columns)) {
        // The count tells the two failures apart: above the limit the line is too wide and gets
        // its own message, otherwise the general error is set.
        if (columns > movfmt::kMaxColumns) {
            char text[YMotionTextFile::kMessageMax + 1];
            std::snprintf(text, sizeof(text), movfmt::kTooManyColumns, movfmt::kMaxColumns);
            return FailCorrupted(text);
        }
        GetError().SetLastErrorID(eFileCorrupted);
        return false;
    }
    YStreamOptionsMotion* const checked = YMotionReadOptions(*this, scene, options);
    if (!checked)
        return false;
    YStreamOptionsMotion& motion = *checked;
    Groups groups;
    groups.translation = motion.GetOption(YStreamOptionsMotion::eTranslation) == 1;
    groups.rotation = motion.GetOption(YStreamOptionsMotion::eRotation) == 1;
    groups.scaling = motion.GetOption(YStreamOptionsMotion::eScaling) == 1;
    // Also keeps the division below from dividing by zero.
    if (groups.Count() == 0) {
        GetError().SetLastError(eUnidentifiedError, movfmt::kNoAnimationToImport);
        return false;
    }
    // With 20 columns, translation alone gives 19 / 3 = 6 nodes, and all three groups give 19 / 9
    // = 2. Columns left over by the rounding are not imported.
    const int nodeCount = (columns - movfmt::kTimeColumns) / (movfmt::kValuesPerGroup * groups.Count());
    if (nodeCount > movfmt::kMaxNodes) {
        char text[YMotionTextFile::kMessageMax + 1];
        std::snprintf(text, sizeof(text), movfmt::kTooManyNodes, movfmt::kMaxNodes);
        return FailCorrupted(text);
    }
    const bool read = YRunGuarded(GetError(), eFileCorrupted, [&] {
        // The rows are read before any node is made, so a table that fails leaves no nodes behind.
        if (!ReadRows(motion, columns, nodeCount * movfmt::kValuesPerGroup * groups.Count()))
            return false;
        std::vector<YMoxNode*> nodes;
        const YString takeName = GetFileName(mFile.GetFileName().Buffer(), false);
        if (!CreateMarkerNodes(nodeCount, nodes) || !LoadFrames(nodes, takeName.Buffer(), motion, groups))
            return false;
        const bool optical = motion.GetOption(YStreamOptionsMotion::eImportAsOpticalSegments) == 1;
        if (!PlaceNodes(scene, nodes, optical))
            return false;
        if (RecordImportTake(scene, takeName.Buffer(), motion, true))
            return true;
        // With nodes present a take that cannot be recorded is a real failure, reported with the
        // scene's own text.
        if (nodeCount > 0) {
            GetError().SetLastError(eUnidentifiedError, scene->GetLastErrorString());
            return false;
        }
        // A file too narrow for one node keys nothing: no node holds the
        // take, so there is none to record, but its rate still sets the
        // scene's time mode.
        if (motion.GetTimeMode() != 0 && scene->GetGlobalTimeSettings())
            scene->GetGlobalTimeSettings()->SetTimeMode(motion.GetTimeMode());
        return true;
    });
    // The rows are needed only while the nodes are keyed.
    std::vector<float>().swap(mRows);
    // The swap above gives the storage back, where clear could keep the capacity. Both steps run
    // after a failed read too, since the result is returned only below.
    mRowCount = 0;
    return read;
}
