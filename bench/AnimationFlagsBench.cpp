// The version-5800 writer's tables of animated channels: which channels of
// every material of a scene have keys on a take other than the default,
// found once per write so that each material record looks its channels up
// instead of searching the takes.
//
//   AnimationFlagsBench
//
// Scenes of 10,000 and 100,000 materials, each with a second take, every
// hundredth keyed there. Each figure is the best of five fills, beside its
// anchor from the same run: a plain loop over the same materials reading
// the same curves' key counts into a flat array. The fill at 100,000
// against 10,000 shows the growth: a search per material would make it
// grow with the square of the count.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "bench/BenchSupport.h"
#include "fileio/native/YMoxWriterMox5.h"
#include "geometry/YMoxMaterial.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/YMoxTakeNode.h"

// Reaches the writer's table steps.
class YMoxWriterMox5TestAccess {
public:
    static void Fill(YMoxWriterMox5& writer, YMoxScene& scene) { writer.FillAnimationFlags(scene); }
    static void Clear(YMoxWriterMox5& writer) { writer.ClearAnimationFlags(); }
};

namespace {

constexpr int kRuns = 5;

struct Materials {
    std::unique_ptr<YMoxObjectManager> manager = std::make_unique<YMoxObjectManager>();
    YMoxScene* scene = nullptr;
    std::vector<YMoxMaterial*> materials;
};

std::unique_ptr<Materials> Build(int count)
{
    auto built = std::make_unique<Materials>();
    built->scene = built->manager->CreateScene();
    built->materials.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        YMoxMaterial* material = built->manager->CreateMaterial(("m" + std::to_string(i)).c_str());
        static_cast<void>(built->scene->GetSceneRegistry()->AddMaterial(material));
        YMoxTakeNode* take = material->AddTakeNode("Walk");
        if (take && i % 100 == 99)
            static_cast<void>(take->GetChannelCurve(ETakeChannel::eMaterialOpacity)->KeyInsert(YTime(1000)));
        built->materials.push_back(material);
    }
    return built;
}

double FillSeconds(Materials& m)
{
    YMoxWriterMox5 writer(m.manager.get(), nullptr);
    return bench::BestOf(kRuns, [&] {
        YMoxWriterMox5TestAccess::Fill(writer, *m.scene);
        YMoxWriterMox5TestAccess::Clear(writer);
    });
}

// The same curves read straight into a flat array of flags.
double AnchorSeconds(Materials& m)
{
    std::vector<uint8_t> flags(m.materials.size());
    const double seconds = bench::BestOf(kRuns, [&] {
        for (size_t i = 0; i < m.materials.size(); ++i) {
            uint8_t bits = 0;
            YMoxTakeNode* take = m.materials[i]->GetTakeNode(1);
            for (int c = static_cast<int>(ETakeChannel::eMaterialEmissiveR);
                 c <= static_cast<int>(ETakeChannel::eMaterialShininess); ++c) {
                const YFCurve* curve = take->GetChannelCurve(static_cast<ETakeChannel>(c));
                if (curve && curve->KeyGetCount() > 0)
                    bits |= 1;
            }
            flags[i] = bits;
        }
        benchmark::DoNotOptimize(flags.data());
    });
    return seconds;
}

struct Figures {
    double small = 0, smallAnchor = 0, large = 0, largeAnchor = 0;
} gFigures;

void Measure(benchmark::State& state)
{
    for (auto _ : state) {
        auto small = Build(10000);
        gFigures.small = FillSeconds(*small);
        gFigures.smallAnchor = AnchorSeconds(*small);
        small.reset();
        auto large = Build(100000);
        gFigures.large = FillSeconds(*large);
        gFigures.largeAnchor = AnchorSeconds(*large);
    }
}
BENCHMARK(Measure)->Iterations(1)->Unit(benchmark::kMillisecond);

void Report()
{
    std::printf("\n%s\n", bench::RatioNote());
    bench::PrintTarget("fill 10k", {"fill", gFigures.small}, {"plain loop", gFigures.smallAnchor}, "s", 5,
                       bench::AtMost(3.0));
    bench::PrintTarget("fill 100k", {"fill", gFigures.large}, {"plain loop", gFigures.largeAnchor}, "s", 5,
                       bench::AtMost(3.0));
    bench::PrintTarget("growth", {"100k", gFigures.large}, {"10k", gFigures.small}, "s", 5, bench::AtMost(12.0));
}

} // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv, Report); }
