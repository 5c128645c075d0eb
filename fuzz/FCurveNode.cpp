// Fuzz target: curve-node trees read from a native field file (binary or
// ASCII, from memory), as a scene reads a take: the first channel is a time
// warp that the channels after it may name by id 7 (id 1 names a warp of the
// target's own), the rest are trees with curves, child channels, layers and
// time-warp references. The same bytes are also read into a ready-made
// transform tree. Every tree is evaluated at its key times and around them,
// with and without candidates and layer by layer, and is written again in
// both encodings: the tree read back must evaluate to the same values.
// Last, each tree's keys are reduced and synchronised across its channels,
// and the tree left is evaluated again.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animation/YFCurveNode.h"
#include "animation/YFCurveSettings.h"
#include "animation/filters/YFCurveFilterKeyReducer.h"
#include "fileio/native/YMoxFieldFile.h"
#include "fuzz/FuzzSupport.h"
#include "kernel/YPairSet.h"
#include "object/YDataType.h"

namespace {

constexpr int kFileWarpId = 7;
constexpr int kOwnWarpId = 1;
// Trees read from one input; further channels are left unread.
constexpr int kMaxTrees = 4;

// A node that holds a reference on a time warp for the life of the object,
// so that the trees using the warp never take its last reference.
class WarpHolder {
public:
    explicit WarpHolder(YFCurveNode* warp) : mHolder(YFCurveNode::Create("Holder", nullptr))
    {
        if (warp)
            mHolder->SetTimeWarp(warp);
    }

private:
    YFCurveNodePtr mHolder;
};

// Installs the table of time warps by id for the life of the object.
class WarpTable {
public:
    WarpTable(YFCurveNode* own, YFCurveNode* fromFile)
    {
        // Short of memory a warp is missing from the table, and the reader
        // meets an id it cannot resolve: one more input it must survive.
        static_cast<void>(mSet.Add(reinterpret_cast<void*>(static_cast<intptr_t>(kOwnWarpId)), own));
        if (fromFile)
            static_cast<void>(mSet.Add(reinterpret_cast<void*>(static_cast<intptr_t>(kFileWarpId)), fromFile));
        SetTimeWarpSet(&mSet);
    }
    ~WarpTable() { SetTimeWarpSet(nullptr); }
    WarpTable(const WarpTable&) = delete;
    WarpTable& operator=(const WarpTable&) = delete;

private:
    YPairSet mSet;
};

YFCurveNode* MakeOwnWarp()
{
    YFCurveNode* warp = YFCurveNode::Create("Warp", YDataType::Find("TimeWarp"));
    YFCurve* curve = YFCurve::Create();
    curve->KeyAppend(YTime(0), 0.0f);
    curve->KeyAppend(YTime(4 * YTime::kTicksPerSecond), 2.0f);
    warp->SetFCurve(curve, false);
    return warp;
}

// A take: the warp read first and the trees after it.
struct Take {
    YFCurveNode* warp = nullptr; // owned through the holder's reference
    std::unique_ptr<WarpHolder> warpHolder;
    std::vector<YFCurveNodePtr> trees;
};

void ReadTake(YMoxFieldFile& file, YFCurveNode* ownWarp, Take& take)
{
    take.warp = YFCurveNode::RetrieveTop(file, false, true);
    if (!take.warp)
        return;
    take.warpHolder = std::make_unique<WarpHolder>(take.warp);
    WarpTable table(ownWarp, take.warp);
    for (int i = 0; i < kMaxTrees; ++i) {
        YFCurveNodePtr tree(YFCurveNode::RetrieveTop(file, false, true));
        if (!tree)
            break;
        take.trees.push_back(std::move(tree));
    }
}

std::vector<double> Evaluate(YFCurveNode* node, YTime time, int mode)
{
    const int count = node->GetValueCount();
    if (count < 0)
        moxfuzz::Fail("a tree has a negative value count");
    // Exactly the room the node asks for, so that a write past it is seen.
    std::vector<double> values(static_cast<size_t>(count));
    int hint = 0;
    double* end = nullptr;
    switch (mode) {
    case 0: end = node->EvaluateEx(values.data(), time, &hint, false); break;
    case 1: end = node->EvaluateEx(values.data(), time, &hint, true); break;
    case 2: end = node->EvaluateFCurves(values.data(), time, &hint); break;
    default: end = node->EvaluateLayer(values.data(), time, mode - 2, &hint); break;
    }
    if (end < values.data() || end > values.data() + count)
        moxfuzz::Fail("an evaluation reports more values than the node's count");
    values.resize(static_cast<size_t>(end - values.data()));
    return values;
}

std::vector<YTime> TreeTimes(YFCurveNode* tree)
{
    std::vector<YTime> times{YTime(0), YTime(YTime::kTicksPerSecond / 3), YTime(5 * YTime::kTicksPerSecond)};
    YTime start(YTime::kInfinite), stop(YTime::kMinusInfinite);
    tree->GetKeyTimeRange(start, stop);
    if (start <= stop && start.Get() > YTime::kMinusInfinite / 2 && stop.Get() < YTime::kInfinite / 2) {
        times.push_back(start);
        times.push_back(stop);
        times.push_back(YTime(start.Get() / 2 + stop.Get() / 2));
        times.push_back(YTime(start.Get() - YTime::kTicksPerSecond));
        times.push_back(YTime(stop.Get() + YTime::kTicksPerSecond));
        YTime next;
        tree->GetNextKeyTime(next, start);
        times.push_back(next);
    }
    return times;
}

bool SameValues(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i]))))
            return false;
    return true;
}

void PrintValues(const char* title, const std::vector<double>& values)
{
    std::fprintf(stderr, "  %s:", title);
    for (double v : values)
        std::fprintf(stderr, " %.9g", v);
    std::fprintf(stderr, "\n");
}

// The tree's shape, one node a line: name, layer id and type, curve.
void PrintTree(const YFCurveNode* node, int depth)
{
    if (!node || depth > 40)
        return;
    std::fprintf(stderr, "%*s\"%s\" id %d type %d%s%s\n", 2 * depth + 2, "", node->GetName(), node->GetLayerId(),
                 node->GetLayerType(), node->GetFCurve() ? " curve" : "", node->GetTimeWarp() ? " warped" : "");
    for (int i = 0; i < node->GetChildCount(); ++i)
        PrintTree(node->GetChild(i), depth + 1);
    if (node->GetLayer()) {
        std::fprintf(stderr, "%*slayer:\n", 2 * depth + 2, "");
        PrintTree(node->GetLayer(), depth + 1);
    }
}

// Evaluations with candidates hold the total of the node they evaluate, and
// a later evaluation at the same time answers what was held, which must be
// every value the first one wrote: trees are compared in the same state,
// each evaluated once before.
constexpr int kCandidateMode = 1;

void CheckSameValues(YFCurveNode* written, YFCurveNode* read, YTime t, int mode)
{
    if (mode == kCandidateMode) {
        static_cast<void>(Evaluate(written, t, mode));
        static_cast<void>(Evaluate(read, t, mode));
    }
    const std::vector<double> before = Evaluate(written, t, mode);
    const std::vector<double> after = Evaluate(read, t, mode);
    if (SameValues(before, after))
        return;
    std::fprintf(stderr, "at %lld ticks, evaluation %d:\n", static_cast<long long>(t.Get()), mode);
    PrintValues("written", before);
    PrintValues("read", after);
    std::fprintf(stderr, "written tree:\n");
    PrintTree(written, 0);
    std::fprintf(stderr, "read tree:\n");
    PrintTree(read, 0);
    moxfuzz::Fail("a tree evaluates differently after going through a file");
}

void Exercise(YFCurveNode* tree, const std::vector<YTime>& times)
{
    static_cast<void>(tree->KeyGetCount(true));
    YTime start, stop;
    static_cast<void>(tree->GetAnimationInterval(start, stop));
    for (const YTime t : times)
        for (int mode = 0; mode < 5; ++mode) {
            const std::vector<double> first = Evaluate(tree, t, mode);
            const std::vector<double> again = Evaluate(tree, t, mode);
            if (!SameValues(first, again)) {
                std::fprintf(stderr, "at %lld ticks, evaluation %d:\n", static_cast<long long>(t.Get()), mode);
                PrintValues("first", first);
                PrintValues("again", again);
                PrintTree(tree, 0);
                moxfuzz::Fail("evaluating a tree again at the same time gives other values");
            }
        }
}

std::string WriteTake(const Take& take, YFCurveNode* ownWarp, bool binary)
{
    const std::string path = moxfuzz::ScratchFolder() + "/take.mox";
    WarpTable table(ownWarp, take.warp);
    YMoxFieldFile out;
    if (!out.ProjectCreate(path.c_str(), binary))
        moxfuzz::Fail("no scratch file for the take");
    take.warp->Store(out, false, false, false, nullptr, true, false);
    for (const YFCurveNodePtr& tree : take.trees)
        tree->Store(out, false, false, false, nullptr, true, false);
    if (!out.ProjectClose())
        moxfuzz::Fail("the take could not be written");
    return path;
}

// The same bytes read into a transform tree that is there already.
void ReadIntoTransform(const uint8_t* data, size_t size, YFCurveNode* ownWarp)
{
    YMoxFieldFile file;
    if (!file.OpenMemory(data, static_cast<int64_t>(size)))
        return;
    YFCurveNodePtr top(YFCurveNode::Create("Cube", nullptr));
    for (const char* type : {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"}) {
        YFCurveNode* child = YFCurveNode::CreateForDataType(YDataType::Find(type), type);
        child->EnsureFCurves();
        top->AddChild(child);
    }
    top->GetChild(0)->AddLayer(1);
    WarpTable table(ownWarp, nullptr);
    for (int i = 0; i < kMaxTrees && YFCurveNode::RetrieveChild(file, top.get(), false, true, true); ++i) {
    }
    static_cast<void>(file.ProjectClose());
    Exercise(top.get(), TreeTimes(top.get()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The holder's reference is the warp's last one: it goes with the holder.
    YFCurveNode* const ownWarp = MakeOwnWarp();
    WarpHolder ownHolder(ownWarp);
    ReadIntoTransform(data, size, ownWarp);

    Take take;
    {
        YMoxFieldFile file;
        if (!file.OpenMemory(data, static_cast<int64_t>(size)))
            return 0;
        ReadTake(file, ownWarp, take);
    }
    if (!take.warp)
        return 0;
    std::vector<std::vector<YTime>> times;
    for (const YFCurveNodePtr& tree : take.trees) {
        times.push_back(TreeTimes(tree.get()));
        Exercise(tree.get(), times.back());
    }

    for (const bool binary : {true, false}) {
        const std::string path = WriteTake(take, ownWarp, binary);
        YMoxFieldFile in;
        if (!in.ProjectOpen(path.c_str()))
            moxfuzz::Fail("a written take does not open again");
        Take back;
        ReadTake(in, ownWarp, back);
        if (!back.warp || back.trees.size() != take.trees.size())
            moxfuzz::Fail("a written take reads back with other trees");
        for (size_t i = 0; i < take.trees.size(); ++i)
            for (const YTime t : times[i])
                for (int mode = 0; mode < 5; ++mode)
                    CheckSameValues(take.trees[i].get(), back.trees[i].get(), t, mode);
    }

    YFCurveFilterKeyReducer reducer;
    reducer.SetPrecision(size % 2 ? 0.01 : 0.0);
    reducer.SetSynchronizeKeys(true);
    for (size_t i = 0; i < take.trees.size(); ++i) {
        static_cast<void>(reducer.Apply(*take.trees[i], true));
        Exercise(take.trees[i].get(), TreeTimes(take.trees[i].get()));
    }
    return 0;
}
