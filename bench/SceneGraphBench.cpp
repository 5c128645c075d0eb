// The scene graph at scale: a tree of nodes made, searched, rearranged and
// torn down through the object manager, each step beside the plainest store
// of the same tree, and what a node costs in memory.
//
// A scene of N nodes (100,000, and 10,000 to show the growth) forms one
// tree of depth 20: node 0 is the root, node i sits at depth 1 + (i - 1) % 19
// under a node of the depth above picked by a hash. Each node carries a
// null attribute and a few keys on the translation, rotation and scaling
// curves of its default take. The steps, each timed:
//   - build: nodes made, attached, keyed and joined into the tree;
//   - find: every name looked up through the manager (the fastest of three
//     passes);
//   - evaluate: every node's global matrix at each of 100 times spread over
//     the keys, through the node's own evaluation with its caches, nodes in
//     build order (parents first) for each time in turn;
//   - reparent: every node but the root moved under another node of the
//     depth above (a legal place: depths never change, so no node lands in
//     its own sub-tree);
//   - teardown: the manager destroys the tree from its root.
// The anchors: a flat array of records (name, parent, first child, next and
// previous sibling) built and relinked the same way, and a hash map of the
// same names for the lookups. The evaluation's anchor works on the same
// array: at each time every record's translation, rotation and scaling from
// its keys (linear between them), its local matrix made from them and the
// product with its parent's global matrix, stored in a flat array of global
// matrices, parents first. Memory is the resident size per node (node,
// properties, attribute, default take, no keys) over 100,000 nodes.
//
// Growth is the 100,000-node time over the 10,000-node time (10 when
// linear); that figure is held to the target. A scene of 100,000 nodes spans
// far more memory than one of 10,000, and a read at a random place of the
// larger heap costs more (page walks and caches), which the anchors' own
// growth shows. As a further view, the growth against ten trees of 10,000
// nodes, each in a manager of its own, built and used in turn node by node
// (torn down one after another), is printed beside it, with the anchors':
// as many nodes in as much memory, each operation on a tree and an index a
// tenth the size, so that it shows the code's own growth apart from the
// memory's.
// Every figure comes from a process of its own; medians of the rounds.
// Times at the two sizes also measure the machine: how far its caches reach
// and, on a virtual machine, how fast its host hands out fresh memory, which
// can change between two runs of the same program. The instruction count of
// each step does not: --instructions runs both sizes under callgrind
// (valgrind) and prints each step's instructions per node and their growth,
// the work the code does apart from what the memory costs (a run of some
// minutes).
//
//   SceneGraphBench [--rounds=N]          (figures, then where a node's bytes go)
//   SceneGraphBench --breakdown-only
//   SceneGraphBench --instructions
//   SceneGraphBench --figure=NAME         (one run: scene<N>, scene<N>x<copies>,
//                                          anchor<N>, memory)
#include <malloc.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define SCENE_BENCH_STEP_MARKS 1
#endif

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "bench/BenchSupport.h"
#include "kernel/YMatrix.h"
#include "kernel/YTime.h"
#include "kernel/YVector.h"
#include "object/YMoxUserProperty.h"
#include "object/YPlugRef.h"
#include "object/YPropertyObjectList.h"
#include "object/YTypedProperty.h"
#include "scene/YMoxObjectFactories.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeLimits.h"
#include "scene/node/YMoxNodeProperties.h"

namespace {

constexpr int kLargeScene = 100000;
constexpr int kSmallScene = 10000;
constexpr int kDepth = 20;
constexpr int kKeysPerCurve = 3;
// Ticks between two keys of a curve.
constexpr int64_t kKeyStep = 1539538600LL;
// Times every global matrix is evaluated at, spread over the keys.
constexpr int kEvaluationTimes = 100;
// Lookups are short and the machine is shared: the fastest of a few passes.
constexpr int kFindPasses = 3;
constexpr double kNodeBudget = 8192;

// A null attribute, made through the mesh record as the attribute layer's
// own classes will be, so that the manager owns it.
class BenchNull : public YMoxNodeAttribute {
public:
    explicit BenchNull(YMoxObjectManager* manager) : YMoxNodeAttribute(manager) {}
    int GetAttributeType() const override { return eMoxAttributeNull; }
};

void FillAttributeRecord()
{
    GetObjectFactories().mesh = {[](YMoxObjectManager* m) -> YMoxNodeAttribute* { return new BenchNull(m); },
                                 [](YMoxNodeAttribute* a) { return a; }};
}

uint32_t Hash(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// The shape of the tree: each node's depth, its parent when built and the
// parent it moves to, and its name.
struct TreeShape {
    std::vector<std::string> names;
    std::vector<int> parent;
    std::vector<int> newParent;
};

TreeShape MakeShape(int count)
{
    TreeShape shape;
    shape.names.reserve(static_cast<size_t>(count));
    shape.parent.assign(static_cast<size_t>(count), -1);
    shape.newParent.assign(static_cast<size_t>(count), -1);
    std::vector<std::vector<int>> atDepth(kDepth);
    for (int i = 0; i < count; ++i) {
        shape.names.push_back("Node" + std::to_string(Hash(static_cast<uint32_t>(i)) % 1000003) + "_" +
                              std::to_string(i));
        const int depth = i == 0 ? 0 : 1 + (i - 1) % (kDepth - 1);
        if (i > 0) {
            const std::vector<int>& above = atDepth[static_cast<size_t>(depth - 1)];
            shape.parent[static_cast<size_t>(i)] = above[Hash(static_cast<uint32_t>(i)) % above.size()];
        }
        atDepth[static_cast<size_t>(depth)].push_back(i);
    }
    for (int i = 1; i < count; ++i) {
        const int depth = 1 + (i - 1) % (kDepth - 1);
        const std::vector<int>& above = atDepth[static_cast<size_t>(depth - 1)];
        shape.newParent[static_cast<size_t>(i)] = above[Hash(static_cast<uint32_t>(i) ^ 0x9e3779b9U) % above.size()];
    }
    return shape;
}

struct Steps {
    double build = 0, find = 0, evaluate = 0, reparent = 0, teardown = 0;
};

// Under callgrind, writes out the instructions since the last mark as a dump
// named after the step; elsewhere (and without callgrind's header) nothing.
// Marks lie outside the timed stretches.
void MarkStep(const char* step)
{
#ifdef SCENE_BENCH_STEP_MARKS
    CALLGRIND_DUMP_STATS_AT(step);
#else
    (void)step;
#endif
}

// The t-th of the times of the evaluation step, from the first key to the
// last.
YTime EvaluationTime(int t)
{
    return YTime(static_cast<int64_t>(t) * (kKeysPerCurve - 1) * kKeyStep / (kEvaluationTimes - 1));
}

// --- the scene -------------------------------------------------------------------------

void KeyTransformCurves(YMoxNode* node, int i)
{
    static const char* const kCurves[] = {"Transform/T/X", "Transform/T/Y", "Transform/T/Z",
                                          "Transform/R/X", "Transform/R/Y", "Transform/R/Z",
                                          "Transform/S/X", "Transform/S/Y", "Transform/S/Z"};
    YFCurveNode* root = node->GetDefaultTakeNode()->GetCurveNode();
    for (const char* path : kCurves) {
        YFCurve* curve = root->Find(path)->GetFCurve();
        for (int k = 0; k < kKeysPerCurve; ++k) {
            const int at = curve->KeyInsert(YTime(static_cast<int64_t>(k) * kKeyStep));
            if (at >= 0)
                curve->KeySetValue(at, static_cast<float>(i % 97 + k));
        }
    }
}

// One of the trees of a run: its manager and its nodes by shape index.
// Each tree has its own copies of the names, as each large tree's names
// are its own.
struct SceneCopy {
    std::unique_ptr<YMoxObjectManager> manager;
    std::vector<YMoxNode*> nodes;
    std::vector<std::string> names;
};

// copies trees of count nodes, each in a manager of its own, made and used
// in turn node by node, so that their nodes lie mixed in memory as those of
// one large tree do; torn down one after another. The times cover them all.
Steps RunScene(int count, int copies)
{
    FillAttributeRecord();
    const TreeShape shape = MakeShape(count);
    std::vector<SceneCopy> scenes(static_cast<size_t>(copies));
    for (SceneCopy& scene : scenes) {
        scene.manager = std::make_unique<YMoxObjectManager>();
        scene.nodes.resize(static_cast<size_t>(count));
        scene.names = shape.names;
    }
    MarkStep("setup");
    Steps s;
    bench::Clock::time_point start = bench::Clock::now();
    for (int i = 0; i < count; ++i) {
        for (SceneCopy& scene : scenes) {
            YMoxNode* node = scene.manager->CreateNode(scene.names[static_cast<size_t>(i)].c_str());
            (void)node->SetNodeAttribute(scene.manager->CreateMesh());
            KeyTransformCurves(node, i);
            if (i > 0 && !scene.nodes[static_cast<size_t>(shape.parent[static_cast<size_t>(i)])]->AddChild(node))
                std::abort();
            scene.nodes[static_cast<size_t>(i)] = node;
        }
    }
    s.build = bench::SecondsSince(start);
    MarkStep("build");

    s.find = bench::BestOf(kFindPasses, [&] {
        for (int i = 0; i < count; ++i)
            for (SceneCopy& scene : scenes)
                if (scene.manager->FindNode(scene.names[static_cast<size_t>(i)].c_str(), 0) !=
                    scene.nodes[static_cast<size_t>(i)])
                    std::abort();
    });
    MarkStep("find");

    // Each matrix read, so that none is left unasked.
    double sum = 0;
    start = bench::Clock::now();
    for (int t = 0; t < kEvaluationTimes; ++t) {
        const YTime time = EvaluationTime(t);
        for (int i = 0; i < count; ++i)
            for (SceneCopy& scene : scenes)
                sum += scene.nodes[static_cast<size_t>(i)]->GetGlobalMatrix(time).Get(3, 0);
    }
    s.evaluate = bench::SecondsSince(start);
    MarkStep("evaluate");
    benchmark::DoNotOptimize(sum);

    start = bench::Clock::now();
    for (int i = 1; i < count; ++i) {
        const size_t child = static_cast<size_t>(i);
        const size_t parent = static_cast<size_t>(shape.newParent[child]);
        for (SceneCopy& scene : scenes)
            if (!scene.nodes[parent]->AddChild(scene.nodes[child]))
                std::abort();
    }
    s.reparent = bench::SecondsSince(start);
    MarkStep("reparent");

    start = bench::Clock::now();
    for (SceneCopy& scene : scenes)
        if (!scene.manager->DestroyNode(scene.nodes[0], true) || scene.manager->GetNodeCount() != 0)
            std::abort();
    s.teardown = bench::SecondsSince(start);
    MarkStep("teardown");
    return s;
}

// --- the anchor: a flat array tree and a hash map -----------------------------------------

struct FlatNode {
    std::string name;
    int parent = -1, firstChild = -1, next = -1, previous = -1;
    float keys[9 * kKeysPerCurve];
};

void Unlink(std::vector<FlatNode>& tree, int i)
{
    FlatNode& node = tree[static_cast<size_t>(i)];
    if (node.previous >= 0)
        tree[static_cast<size_t>(node.previous)].next = node.next;
    else if (node.parent >= 0)
        tree[static_cast<size_t>(node.parent)].firstChild = node.next;
    if (node.next >= 0)
        tree[static_cast<size_t>(node.next)].previous = node.previous;
    node.parent = node.next = node.previous = -1;
}

void Link(std::vector<FlatNode>& tree, int i, int parent)
{
    FlatNode& node = tree[static_cast<size_t>(i)];
    node.parent = parent;
    node.next = tree[static_cast<size_t>(parent)].firstChild;
    if (node.next >= 0)
        tree[static_cast<size_t>(node.next)].previous = i;
    tree[static_cast<size_t>(parent)].firstChild = i;
}

// The value of a record's curve (0 .. 8: T, R, S, each X, Y, Z) at a time:
// linear between its keys, kKeyStep apart from time 0.
double FlatValue(const FlatNode& node, int curve, int64_t ticks)
{
    const float* keys = node.keys + curve * kKeysPerCurve;
    const int64_t span = (kKeysPerCurve - 1) * kKeyStep;
    if (ticks >= span)
        return keys[kKeysPerCurve - 1];
    const int64_t k = ticks / kKeyStep;
    const double f = static_cast<double>(ticks - k * kKeyStep) / static_cast<double>(kKeyStep);
    return keys[k] + (keys[k + 1] - keys[k]) * f;
}

// Every record's global matrix at each of the times, parents first (the
// records are in build order, where a parent comes before its children).
double EvaluateAnchor(const std::vector<FlatNode>& tree)
{
    std::vector<YMoxXMatrix> global(tree.size());
    YMoxXMatrix local;
    double sum = 0;
    const bench::Clock::time_point start = bench::Clock::now();
    for (int t = 0; t < kEvaluationTimes; ++t) {
        const int64_t ticks = EvaluationTime(t).Get();
        for (size_t i = 0; i < tree.size(); ++i) {
            const FlatNode& node = tree[i];
            YVector4 parts[3];
            for (int p = 0; p < 3; ++p)
                parts[p] = YVector4(FlatValue(node, 3 * p, ticks), FlatValue(node, 3 * p + 1, ticks),
                                    FlatValue(node, 3 * p + 2, ticks), 0.0);
            local.SetTRS(parts[0], parts[1], parts[2]);
            if (node.parent >= 0)
                MatrixMultAffine(global[i], global[static_cast<size_t>(node.parent)], local);
            else
                global[i] = local;
            sum += global[i].Get(3, 0);
        }
    }
    const double seconds = bench::SecondsSince(start);
    benchmark::DoNotOptimize(sum);
    return seconds;
}

Steps RunAnchor(int count)
{
    const TreeShape shape = MakeShape(count);
    Steps s;
    bench::Clock::time_point start = bench::Clock::now();
    std::vector<FlatNode> tree;
    std::unordered_map<std::string, int> byName;
    for (int i = 0; i < count; ++i) {
        tree.emplace_back();
        tree.back().name = "Model::" + shape.names[static_cast<size_t>(i)];
        // Every curve's keys as the scene's: i % 97 + the key's index.
        for (int k = 0; k < 9 * kKeysPerCurve; ++k)
            tree.back().keys[k] = static_cast<float>(i % 97 + k % kKeysPerCurve);
        if (i > 0)
            Link(tree, i, shape.parent[static_cast<size_t>(i)]);
        byName.emplace(shape.names[static_cast<size_t>(i)], i);
    }
    s.build = bench::SecondsSince(start);

    s.find = bench::BestOf(kFindPasses, [&] {
        for (int i = 0; i < count; ++i)
            if (byName.find(shape.names[static_cast<size_t>(i)])->second != i)
                std::abort();
    });

    s.evaluate = EvaluateAnchor(tree);

    start = bench::Clock::now();
    for (int i = 1; i < count; ++i) {
        Unlink(tree, i);
        Link(tree, i, shape.newParent[static_cast<size_t>(i)]);
    }
    s.reparent = bench::SecondsSince(start);
    benchmark::DoNotOptimize(tree.data());

    start = bench::Clock::now();
    for (int i = count - 1; i >= 0; --i)
        byName.erase(shape.names[static_cast<size_t>(i)]);
    std::vector<FlatNode>().swap(tree);
    s.teardown = bench::SecondsSince(start);
    return s;
}

// --- memory -------------------------------------------------------------------------------

// Resident bytes per node: a node with its attribute and default take.
double NodeBytes()
{
    FillAttributeRecord();
    const TreeShape shape = MakeShape(kLargeScene);
    YMoxObjectManager manager;
    // The first node makes the shared records and tables.
    (void)manager.CreateNode("Warm");
    const double before = bench::ResidentBytes();
    for (int i = 0; i < kLargeScene; ++i) {
        YMoxNode* node = manager.CreateNode(shape.names[static_cast<size_t>(i)].c_str());
        (void)node->SetNodeAttribute(manager.CreateMesh());
    }
    const double bytes = (bench::ResidentBytes() - before) / kLargeScene;
    return bytes;
}

// --- where a node's bytes go ----------------------------------------------------------------

size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

// Heap per repetition of make, over kSample repetitions.
template <class Make>
double HeapPer(int sample, Make make)
{
    const size_t before = HeapInUse();
    for (int i = 0; i < sample; ++i)
        make(i);
    return static_cast<double>(HeapInUse() - before) / sample;
}

// What the properties of a set cost, piece by piece: the set object with
// its member properties and the values of the plain properties not made,
// the properties made at run time (a heap object each), one handle cell per
// property made, and the rest of the measured heap: the property list with
// its name index and the object lists' class filters. Nothing is made here.
void ReportPropertyPieces(YMoxNodeProperties& set, double setHeap)
{
    const int count = set.GetPropertyCount();
    double separate = 0;
    int separateCount = 0;
    int slotCount = 0;
    for (int i = 0; i < count; ++i) {
        if (set.IsPropertySlot(i)) {
            ++slotCount;
            continue;
        }
        YProperty* property = set.GetProperty(i);
        if (property && property->TestDefinitionFlag(YPropertyDef::kSeparateObject)) {
            separate += static_cast<double>(malloc_usable_size(property) + sizeof(size_t));
            ++separateCount;
        }
    }
    const double object = static_cast<double>(sizeof(YMoxNodeProperties));
    const double cells = static_cast<double>((count - slotCount + 1) * sizeof(YHandleCell));
    std::printf("Property set by piece (%d properties; bytes per set, then per property):\n", count);
    std::printf("  set object, %2d members and %2d values not made    %8.0f %6.1f\n",
                count - separateCount - slotCount, slotCount, object, object / count);
    std::printf("  %2d properties made at run time (heap objects)    %8.0f %6.1f\n", separateCount, separate,
                separate / count);
    std::printf("  handle cells (one per property and the set)      %8.0f %6.1f\n", cells, cells / count);
    const double rest = setHeap - object - separate - cells;
    std::printf("  property list, its name index, class filters     %8.0f %6.1f\n", rest, rest / count);
    std::printf("  total (heap in use per set)                      %8.0f %6.1f\n", setHeap, setHeap / count);
}

// Channels and curves of a channel tree.
void CountChannels(const YFCurveNode* node, int& channels, int& curves)
{
    ++channels;
    if (node->GetFCurve())
        ++curves;
    for (int i = 0; i < node->GetChildCount(); ++i)
        CountChannels(node->GetChild(i), channels, curves);
}

// A take node's bytes by part: its channels (node object and record), their
// curves, and the rest (child lists, the take node object, its list slot).
void ReportTakeNode(const YMoxTakeNode& take, double takeBytes, double channelBytes, double curveBytes)
{
    int channels = 0, curves = 0;
    CountChannels(take.GetCurveNode(), channels, curves);
    std::printf("Take node without keys (%d channels, %d curves):\n", channels, curves);
    std::printf("  channels     %2d x %4.0f                        %8.0f\n", channels, channelBytes,
                channels * channelBytes);
    std::printf("  curves       %2d x %4.0f                        %8.0f\n", curves, curveBytes, curves * curveBytes);
    std::printf("  child lists, take node object, list slot       %8.0f\n",
                takeBytes - channels * channelBytes - curves * curveBytes);
}

void ReportBreakdown()
{
    constexpr int kSample = 2000;
    FillAttributeRecord();
    YMoxObjectManager manager;
    (void)manager.CreateNode("Warm");
    std::vector<YMoxNode*> nodes;
    const double node = HeapPer(kSample, [&](int i) {
        nodes.push_back(manager.CreateNode(("Node" + std::to_string(i)).c_str()));
    });
    const double attribute =
        HeapPer(kSample, [&](int i) { (void)nodes[static_cast<size_t>(i)]->SetNodeAttribute(manager.CreateMesh()); });
    std::vector<YPlugPtr<YMoxNodeProperties>> sets;
    sets.reserve(kSample);
    const double set = HeapPer(kSample, [&](int) {
        sets.emplace_back(new YMoxNodeProperties(nullptr));
        sets.back()->ResetTransformProperties();
    });
    std::vector<std::unique_ptr<YMoxNodeLimits>> limits;
    limits.reserve(kSample);
    const double limit =
        HeapPer(kSample, [&](int i) { limits.push_back(std::make_unique<YMoxNodeLimits>(sets[static_cast<size_t>(i)].get())); });
    const double take = HeapPer(kSample, [&](int i) { (void)nodes[static_cast<size_t>(i)]->AddTakeNode("Extra"); });
    const int users = nodes[0]->GetUserPropertyCount();
    YProperty* property = nodes[0]->GetNodeProperties()->GetProperty(0);
    const double handle = HeapPer(kSample, [&](int) { (void)manager.CreateUserProperty(property); });
    // A node's handles are made when first asked for: their cost once all are.
    const double user = HeapPer(kSample, [&](int i) {
        for (int k = 0; k < users; ++k)
            (void)nodes[static_cast<size_t>(i)]->GetUserProperty(k);
    });
    // The pieces a default take is made of, each empty.
    std::vector<YFCurve*> curves;
    curves.reserve(kSample);
    const double curve = HeapPer(kSample, [&](int) { curves.push_back(YFCurve::Create()); });
    for (YFCurve* made : curves)
        YFCurve::Destroy(made);
    std::vector<YFCurveNodePtr> channels;
    channels.reserve(kSample);
    const double channel = HeapPer(kSample, [&](int) { channels.emplace_back(YFCurveNode::Create("X", nullptr)); });

    std::printf("\nWhere a node's bytes go (heap in use per node, allocator count, %d nodes):\n", kSample);
    std::printf("  node with its default take (CreateNode)      %8.0f\n", node);
    std::printf("    property set (54 properties, pivot sets)   %8.0f\n", set);
    std::printf("    a take node with its channels              %8.0f\n", take);
    std::printf("    the rest (node object %zu bytes, lists,     %8.0f\n", sizeof(YMoxNode), node - set - take);
    std::printf("      %2d pending user-property entries)\n", users);
    std::printf("  null attribute, attached                     %8.0f\n", attribute);
    std::printf("  limits, made when first used                 %8.0f\n", limit);
    std::printf("  %2d user property handles, once all asked for %8.0f\n", users, user);
    std::printf("    (with the plain properties they make)\n");
    std::printf("Pieces (heap per object, allocator count; object sizes in bytes):\n");
    std::printf("  empty curve (YFCurve %zu)                    %8.0f\n", sizeof(YFCurve), curve);
    std::printf("  empty channel (YFCurveNode %zu, record %zu)   %8.0f\n", sizeof(YFCurveNode),
                sizeof(YFCurveNodeRecord), channel);
    std::printf("  user property handle (%zu)                    %8.0f\n", sizeof(YMoxUserProperty), handle);
    ReportTakeNode(*nodes[0]->GetDefaultTakeNode(), take, channel, curve);
    std::printf("  property members: bool %zu, double %zu, vector %zu, object list %zu\n",
                sizeof(YTypedProperty<bool>), sizeof(YTypedProperty<double>),
                sizeof(YTypedProperty<YPropertyKind::Vector3D>), sizeof(YPropertyObjectList));
    std::printf("  node object %zu, property set object %zu, take node object %zu\n", sizeof(YMoxNode),
                sizeof(YMoxNodeProperties), sizeof(YMoxTakeNode));
    ReportPropertyPieces(*sets.front(), set);
}

// --- figures --------------------------------------------------------------------------------

int RunFigure(const std::string& figure)
{
    if (figure == "memory") {
        std::printf("%.9g\n", NodeBytes());
        return 0;
    }
    Steps s;
    if (figure.compare(0, 5, "scene") == 0) {
        const size_t copies = figure.find('x');
        s = RunScene(std::atoi(figure.c_str() + 5),
                     copies == std::string::npos ? 1 : std::atoi(figure.c_str() + copies + 1));
    }
    else if (figure.compare(0, 6, "anchor") == 0)
        s = RunAnchor(std::atoi(figure.c_str() + 6));
    else
        return 1;
    std::printf("%.9g %.9g %.9g %.9g %.9g\n", s.build, s.find, s.evaluate, s.reparent, s.teardown);
    return 0;
}

struct Medians {
    std::vector<double> build, find, evaluate, reparent, teardown;
    Steps Median() const
    {
        return {bench::Median(build), bench::Median(find), bench::Median(evaluate), bench::Median(reparent),
                bench::Median(teardown)};
    }
};

bool Measure(const std::string& self, const std::string& figure, Medians& into)
{
    Steps s;
    if (!bench::ReadFreshRun(self, figure.c_str(), {&s.build, &s.find, &s.evaluate, &s.reparent, &s.teardown}))
        return false;
    into.build.push_back(s.build);
    into.find.push_back(s.find);
    into.evaluate.push_back(s.evaluate);
    into.reparent.push_back(s.reparent);
    into.teardown.push_back(s.teardown);
    return true;
}

void PrintSteps(int count, const Steps& scene, const Steps& anchor)
{
    const double ns = 1e9 / count;
    std::printf("%d nodes (ns per node; evaluate: per node and time):\n", count);
    bench::PrintRatio("build", {"scene", scene.build * ns}, {"flat array", anchor.build * ns});
    bench::PrintTarget("find by name", {"manager", scene.find * ns}, {"hash map", anchor.find * ns}, "ns", 1,
                       bench::AtMost(3));
    // One global matrix per node and time.
    bench::PrintRatio("evaluate", {"node", scene.evaluate * ns / kEvaluationTimes},
               {"flat array", anchor.evaluate * ns / kEvaluationTimes});
    bench::PrintRatio("reparent", {"scene", scene.reparent * ns}, {"flat array", anchor.reparent * ns});
    bench::PrintRatio("teardown", {"manager", scene.teardown * ns}, {"flat array", anchor.teardown * ns});
}

// The growth held to the target: the large tree's time over the small
// tree's; then the growth against ten small trees in as much memory, and the
// anchor's growth.
void PrintGrowth(const Steps& large, const Steps& smallTen, const Steps& small, const Steps& anchorLarge,
                 const Steps& anchorSmall)
{
    constexpr double kTimes = static_cast<double>(kLargeScene) / kSmallScene;
    std::printf("Growth, %d-node time over %d-node time (10 when linear); then against ten %d-node trees in as "
                "much memory, and the anchor's:\n",
                kLargeScene, kSmallScene, kSmallScene);
    const auto row = [&](const char* step, double Steps::*time) {
        const double growth = large.*time / (small.*time);
        std::printf("  %-13s %6.2f  target <= 12.00: %-7s  ten trees %6.2f  anchor %6.2f\n", step, growth,
                    bench::Verdict(growth <= 12.0), kTimes * (large.*time) / (smallTen.*time),
                    anchorLarge.*time / (anchorSmall.*time));
    };
    row("build", &Steps::build);
    row("find by name", &Steps::find);
    row("evaluate", &Steps::evaluate);
    row("reparent", &Steps::reparent);
    row("teardown", &Steps::teardown);
}

int ReportFigures(const std::string& self, int rounds)
{
    const std::string large = std::to_string(kLargeScene), small = std::to_string(kSmallScene);
    const std::string smallTen = small + "x" + std::to_string(kLargeScene / kSmallScene);
    Medians sceneLarge, anchorLarge, sceneSmall, anchorSmall, sceneSmallTen;
    std::vector<double> memory;
    for (int r = 0; r < rounds; ++r) {
        double bytes = 0;
        if (!Measure(self, "scene" + large, sceneLarge) || !Measure(self, "anchor" + large, anchorLarge) ||
            !Measure(self, "scene" + small, sceneSmall) || !Measure(self, "anchor" + small, anchorSmall) ||
            !Measure(self, "scene" + smallTen, sceneSmallTen) ||
            !bench::ReadFreshRun(self, "memory", {&bytes})) {
            std::printf("round %d failed\n", r);
            return 1;
        }
        memory.push_back(bytes);
    }
    std::printf("Scene graph, tree of depth %d, medians of %d rounds, each figure in a fresh process (%s)\n",
                kDepth, rounds, bench::RatioNote());
    PrintSteps(kLargeScene, sceneLarge.Median(), anchorLarge.Median());
    PrintSteps(kSmallScene, sceneSmall.Median(), anchorSmall.Median());
    PrintGrowth(sceneLarge.Median(), sceneSmallTen.Median(), sceneSmall.Median(), anchorLarge.Median(),
                anchorSmall.Median());
    const double perNode = bench::Median(memory);
    std::printf("Memory: %.0f resident bytes per node (node, properties, null attribute, default take, no keys), "
                "budget %.0f: %s\n",
                perNode, kNodeBudget, bench::Verdict(perNode <= kNodeBudget));
    return 0;
}

// --- instructions per step, under callgrind ---------------------------------------------

// The steps a scene run marks, with the field of each.
struct StepField {
    const char* name;
    double Steps::*field;
};
constexpr StepField kStepFields[] = {{"build", &Steps::build},
                                     {"find", &Steps::find},
                                     {"evaluate", &Steps::evaluate},
                                     {"reparent", &Steps::reparent},
                                     {"teardown", &Steps::teardown}};

// Runs the scene of count nodes under callgrind and reads the instructions
// of each step from the dumps its marks wrote (".1", ".2", ... after the
// output file's name, each naming its mark). Null when every step was
// counted, else what went wrong.
const char* CountInstructions(const std::string& self, int count, Steps& into)
{
    const std::string out = bench::ScratchFile("callgrind_scene" + std::to_string(count));
    const std::string command = "valgrind --tool=callgrind --callgrind-out-file='" + out + "' '" + self +
                                "' --figure=scene" + std::to_string(count) + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    static const std::string kTrigger = "desc: Trigger: Client Request: ";
    static const std::string kSummary = "summary: ";
    for (const StepField& s : kStepFields)
        into.*s.field = -1;
    for (int dump = 1;; ++dump) {
        const std::string name = out + "." + std::to_string(dump);
        std::ifstream in(name);
        if (!in)
            break;
        std::string line, step;
        double instructions = -1;
        while (std::getline(in, line)) {
            if (line.compare(0, kTrigger.size(), kTrigger) == 0)
                step = line.substr(kTrigger.size());
            else if (line.compare(0, kSummary.size(), kSummary) == 0)
                instructions = std::atof(line.c_str() + kSummary.size());
        }
        in.close();
        std::remove(name.c_str());
        for (const StepField& s : kStepFields)
            if (step == s.name)
                into.*s.field = instructions;
    }
    std::remove(out.c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        return "valgrind was not found";
    if (status != 0)
        return "the run under valgrind failed";
    for (const StepField& s : kStepFields)
        if (into.*s.field < 0)
            return "a step's count is missing";
    return nullptr;
}

int ReportInstructions(const std::string& self)
{
#ifndef SCENE_BENCH_STEP_MARKS
    std::printf("this program was built without valgrind/callgrind.h: its steps are not marked\n");
    return 1;
#endif
    Steps large, small;
    const char* failed = CountInstructions(self, kSmallScene, small);
    if (!failed)
        failed = CountInstructions(self, kLargeScene, large);
    if (failed) {
        std::printf("no instruction counts: %s\n", failed);
        return 1;
    }
    // Per node; find over its passes, evaluate per node and time.
    const auto per = [](const StepField& s, int count) {
        double units = count;
        if (s.field == &Steps::find)
            units *= kFindPasses;
        else if (s.field == &Steps::evaluate)
            units *= kEvaluationTimes;
        return units;
    };
    std::printf("Instructions per node under callgrind (find: per lookup; evaluate: per node and time), and their "
                "growth, %d-node count over %d-node count (10 when linear):\n",
                kLargeScene, kSmallScene);
    for (const StepField& s : kStepFields)
        std::printf("  %-9s %d nodes %12.1f   %d nodes %12.1f   growth %6.2f\n", s.name, kSmallScene,
                    small.*s.field / per(s, kSmallScene), kLargeScene, large.*s.field / per(s, kLargeScene),
                    large.*s.field / small.*s.field);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string figure = bench::FigureArgument(argc, argv);
    if (!figure.empty())
        return RunFigure(figure);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--breakdown-only") == 0) {
            ReportBreakdown();
            return 0;
        }
        if (std::strcmp(argv[i], "--instructions") == 0)
            return ReportInstructions(argv[0]);
    }
    const int result = ReportFigures(argv[0], bench::RoundsArgument(argc, argv));
    ReportBreakdown();
    return result;
}
