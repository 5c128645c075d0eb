// Evaluation of an animated chain, and the bytes of a node without keys,
// each figure in a fresh process.
//
//   ChainEvaluationBench [--rounds=N]
//   ChainEvaluationBench --figure=NAME   (one run of one figure)
//
// The chain is 20 nodes deep; each node's current take has keys on its nine
// T, R and S curves (cubic, auto tangents), a key every frame (as captured
// motion has them) or every ten frames. One call asks the deepest node for
// its global matrix at the next frame, so that no matrix of the chain is
// current: what a writer sampling every joint at every frame asks. Two
// anchors, measured in the same run over the same keys:
//   - products: the twenty affine products up the chain, local matrices
//     built once (what is left when nothing is evaluated);
//   - plain loop: flat arrays of each curve's prepared cubic segments (the
//     same interpolation, bit for bit), a walk from the previous segment,
//     the local matrices built with the kernel's math, multiplied up the
//     chain.
// Its result is checked against the library's at every frame.
//
// The bytes of a node are measured as the scene graph benchmark measures
// them: resident bytes per node over 100,000 nodes made by the manager, each
// with a null attribute and its default take, no keys; beside them the heap
// in use per node, which the machine's page handling does not move.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "bench/BenchSupport.h"
#include "kernel/YMatrix.h"
#include "scene/YMoxObjectFactories.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/node/YMoxNode.h"

namespace {

constexpr int kDepth = 20;
constexpr int kFrames = 999; // frames inside the keys, from 0
constexpr int kCalls = 200000;
constexpr int kNodes = 100000;
constexpr double kNodeBudget = 8192;
constexpr double kFrameRate = 30.0;

YTime Frame(int frame)
{
    YTime time;
    time.SetSecondDouble(frame / kFrameRate);
    return time;
}

// The nine transform curves of a take, T, R then S, each X, Y, Z.
void TransformCurves(YMoxTakeNode* take, YFCurve* curves[9])
{
    YFCurve* all[9] = {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(),
                       take->GetRotationX(),    take->GetRotationY(),    take->GetRotationZ(),
                       take->GetScalingX(),     take->GetScalingY(),     take->GetScalingZ()};
    for (int c = 0; c < 9; ++c)
        curves[c] = all[c];
}

// A chain of kDepth nodes, each with keys on its nine curves of a current take.
struct Chain {
    YMoxObjectManager manager;
    std::vector<YMoxNode*> nodes;   // root first
    std::vector<YFCurve*> curves;   // nine per node, in node order

    explicit Chain(int framesPerKey)
    {
        for (int n = 0; n < kDepth; ++n) {
            YMoxNode* node = manager.CreateNode("Joint");
            YMoxTakeNode* take = node->AddTakeNode("Take 001");
            if (!take || !node->SetCurrentTakeNodeByName("Take 001"))
                std::abort();
            YFCurve* nine[9];
            TransformCurves(take, nine);
            for (int c = 0; c < 9; ++c) {
                Key(nine[c], n, c, framesPerKey);
                curves.push_back(nine[c]);
            }
            if (!nodes.empty() && !nodes.back()->AddChild(node))
                std::abort();
            nodes.push_back(node);
        }
    }

    // Keys every framesPerKey frames around a value of the curve's kind.
    static void Key(YFCurve* curve, int node, int c, int framesPerKey)
    {
        const float base = c >= 6 ? 1.0f : c >= 3 ? 10.0f * static_cast<float>(c) : 0.5f * static_cast<float>(node);
        const float swing = c >= 6 ? 0.05f : c >= 3 ? 20.0f : 0.3f;
        for (int k = 0; k * framesPerKey <= kFrames; ++k) {
            const float wave = static_cast<float>((k * 7 + node * 3 + c) % 11) / 10.0f;
            YFCurveKey key;
            key.Set(Frame(k * framesPerKey), base + swing * wave, YFCurveKey::eInterpolationCubic,
                    YFCurveKey::eTangentAuto, 0.0f, 0.0f, YFCurveKey::eWeightedNone, 1.0f / 3, 1.0f / 3, 0.0f, 0.0f);
            curve->KeyAdd(Frame(k * framesPerKey), key);
        }
    }
};

// The frame of a call: the next one each call, through the keys and again.
int FrameOfCall(int call) { return call % kFrames; }

template <class Run>
double Timed(Run run)
{
    double sink = 0.0;
    const bench::Clock::time_point start = bench::Clock::now();
    for (int call = 0; call < kCalls; ++call)
        sink += run(call);
    const double seconds = bench::SecondsSince(start);
    if (sink == 1.2345)
        std::printf("#");
    return seconds;
}

// Seconds of kCalls global matrices of the deepest node, each at a new frame.
double EvaluateChain(int framesPerKey)
{
    Chain chain(framesPerKey);
    YMoxNode* leaf = chain.nodes.back();
    (void)leaf->GetGlobalMatrix(Frame(kFrames)); // caches made before timing
    return Timed([&](int call) { return leaf->GetGlobalMatrix(Frame(FrameOfCall(call))).Get(3, 0); });
}

// Seconds of the products alone: the local matrices built once.
double EvaluateProducts()
{
    Chain chain(1);
    std::vector<YMoxXMatrix> locals(kDepth);
    for (int n = 0; n < kDepth; ++n)
        locals[n] = chain.nodes[n]->GetLocalMatrix(Frame(1));
    YMoxXMatrix global;
    return Timed([&](int call) {
        global = locals[0];
        for (int n = 1; n < kDepth; ++n)
            MatrixMultAffine(global, global, locals[n]);
        locals[call % kDepth].Buffer()[13] += 1e-12; // each call differs for the compiler
        return global.Get(3, 0);
    });
}

// A curve as flat arrays: each segment prepared, and the start of each.
struct FlatCurve {
    std::vector<YFCurveCubicSegment> segments;
    std::vector<int64_t> starts;
    int hint = 0;

    explicit FlatCurve(const YFCurve& curve)
    {
        for (int k = 0; k + 1 < curve.KeyGetCount(); ++k) {
            YFCurveCubicSegment s;
            if (!curve.PrepareCubicSegment(k, &s))
                std::abort();
            segments.push_back(s);
            starts.push_back(s.start);
        }
    }
    // Inside the keys: the segment from the last one on, or from the start.
    float Value(int64_t t)
    {
        int i = starts[static_cast<size_t>(hint)] <= t ? hint : 0;
        const int last = static_cast<int>(starts.size()) - 1;
        while (i < last && starts[static_cast<size_t>(i) + 1] <= t)
            ++i;
        hint = i;
        return segments[static_cast<size_t>(i)].ValueAt(t);
    }
};

// Seconds of the plain loop: interpolate, build, multiply.
double EvaluatePlainLoop(int framesPerKey, bool check)
{
    Chain chain(framesPerKey);
    std::vector<FlatCurve> flat;
    for (const YFCurve* curve : chain.curves)
        flat.emplace_back(*curve);
    YMoxXMatrix local, global;
    const auto evaluate = [&](int frame) -> const YMoxXMatrix& {
        const int64_t t = Frame(frame).Get();
        for (int n = 0; n < kDepth; ++n) {
            FlatCurve* c = &flat[static_cast<size_t>(n) * 9];
            const YVector4 tr(c[0].Value(t), c[1].Value(t), c[2].Value(t), 0.0);
            const YVector4 ro(c[3].Value(t), c[4].Value(t), c[5].Value(t), 0.0);
            const YVector4 sc(c[6].Value(t), c[7].Value(t), c[8].Value(t), 0.0);
            local.SetTRS(tr, ro, sc);
            if (n == 0)
                global = local;
            else
                MatrixMultAffine(global, global, local);
        }
        return global;
    };
    if (check) {
        YMoxNode* leaf = chain.nodes.back();
        for (int frame = 0; frame < kFrames; ++frame)
            if (MatrixCompare(evaluate(frame), leaf->GetGlobalMatrix(Frame(frame)), 0.0) != 0) {
                std::fprintf(stderr, "the plain loop differs from the library at frame %d\n", frame);
                std::abort();
            }
    }
    return Timed([&](int call) { return evaluate(FrameOfCall(call)).Get(3, 0); });
}

// A null attribute made through the mesh record, as the scene graph
// benchmark makes it, so that the manager owns it.
class BenchNull : public YMoxNodeAttribute {
public:
    explicit BenchNull(YMoxObjectManager* manager) : YMoxNodeAttribute(manager) {}
    int GetAttributeType() const override { return eMoxAttributeNull; }
};

// Resident bytes and heap in use per node without keys.
void NodeBytes(double& resident, double& heap)
{
    GetObjectFactories().mesh = {[](YMoxObjectManager* m) -> YMoxNodeAttribute* { return new BenchNull(m); },
                                 [](YMoxNodeAttribute* a) { return a; }};
    std::vector<std::string> names;
    names.reserve(kNodes);
    for (int i = 0; i < kNodes; ++i)
        names.push_back("Node" + std::to_string(i));
    YMoxObjectManager manager;
    (void)manager.CreateNode("Warm"); // the shared records and tables
    const double residentBefore = bench::ResidentBytes();
    const double heapBefore = static_cast<double>(mallinfo2().uordblks + mallinfo2().hblkhd);
    for (int i = 0; i < kNodes; ++i) {
        YMoxNode* node = manager.CreateNode(names[static_cast<size_t>(i)].c_str());
        (void)node->SetNodeAttribute(manager.CreateMesh());
    }
    resident = (bench::ResidentBytes() - residentBefore) / kNodes;
    heap = (static_cast<double>(mallinfo2().uordblks + mallinfo2().hblkhd) - heapBefore) / kNodes;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string figure = bench::FigureArgument(argc, argv);
    if (figure == "memory") {
        double resident = 0, heap = 0;
        NodeBytes(resident, heap);
        std::printf("%.9g %.9g\n", resident, heap);
        return 0;
    }
    if (!figure.empty()) {
        double seconds = 0.0;
        if (figure == "chain1" || figure == "chain10")
            seconds = EvaluateChain(std::atoi(figure.c_str() + 5));
        else if (figure == "plain1" || figure == "plain10")
            seconds = EvaluatePlainLoop(std::atoi(figure.c_str() + 5), true);
        else if (figure == "products")
            seconds = EvaluateProducts();
        bench::PrintFigure(seconds);
        return 0;
    }
    const std::vector<std::string> figures{"chain1", "plain1", "chain10", "plain10", "products"};
    const int rounds = bench::RoundsArgument(argc, argv);
    const std::vector<double> m = bench::MedianInFreshProcesses(figures, rounds);
    std::error_code error;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    std::vector<double> resident, heap;
    for (int r = 0; r < rounds; ++r) {
        double a = 0, b = 0;
        if (!error && bench::ReadFreshRun(self, "memory", {&a, &b})) {
            resident.push_back(a);
            heap.push_back(b);
        }
    }
    const double perCall = 1e9 / kCalls;
    std::printf("Chain of %d animated nodes, global matrix of the deepest at a new frame each call, medians of %d "
                "fresh processes (ns per call)\n",
                kDepth, rounds);
    std::printf(" a key every frame:\n");
    bench::PrintRatio("vs products", {"chain", m[0] * perCall}, {"products", m[4] * perCall});
    bench::PrintTarget("vs plain loop", {"chain", m[0] * perCall}, {"plain loop", m[1] * perCall}, "ns", 1,
                       bench::AtMost(4));
    std::printf(" a key every ten frames:\n");
    bench::PrintRatio("vs products", {"chain", m[2] * perCall}, {"products", m[4] * perCall});
    bench::PrintTarget("vs plain loop", {"chain", m[2] * perCall}, {"plain loop", m[3] * perCall}, "ns", 1,
                       bench::AtMost(4));
    const double bytes = bench::Median(resident);
    std::printf("Node without keys (null attribute, default take): %.0f resident bytes (heap in use %.0f), "
                "budget %.0f: %s\n",
                bytes, bench::Median(heap), kNodeBudget, bench::Verdict(bytes > 0 && bytes <= kNodeBudget));
    return 0;
}
