// Memory asked for by evaluators that refuse a grid, by the largest single
// allocation they make.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "geometry/surface/YNurbsSurfaceEvaluator.h"
#include "support/CountingAllocator.h"

namespace {

// Each direction alone stays under the vertex limit (4 and 65000 control
// points at step 256 give 257 and about 16.6 million vertices), the grid
// does not: the refusal comes before any per-vertex table is sized.
TEST(YSurfaceEvaluatorMemoryTest, AGridBeyondTheLimitIsRefusedBeforeItsTablesAreSized)
{
    constexpr int32_t kLong = 65000;
    std::vector<YVector4> grid(16);    // never read: the grid is refused first
    std::vector<double> knotsU = {0, 0, 0, 0, 1, 1, 1, 1};
    std::vector<double> knotsV(kLong + 4);
    for (size_t k = 0; k < knotsV.size(); ++k)
        knotsV[k] = static_cast<double>(k);

    auto patch = YSurfaceEvaluator::CreateForPatchTypes(YSurfaceEvaluator::eBSpline, YSurfaceEvaluator::eBSpline);
    auto nurbs = YNurbsSurfaceEvaluator::Create(4, 4);
    ASSERT_TRUE(nurbs->SetNurbsData(YNurbsSurfaceEvaluator::eKnotsU, knotsU.data(), 8));
    ASSERT_TRUE(nurbs->SetNurbsData(YNurbsSurfaceEvaluator::eKnotsV, knotsV.data(), kLong + 4));
    YSurfaceEvaluator* const evaluators[] = {patch.get(), nurbs.get()};
    for (YSurfaceEvaluator* e : evaluators) {
        e->SetStepU(YSurfaceEvaluator::kMaxStep);
        e->SetStepV(YSurfaceEvaluator::kMaxStep);
        e->SetControlPoints(grid.data(), 4, kLong);
        gLargestAllocation = 0;
        gWatchAllocations = true;
        const int32_t count = e->GetOutputCountU();
        gWatchAllocations = false;
        EXPECT_EQ(count, 0);
        EXPECT_EQ(e->GetError().GetLastErrorID(), YSurfaceEvaluator::eErrorGridSize);
        EXPECT_LT(gLargestAllocation.load(), size_t(1) << 20);
    }
}

} // namespace
