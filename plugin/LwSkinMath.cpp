#include "plugin/LwSkinMath.h"

#include <cmath>

namespace {

// The highest falloff type: d^128.
constexpr int kLwLastFalloffType = 8;

double Dot(const YMathVector3& a, const YMathVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

YMathVector3 Minus(const YMathVector3& a, const YMathVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

} // namespace

double LwPointSegmentDistance(const YMathVector3& start, const YMathVector3& end, const YMathVector3& point)
{
    const YMathVector3 a = Minus(end, start);
    const YMathVector3 b = Minus(point, start);
    const double length = std::sqrt(Dot(a, a));
    const double bb = Dot(b, b);
    if (length > 0.0) {
        const double p = Dot(a, b) / length;
        if (p > 0.0) {
            if (p >= length) {
                const YMathVector3 c = Minus(point, end);
                return std::sqrt(Dot(c, c));
            }
            // Rounding may leave |b|^2 a hair below p^2 for a point on the line.
            const double square = bb - p * p;
            return square > 0.0 ? std::sqrt(square) : 0.0;
        }
    }
    return std::sqrt(bb);
}

double LwFalloffPower(double d, int type)
{
    if (type < 2 || type > kLwLastFalloffType)
        return d;
    // Squaring type - 1 times gives d^(2^(type - 1)) exactly as far as
    // doubles go, d = 0 included.
    double power = d;
    for (int i = 1; i < type; ++i)
        power *= power;
    return power;
}

double LwSmoothStepDown(double t) { return 2.0 * t * t * t - 3.0 * t * t + 1.0; }

double LwLimitedRangeFactor(double d, double inner, double outer)
{
    if (!(d > inner))
        return 1.0;
    if (d >= outer)
        return 0.0;
    const double s = LwSmoothStepDown((d - inner) / (outer - inner));
    return s * s;
}
