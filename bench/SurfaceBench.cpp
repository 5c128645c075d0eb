// Surface tessellation: a bicubic B-spline patch and a cubic NURBS surface
// of N x N control points at 16 steps per span, against a plain loop that
// evaluates the same cubic basis over the same grid (points only), and the
// growth from 32 x 32 to 64 x 64 spans (four times the spans). Mesh
// triangulation: 1,000,000 quads with a UV per corner triangulated by the
// geometry converter, against a plain loop writing the same triangle
// indices from a flat quad array, its growth from 250,000 quads, and the
// memory of the result per triangle. Every figure is measured in a fresh
// process; medians of the rounds are printed.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "geometry/YMoxMesh.h"
#include "geometry/surface/YMoxGeometryConverter.h"
#include "geometry/surface/YNurbsSurfaceEvaluator.h"
#include "geometry/surface/YSurfaceEvaluator.h"
#include "scene/YMoxObjectManager.h"

namespace {

constexpr int32_t kStep = 16;

std::vector<YVector4> Grid(int32_t n)
{
    std::vector<YVector4> grid;
    grid.reserve(static_cast<size_t>(n) * n);
    for (int32_t v = 0; v < n; ++v)
        for (int32_t u = 0; u < n; ++u)
            grid.emplace_back(u, v, std::sin(0.3 * u) * std::cos(0.2 * v), 1.0);
    return grid;
}

// Evaluates a prepared evaluator into fresh output arrays; seconds.
double Tessellate(YSurfaceEvaluator& e, const std::vector<YVector4>& grid, int32_t n, bench::Clock::time_point start)
{
    e.SetStepU(kStep);
    e.SetStepV(kStep);
    e.SetControlPoints(grid.data(), n, n);
    const int64_t vertices = int64_t(e.GetOutputCountU()) * e.GetOutputCountV();
    std::vector<YVector4> points(static_cast<size_t>(vertices)), normals(static_cast<size_t>(vertices));
    e.SetOutputPoints(points.data(), vertices);
    e.SetOutputNormals(normals.data(), vertices);
    if (vertices == 0 || !e.Evaluate(nullptr))
        std::abort();
    const double seconds = bench::SecondsSince(start);
    if (points.back().x != points.back().x)
        std::printf("#");
    return seconds;
}

double Patch(int32_t n)
{
    const std::vector<YVector4> grid = Grid(n);
    const bench::Clock::time_point start = bench::Clock::now();
    auto e = YSurfaceEvaluator::CreateForPatchTypes(YSurfaceEvaluator::eBSpline, YSurfaceEvaluator::eBSpline);
    return Tessellate(*e, grid, n, start);
}

double Nurbs(int32_t n)
{
    const std::vector<YVector4> grid = Grid(n);
    std::vector<double> knots, weights;
    for (int32_t k = 0; k < n + 4; ++k)
        knots.push_back(std::min(std::max(k - 3, 0), n - 3));    // clamped, uniform inside
    for (int32_t k = 0; k < n * n; ++k)
        weights.push_back(1.0 + 0.5 * (k % 3));
    const bench::Clock::time_point start = bench::Clock::now();
    auto e = YNurbsSurfaceEvaluator::Create(4, 4);
    if (!e->SetNurbsData(YNurbsSurfaceEvaluator::eKnotsU, knots.data(), n + 4) ||
        !e->SetNurbsData(YNurbsSurfaceEvaluator::eKnotsV, knots.data(), n + 4) ||
        !e->SetNurbsData(YNurbsSurfaceEvaluator::eWeights, weights.data(), n * n))
        std::abort();
    return Tessellate(*e, grid, n, start);
}

// The plain loop: uniform cubic B-spline basis per sample of one span,
// then for every vertex the 4 x 4 weighted sum of its control points.
double Anchor(int32_t n)
{
    const std::vector<YVector4> grid = Grid(n);
    const bench::Clock::time_point start = bench::Clock::now();
    const int32_t spans = n - 3, count = spans * kStep + 1;
    std::vector<double> basis(4 * (kStep + 1));
    for (int32_t k = 0; k <= kStep; ++k) {
        const double t = double(k) / kStep, s = 1 - t;
        basis[4 * k + 0] = s * s * s / 6;
        basis[4 * k + 1] = (3 * t * t * t - 6 * t * t + 4) / 6;
        basis[4 * k + 2] = (-3 * t * t * t + 3 * t * t + 3 * t + 1) / 6;
        basis[4 * k + 3] = t * t * t / 6;
    }
    std::vector<YVector4> points(static_cast<size_t>(count) * count);
    size_t vertex = 0;
    for (int32_t b = 0; b < count; ++b) {
        const int32_t sv = std::min(b / kStep, spans - 1), kv = b - sv * kStep;
        const double* bv = &basis[4 * kv];
        for (int32_t a = 0; a < count; ++a, ++vertex) {
            const int32_t su = std::min(a / kStep, spans - 1), ku = a - su * kStep;
            const double* bu = &basis[4 * ku];
            double x = 0, y = 0, z = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const YVector4& p = grid[static_cast<size_t>(sv + j) * n + su + i];
                    const double w = bv[j] * bu[i];
                    x += w * p.x;
                    y += w * p.y;
                    z += w * p.z;
                }
            points[vertex].x = x;
            points[vertex].y = y;
            points[vertex].z = z;
        }
    }
    const double seconds = bench::SecondsSince(start);
    if (points.back().x != points.back().x)
        std::printf("#");
    return seconds;
}

// --- triangulation ------------------------------------------------------------------------------------

// A side x side grid of quads over (side + 1)^2 points, each corner with
// its own UV index.
YMoxMesh* QuadMesh(YMoxObjectManager& manager, int32_t side)
{
    auto* mesh = dynamic_cast<YMoxMesh*>(manager.CreateMesh());
    const int32_t row = side + 1;
    if (!mesh || !mesh->InitControlPoints(row * row))
        std::abort();
    mesh->InitTextureUVIndices(YMoxMesh::eModeByPolygonVertex);
    (void)mesh->ReservePolygons(side * side, 4 * side * side);
    int uv = 0;
    for (int32_t r = 0; r < side; ++r)
        for (int32_t c = 0; c < side; ++c) {
            mesh->BeginPolygon();
            const int corners[4] = {r * row + c, r * row + c + 1, (r + 1) * row + c + 1, (r + 1) * row + c};
            for (int k : corners)
                (void)mesh->AddPolygon(k, uv++);
        }
    return mesh;
}

// Seconds of TriangulateMesh on side x side quads; with memory, the
// resident bytes the result added per triangle instead.
double Triangulate(int32_t side, bool memory)
{
    YMoxObjectManager manager;
    YMoxMesh* mesh = QuadMesh(manager, side);
    YMoxGeometryConverter converter(&manager);
    const double before = bench::ResidentBytes();
    const bench::Clock::time_point start = bench::Clock::now();
    YMoxMesh* result = converter.TriangulateMesh(mesh);
    const double seconds = bench::SecondsSince(start);
    if (!result || result->GetPolygonCount() != 2 * side * side)
        std::abort();
    return memory ? (bench::ResidentBytes() - before) / result->GetPolygonCount() : seconds;
}

// The plain loop: two triangles (0, 1, 2) and (2, 3, 0) per quad of a flat
// array of quad corners, into a fresh array.
double TriangulateAnchor(int32_t side)
{
    const size_t quads = static_cast<size_t>(side) * side;
    std::vector<int> corners(4 * quads);
    for (size_t i = 0; i < corners.size(); ++i)
        corners[i] = static_cast<int>(i / 4 + i % 4);
    const bench::Clock::time_point start = bench::Clock::now();
    std::vector<int> triangles(6 * quads);
    for (size_t q = 0; q < quads; ++q) {
        const int* c = &corners[4 * q];
        int* t = &triangles[6 * q];
        t[0] = c[0], t[1] = c[1], t[2] = c[2], t[3] = c[2], t[4] = c[3], t[5] = c[0];
    }
    const double seconds = bench::SecondsSince(start);
    if (triangles.back() != corners[4 * quads - 4])
        std::printf("#");
    return seconds;
}

double MeasureFigure(const std::string& figure)
{
    const int32_t n = std::atoi(figure.c_str() + figure.find_first_of("0123456789"));
    if (figure.rfind("trimem", 0) == 0)
        return Triangulate(n, true);
    if (figure.rfind("triloop", 0) == 0)
        return TriangulateAnchor(n);
    if (figure.rfind("tri", 0) == 0)
        return Triangulate(n, false);
    if (figure.rfind("patch", 0) == 0)
        return Patch(n);
    if (figure.rfind("nurbs", 0) == 0)
        return Nurbs(n);
    if (figure.rfind("anchor", 0) == 0)
        return Anchor(n);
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
    // 64 x 64 points: 61 x 61 spans; 35 and 67 points: 32 x 32 and 64 x 64 spans.
    // 1000 x 1000 and 500 x 500 quads.
    const std::vector<std::string> figures{"patch64",  "nurbs64",  "anchor64",   "patch35",     "patch67",
                                           "nurbs35",  "nurbs67",  "anchor35",   "anchor67",    "tri1000",
                                           "triloop1000", "tri500", "triloop500", "trimem1000"};
    const std::vector<double> m = bench::MedianInFreshProcesses(figures, bench::RoundsArgument(argc, argv));
    const double vertices = std::pow(61.0 * kStep + 1, 2);
    std::printf("Surface tessellation, 64 x 64 control points, %d steps per span, %.0f vertices, medians of fresh "
                "processes (million vertices per second; %s)\n",
                kStep, vertices, bench::RatioNote());
    const auto rate = [vertices](double seconds) { return seconds > 0 ? vertices / seconds / 1e6 : 0.0; };
    // The evaluators also form both tangents and the normal of every vertex
    // (and the NURBS the rational quotient); the loop forms the point only.
    const auto line = [&](const char* label, double seconds) {
        if (seconds > 0 && m[2] > 0)
            std::printf("  %-13s %.1f Mv/s   plain loop %.1f Mv/s   ratio %.2f\n", label, rate(seconds), rate(m[2]),
                        bench::RateRatio(rate(seconds), rate(m[2])));
    };
    line("B-spline", m[0]);
    line("NURBS", m[1]);
    const auto growth = [&](const char* label, double small, double large) {
        if (small > 0 && large > 0 && m[7] > 0 && m[8] > 0)
            std::printf("  %-13s time of 4x spans %.2fx (plain loop %.2fx)   target <= 5.00: %s\n", label,
                        large / small, m[8] / m[7], bench::Verdict(large / small <= 5.0));
    };
    growth("B-spline", m[3], m[4]);
    growth("NURBS", m[5], m[6]);

    std::printf("Mesh triangulation, 1,000,000 quads with a UV per corner, medians of fresh processes (million "
                "triangles per second)\n");
    const auto triangles = [](double seconds, double quads) { return seconds > 0 ? 2 * quads / seconds / 1e6 : 0.0; };
    if (m[9] > 0 && m[10] > 0)
        std::printf("  %-13s %.1f Mt/s   plain loop %.1f Mt/s   ratio %.3f\n", "converter", triangles(m[9], 1e6),
                    triangles(m[10], 1e6), bench::RateRatio(triangles(m[9], 1e6), triangles(m[10], 1e6)));
    if (m[9] > 0 && m[11] > 0 && m[12] > 0)
        std::printf("  %-13s time of 4x quads %.2fx (plain loop %.2fx)   target <= 5.00: %s\n", "converter",
                    m[9] / m[11], m[10] / m[12], bench::Verdict(m[9] / m[11] <= 5.0));
    if (m[13] > 0)
        std::printf("  %-13s %.1f bytes per triangle (records 36, copied points 16)\n", "memory", m[13]);
    return 0;
}
