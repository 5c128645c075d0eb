/*
 * Stateless arithmetic for polygons, viewport rectangles and view matrices. Callers size a buffer
 * with TriangulatedIndexCount and let TriangulatePolygonIndices fill it. LookAtMatrix builds an
 * orthogonal frame and rolls it through MultiplyRotation3, and LookAtFromMatrix reads eye,
 * direction and roll back out of such a matrix.
 */
#include "geometry/surface/YGeometryMath.h"

#include "kernel/YMatrixRows.h"

int32_t TriangulatedIndexCount(int32_t n)
{
    return n >= 3 ? 3 * (n - 2) : 3;
}

void TriangulatePolygonIndices(int32_t* indices, int32_t n)
{
    int32_t* out = indices;
    auto write = [&out](int32_t a, int32_t b, int32_t c) {
        out[0] = a;
        out[1] = b;
        out[2] = c;
        out += 3;
    };
    write(0, 1, 2);
    if (n <= 3)
        return;
    const int32_t triangles = n - 2;
    int32_t written = 1;
    // Each round cuts a triangle at the low end and one at the high end; p and q hold the edge
    // shared with the triangles still to come. For n = 5 this writes (0, 1, 2), (2, 3, 0), (0, 3,
    // 4) and stops at three triangles.
    int32_t p = 2, q = 0, low = 3, high = n - 1;
    while (written < triangles) {
        write(p, low, q);
        if (++written == triangles)
            break;
        write(q, low, high);
        ++written;
        p = low;
        q = high;
        ++low;
        --high;
        if (low > high)
            break;
    }
}

YViewRect FitRectToViewport(double width, double height, const YViewRect& viewport, bool centre, bool fit,
                            bool keepAspect, bool contain)
{
    YViewRect out;
    out.width = width;
    out.height = height;
    if (fit && !keepAspect) {
        out.width = viewport.width;
        out.height = viewport.height;
    } else if (fit) {
        const double aspect = width / height;
        const double viewAspect = viewport.width / viewport.height;
        double scale;
        // Contain takes the smaller ratio, cover the larger. A 200 x 100 rectangle in a 100 x 100
        // viewport becomes 100 x 50 when contained and stays 200 x 100 when covering, where
        // centring moves x by -50.
        if (contain)
            scale = aspect <= viewAspect ? viewport.height / height : viewport.width / width;
        else
            scale = aspect < viewAspect ? viewport.width / width : viewport.height / height;
        out.width = scale * width;
        out.height = scale * height;
    }
    out.x = viewport.x;
    out.y = viewport.y;
    if (centre) {
        out.x += (viewport.width - out.width) / 2;
        out.y += (viewport.height - out.height) / 2;
    }
    return out;
}

YMathMatrix& MultiplyRotation3(YMathMatrix& out, const YMathMatrix& right, const YMathMatrix& left)
{
    MatrixMult33(out, right, left);    // left * right: left applied first
    for (int r = 0; r < 3; ++r)
        out.m[r][3] = 0.0;
    out.m[3][0] = out.m[3][1] = out.m[3][2] = 0.0;
    out.m[3][3] = 1.0;
    return out;
}

YMathMatrix& LookAtMatrix(YMathMatrix& out, const YMathVector3& eye, const YMathVector3& target, double roll,
                          const YMathVector3& up)
{
    YMathVector3 f, s, u;
    Vector3Sub(f, target, eye);
    ymatrixrows::NormalizeOrZero(f);
    Vector3Cross(s, f, up);
    ymatrixrows::NormalizeOrZero(s);
    Vector3Cross(u, s, f);

    YMathMatrix frame;
    ymatrixrows::SetRow(frame, 0, f);
    ymatrixrows::SetRow(frame, 1, u);
    ymatrixrows::SetRow(frame, 2, s);
    const double a = roll * kYRadiansPerDegree;
    YMathMatrix rollAboutX;
    rollAboutX.m[1][1] = std::cos(a);
    rollAboutX.m[1][2] = std::sin(a);
    rollAboutX.m[2][1] = -std::sin(a);
    rollAboutX.m[2][2] = std::cos(a);

    MatrixSetIdentity(out);
    MultiplyRotation3(out, frame, rollAboutX);
    // The eye goes in last, because MultiplyRotation3 clears row 3.
    MatrixSetTranslation(out, eye);
    return out;
}

YLookAt LookAtFromMatrix(const YMathMatrix& m)
{
    YLookAt view;
    MatrixGetTranslation(view.eye, m);
    // The original distance is not in the matrix: eye (0, 0, 0) with target (5, 0, 0) comes back
    // with target (1, 0, 0).
    Vector3Add(view.target, view.eye, ymatrixrows::Row(m, 0));
    YMathVector3 euler;
    view.roll = MatrixToEulerXYZ(euler, m).x;    // the X angle is the roll in every branch
    return view;
}
