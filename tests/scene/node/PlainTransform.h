// A reference for the node transform tests, written apart from the
// library's matrix code: 4x4 matrices as plain arrays, a point as a row
// vector (p times M), so that in A * B the matrix A acts first. Rotations
// are built from the three elementary turns about X, Y and Z, translations
// and scalings from their definitions.
#pragma once

#include <cmath>

namespace plaintransform {

struct Mat4 {
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

inline Mat4 operator*(const Mat4& a, const Mat4& b)
{
    Mat4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a.m[r][k] * b.m[k][c];
            out.m[r][c] = sum;
        }
    return out;
}

inline double Radians(double degrees) { return degrees * 3.14159265358979323846 / 180.0; }

// A turn by the angle about one axis, for row vectors: about X, the Y axis
// goes towards Z.
inline Mat4 TurnX(double degrees)
{
    const double c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
    Mat4 out;
    out.m[1][1] = c;
    out.m[1][2] = s;
    out.m[2][1] = -s;
    out.m[2][2] = c;
    return out;
}

inline Mat4 TurnY(double degrees)
{
    const double c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
    Mat4 out;
    out.m[0][0] = c;
    out.m[0][2] = -s;
    out.m[2][0] = s;
    out.m[2][2] = c;
    return out;
}

inline Mat4 TurnZ(double degrees)
{
    const double c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
    Mat4 out;
    out.m[0][0] = c;
    out.m[0][1] = s;
    out.m[1][0] = -s;
    out.m[1][1] = c;
    return out;
}

// About X first, then Y, then Z.
inline Mat4 Turn(double x, double y, double z) { return TurnX(x) * TurnY(y) * TurnZ(z); }

inline Mat4 Move(double x, double y, double z)
{
    Mat4 out;
    out.m[3][0] = x;
    out.m[3][1] = y;
    out.m[3][2] = z;
    return out;
}

inline Mat4 Scale(double x, double y, double z)
{
    Mat4 out;
    out.m[0][0] = x;
    out.m[1][1] = y;
    out.m[2][2] = z;
    return out;
}

// The point as a row vector through M (w = 1).
inline void Apply(const Mat4& m, const double in[3], double out[3])
{
    for (int c = 0; c < 3; ++c)
        out[c] = in[0] * m.m[0][c] + in[1] * m.m[1][c] + in[2] * m.m[2][c] + m.m[3][c];
}

} // namespace plaintransform
