// Node transforms at scale: every global matrix of a tree of animated nodes
// evaluated at 100 times, each figure in a fresh process.
//
//   NodeTransformBench [--rounds=N]
//   NodeTransformBench --figure=NAME   (one round of one figure)
//
// The trees have 100,000 and 10,000 nodes, 20 levels deep (each node's
// parent is the node one level up in the same column), and every node has a
// current take with three keys on each of its nine T, R and S curves. One
// round asks every node, parents first, for its global matrix at each of
// 100 times. The anchor, measured in the same run, is the plain loop over
// the same tree held in arrays: each node's local matrix (built once, from
// the T, R and S of the first time with the same math) followed by its
// parent's global matrix, one affine product per node and time. The growth
// from 10,000 to 100,000 nodes shows that a matrix is computed once per node
// and time (target: 10 times the nodes in at most 12 times the time). Last,
// the leaf of a chain of 100,000 nodes is evaluated, which a recursive walk
// would not survive.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "bench/BenchSupport.h"
#include "kernel/YMatrix.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"

namespace {

constexpr int kLevels = 20;
constexpr int kTimes = 100;
constexpr int kDeepChain = 100000;

YTime Seconds(double seconds)
{
    YTime time;
    time.SetSecondDouble(seconds);
    return time;
}

// Three keys on a curve, at 0, 1 and 2 seconds, around a value.
void KeyCurve(YFCurve* curve, float value, float swing)
{
    for (int k = 0; k < 3; ++k) {
        YFCurveKey key;
        key.Set(Seconds(k), value + swing * static_cast<float>(k % 2), YFCurveKey::eInterpolationCubic,
                YFCurveKey::eTangentAuto, 0.0f, 0.0f, YFCurveKey::eWeightedNone, 1.0f / 3, 1.0f / 3, 0.0f, 0.0f);
        curve->KeyAdd(Seconds(k), key);
    }
}

// A tree of `count` nodes in kLevels levels, parents before children, each
// with an animated current take.
struct Tree {
    YMoxObjectManager manager;
    std::vector<YMoxNode*> nodes;
    std::vector<int> parents; // index of the parent, -1 for a root

    explicit Tree(int count)
    {
        const int width = count / kLevels;
        nodes.reserve(count);
        for (int i = 0; i < count; ++i) {
            YMoxNode* node = manager.CreateNode("Node");
            YMoxTakeNode* take = node->AddTakeNode("Take 001");
            if (!node->SetCurrentTakeNodeByName("Take 001") || !take)
                std::abort();
            const float f = static_cast<float>(i % 97);
            YFCurve* curves[9] = {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(),
                                  take->GetRotationX(),    take->GetRotationY(),    take->GetRotationZ(),
                                  take->GetScalingX(),     take->GetScalingY(),     take->GetScalingZ()};
            for (int c = 0; c < 9; ++c)
                KeyCurve(curves[c], c >= 6 ? 1.0f : f * 0.1f + c, c >= 6 ? 0.05f : 3.0f);
            const int parent = i >= width ? i - width : -1;
            if (parent >= 0 && !nodes[parent]->AddChild(node))
                std::abort();
            nodes.push_back(node);
            parents.push_back(parent);
        }
    }
};

// Seconds to evaluate every global matrix of the tree at kTimes times.
double EvaluateTree(int count)
{
    Tree tree(count);
    double sink = 0.0;
    const bench::Clock::time_point start = bench::Clock::now();
    for (int t = 0; t < kTimes; ++t) {
        const YTime time = Seconds(2.0 * t / kTimes);
        for (YMoxNode* node : tree.nodes)
            sink += node->GetGlobalMatrix(time).Get(3, 0);
    }
    const double seconds = bench::SecondsSince(start);
    if (sink == 1.2345)
        std::printf("#");
    return seconds;
}

// Seconds of the plain products over the same tree in arrays.
double EvaluateAnchor(int count)
{
    Tree tree(count);
    std::vector<YMathMatrix> locals(count), globals(count);
    for (int i = 0; i < count; ++i)
        locals[i] = tree.nodes[i]->GetLocalMatrix(Seconds(0.0));
    double sink = 0.0;
    const bench::Clock::time_point start = bench::Clock::now();
    for (int t = 0; t < kTimes; ++t) {
        for (int i = 0; i < count; ++i) {
            const int parent = tree.parents[i];
            if (parent >= 0)
                MatrixMultAffine(globals[i], globals[parent], locals[i]);
            else
                globals[i] = locals[i];
            sink += globals[i].m[3][0];
        }
        locals[t % count].m[3][1] += 1e-9; // each time differs a little
    }
    const double seconds = bench::SecondsSince(start);
    if (sink == 1.2345)
        std::printf("#");
    return seconds;
}

// Seconds to evaluate the leaf of a chain of kDeepChain nodes.
double EvaluateDeepChain()
{
    YMoxObjectManager manager;
    YMoxNode* last = manager.CreateNode("Link");
    last->SetLclTranslation(YVector4(1, 0, 0, 0));
    for (int i = 1; i < kDeepChain; ++i) {
        YMoxNode* next = manager.CreateNode("Link");
        next->SetLclTranslation(YVector4(1, 0, 0, 0));
        if (!last->AddChild(next))
            std::abort();
        last = next;
    }
    const bench::Clock::time_point start = bench::Clock::now();
    const double x = last->GetGlobalMatrix(Seconds(1.0)).Get(3, 0);
    const double seconds = bench::SecondsSince(start);
    if (x != kDeepChain)
        std::abort();
    return seconds;
}

double MeasureFigure(const std::string& figure)
{
    if (figure == "tree100000")
        return EvaluateTree(100000);
    if (figure == "anchor100000")
        return EvaluateAnchor(100000);
    if (figure == "tree10000")
        return EvaluateTree(10000);
    if (figure == "anchor10000")
        return EvaluateAnchor(10000);
    if (figure == "deep")
        return EvaluateDeepChain();
    return 0.0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string figure = bench::FigureArgument(argc, argv);
    if (!figure.empty()) {
        bench::PrintFigure(MeasureFigure(figure));
        return 0;
    }
    const std::vector<std::string> figures{"tree100000", "anchor100000", "tree10000", "anchor10000", "deep"};
    const std::vector<double> m = bench::MedianInFreshProcesses(figures, bench::RoundsArgument(argc, argv));
    std::printf("Node transforms, %d levels, %d times, medians of fresh processes (ns per node and time; %s)\n",
                kLevels, kTimes, bench::RatioNote());
    const double per100k = 1e9 / (100000.0 * kTimes), per10k = 1e9 / (10000.0 * kTimes);
    const auto line = [](const char* label, double figure, double anchor) {
        if (figure > 0 && anchor > 0)
            std::printf("  %-13s global %.1f ns   product %.1f ns   ratio %.1f\n", label, figure, anchor,
                        figure / anchor);
    };
    line("100,000 nodes", m[0] * per100k, m[1] * per100k);
    line("10,000 nodes", m[2] * per10k, m[3] * per10k);
    if (m[0] > 0 && m[2] > 0 && m[1] > 0 && m[3] > 0)
        std::printf("  %-13s time of 10x nodes %.2fx (anchor %.2fx)   target <= 12.00: %s\n", "growth", m[0] / m[2],
                    m[1] / m[3], bench::Verdict(m[0] / m[2] <= 12.0));
    std::printf("  %-13s leaf of a chain of %d nodes in %.1f ms (no recursion)\n", "depth", kDeepChain, m[4] * 1e3);
    return 0;
}
