// The version-5800 writer's mesh body on a large mesh: a grid of 1000 x R
// quads (R = 1000: 1,000,000 quads; R = 100: 100,000, to show the growth),
// one control point per grid point with a normal and a UV, materials by
// polygon through indices (two materials, alternating), UVs by polygon
// vertex through indices and a polygon group per quad, written into a
// binary file (the scene holds that one mesh).
//
// The anchor, from the same run: the field file writing the same fields
// (points, normals, material numbers, polygon-vertex index, groups, UVs and
// UV ids) from flat arrays already in the file's form, with no scene behind
// them, timed from create to close. Targets: the writer at most three times
// its anchor on the 1,000,000-quad mesh, and the 1,000,000-quad write at
// most twelve times the 100,000-quad one (ten when linear).
//
// The files go to $TMPDIR, or /tmp.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFieldFile.h"
#include "fileio/native/YMoxWriterMox5.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

namespace {

constexpr int kColumns = 1000;

// The mesh in a scene, and the same fields as flat arrays in the file's
// form for the anchor.
struct Grid {
    std::unique_ptr<YMoxObjectManager> manager = std::make_unique<YMoxObjectManager>();
    YMoxScene* scene = nullptr;
    std::vector<double> points, normals, uvs;
    std::vector<int32_t> materials, polygonVertexIndex, groups, uvIds;
};

std::unique_ptr<Grid> BuildGrid(int rows)
{
    auto grid = std::make_unique<Grid>();
    grid->scene = grid->manager->CreateScene();
    auto* mesh = static_cast<YMoxMesh*>(grid->manager->CreateMesh());
    const int width = kColumns + 1;
    const int pointCount = width * (rows + 1);
    const int quads = kColumns * rows;
    std::vector<YVector4> points(static_cast<size_t>(pointCount));
    for (int i = 0; i < pointCount; ++i) {
        points[static_cast<size_t>(i)] = YVector4(i % width, i / width, 0);
        grid->points.insert(grid->points.end(), {double(i % width), double(i / width), 0.0});
        grid->normals.insert(grid->normals.end(), {0.0, 0.0, 1.0});
        grid->uvs.insert(grid->uvs.end(), {double(i % width) / kColumns, double(i / width) / rows});
    }
    if (!mesh->SetControlPoints(points.data(), pointCount) || !mesh->ReservePolygons(quads, 4 * quads))
        std::exit(1);
    std::vector<int> materialIds, uvIds;
    materialIds.reserve(static_cast<size_t>(quads));
    uvIds.reserve(4 * static_cast<size_t>(quads));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const int p = r * kColumns + c;
            mesh->BeginPolygon(-1, -1, p % 3);
            const int corners[4] = {r * width + c, r * width + c + 1, (r + 1) * width + c + 1, (r + 1) * width + c};
            for (int k = 0; k < 4; ++k) {
                mesh->AddPolygon(corners[k]);
                uvIds.push_back(corners[k]);
                grid->uvIds.push_back(corners[k]);
                grid->polygonVertexIndex.push_back(k == 3 ? ~corners[k] : corners[k]);
            }
            materialIds.push_back(p % 2);
            grid->materials.push_back(p % 2);
            grid->groups.push_back(p % 3);
        }
    }
    YMoxLayer* layer = mesh->GetLayer(0);
    auto normals = std::make_unique<YMoxLayerElementNormal>();
    normals->SetMappingMode(YMoxLayerElement::eByVertice);
    std::vector<YVector4> up(static_cast<size_t>(pointCount), YVector4(0, 0, 1));
    normals->TakeDirectArray(std::move(up));
    layer->SetNormals(std::move(normals));
    auto materials = std::make_unique<YMoxLayerElementMaterial>();
    materials->SetMappingMode(YMoxLayerElement::eByPolygon);
    materials->SetReferenceMode(YMoxLayerElement::eIndexToDirect);
    materials->AddDirect(grid->manager->CreateMaterial("Even"));
    materials->AddDirect(grid->manager->CreateMaterial("Odd"));
    materials->TakeIndexArray(std::move(materialIds));
    layer->SetMaterials(std::move(materials));
    auto uvElement = std::make_unique<YMoxLayerElementUV>();
    uvElement->SetMappingMode(YMoxLayerElement::eByPolygonVertex);
    uvElement->SetReferenceMode(YMoxLayerElement::eIndexToDirect);
    std::vector<YVector2> uvValues(static_cast<size_t>(pointCount));
    for (int i = 0; i < pointCount; ++i)
        uvValues[static_cast<size_t>(i)] = YVector2(grid->uvs[2 * static_cast<size_t>(i)],
                                                    grid->uvs[2 * static_cast<size_t>(i) + 1]);
    uvElement->TakeDirectArray(std::move(uvValues));
    uvElement->TakeIndexArray(std::move(uvIds));
    layer->SetUVs(std::move(uvElement));
    YMoxNode* node = grid->manager->CreateNode("Grid");
    if (!grid->scene->GetRootNode()->AddChild(node))
        std::exit(1);
    static_cast<void>(node->SetNodeAttribute(mesh));
    return grid;
}

std::map<int, std::unique_ptr<Grid>> gGrids;
std::map<std::string, double> gSeconds;

Grid& GridOf(int rows)
{
    auto& grid = gGrids[rows];
    if (!grid)
        grid = BuildGrid(rows);
    return *grid;
}

void WriteScene(Grid& grid, const std::string& path)
{
    YMoxWriterMox5 writer(grid.manager.get(), nullptr);
    auto options = YStreamOptionsMox::Create();
    if (!writer.Open(path.c_str()) || !writer.Write(grid.scene, options.get()) || !writer.Close()) {
        std::fprintf(stderr, "write failed: %s\n", writer.GetLastErrorString());
        std::exit(1);
    }
}

void WriteAnchor(const Grid& grid, const std::string& path)
{
    YMoxFieldFile file;
    if (!file.ProjectCreate(path.c_str(), true))
        std::exit(1);
    auto count = [](const auto& values) { return static_cast<int>(values.size()); };
    file.FieldWriteBegin("Model");
    file.FieldWriteBlockBegin();
    file.WriteFieldArray("Vertices", grid.points.data(), count(grid.points));
    file.WriteFieldArray("Normals", grid.normals.data(), count(grid.normals));
    file.WriteFieldArray("Materials", grid.materials.data(), count(grid.materials));
    file.WriteFieldArray("PolygonVertexIndex", grid.polygonVertexIndex.data(), count(grid.polygonVertexIndex));
    file.WriteFieldArray("PolygonGroup", grid.groups.data(), count(grid.groups));
    file.WriteFieldArray("TextureUV", grid.uvs.data(), count(grid.uvs));
    file.WriteFieldArray("TextureUVVerticeIndex", grid.uvIds.data(), count(grid.uvIds));
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    if (!file.ProjectClose())
        std::exit(1);
}

void Measure(benchmark::State& state, const std::string& name, bool anchor)
{
    Grid& grid = GridOf(static_cast<int>(state.range(0)));
    const std::string path = bench::ScratchFile(name + ".mox");
    double best = 0;
    for (auto _ : state) {
        const bench::Clock::time_point start = bench::Clock::now();
        if (anchor)
            WriteAnchor(grid, path);
        else
            WriteScene(grid, path);
        const double seconds = bench::SecondsSince(start);
        best = best == 0 || seconds < best ? seconds : best;
    }
    gSeconds[name] = best;
    std::remove(path.c_str());
}

void BM_Mox5Mesh(benchmark::State& state)
{
    Measure(state, "writer" + std::to_string(state.range(0)), false);
}
void BM_FieldFileAnchor(benchmark::State& state)
{
    Measure(state, "anchor" + std::to_string(state.range(0)), true);
}

BENCHMARK(BM_Mox5Mesh)->Arg(100)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldFileAnchor)->Arg(100)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarks(argc, argv, [] {
        std::printf("\n%s\n", bench::RatioNote());
        bench::PrintTarget("1M quads", {"writer", gSeconds["writer1000"]}, {"field file", gSeconds["anchor1000"]},
                           "s", 4, bench::AtMost(3.0));
        bench::PrintTarget("growth", {"1M quads", gSeconds["writer1000"]}, {"100k quads", gSeconds["writer100"]}, "s",
                           4, bench::AtMost(12.0));
        std::fflush(stdout);
        // The scenes go before the library's own statics do.
        gGrids.clear();
    });
}
