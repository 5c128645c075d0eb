// A mesh at work: a grid of quads built with its UVs and two materials,
// vertex normals computed, control points split by polygon vertex, and the
// duplicates merged back, each step beside the plainest loop over the same
// arrays.
//
// A grid of 1000 × R quads (R = 1000: 1,000,000 quads; R = 100: 100,000 to
// show the growth), one control point and one UV per grid point, the
// quads' materials alternating 0 and 1. The steps, each timed:
//   - build: control points and UVs set, then every quad through
//     BeginPolygon (material), AddPolygon (point, UV) ×4, EndPolygon;
//   - normals: ComputeVertexNormals;
//   - split: BuildNormalSplitTable and SplitControlPointsByNormal (every
//     polygon vertex gets its own point: about 4 points per quad);
//   - merge: FindDuplicateControlPoints and MergeDuplicateControlPoints
//     (back to one point per grid point).
// Memory is the resident size the built mesh added, per quad.
// The anchors, from the same run: flat vectors filled by push_back for the
// build; the same cross products summed over flat arrays for the normals;
// a first-use array and copies into flat arrays for the split; a hash map
// (std::unordered_map) from a point's bits to its first index and a remap
// for the merge. Growth is the 1,000,000-quad time over the 100,000-quad
// time (10 when linear; the target is at most 12).
//
// Then the duplicate search on hostile points: N = 400,000 and 40,000
// distinct points packed into one cube of 2^-16, eight blobs at its
// corners one after the other, each blob a run of points 1e-13 apart (all
// equal within a blob, no blob equal to another). A search that walks the
// earlier points of a crowded region goes quadratic here. The anchor is
// the hash map from a point's bits to its first index over the same points;
// growth is the 400,000-point time over the 40,000-point time.
//
// Last the duplicate search on points scattered through a cube of 4e-6
// (uniform, fixed seed, indices in order of x): every point has hundreds
// of distinct points within the tolerance and crowds the search's cells;
// a search whose query reaches a share of the crowd per point grows
// faster than n log n here. N = 100,000, 200,000, 400,000 and 800,000,
// each beside the same hash-map anchor; the growth per doubling is near 2
// when the search is n log^k n (the target is at most 2.5).
//
// And on dense points that crowd the cells without being hostile: a
// lattice (one point per cell of 2^-20, a little under the tolerance, each
// point moved by up to 0.4 of a cell, in lattice order) and a thin sheet
// (the same in x and y, z within 1e-7 of a plane), N = 100,000 and
// 400,000, each beside the same hash-map anchor. Every figure comes from a
// process of its own; medians of the rounds.
//
//   MeshBench [--rounds=N]
//   MeshBench --figure=NAME   (one run: mesh<R>, anchor<R>, packed<N>, packedhash<N>, cube<N>, cubehash<N>,
//                              lattice<N>, latticehash<N>, sheet<N> or sheethash<N>)
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchSupport.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxMesh.h"
#include "scene/YMoxObjectManager.h"

namespace {

constexpr int kColumns = 1000;
constexpr int kLargeRows = 1000;
constexpr int kSmallRows = 100;
constexpr int kLargePacked = 400000;
constexpr int kSmallPacked = 40000;

struct Steps {
    double build = 0, normals = 0, split = 0, merge = 0;
    double bytes = 0; // resident bytes the built mesh added, per quad
};

int PointOf(int column, int row) { return row * (kColumns + 1) + column; }

YVector4 GridPoint(int column, int row)
{
    return YVector4(column, row, 0.01 * ((column * 7 + row * 3) % 11), 1.0);
}

// --- the mesh --------------------------------------------------------------------------

void Check(bool ok, const char* step)
{
    if (!ok) {
        std::fprintf(stderr, "MeshBench: %s failed\n", step);
        std::abort();
    }
}

void BuildMesh(YMoxMesh& mesh, int rows)
{
    const int pointCount = (kColumns + 1) * (rows + 1);
    Check(mesh.InitControlPoints(pointCount), "points");
    YVector4* points = mesh.GetControlPoints();
    mesh.InitTextureUVIndices(YMoxMesh::eModeByPolygonVertex);
    Check(mesh.InitTextureUV(pointCount), "UVs");
    YVector2* uvs = mesh.GetLayer(0)->GetUVs()->GetDirectData();
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= kColumns; ++c) {
            points[PointOf(c, r)] = GridPoint(c, r);
            uvs[PointOf(c, r)] = YVector2(c / double(kColumns), r / double(rows));
        }
    (void)mesh.InitMaterialIndices(YMoxMesh::eModeByPolygon);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            mesh.BeginPolygon((r + c) % 2);
            const int corners[4] = {PointOf(c, r), PointOf(c + 1, r), PointOf(c + 1, r + 1), PointOf(c, r + 1)};
            for (int corner : corners)
                (void)mesh.AddPolygon(corner, corner);
            mesh.EndPolygon();
        }
}

Steps RunMesh(int rows)
{
    YMoxObjectManager manager;
    auto* mesh = static_cast<YMoxMesh*>(manager.CreateMesh());
    Check(mesh != nullptr, "CreateMesh");
    const int quads = kColumns * rows;
    Steps s;

    const double residentBefore = bench::ResidentBytes();
    bench::Clock::time_point start = bench::Clock::now();
    BuildMesh(*mesh, rows);
    s.build = bench::SecondsSince(start);
    s.bytes = (bench::ResidentBytes() - residentBefore) / quads;

    start = bench::Clock::now();
    Check(mesh->ComputeVertexNormals(false), "normals");
    s.normals = bench::SecondsSince(start);

    start = bench::Clock::now();
    {
        YMoxNormalSplitTable table;
        Check(mesh->BuildNormalSplitTable(table), "split table");
        Check(mesh->SplitControlPointsByNormal(table), "split");
    }
    s.split = bench::SecondsSince(start);
    Check(mesh->GetControlPointsCount() == 4 * quads, "split count");

    start = bench::Clock::now();
    {
        std::vector<int> map;
        Check(mesh->FindDuplicateControlPoints(map), "duplicate search");
        Check(mesh->MergeDuplicateControlPoints(map), "merge");
    }
    s.merge = bench::SecondsSince(start);
    Check(mesh->GetControlPointsCount() == (kColumns + 1) * (rows + 1), "merged count");
    return s;
}

// --- the anchor: flat arrays -------------------------------------------------------------

struct FlatMesh {
    std::vector<YVector4> points;
    std::vector<YVector2> uvs;
    std::vector<int> polygons; // first, size, group per polygon
    std::vector<int> vertices;
    std::vector<int> materials;
    std::vector<int> uvIndices;
    std::vector<YVector4> normals;
};

void BuildFlat(FlatMesh& m, int rows)
{
    const int pointCount = (kColumns + 1) * (rows + 1);
    m.points.assign(static_cast<size_t>(pointCount), YVector4());
    m.uvs.assign(static_cast<size_t>(pointCount), YVector2());
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= kColumns; ++c) {
            m.points[static_cast<size_t>(PointOf(c, r))] = GridPoint(c, r);
            m.uvs[static_cast<size_t>(PointOf(c, r))] = YVector2(c / double(kColumns), r / double(rows));
        }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            m.polygons.push_back(static_cast<int>(m.vertices.size()));
            m.polygons.push_back(4);
            m.polygons.push_back(-1);
            m.materials.push_back((r + c) % 2);
            const int corners[4] = {PointOf(c, r), PointOf(c + 1, r), PointOf(c + 1, r + 1), PointOf(c, r + 1)};
            for (int corner : corners) {
                m.vertices.push_back(corner);
                m.uvIndices.push_back(corner);
            }
        }
}

void FlatNormals(FlatMesh& m)
{
    std::vector<YVector4> sums(m.points.size());
    std::vector<int> counts(m.points.size(), 0);
    for (size_t k = 0; k < m.polygons.size(); k += 3) {
        const int* v = m.vertices.data() + m.polygons[k];
        const int size = m.polygons[k + 1];
        for (int j = 0; j < size; ++j) {
            const YVector4& a = m.points[static_cast<size_t>(v[j == 0 ? size - 1 : j - 1])];
            const YVector4& c = m.points[static_cast<size_t>(v[j])];
            const YVector4& b = m.points[static_cast<size_t>(v[j + 1 == size ? 0 : j + 1])];
            const double e1x = a.x - c.x, e1y = a.y - c.y, e1z = a.z - c.z;
            const double e2x = b.x - c.x, e2y = b.y - c.y, e2z = b.z - c.z;
            sums[static_cast<size_t>(v[j])] +=
                YVector4(e2y * e1z - e2z * e1y, e2z * e1x - e2x * e1z, e2x * e1y - e2y * e1x, 1.0);
            ++counts[static_cast<size_t>(v[j])];
        }
    }
    m.normals.assign(m.points.size(), YVector4());
    for (size_t i = 0; i < sums.size(); ++i) {
        YVector4 n = counts[i] ? sums[i] / counts[i] : YVector4(0, 0, 0, 1);
        const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (length > 0)
            n.x /= length, n.y /= length, n.z /= length;
        m.normals[i] = n;
    }
}

void FlatSplit(FlatMesh& m)
{
    std::vector<char> used(m.points.size(), 0);
    int next = static_cast<int>(m.points.size());
    const size_t newCount = m.vertices.size();
    m.points.resize(newCount);
    m.normals.resize(newCount);
    for (int& index : m.vertices) {
        if (!used[static_cast<size_t>(index)]) {
            used[static_cast<size_t>(index)] = 1;
            continue;
        }
        m.points[static_cast<size_t>(next)] = m.points[static_cast<size_t>(index)];
        m.normals[static_cast<size_t>(next)] = m.normals[static_cast<size_t>(index)];
        index = next++;
    }
}

struct PointBits {
    uint64_t b[3];
    bool operator==(const PointBits& o) const { return b[0] == o.b[0] && b[1] == o.b[1] && b[2] == o.b[2]; }
};
struct PointBitsHash {
    size_t operator()(const PointBits& p) const
    {
        return std::hash<uint64_t>()(p.b[0] * 31 + p.b[1] * 1000003 + p.b[2]);
    }
};

void FlatMerge(FlatMesh& m)
{
    std::unordered_map<PointBits, int, PointBitsHash> firstOf;
    firstOf.reserve(m.points.size());
    std::vector<int> map(m.points.size());
    int first = static_cast<int>(m.points.size());
    for (size_t i = 0; i < m.points.size(); ++i) {
        PointBits key;
        std::memcpy(key.b, &m.points[i], sizeof key.b);
        const int index = firstOf.emplace(key, static_cast<int>(i)).first->second;
        map[i] = index;
        if (index != static_cast<int>(i) && first == static_cast<int>(m.points.size()))
            first = static_cast<int>(i);
    }
    std::vector<YVector4> byVertex(m.vertices.size());
    for (size_t p = 0; p < m.vertices.size(); ++p) {
        byVertex[p] = m.normals[static_cast<size_t>(m.vertices[p])];
        m.vertices[p] = map[static_cast<size_t>(m.vertices[p])];
    }
    m.normals.swap(byVertex);
    m.points.resize(static_cast<size_t>(first));
}

Steps RunAnchor(int rows)
{
    const int quads = kColumns * rows;
    FlatMesh m;
    Steps s;
    const double residentBefore = bench::ResidentBytes();
    bench::Clock::time_point start = bench::Clock::now();
    BuildFlat(m, rows);
    s.build = bench::SecondsSince(start);
    s.bytes = (bench::ResidentBytes() - residentBefore) / quads;

    start = bench::Clock::now();
    FlatNormals(m);
    s.normals = bench::SecondsSince(start);

    start = bench::Clock::now();
    FlatSplit(m);
    s.split = bench::SecondsSince(start);

    start = bench::Clock::now();
    FlatMerge(m);
    s.merge = bench::SecondsSince(start);
    Check(m.points.size() == static_cast<size_t>((kColumns + 1) * (rows + 1)), "anchor merge");
    benchmark::DoNotOptimize(m.normals.data());
    return s;
}

// --- hostile points: many distinct points in one small cube ------------------------------

constexpr int kBlobs = 8;

int BlobSize(int count) { return (count + kBlobs - 1) / kBlobs; }

std::vector<YVector4> PackedPoints(int count)
{
    const double corner = 1.2e-5; // blobs 1.2e-5 apart: never equal
    std::vector<YVector4> points(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        const int blob = k / BlobSize(count), at = k % BlobSize(count);
        points[static_cast<size_t>(k)] = YVector4((blob & 1) * corner, ((blob >> 1) & 1) * corner + at * 1e-13,
                                                  ((blob >> 2) & 1) * corner, 1.0);
    }
    return points;
}

// Points scattered uniformly through a cube of 4e-6 at 0.25 (inexact
// differences), in order of x.
std::vector<YVector4> CubePoints(int count)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> along(0.25, 0.25 + 4e-6);
    std::vector<YVector4> points(static_cast<size_t>(count));
    for (YVector4& p : points)
        p = YVector4(along(random), along(random), along(random), 1.0);
    std::sort(points.begin(), points.end(), [](const YVector4& a, const YVector4& b) { return a.x < b.x; });
    return points;
}

// Points one per cell of 2^-20 in a lattice of `count` points, `dims` (2
// or 3) cells wide on a side, in lattice order (x fastest), each moved by
// up to 0.4 of a cell; with two dimensions z lies within 1e-7 of 0.5.
std::vector<YVector4> LatticePoints(int count, int dims)
{
    const double cell = 1.0 / 1048576.0;
    const int side = static_cast<int>(std::ceil(std::pow(static_cast<double>(count), 1.0 / dims)));
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> jitter(-0.4, 0.4), thin(0.0, 1e-7);
    std::vector<YVector4> points(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        const int i = k % side, j = k / side % side, l = k / side / side;
        const double x = 0.25 + (i + 0.5 + jitter(random)) * cell, y = 0.25 + (j + 0.5 + jitter(random)) * cell;
        const double z = dims == 3 ? 0.25 + (l + 0.5 + jitter(random)) * cell : 0.5 + thin(random);
        points[static_cast<size_t>(k)] = YVector4(x, y, z, 1.0);
    }
    return points;
}

double TimeSearch(const std::vector<YVector4>& points, std::vector<int>& map)
{
    YMoxObjectManager manager;
    auto* mesh = static_cast<YMoxMesh*>(manager.CreateMesh());
    Check(mesh != nullptr, "CreateMesh");
    Check(mesh->SetControlPoints(points.data(), static_cast<int>(points.size())), "points");
    const bench::Clock::time_point start = bench::Clock::now();
    (void)mesh->FindDuplicateControlPoints(map, false, true);
    return bench::SecondsSince(start);
}

double TimeHash(const std::vector<YVector4>& points)
{
    const bench::Clock::time_point start = bench::Clock::now();
    std::unordered_map<PointBits, int, PointBitsHash> firstOf;
    firstOf.reserve(points.size());
    std::vector<int> map(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        PointBits key;
        std::memcpy(key.b, &points[i], sizeof key.b);
        map[i] = firstOf.emplace(key, static_cast<int>(i)).first->second;
    }
    const double seconds = bench::SecondsSince(start);
    benchmark::DoNotOptimize(map.data());
    return seconds;
}

double RunPacked(int count)
{
    std::vector<int> map;
    const double seconds = TimeSearch(PackedPoints(count), map);
    for (int k = 0; k < count; ++k)
        Check(map[static_cast<size_t>(k)] == k / BlobSize(count) * BlobSize(count), "packed map");
    return seconds;
}

double RunCube(int count)
{
    std::vector<int> map;
    const double seconds = TimeSearch(CubePoints(count), map);
    for (int k = 0; k < count; ++k)
        Check(map[static_cast<size_t>(k)] <= k, "cube map");
    return seconds;
}

double RunLattice(int count, int dims)
{
    std::vector<int> map;
    const double seconds = TimeSearch(LatticePoints(count, dims), map);
    for (int k = 0; k < count; ++k)
        Check(map[static_cast<size_t>(k)] <= k, "lattice map");
    return seconds;
}

// --- figures --------------------------------------------------------------------------------

int RunFigure(const std::string& figure)
{
    if (figure.compare(0, 10, "packedhash") == 0) {
        std::printf("%.9g\n", TimeHash(PackedPoints(std::atoi(figure.c_str() + 10))));
        return 0;
    }
    if (figure.compare(0, 6, "packed") == 0) {
        std::printf("%.9g\n", RunPacked(std::atoi(figure.c_str() + 6)));
        return 0;
    }
    if (figure.compare(0, 8, "cubehash") == 0) {
        std::printf("%.9g\n", TimeHash(CubePoints(std::atoi(figure.c_str() + 8))));
        return 0;
    }
    if (figure.compare(0, 4, "cube") == 0) {
        std::printf("%.9g\n", RunCube(std::atoi(figure.c_str() + 4)));
        return 0;
    }
    const struct {
        const char* name;
        int dims;
    } lattices[2] = {{"lattice", 3}, {"sheet", 2}};
    for (const auto& lattice : lattices) {
        const size_t length = std::strlen(lattice.name);
        if (figure.compare(0, length, lattice.name) != 0)
            continue;
        const bool hash = figure.compare(length, 4, "hash") == 0;
        const int count = std::atoi(figure.c_str() + length + (hash ? 4 : 0));
        std::printf("%.9g\n", hash ? TimeHash(LatticePoints(count, lattice.dims)) : RunLattice(count, lattice.dims));
        return 0;
    }
    Steps s;
    if (figure.compare(0, 4, "mesh") == 0)
        s = RunMesh(std::atoi(figure.c_str() + 4));
    else if (figure.compare(0, 6, "anchor") == 0)
        s = RunAnchor(std::atoi(figure.c_str() + 6));
    else
        return 1;
    std::printf("%.9g %.9g %.9g %.9g %.9g\n", s.build, s.normals, s.split, s.merge, s.bytes);
    return 0;
}

struct Medians {
    std::vector<double> build, normals, split, merge, bytes;
    Steps Median() const
    {
        return {bench::Median(build), bench::Median(normals), bench::Median(split), bench::Median(merge),
                bench::Median(bytes)};
    }
};

bool Measure(const std::string& self, const std::string& figure, Medians& into)
{
    Steps s;
    if (!bench::ReadFreshRun(self, figure.c_str(), {&s.build, &s.normals, &s.split, &s.merge, &s.bytes}))
        return false;
    into.build.push_back(s.build);
    into.normals.push_back(s.normals);
    into.split.push_back(s.split);
    into.merge.push_back(s.merge);
    into.bytes.push_back(s.bytes);
    return true;
}

void PrintRate(const char* label, double meshSeconds, double anchorSeconds, int quads)
{
    if (meshSeconds <= 0 || anchorSeconds <= 0)
        return;
    std::printf("  %-8s mesh %7.2f Mquads/s   flat arrays %7.2f Mquads/s   ratio %.2f\n", label,
                quads / meshSeconds / 1e6, quads / anchorSeconds / 1e6, meshSeconds / anchorSeconds);
}

void PrintSteps(int rows, const Steps& mesh, const Steps& anchor)
{
    const int quads = kColumns * rows;
    std::printf("%d quads (%d x %d), rate in million quads per second:\n", quads, kColumns, rows);
    PrintRate("build", mesh.build, anchor.build, quads);
    PrintRate("normals", mesh.normals, anchor.normals, quads);
    PrintRate("split", mesh.split, anchor.split, quads);
    PrintRate("merge", mesh.merge, anchor.merge, quads);
    if (mesh.bytes > 0 && anchor.bytes > 0)
        std::printf("  memory   mesh %7.1f B        flat arrays %7.1f B        ratio %.2f (resident, per quad)\n",
                    mesh.bytes, anchor.bytes, mesh.bytes / anchor.bytes);
}

void PrintGrowth(const Steps& large, const Steps& small)
{
    std::printf("Growth, %d-quad time over %d-quad time (10 when linear):\n", kColumns * kLargeRows,
                kColumns * kSmallRows);
    const auto row = [](const char* step, double a, double b) {
        const double growth = a / b;
        std::printf("  %-8s %.2f  target <= 12.00: %s\n", step, growth, bench::Verdict(growth <= 12.0));
    };
    row("build", large.build, small.build);
    row("normals", large.normals, small.normals);
    row("split", large.split, small.split);
    row("merge", large.merge, small.merge);
}

int ReportPacked(const std::string& self, int rounds)
{
    std::vector<double> search[2], hash[2];
    const int counts[2] = {kLargePacked, kSmallPacked};
    for (int r = 0; r < rounds; ++r) {
        for (int c = 0; c < 2; ++c) {
            double s = 0, h = 0;
            const std::string n = std::to_string(counts[c]);
            if (!bench::ReadFreshRun(self, ("packed" + n).c_str(), {&s}) ||
                !bench::ReadFreshRun(self, ("packedhash" + n).c_str(), {&h})) {
                std::printf("packed round %d failed\n", r);
                return 1;
            }
            search[c].push_back(s);
            hash[c].push_back(h);
        }
    }
    std::printf("Duplicate search on points packed into one cube of 2^-16, rate in million points per second:\n");
    double medians[2];
    for (int c = 0; c < 2; ++c) {
        medians[c] = bench::Median(search[c]);
        const double anchor = bench::Median(hash[c]);
        if (medians[c] > 0 && anchor > 0)
            std::printf("  %7d  search %7.2f Mpoints/s   hash map %7.2f Mpoints/s   ratio %.2f\n", counts[c],
                        counts[c] / medians[c] / 1e6, counts[c] / anchor / 1e6, medians[c] / anchor);
    }
    if (medians[1] > 0) {
        const double growth = medians[0] / medians[1];
        std::printf("  growth, %d-point time over %d-point time (10 when linear): %.2f  target <= 12.00: %s\n",
                    kLargePacked, kSmallPacked, growth, bench::Verdict(growth <= 12.0));
    }
    return 0;
}

int ReportCube(const std::string& self, int rounds)
{
    const int counts[4] = {100000, 200000, 400000, 800000};
    std::vector<double> search[4], hash[4];
    for (int r = 0; r < rounds; ++r) {
        for (int c = 0; c < 4; ++c) {
            double s = 0, h = 0;
            const std::string n = std::to_string(counts[c]);
            if (!bench::ReadFreshRun(self, ("cube" + n).c_str(), {&s}) ||
                !bench::ReadFreshRun(self, ("cubehash" + n).c_str(), {&h})) {
                std::printf("cube round %d failed\n", r);
                return 1;
            }
            search[c].push_back(s);
            hash[c].push_back(h);
        }
    }
    std::printf("Duplicate search on points scattered through a cube of 4e-6, rate in million points per second:\n");
    double previous = 0;
    for (int c = 0; c < 4; ++c) {
        const double median = bench::Median(search[c]), anchor = bench::Median(hash[c]);
        if (median <= 0 || anchor <= 0)
            continue;
        std::printf("  %7d  search %7.2f Mpoints/s   hash map %7.2f Mpoints/s   ratio %.2f", counts[c],
                    counts[c] / median / 1e6, counts[c] / anchor / 1e6, median / anchor);
        if (previous > 0)
            std::printf("   growth %.2f  target <= 2.50: %s", median / previous, bench::Verdict(median / previous <= 2.5));
        std::printf("\n");
        previous = median;
    }
    return 0;
}

int ReportLattices(const std::string& self, int rounds)
{
    const char* names[2] = {"lattice", "sheet"};
    const int counts[2] = {100000, 400000};
    for (const char* name : names) {
        std::printf("Duplicate search on a %s of points one per cell of 2^-20, rate in million points per second:\n",
                    name);
        for (int count : counts) {
            std::vector<double> search, hash;
            for (int r = 0; r < rounds; ++r) {
                double s = 0, h = 0;
                const std::string n = std::to_string(count);
                if (!bench::ReadFreshRun(self, (name + n).c_str(), {&s}) ||
                    !bench::ReadFreshRun(self, (name + std::string("hash") + n).c_str(), {&h})) {
                    std::printf("%s round %d failed\n", name, r);
                    return 1;
                }
                search.push_back(s);
                hash.push_back(h);
            }
            const double median = bench::Median(search), anchor = bench::Median(hash);
            if (median > 0 && anchor > 0)
                std::printf("  %7d  search %7.2f Mpoints/s   hash map %7.2f Mpoints/s   ratio %.2f\n", count,
                            count / median / 1e6, count / anchor / 1e6, median / anchor);
        }
    }
    return 0;
}

int ReportFigures(const std::string& self, int rounds)
{
    const std::string large = std::to_string(kLargeRows), small = std::to_string(kSmallRows);
    Medians meshLarge, anchorLarge, meshSmall, anchorSmall;
    for (int r = 0; r < rounds; ++r) {
        if (!Measure(self, "mesh" + large, meshLarge) || !Measure(self, "anchor" + large, anchorLarge) ||
            !Measure(self, "mesh" + small, meshSmall) || !Measure(self, "anchor" + small, anchorSmall)) {
            std::printf("round %d failed\n", r);
            return 1;
        }
    }
    std::printf("Grid mesh of quads, medians of %d rounds, each figure in a fresh process (%s)\n", rounds,
                bench::RatioNote());
    PrintSteps(kLargeRows, meshLarge.Median(), anchorLarge.Median());
    PrintSteps(kSmallRows, meshSmall.Median(), anchorSmall.Median());
    PrintGrowth(meshLarge.Median(), meshSmall.Median());
    if (ReportPacked(self, rounds) != 0 || ReportLattices(self, rounds) != 0)
        return 1;
    return ReportCube(self, rounds);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string figure = bench::FigureArgument(argc, argv);
    if (!figure.empty())
        return RunFigure(figure);
    return ReportFigures(argv[0], bench::RoundsArgument(argc, argv));
}
