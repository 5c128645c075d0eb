#include "kernel/YFrame.h"

#include <cmath>

#include "kernel/YMatrixRows.h"
#include "kernel/YRotation.h"

namespace {

constexpr double kOneThird = 0.3333333333333333;

// A turn whose quaternion scalar part is at most this fraction of
// |from|*|to| is a half turn (the directions are opposite within about
// 1.4e-6 radians): QuaternionFromTwoVectors has no axis left for it.
constexpr double kHalfTurnFraction = 1e-12;

using ymatrixrows::NormalizeOrZero;
using ymatrixrows::SetRow;

void SetIdentity33(YMathMatrix& m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] = r == c ? 1.0 : 0.0;
}

} // namespace

YMathMatrix& MatrixFromTriangle(YMathMatrix& out, double& twiceArea, double& sine, const YMathVector3& p0,
                                const YMathVector3& p1, const YMathVector3& p2)
{
    YMathVector3 centroid;
    Vector3Add(centroid, p0, p1);
    Vector3Add(centroid, centroid, p2);
    Vector3Scale(centroid, centroid, kOneThird);

    YMathVector3 e1, e2, n;
    Vector3Sub(e1, p1, p0);
    Vector3Sub(e2, p2, p0);
    Vector3Cross(n, e1, e2);
    const double len = Vector3Length(n);
    twiceArea = len;

    if (len > 0.0) {
        // |n| > 0 implies both edges are non-zero.
        sine = len / (Vector3Length(e1) * Vector3Length(e2));
        YMathVector3 r0, m, r1, r2;
        Vector3Scale(r0, n, 1.0 / len);
        Vector3Add(m, e1, e2);
        Vector3Cross(r2, r0, m);
        NormalizeOrZero(r2);
        Vector3Cross(r1, r2, r0);
        SetRow(out, 0, r0);
        SetRow(out, 1, r1);
        SetRow(out, 2, r2);
    } else {
        sine = 0.0;
        SetIdentity33(out);
    }
    SetRow(out, 3, centroid);
    return out;
}

double MatrixFromDirection(YMathMatrix& out, const YMathVector3& d, const YMathVector3& up)
{
    const double len = Vector3Length(d);
    if (len > 0.0) {
        YMathVector3 r0, r1;
        Vector3Scale(r0, d, 1.0 / len);
        Vector3Cross(r1, up, r0);
        const double l1 = Vector3Length(r1);
        if (l1 > 0.0) {
            Vector3Scale(r1, r1, 1.0 / l1);
            YMathVector3 r2;
            Vector3Cross(r2, r0, r1);
            SetRow(out, 0, r0);
            SetRow(out, 1, r1);
            SetRow(out, 2, r2);
            return len;
        }
    }
    MatrixSetIdentity(out);
    return len;
}

YMathMatrix& MatrixSwingToHeight(YMathMatrix& out, const YMathVector3& p0, const YMathVector3& p1, double h)
{
    YMathVector3 d;
    Vector3Sub(d, p1, p0);
    const double l2 = Vector3SquareLength(d);
    if (!(l2 > 0.0)) {
        SetIdentity33(out);
        return out;
    }
    // Heading of the segment in the XZ plane.
    YMathVector3 s(d.x, 0.0, d.z);
    if (Vector3Length(s) > 0.0)
        NormalizeOrZero(s);
    else
        s.Set(1.0, 0.0, 0.0);

    const double dy = p0.y - h;
    YMathVector3 target(p0.x, h, p0.z);
    if (l2 > dy * dy) {
        YMathVector3 along;
        Vector3Scale(along, s, std::sqrt(l2 - dy * dy));
        Vector3Add(target, target, along);
    }
    YMathVector3 to;
    Vector3Sub(to, target, p0);

    YMathQuaternion q;
    QuaternionFromTwoVectors(q, d, to);
    if (q.w <= kHalfTurnFraction * std::sqrt(l2) * Vector3Length(to)) {
        // Straight up to straight down (or back): half turn about the
        // horizontal axis perpendicular to the heading; the segment lies in
        // the vertical plane of the heading, so this reverses it.
        q.Set(s.z, 0.0, -s.x, 0.0);
    }
    return QuaternionToMatrix(out, q);
}

void SolveChainCcd(YVector4* points, int count, double length, const YMathVector3& target, int iterations)
{
    if (points == nullptr || count < 2 || iterations <= 0)
        return;
    const double l2 = length * length;
    const bool weighted = length > 0.0 && std::isfinite(l2) && l2 > 0.0;
    for (int it = 0; it < iterations; ++it) {
        for (int j = count - 2; j >= 0; --j) {
            const YMathVector3 joint(points[j]);
            YMathVector3 v, w;
            Vector3Sub(v, YMathVector3(points[count - 1]), joint);
            Vector3Sub(w, target, joint);
            YMathQuaternion q;
            QuaternionFromTwoVectors(q, v, w);
            if (weighted) {
                const double vv = Vector3SquareLength(v);
                const double k = vv / l2;
                if (std::isfinite(k)) {
                    q.x *= k;
                    q.y *= k;
                    q.z *= k;
                } else {
                    // A length so short that the weight overflows: scaling
                    // the scalar part down by the same factor is the same
                    // rotation (QuaternionToMatrix normalises) and stays
                    // finite: nearly a half turn about v x w.
                    q.w *= l2 / vv;
                }
            }
            YMathMatrix r;
            QuaternionToMatrix(r, q);
            for (int p = j + 1; p < count; ++p) {
                YMathVector3 rel, turned;
                Vector3Sub(rel, YMathVector3(points[p]), joint);
                MatrixRotateVector(turned, r, rel);
                points[p].x = turned.x + joint.x;
                points[p].y = turned.y + joint.y;
                points[p].z = turned.z + joint.z;
            }
        }
    }
}

double TriangleAngle(double a, double b, double c)
{
    if (!(b > 0.0) || !(c > 0.0))
        return 0.0;
    const double sum = b + c;
    const double ap = a >= sum ? sum : a;
    double x = (b * b + c * c - ap * ap) / (2.0 * c) / b;
    if (std::isnan(x))
        return 0.0;
    if (x > 1.0)
        x = 1.0;
    else if (x < -1.0)
        x = -1.0;
    return std::acos(x);
}

YMathVector3& Vector3Lerp(YMathVector3& out, const YMathVector3& a, const YMathVector3& b, double t)
{
    if (!(t > 0.0))
        return out.Copy(a);
    if (t >= 1.0)
        return out.Copy(b);
    const double u = 1.0 - t;
    return out.Set(u * a.x + t * b.x, u * a.y + t * b.y, u * a.z + t * b.z);
}
