/*
 * Does the arithmetic behind plain three-double vectors, degree-based angles, normalising and
 * colour range checks. Functions with an out parameter write their result there and return it, so
 * calls can be nested. Angles are turned into radians only around the standard trigonometric
 * calls. No state is kept between calls.
 */
#include "kernel/YVector.h"

#include <cstring>

// ---------------------------------------------------------------------------
// Free functions on YMathVector3

YMathVector3& Vector3Add(YMathVector3& out, const YMathVector3& a, const YMathVector3& b)
{
    // All three sums are evaluated as arguments before Set stores anything, so out may be a or b.
    out.Set(a.x + b.x, a.y + b.y, a.z + b.z);
    return out;
}

YMathVector3& Vector3Sub(YMathVector3& out, const YMathVector3& a, const YMathVector3& b)
{
    out.Set(a.x - b.x, a.y - b.y, a.z - b.z);
    return out;
}

YMathVector3& Vector3Scale(YMathVector3& out, const YMathVector3& a, double s)
{
    out.Set(a.x * s, a.y * s, a.z * s);
    return out;
}

double Vector3Dot(const YMathVector3& a, const YMathVector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

YMathVector3& Vector3Cross(YMathVector3& out, const YMathVector3& a, const YMathVector3& b)
{
    // Read everything before writing: out may be a or b.
    const double x = a.y * b.z - a.z * b.y;
    const double y = a.z * b.x - a.x * b.z;
    const double z = a.x * b.y - a.y * b.x;
    out.Set(x, y, z);
    return out;
}

double Vector3Length(const YMathVector3& a)
{
    return std::sqrt(Vector3SquareLength(a));
}

double Vector3SquareLength(const YMathVector3& a)
{
    return a.x * a.x + a.y * a.y + a.z * a.z;
}

YMathVector3& Vector3Copy(YMathVector3& out, const YMathVector3& a)
{
    return out.Copy(a);
}

int Vector3CompareWithin(const YMathVector3& a, const YMathVector3& b, double tolerance)
{
    if (tolerance == 0.0) {
        const double ra[3] = {a.x, a.y, a.z};
        const double rb[3] = {b.x, b.y, b.z};
        // The sign follows byte order in memory, not numeric order; test the result only against
        // 0.
        return std::memcmp(ra, rb, sizeof(ra));
    }
    // Written as "not within" so that a component that is not a number
    // counts as different instead of slipping through every test.
    if (!(std::fabs(a.x - b.x) <= tolerance))
        return 1;
    if (!(std::fabs(a.y - b.y) <= tolerance))
        return 1;
    if (!(std::fabs(a.z - b.z) <= tolerance))
        return 1;
    return 0;
}

double Hypot2(double a, double b)
{
    return std::sqrt(a * a + b * b);
}

// ---------------------------------------------------------------------------
// Angles

double Atan2Degrees(double y, double x)
{
    // Taking both signs selects the quadrant: y = 1, x = -1 gives 135, where y / x alone would
    // give -45.
    return std::atan2(y, x) * kYDegreesPerRadian;
}

double AsinDegrees(double s)
{
    // Outside -1..1 the result is not a number; nothing clamps s first.
    return std::asin(s) * kYDegreesPerRadian;
}

double SinCosDegrees(double angleDegrees, double& cosine)
{
    const double radians = angleDegrees * kYRadiansPerDegree;
    cosine = std::cos(radians);
    return std::sin(radians);
}

bool IsNearlyEqual(double a, double b, double tolerance)
{
    return std::fabs(a - b) <= tolerance;
}

// ---------------------------------------------------------------------------
// Interface classes

YVector4& YVector4::Normalize()
{
    const double length = Length();
    // Only an exact zero is caught, which avoids 0 / 0; (3, 0, 4) has length 5 and becomes (0.6,
    // 0, 0.8).
    if (length == 0.0) {
        x = y = z = 0.0;
    } else {
        x /= length;
        y /= length;
        z /= length;
    }
    return *this;
}

YVector2& YVector2::Normalize()
{
    const double length = Length();
    if (length == 0.0) {
        x = y = 0.0;
    } else {
        x /= length;
        y /= length;
    }
    return *this;
}

YMoxColor& YMoxColor::Set(double r, double g, double b, double a)
{
    // Construction from values and assignment also pass through here: (1.5, -0.2, 0.5, 1) is
    // stored as (1, 0, 0.5, 1).
    red = Clamp(r);
    green = Clamp(g);
    blue = Clamp(b);
    alpha = Clamp(a);
    return *this;
}

bool YMoxColor::IsValid() const
{
    const double c[4] = {red, green, blue, alpha};
    for (double v : c) {
        // The members are public, so a direct write can bypass Clamp; the negated test also
        // rejects not-a-number.
        if (!(v >= 0.0 && v <= 1.0))
            return false;
    }
    return true;
}
