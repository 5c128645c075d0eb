// Vectors, colours and the degree-based angle helpers.
//
// Two families of small value types, all doubles, none with a base class,
// virtual operations or heap storage; all are copied by value:
//
// - The classes used at interfaces: YVector4 (points, directions, Euler
//   triples, scalings), YMoxVector4 (a second four-component class, also the
//   quaternion type of YMoxXMatrix), YVector2 (texture coordinates) and
//   YMoxColor (colours clamped to 0..1).
// - The plain structures of the inline math layer: YMathVector3 and
//   YMathVector4 (also read as the quaternion YMathQuaternion, x, y, z vector
//   part and w scalar part, identity (0, 0, 0, 1)), with the free Vector3*
//   functions. Matrices live in kernel/YMatrix.h.
//
// Equality rules differ on purpose and callers rely on them:
//   YVector4      x, y, z each within 1e-6; w is ignored (also IsEqual3)
//   YMoxVector4   all four components within 1e-6
//   YVector2      exact
//   YMoxColor     exact
// "Within" means |a - b| <= tolerance, so a difference of exactly the
// tolerance is equal and a component that is not a number is never equal.
//
// Element access by index (0 = x or red, 1 = y or green, ...) does not test
// the index beyond keeping the access inside the object: callers keep it
// within the component count. Buffer() gives the components as contiguous
// doubles (the layout is fixed below by static_asserts).
//
// Arithmetic with a scalar or a vector (+, -, *, / and their assignment
// forms) covers all four components, w included; the geometric operations
// (DotProduct, CrossProduct, Length, Distance, Normalize, ==) read x, y, z
// only. A caller that scales "x, y, z" of a YVector4 whose w must stay
// keeps w itself: v *= 2 turns (1, 2, 3, 1) into (2, 4, 6, 2). Normalize
// sets a zero vector's x, y, z to +0 (a zero vector is left as zero).
//
// Angles are degrees at every interface.
#pragma once

#include <cmath>
#include <type_traits>

#include "kernel/YBlockArray.h"

// Degrees per radian and radians per degree: the two constants every angle
// conversion of the library multiplies by.
constexpr double kYDegreesPerRadian = 57.29577951308232;
constexpr double kYRadiansPerDegree = 0.017453292519943295;
// Tolerance of the vector and matrix equality operators.
constexpr double kYMathEqualTolerance = 1e-6;

class YVector4;
class YMoxVector4;
struct YMathMatrix;

// ---------------------------------------------------------------------------
// Plain structures of the inline math layer

struct YMathVector3 {
    double x, y, z;

    YMathVector3() : x(0.0), y(0.0), z(0.0) {}
    YMathVector3(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
    // x, y, z of a four-component value (w dropped). Implicit so that the
    // interface vectors pass straight into the Vector3/Matrix functions.
    YMathVector3(const YVector4& v);
    YMathVector3(const YMoxVector4& v);

    YMathVector3& Clear() { x = y = z = 0.0; return *this; }
    // 1, 1, 1: the neutral scaling.
    YMathVector3& SetUnitScale() { x = y = z = 1.0; return *this; }
    YMathVector3& Set(double ax, double ay, double az) { x = ax; y = ay; z = az; return *this; }
    YMathVector3& Copy(const YMathVector3& v) { x = v.x; y = v.y; z = v.z; return *this; }

    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    double* Buffer() { return &x; }
    const double* Buffer() const { return &x; }
};

// Four doubles; default (0, 0, 0, 1), which read as a quaternion is the
// identity rotation. Built from three values or a YMathVector3 it takes
// w = 1 (a point).
struct YMathVector4 {
    double x, y, z, w;

    YMathVector4() : x(0.0), y(0.0), z(0.0), w(1.0) {}
    YMathVector4(double ax, double ay, double az) : x(ax), y(ay), z(az), w(1.0) {}
    YMathVector4(double ax, double ay, double az, double aw) : x(ax), y(ay), z(az), w(aw) {}
    YMathVector4(const YMathVector3& v) : x(v.x), y(v.y), z(v.z), w(1.0) {}
    // All four components of an interface quaternion.
    YMathVector4(const YMoxVector4& q);
    // The quaternion of a rotation matrix (QuaternionFromMatrix, YMatrix.h).
    explicit YMathVector4(const YMathMatrix& m);

    YMathVector4& Set(double ax, double ay, double az, double aw)
    {
        x = ax; y = ay; z = az; w = aw;
        return *this;
    }

    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    double* Buffer() { return &x; }
    const double* Buffer() const { return &x; }
};

// The same structure read as a rotation: (x, y, z) vector part, w scalar.
typedef YMathVector4 YMathQuaternion;

// Free functions on YMathVector3. Each writes into the caller's out and
// returns it; out may be one of the arguments.
YMathVector3& Vector3Add(YMathVector3& out, const YMathVector3& a, const YMathVector3& b);
YMathVector3& Vector3Sub(YMathVector3& out, const YMathVector3& a, const YMathVector3& b);
YMathVector3& Vector3Scale(YMathVector3& out, const YMathVector3& a, double s);
double Vector3Dot(const YMathVector3& a, const YMathVector3& b);
// a x b = (ay*bz - az*by, az*bx - ax*bz, ax*by - ay*bx)
YMathVector3& Vector3Cross(YMathVector3& out, const YMathVector3& a, const YMathVector3& b);
double Vector3Length(const YMathVector3& a);
double Vector3SquareLength(const YMathVector3& a);
YMathVector3& Vector3Copy(YMathVector3& out, const YMathVector3& a);
// 0 when a and b count as equal, non-zero when they differ. A tolerance of
// exactly 0 compares the three components as raw bytes (so 0.0 and -0.0
// differ) and returns the byte comparison's result; any other tolerance
// gives 1 as soon as one component differs by more than it (a component
// that is not a number always differs), else 0.
int Vector3CompareWithin(const YMathVector3& a, const YMathVector3& b, double tolerance);
// sqrt(a*a + b*b).
double Hypot2(double a, double b);

// Angle and tolerance helpers (degrees).
double Atan2Degrees(double y, double x);
double AsinDegrees(double s);
// Sine of the angle; its cosine goes to cosine.
double SinCosDegrees(double angleDegrees, double& cosine);
// |a - b| <= tolerance (false when either is not a number).
bool IsNearlyEqual(double a, double b, double tolerance);

// ---------------------------------------------------------------------------
// Interface classes

// Point, direction, Euler triple (degrees, X then Y then Z unless an order
// says otherwise) or scaling. Zero by default. w is carried by copies and by
// the four-component arithmetic; the geometric operations read x, y, z only.
class YVector4 {
public:
    double x, y, z, w;

    YVector4() : x(0.0), y(0.0), z(0.0), w(0.0) {}
    YVector4(double ax, double ay, double az, double aw = 0.0) : x(ax), y(ay), z(az), w(aw) {}
    // x, y, z of a plain vector; w as given.
    explicit YVector4(const YMathVector3& v, double aw = 0.0) : x(v.x), y(v.y), z(v.z), w(aw) {}
    explicit YVector4(const YMathVector4& v) : x(v.x), y(v.y), z(v.z), w(v.w) {}
    explicit YVector4(const YMoxVector4& v);

    YVector4& Set(double ax, double ay, double az, double aw)
    {
        x = ax; y = ay; z = az; w = aw;
        return *this;
    }
    // Any record of four doubles.
    YVector4& Assign(const double* four)
    {
        x = four[0]; y = four[1]; z = four[2]; w = four[3];
        return *this;
    }
    YVector4& Assign(const YMathVector4& v) { return Set(v.x, v.y, v.z, v.w); }
    YVector4& Assign(const YMoxVector4& v);

    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    double GetAt(int i) const { return (*this)[i]; }
    int SetAt(int i, double value) { (*this)[i] = value; return i; }

    YVector4 operator+(double s) const { return YVector4(x + s, y + s, z + s, w + s); }
    YVector4 operator-(double s) const { return YVector4(x - s, y - s, z - s, w - s); }
    YVector4 operator*(double s) const { return YVector4(x * s, y * s, z * s, w * s); }
    YVector4 operator/(double s) const { return YVector4(x / s, y / s, z / s, w / s); }
    YVector4& operator+=(double s) { x += s; y += s; z += s; w += s; return *this; }
    YVector4& operator-=(double s) { x -= s; y -= s; z -= s; w -= s; return *this; }
    YVector4& operator*=(double s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    YVector4& operator/=(double s) { x /= s; y /= s; z /= s; w /= s; return *this; }
    YVector4 operator-() const { return YVector4(-x, -y, -z, -w); }
    YVector4 operator+(const YVector4& v) const { return YVector4(x + v.x, y + v.y, z + v.z, w + v.w); }
    YVector4 operator-(const YVector4& v) const { return YVector4(x - v.x, y - v.y, z - v.z, w - v.w); }
    YVector4 operator*(const YVector4& v) const { return YVector4(x * v.x, y * v.y, z * v.z, w * v.w); }
    YVector4 operator/(const YVector4& v) const { return YVector4(x / v.x, y / v.y, z / v.z, w / v.w); }
    YVector4& operator+=(const YVector4& v) { x += v.x; y += v.y; z += v.z; w += v.w; return *this; }
    YVector4& operator-=(const YVector4& v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; return *this; }
    YVector4& operator*=(const YVector4& v) { x *= v.x; y *= v.y; z *= v.z; w *= v.w; return *this; }
    YVector4& operator/=(const YVector4& v) { x /= v.x; y /= v.y; z /= v.z; w /= v.w; return *this; }

    double DotProduct(const YVector4& v) const { return x * v.x + y * v.y + z * v.z; }
    // Cross product of the x, y, z parts; w of the result is 1.
    YVector4 CrossProduct(const YVector4& v) const
    {
        return YVector4(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x, 1.0);
    }
    double SquareLength() const { return x * x + y * y + z * z; }
    double Length() const { return std::sqrt(SquareLength()); }
    double Distance(const YVector4& v) const
    {
        const double dx = x - v.x, dy = y - v.y, dz = z - v.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    // x, y, z scaled to length 1; a zero vector gets x, y, z = 0; w untouched.
    YVector4& Normalize();

    // x, y and z each within 1e-6; w ignored.
    bool IsEqual3(const YVector4& v) const
    {
        return std::fabs(x - v.x) <= kYMathEqualTolerance && std::fabs(y - v.y) <= kYMathEqualTolerance &&
               std::fabs(z - v.z) <= kYMathEqualTolerance;
    }
    bool operator==(const YVector4& v) const { return IsEqual3(v); }
    bool operator!=(const YVector4& v) const { return !IsEqual3(v); }

    double* Buffer() { return &x; }
    const double* Buffer() const { return &x; }
};

// Four doubles, zero by default; as a quaternion x, y, z vector part and w
// scalar part. Arithmetic as YVector4; equality over all four components.
class YMoxVector4 {
public:
    double x, y, z, w;

    YMoxVector4() : x(0.0), y(0.0), z(0.0), w(0.0) {}
    YMoxVector4(double ax, double ay, double az, double aw) : x(ax), y(ay), z(az), w(aw) {}
    explicit YMoxVector4(const YMathVector4& v) : x(v.x), y(v.y), z(v.z), w(v.w) {}
    explicit YMoxVector4(const YVector4& v) : x(v.x), y(v.y), z(v.z), w(v.w) {}

    YMoxVector4& Set(double ax, double ay, double az, double aw)
    {
        x = ax; y = ay; z = az; w = aw;
        return *this;
    }

    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    double GetAt(int i) const { return (*this)[i]; }
    int SetAt(int i, double value) { (*this)[i] = value; return i; }

    YMoxVector4 operator+(double s) const { return YMoxVector4(x + s, y + s, z + s, w + s); }
    YMoxVector4 operator-(double s) const { return YMoxVector4(x - s, y - s, z - s, w - s); }
    YMoxVector4 operator*(double s) const { return YMoxVector4(x * s, y * s, z * s, w * s); }
    YMoxVector4 operator/(double s) const { return YMoxVector4(x / s, y / s, z / s, w / s); }
    YMoxVector4& operator+=(double s) { x += s; y += s; z += s; w += s; return *this; }
    YMoxVector4& operator-=(double s) { x -= s; y -= s; z -= s; w -= s; return *this; }
    YMoxVector4& operator*=(double s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    YMoxVector4& operator/=(double s) { x /= s; y /= s; z /= s; w /= s; return *this; }
    YMoxVector4 operator-() const { return YMoxVector4(-x, -y, -z, -w); }
    YMoxVector4 operator+(const YMoxVector4& v) const { return YMoxVector4(x + v.x, y + v.y, z + v.z, w + v.w); }
    YMoxVector4 operator-(const YMoxVector4& v) const { return YMoxVector4(x - v.x, y - v.y, z - v.z, w - v.w); }
    YMoxVector4 operator*(const YMoxVector4& v) const { return YMoxVector4(x * v.x, y * v.y, z * v.z, w * v.w); }
    YMoxVector4 operator/(const YMoxVector4& v) const { return YMoxVector4(x / v.x, y / v.y, z / v.z, w / v.w); }
    YMoxVector4& operator+=(const YMoxVector4& v) { x += v.x; y += v.y; z += v.z; w += v.w; return *this; }
    YMoxVector4& operator-=(const YMoxVector4& v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; return *this; }
    YMoxVector4& operator*=(const YMoxVector4& v) { x *= v.x; y *= v.y; z *= v.z; w *= v.w; return *this; }
    YMoxVector4& operator/=(const YMoxVector4& v) { x /= v.x; y /= v.y; z /= v.z; w /= v.w; return *this; }

    // All four components within 1e-6.
    bool operator==(const YMoxVector4& v) const
    {
        return std::fabs(x - v.x) <= kYMathEqualTolerance && std::fabs(y - v.y) <= kYMathEqualTolerance &&
               std::fabs(z - v.z) <= kYMathEqualTolerance && std::fabs(w - v.w) <= kYMathEqualTolerance;
    }
    bool operator!=(const YMoxVector4& v) const { return !(*this == v); }

    double* Buffer() { return &x; }
    const double* Buffer() const { return &x; }
};

// Texture coordinate (u, v in x, y). Zero by default; exact equality.
class YVector2 {
public:
    double x, y;

    YVector2() : x(0.0), y(0.0) {}
    YVector2(double ax, double ay) : x(ax), y(ay) {}

    YVector2& Set(double ax, double ay) { x = ax; y = ay; return *this; }
    double& operator[](int i) { return i == 0 ? x : y; }
    double operator[](int i) const { return i == 0 ? x : y; }
    double GetAt(int i) const { return (*this)[i]; }
    int SetAt(int i, double value) { (*this)[i] = value; return i; }

    YVector2 operator+(double s) const { return YVector2(x + s, y + s); }
    YVector2 operator-(double s) const { return YVector2(x - s, y - s); }
    YVector2 operator*(double s) const { return YVector2(x * s, y * s); }
    YVector2 operator/(double s) const { return YVector2(x / s, y / s); }
    YVector2& operator+=(double s) { x += s; y += s; return *this; }
    YVector2& operator-=(double s) { x -= s; y -= s; return *this; }
    YVector2& operator*=(double s) { x *= s; y *= s; return *this; }
    YVector2& operator/=(double s) { x /= s; y /= s; return *this; }
    YVector2 operator-() const { return YVector2(-x, -y); }
    YVector2 operator+(const YVector2& v) const { return YVector2(x + v.x, y + v.y); }
    YVector2 operator-(const YVector2& v) const { return YVector2(x - v.x, y - v.y); }
    YVector2 operator*(const YVector2& v) const { return YVector2(x * v.x, y * v.y); }
    YVector2 operator/(const YVector2& v) const { return YVector2(x / v.x, y / v.y); }
    YVector2& operator+=(const YVector2& v) { x += v.x; y += v.y; return *this; }
    YVector2& operator-=(const YVector2& v) { x -= v.x; y -= v.y; return *this; }
    YVector2& operator*=(const YVector2& v) { x *= v.x; y *= v.y; return *this; }
    YVector2& operator/=(const YVector2& v) { x /= v.x; y /= v.y; return *this; }

    double DotProduct(const YVector2& v) const { return x * v.x + y * v.y; }
    double SquareLength() const { return x * x + y * y; }
    double Length() const { return std::sqrt(SquareLength()); }
    double Distance(const YVector2& v) const { return (*this - v).Length(); }
    // Both components divided by the length; a zero vector stays zero.
    YVector2& Normalize();

    bool operator==(const YVector2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const YVector2& v) const { return !(*this == v); }

    double* Buffer() { return &x; }
    const double* Buffer() const { return &x; }
};

// Colour with red, green, blue and alpha in 0..1; opaque white by default.
// Every value that enters through construction, Set or assignment is
// clamped: below 0 or not a number becomes 0, above 1 becomes 1. The
// members are public for reading; write them through Set. Because assignment
// clamps, the class is trivially copy-constructible and destructible but not
// trivially assignable.
class YMoxColor {
public:
    double red, green, blue, alpha;

    YMoxColor() : red(1.0), green(1.0), blue(1.0), alpha(1.0) {}
    YMoxColor(double r, double g, double b, double a = 1.0) { Set(r, g, b, a); }
    YMoxColor(const YMoxColor& c) = default;
    // Goes through Set, so the copy is clamped again.
    YMoxColor& operator=(const YMoxColor& c)
    {
        Set(c.red, c.green, c.blue, c.alpha);
        return *this;
    }

    YMoxColor& Set(double r, double g, double b, double a);
    static double Clamp(double value) { return value >= 0.0 ? (value > 1.0 ? 1.0 : value) : 0.0; }

    double operator[](int i) const { return i == 0 ? red : (i == 1 ? green : (i == 2 ? blue : alpha)); }
    double GetAt(int i) const { return (*this)[i]; }

    // All four components within 0..1 (a component that is not a number is
    // not valid).
    bool IsValid() const;
    bool operator==(const YMoxColor& c) const
    {
        return red == c.red && green == c.green && blue == c.blue && alpha == c.alpha;
    }
    bool operator!=(const YMoxColor& c) const { return !(*this == c); }
};

// Start value of four-double records: the origin point (0, 0, 0, 1).
class YVec4 {
public:
    static void SetOrigin(double* four)
    {
        four[0] = 0.0; four[1] = 0.0; four[2] = 0.0; four[3] = 1.0;
    }
    static void SetOrigin(YVector4& v) { v.Set(0.0, 0.0, 0.0, 1.0); }
    static void SetOrigin(YMoxVector4& v) { v.Set(0.0, 0.0, 0.0, 1.0); }
    static void SetOrigin(YMathVector4& v) { v.Set(0.0, 0.0, 0.0, 1.0); }
};

// Arrays of interface vectors. Every search (Find, FindAfter, FindBefore,
// Remove, AddUnique, AddArrayUnique, RemoveArray) uses the element type's
// operator==: x, y, z within 1e-6 for YVector4, exact for YVector2.
typedef YTypedArray<YVector4> YVector4Array;
typedef YTypedArray<YVector2> YVector2Array;

static_assert(sizeof(YMathVector3) == 3 * sizeof(double), "three packed doubles");
static_assert(sizeof(YMathVector4) == 4 * sizeof(double), "four packed doubles");
static_assert(sizeof(YVector4) == 4 * sizeof(double), "four packed doubles");
static_assert(sizeof(YMoxVector4) == 4 * sizeof(double), "four packed doubles");
static_assert(sizeof(YVector2) == 2 * sizeof(double), "two packed doubles");
static_assert(sizeof(YMoxColor) == 4 * sizeof(double), "four packed doubles");
static_assert(std::is_trivially_copyable<YVector4>::value, "YVector4 is stored in raw arrays");
static_assert(std::is_trivially_copyable<YVector2>::value, "YVector2 is stored in raw arrays");
static_assert(std::is_trivially_copyable<YMoxVector4>::value, "plain value");

// ---------------------------------------------------------------------------
// Inline conversions that need both classes

inline YMathVector3::YMathVector3(const YVector4& v) : x(v.x), y(v.y), z(v.z) {}
inline YMathVector3::YMathVector3(const YMoxVector4& v) : x(v.x), y(v.y), z(v.z) {}
inline YMathVector4::YMathVector4(const YMoxVector4& q) : x(q.x), y(q.y), z(q.z), w(q.w) {}
inline YVector4::YVector4(const YMoxVector4& v) : x(v.x), y(v.y), z(v.z), w(v.w) {}
inline YVector4& YVector4::Assign(const YMoxVector4& v) { return Set(v.x, v.y, v.z, v.w); }
