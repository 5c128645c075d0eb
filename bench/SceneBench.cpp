// A scene at work: objects made under the root, takes made across the
// scene, every take selected, every default-take accessor read, the scene
// cleared, each step beside the plainest loop over the same values.
//
// A scene of N objects (2,000, and 20,000 to show the growth) holds
// cameras, lights and markers in turn, each on a node of its own under the root, and
// 10 takes ("Default" and nine more made through the scene). The steps,
// each timed:
//   - build: nodes and attributes made and attached, then the nine takes
//     made on every object through YMoxScene::CreateTake;
//   - select: YMoxScene::SetCurrentTake of each of the 10 takes, once;
//   - settle: every object's current take read once after the last
//     selection (the objects take up a selection of the scene when next
//     asked, so this is where the work of selecting lands);
//   - each: every take selected on each object in turn, as the scene does
//     when some object lacks the take (and did for every selection before
//     objects took selections up when asked);
//   - read: every default-take accessor of every camera, light and marker
//     (and the camera switcher's index), read once;
//   - clear: YMoxScene::Clear, which destroys the tree.
// Memory is the resident size the built scene added, per object; a scene
// of lights alone gives it per light.
// The anchors, from the same run: flat arrays of the same values (one
// record per object holding its takes' values), a hash map from take name
// to index for the selection, a plain loop over the arrays for the reads
// and for the current takes,
// and freeing the arrays for the clear. Growth is the 20,000-object time
// over the 2,000-object time (10 when linear; the target is at most 12).
// Every figure comes from a process of its own; medians of the rounds. Each
// step runs once, as a reader or writer runs it: repeated passes would keep
// the small scene's take nodes in the caches and not the large one's.
//
//   SceneBench [--rounds=N]
//   SceneBench --figure=NAME         (one run: scene<N>, anchor<N>, lights<N> or
//                                     lightanchor<N>)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchSupport.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxCameraSwitcher.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxMarker.h"
#include "scene/node/YMoxNode.h"

namespace {

constexpr int kLargeScene = 20000;
constexpr int kSmallScene = 2000;
constexpr int kTakes = 10;
// Values a camera (8), a light (4) and a marker (3) answer from the default
// take.
constexpr int kCameraValues = 8;
constexpr int kLightValues = 4;
constexpr int kMarkerValues = 3;

enum EKind { eCamera = 0, eLight = 1, eMarker = 2, eKindCount = 3 };

std::string TakeName(int take) { return take == 0 ? "Default" : "Take" + std::to_string(take); }

std::string ObjectName(int i) { return "Object" + std::to_string(i); }

struct Steps {
    double build = 0, select = 0, settle = 0, each = 0, read = 0, clear = 0;
    double bytes = 0; // resident bytes the built objects added, per object
};

// --- the scene -------------------------------------------------------------------------

// The kinds take turns; kind, when not negative, is the one kind made.
int KindOf(int i, int kind) { return kind >= 0 ? kind : i % eKindCount; }

YMoxNodeAttribute* MakeAttribute(YMoxObjectManager& manager, int kind)
{
    switch (kind) {
    case eLight:
        return manager.CreateLight();
    case eMarker:
        return manager.CreateMarker();
    default:
        return manager.CreateCamera();
    }
}

// Every default-take value of the cameras, lights and markers, summed.
double ReadDefaults(const std::vector<YMoxNode*>& nodes, const YMoxScene& scene)
{
    double sum = scene.GetCameraSwitcher()->GetDefaultCameraIndex();
    for (YMoxNode* node : nodes) {
        YMoxNodeAttribute* attribute = node->GetNodeAttribute();
        if (attribute->GetAttributeType() == eMoxAttributeCamera) {
            const auto* camera = static_cast<const YMoxCamera*>(attribute);
            sum += camera->GetFieldOfViewChannel() + camera->GetFieldOfViewX() + camera->GetFieldOfViewY() +
                   camera->GetOpticalCenterX() + camera->GetOpticalCenterY() + camera->GetRollChannel() +
                   camera->GetTurnTableChannel() + camera->GetBackgroundColorChannel().red;
        } else if (attribute->GetAttributeType() == eMoxAttributeLight) {
            const auto* light = static_cast<const YMoxLight*>(attribute);
            sum += light->GetDefaultColor().red + light->GetDefaultIntensity() + light->GetDefaultConeAngle() +
                   light->GetDefaultFog();
        } else if (attribute->GetAttributeType() == eMoxAttributeMarker) {
            const auto* marker = static_cast<const YMoxMarker*>(attribute);
            sum += marker->GetDefaultOcclusion() + marker->GetDefaultIKReachTranslation() +
                   marker->GetDefaultIKReachRotation();
        }
    }
    return sum;
}

Steps RunScene(int count, int kind)
{
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    YMoxNode* root = scene->GetRootNode();
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(ObjectName(i));
    std::vector<std::string> takes;
    for (int t = 0; t < kTakes; ++t)
        takes.push_back(TakeName(t));
    std::vector<YMoxNode*> nodes(static_cast<size_t>(count));
    Steps s;

    const double residentBefore = bench::ResidentBytes();
    bench::Clock::time_point start = bench::Clock::now();
    for (int i = 0; i < count; ++i) {
        YMoxNode* node = manager.CreateNode(names[static_cast<size_t>(i)].c_str());
        (void)node->SetNodeAttribute(MakeAttribute(manager, KindOf(i, kind)));
        if (!root->AddChild(node))
            std::abort();
        nodes[static_cast<size_t>(i)] = node;
    }
    for (int t = 1; t < kTakes; ++t)
        if (!scene->CreateTake(takes[static_cast<size_t>(t)].c_str()))
            std::abort();
    s.build = bench::SecondsSince(start);
    s.bytes = (bench::ResidentBytes() - residentBefore) / count;

    start = bench::Clock::now();
    for (int t = 0; t < kTakes; ++t)
        if (!scene->SetCurrentTake(takes[static_cast<size_t>(t)].c_str()))
            std::abort();
    s.select = bench::SecondsSince(start);

    start = bench::Clock::now();
    int64_t current = 0;
    for (YMoxNode* node : nodes)
        current += node->GetCurrentTakeNodeIndex();
    s.settle = bench::SecondsSince(start);
    if (current != int64_t{kTakes - 1} * count)
        std::abort();

    start = bench::Clock::now();
    for (int t = 0; t < kTakes; ++t)
        for (YMoxNode* node : nodes)
            if (!node->SetCurrentTakeNodeByName(takes[static_cast<size_t>(t)].c_str()))
                std::abort();
    s.each = bench::SecondsSince(start);

    start = bench::Clock::now();
    benchmark::DoNotOptimize(ReadDefaults(nodes, *scene));
    s.read = bench::SecondsSince(start);

    start = bench::Clock::now();
    scene->Clear();
    s.clear = bench::SecondsSince(start);
    // The root, the switcher and the seven producer cameras stay.
    if (manager.GetNodeCount() != 9 || root->GetChildCount() != 0)
        std::abort();
    return s;
}

// --- the anchor: flat arrays and a hash map ---------------------------------------------

struct FlatObject {
    std::string name;
    int kind = eCamera;
    int currentTake = 0;
    // The take values of a camera, light or marker, take by take.
    std::vector<double> values;
};

Steps RunAnchor(int count, int kind)
{
    std::vector<std::string> takes;
    for (int t = 0; t < kTakes; ++t)
        takes.push_back(TakeName(t));
    Steps s;

    const double residentBefore = bench::ResidentBytes();
    bench::Clock::time_point start = bench::Clock::now();
    std::vector<FlatObject> objects(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        FlatObject& object = objects[static_cast<size_t>(i)];
        object.name = "Model::" + ObjectName(i);
        object.kind = KindOf(i, kind);
        const int perTake = object.kind == eLight    ? kLightValues
                            : object.kind == eMarker ? kMarkerValues
                                                     : kCameraValues;
        object.values.assign(static_cast<size_t>(perTake * kTakes), 1.0);
    }
    std::unordered_map<std::string, int> takeIndex;
    for (int t = 0; t < kTakes; ++t)
        takeIndex.emplace(takes[static_cast<size_t>(t)], t);
    s.build = bench::SecondsSince(start);
    s.bytes = (bench::ResidentBytes() - residentBefore) / count;

    // Each object looks the take up, as each scene object looks its own up.
    start = bench::Clock::now();
    for (int t = 0; t < kTakes; ++t)
        for (FlatObject& object : objects)
            object.currentTake = takeIndex.find(takes[static_cast<size_t>(t)])->second;
    s.select = bench::SecondsSince(start);
    benchmark::DoNotOptimize(objects.data());

    start = bench::Clock::now();
    int64_t current = 0;
    for (const FlatObject& object : objects)
        current += object.currentTake;
    benchmark::DoNotOptimize(current);
    s.settle = bench::SecondsSince(start);

    start = bench::Clock::now();
    for (int t = 0; t < kTakes; ++t)
        for (FlatObject& object : objects)
            object.currentTake = takeIndex.find(takes[static_cast<size_t>(t)])->second;
    benchmark::DoNotOptimize(objects.data());
    s.each = bench::SecondsSince(start);

    start = bench::Clock::now();
    double sum = 0;
    for (const FlatObject& object : objects) {
        const size_t perTake = object.values.size() / kTakes;
        for (size_t v = 0; v < perTake; ++v)
            sum += object.values[v];
    }
    benchmark::DoNotOptimize(sum);
    s.read = bench::SecondsSince(start);

    start = bench::Clock::now();
    std::vector<FlatObject>().swap(objects);
    s.clear = bench::SecondsSince(start);
    return s;
}

// --- figures --------------------------------------------------------------------------------

int RunFigure(const std::string& figure)
{
    Steps s;
    if (figure.compare(0, 5, "scene") == 0)
        s = RunScene(std::atoi(figure.c_str() + 5), -1);
    else if (figure.compare(0, 6, "anchor") == 0)
        s = RunAnchor(std::atoi(figure.c_str() + 6), -1);
    else if (figure.compare(0, 6, "lights") == 0)
        s = RunScene(std::atoi(figure.c_str() + 6), eLight);
    else if (figure.compare(0, 11, "lightanchor") == 0)
        s = RunAnchor(std::atoi(figure.c_str() + 11), eLight);
    else
        return 1;
    std::printf("%.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", s.build, s.select, s.settle, s.each, s.read, s.clear,
                s.bytes);
    return 0;
}

struct Medians {
    std::vector<double> build, select, settle, each, read, clear, bytes;
    Steps Median() const
    {
        return {bench::Median(build), bench::Median(select), bench::Median(settle), bench::Median(each),
                bench::Median(read),  bench::Median(clear),  bench::Median(bytes)};
    }
};

bool Measure(const std::string& self, const std::string& figure, Medians& into)
{
    Steps s;
    if (!bench::ReadFreshRun(self, figure.c_str(), {&s.build, &s.select, &s.settle, &s.each, &s.read, &s.clear, &s.bytes}))
        return false;
    into.build.push_back(s.build);
    into.select.push_back(s.select);
    into.settle.push_back(s.settle);
    into.each.push_back(s.each);
    into.read.push_back(s.read);
    into.clear.push_back(s.clear);
    into.bytes.push_back(s.bytes);
    return true;
}

void PrintSteps(int count, const Steps& scene, const Steps& anchor)
{
    const double perObject = 1e9 / count;
    const double perSelection = perObject / kTakes;
    std::printf("%d objects, %d takes (ns per object; select and each: per object and take):\n", count, kTakes);
    bench::PrintRatio("build", {"scene", scene.build * perObject}, {"flat arrays", anchor.build * perObject});
    bench::PrintRatio("select", {"scene", scene.select * perSelection}, {"hash map   ", anchor.select * perSelection});
    bench::PrintRatio("settle", {"scene", scene.settle * perObject}, {"flat arrays", anchor.settle * perObject});
    bench::PrintRatio("each", {"scene", scene.each * perSelection}, {"hash map   ", anchor.each * perSelection});
    bench::PrintRatio("read", {"scene", scene.read * perObject}, {"flat arrays", anchor.read * perObject});
    bench::PrintRatio("clear", {"scene", scene.clear * perObject}, {"flat arrays", anchor.clear * perObject});
    if (scene.bytes > 0 && anchor.bytes > 0)
        std::printf("  memory   scene %9.0f B    flat arrays %7.1f B    ratio %.1f (resident, per object)\n",
                    scene.bytes, anchor.bytes, scene.bytes / anchor.bytes);
}

void PrintGrowth(const Steps& large, const Steps& small, const Steps& anchorLarge, const Steps& anchorSmall)
{
    std::printf("Growth, %d-object time over %d-object time (10 when linear), beside the anchor's:\n", kLargeScene,
                kSmallScene);
    const auto row = [](const char* step, double a, double b, double anchorA, double anchorB) {
        const double growth = a / b;
        std::printf("  %-8s %.2f  (anchor %.2f)  target <= 12.00: %s\n", step, growth, anchorA / anchorB,
                    bench::Verdict(growth <= 12.0));
    };
    row("build", large.build, small.build, anchorLarge.build, anchorSmall.build);
    row("select", large.select, small.select, anchorLarge.select, anchorSmall.select);
    row("settle", large.settle, small.settle, anchorLarge.settle, anchorSmall.settle);
    row("each", large.each, small.each, anchorLarge.each, anchorSmall.each);
    row("read", large.read, small.read, anchorLarge.read, anchorSmall.read);
    row("clear", large.clear, small.clear, anchorLarge.clear, anchorSmall.clear);
}

int ReportFigures(const std::string& self, int rounds)
{
    const std::string large = std::to_string(kLargeScene), small = std::to_string(kSmallScene);
    Medians sceneLarge, anchorLarge, sceneSmall, anchorSmall, lights, lightAnchor;
    for (int r = 0; r < rounds; ++r) {
        if (!Measure(self, "scene" + large, sceneLarge) || !Measure(self, "anchor" + large, anchorLarge) ||
            !Measure(self, "scene" + small, sceneSmall) || !Measure(self, "anchor" + small, anchorSmall) ||
            !Measure(self, "lights" + large, lights) || !Measure(self, "lightanchor" + large, lightAnchor)) {
            std::printf("round %d failed\n", r);
            return 1;
        }
    }
    std::printf("Scene of cameras, lights and markers, medians of %d rounds, each figure in a fresh process (%s)\n",
                rounds, bench::RatioNote());
    PrintSteps(kLargeScene, sceneLarge.Median(), anchorLarge.Median());
    PrintSteps(kSmallScene, sceneSmall.Median(), anchorSmall.Median());
    PrintGrowth(sceneLarge.Median(), sceneSmall.Median(), anchorLarge.Median(), anchorSmall.Median());
    const double light = lights.Median().bytes, flatLight = lightAnchor.Median().bytes;
    if (light > 0 && flatLight > 0)
        std::printf("%d lights alone, memory per light: scene %.0f B    flat arrays %.1f B    ratio %.1f\n",
                    kLargeScene, light, flatLight, light / flatLight);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string figure = bench::FigureArgument(argc, argv);
    if (!figure.empty())
        return RunFigure(figure);
    return ReportFigures(argv[0], bench::RoundsArgument(argc, argv));
}
