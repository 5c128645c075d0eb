// Transforms taken apart and put together by their parts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene/node/PlainTransform.h"
#include "scene/node/YMoxNodeTransformMath.h"

namespace {

YMathMatrix Trs(const YVector4& t, const YVector4& r, const YVector4& s)
{
    const YMoxXMatrix m(t, r, s);
    return m;
}

void ExpectSame(const YMathMatrix& a, const YMathMatrix& b, const char* what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-9) << what << " row " << r << " column " << c;
}

TEST(YMoxNodeTransformMathTest, RelativeOfTheParentItselfIsTheIdentity)
{
    const YMathMatrix parent = Trs({1, 2, 3, 0}, {10, 20, 30, 0}, {2, 2, 2, 0});
    YMathMatrix out;
    ExpectSame(MatrixRelativeDecomposed(out, parent, parent), YMathMatrix(), "same");
    const YMathMatrix scaled = Trs({0, 0, 0, 0}, {0, 0, 0, 0}, {2, 2, 2, 0});
    YMathVector3 scaling;
    MatrixGetScaling(scaling, MatrixRelativeDecomposed(out, scaled, scaled));
    EXPECT_NEAR(scaling.x, 1.0, 1e-12);
}

// A child under a rotated, scaled parent: the parts compose back to it, and
// the relative part is the child's own local transform.
TEST(YMoxNodeTransformMathTest, ComposeUndoesRelative)
{
    const YMathMatrix parent = Trs({5, 0, -2, 0}, {0, 0, 90, 0}, {2, 3, 4, 0});
    const YMathMatrix local = Trs({1, 0, 0, 0}, {0, 0, 30, 0}, {1, 2, 1, 0});
    YMathMatrix global, relative;
    MatrixComposeDecomposed(global, parent, local);
    // (1, 0, 0) through the parent: its row 0 (0, 2, 0) plus (5, 0, -2).
    EXPECT_NEAR(global.m[3][0], 5.0, 1e-9);
    EXPECT_NEAR(global.m[3][1], 2.0, 1e-9);
    YMathVector3 scaling;
    MatrixGetScaling(scaling, global);
    EXPECT_NEAR(scaling.y, 6.0, 1e-9);
    ExpectSame(MatrixRelativeDecomposed(relative, parent, global), local, "back");
}

// Under a parent with uniform scaling no shear arises, so the parts put
// together give the plain product (the local transform first, then the
// parent's), and taken apart give the local transform back; turns about
// different axes tell the two orders of the rotations apart.
TEST(YMoxNodeTransformMathTest, PartsMatchThePlainProductUnderAUniformParent)
{
    using namespace plaintransform;
    struct Case {
        double pt[3], pr[3], ps, lt[3], lr[3], ls[3];
    };
    const Case cases[] = {
        {{5, 0, -2}, {0, 0, 90}, 2, {1, 0, 0}, {90, 0, 0}, {1, 1, 1}},
        {{-1, 4, 2}, {25, -50, 70}, 0.5, {3, -2, 1}, {-15, 35, 120}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        const Mat4 parent = Scale(c.ps, c.ps, c.ps) * Turn(c.pr[0], c.pr[1], c.pr[2]) * Move(c.pt[0], c.pt[1], c.pt[2]);
        const Mat4 local = Scale(c.ls[0], c.ls[1], c.ls[2]) * Turn(c.lr[0], c.lr[1], c.lr[2]) *
                           Move(c.lt[0], c.lt[1], c.lt[2]);
        const Mat4 want = local * parent;
        YMathMatrix parentMatrix, localMatrix;
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) {
                parentMatrix.m[r][k] = parent.m[r][k];
                localMatrix.m[r][k] = local.m[r][k];
            }
        YMathMatrix global, back;
        MatrixComposeDecomposed(global, parentMatrix, localMatrix);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(global.m[r][k], want.m[r][k], 1e-9) << "composed row " << r << " column " << k;
        ExpectSame(MatrixRelativeDecomposed(back, parentMatrix, global), localMatrix, "taken apart");
    }
}

TEST(YMoxNodeTransformMathTest, NotEqualExactIgnoresNotANumber)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        YVector4 a, b;
        bool differ;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, {1, 2, 3, 4}, false},
        {{1, 2, 3, 4}, {1, 2, 3, 4.0000001}, true},
        {{1, 2, 3, 4}, {0, 2, 3, 4}, true},
        {{nan, 2, 3, 4}, {1, 2, 3, 4}, false},
        {{nan, 2, 3, 4}, {1, 5, 3, 4}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vector4NotEqualExact(c.a, c.b), c.differ) << c.a.x << " " << c.b.y << " " << c.b.w;
}

} // namespace
