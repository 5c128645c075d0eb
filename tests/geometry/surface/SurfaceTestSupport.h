// Control-point grids and an evaluation harness shared by the surface
// evaluator tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/surface/YSurfaceEvaluator.h"
#include "geometry/surface/YWeightMap.h"

namespace surfacetest {

// countU x countV points, U fastest, from a function of (u, v); w = 1.
template <typename F>
std::vector<YVector4> MakeGrid(int32_t countU, int32_t countV, F f)
{
    std::vector<YVector4> grid;
    for (int32_t v = 0; v < countV; ++v)
        for (int32_t u = 0; u < countU; ++u) {
            const YMathVector3 p = f(u, v);
            grid.emplace_back(p.x, p.y, p.z, 1.0);
        }
    return grid;
}

// A curved, non-planar grid.
inline std::vector<YVector4> WavyGrid(int32_t countU, int32_t countV)
{
    return MakeGrid(countU, countV, [](int32_t u, int32_t v) {
        return YMathVector3(u + 0.3 * std::sin(1.7 * v), v + 0.2 * u * u * 0.1, std::sin(0.9 * u) * std::cos(1.3 * v));
    });
}

// Output arrays of an evaluation, with w preset to a marker.
struct Output {
    int32_t countU = 0, countV = 0;
    std::vector<YVector4> points, normals;

    YVector4& Point(int32_t a, int32_t b) { return points[static_cast<size_t>(b) * countU + a]; }
    YVector4& Normal(int32_t a, int32_t b) { return normals[static_cast<size_t>(b) * countU + a]; }
};

// Sizes the outputs from the evaluator's counts and attaches them; false
// when the counts are refused.
inline bool AttachOutput(YSurfaceEvaluator& e, Output& out, double wMarker = 7.0)
{
    out.countU = e.GetOutputCountU();
    out.countV = e.GetOutputCountV();
    if (out.countU == 0 || out.countV == 0)
        return false;
    const size_t n = static_cast<size_t>(out.countU) * out.countV;
    out.points.assign(n, YVector4(0, 0, 0, wMarker));
    out.normals.assign(n, YVector4(0, 0, 0, wMarker));
    e.SetOutputPoints(out.points.data(), static_cast<int64_t>(n));
    e.SetOutputNormals(out.normals.data(), static_cast<int64_t>(n));
    return true;
}

inline ::testing::AssertionResult Near(const YMathVector3& a, const YMathVector3& b, double tol)
{
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

inline YMathVector3 Xyz(const YVector4& v)
{
    return YMathVector3(v.x, v.y, v.z);
}

// Control points linked to a vertex, in link order.
inline std::vector<int32_t> LinkedSources(const YWeightMap& map, int32_t vertex)
{
    std::vector<int32_t> out;
    for (int32_t k = 0; k < map.GetLinkCount(YWeightMap::eTargets, vertex); ++k)
        out.push_back(map.GetLink(YWeightMap::eTargets, vertex, k)->item);
    return out;
}

} // namespace surfacetest
