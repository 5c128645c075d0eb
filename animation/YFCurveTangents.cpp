// Derivatives, auto parameters, weights, velocities and Bezier control
// values of the keys of a curve.
#include <cmath>

#include "animation/YFCurve.h"
#include "animation/YFCurveSettings.h"
#include "animation/YFCurveInternal.h"

using namespace yfcurve;

namespace {


// The return type widens the value to double, so the Bezier setters below subtract in double
// precision, unlike ValueStep.
double Value(const YFCurve& c, int i) { return c.GetKey(i).GetValue(); }

// Single-precision difference of two key values.
float ValueStep(const YFCurve& c, int a, int b) { return c.GetKey(b).GetValue() - c.GetKey(a).GetValue(); }

// Callers divide by this span, so they rely on the two keys lying at different times.
double Span(const YFCurve& c, int a, int b) { return yfcurve::Seconds(c.GetKey(a).GetTime(), c.GetKey(b).GetTime()); }

// Larger or smaller root of a p^2 + b p + c.
double Root(double a, double b, double c, bool larger)
{
    double disc = b * b - 4.0 * a * c;
    // At a double root, rounding can push the discriminant slightly below zero. Clamping it gives
    // that root instead of the NaN of a negative square root.
    if (disc < 0.0)
        disc = 0.0;
    const double s = std::sqrt(disc);
    const double r1 = (-b - s) / (2.0 * a);
    const double r2 = (-b + s) / (2.0 * a);
    // The sign of a decides which of r1 and r2 is larger, and callers pass both signs, so the
    // choice is made by comparing them.
    return larger ? std::max(r1, r2) : std::min(r1, r2);
}

// Snaps rounding noise to zero before the range tests of the auto parameters. With sl = sr = 0 and
// a left derivative of 1e-7, the test d > s would otherwise pick the quadratic branch and return
// about -500 instead of 0.
double ZeroBelowTolerance(double v) { return std::fabs(v) < 0.00001 ? 0.0 : v; }

// Left derivative of TCB key i with the given tension, continuity and bias.
double TcbLeft(const YFCurve& c, int i, float t, float cont, float b)
{
    // Reads key i - 1, so i must be at least 1. With tension, continuity and bias all 0, the
    // result is the mean of the secants on both sides: secants 2 and 4 give 3. A bias of 1 drops
    // the secant ahead and gives 2, and a tension of 1 gives 0.
    const double left = ValueStep(c, i - 1, i) * (1.0 - cont) * (1.0 + b) / Span(c, i - 1, i);
    if (i < c.KeyGetCount() - 1)
        return (left + ValueStep(c, i, i + 1) * (1.0 - b) * (1.0 + cont) / Span(c, i, i + 1)) * (1.0 - t) * 0.5;
    // The last key has no segment ahead, so the single term is not halved.
    return left * (1.0 - t);
}

// The parameters come from a key passed separately because a break key that follows a TCB key is
// evaluated with the parameters of the key before it, but at its own position i.
double TcbLeftOf(const YFCurve& c, int i, const YFCurveKey& params)
{
    return TcbLeft(c, i, params.GetDataDirect(0), params.GetDataDirect(1), params.GetDataDirect(2));
}

} // namespace

// --- blends ------------------------------------------------------------------------------

double BlendSlopes(double p, double a, double b)
{
    // Linear in p: 100 gives a, -100 gives b and 0 their mean, while values outside that range
    // extrapolate. With a = 1, b = 3 and p = 50 the result is 0.5 * (0.5 * 3 + 1.5 * 1) = 1.5.
    return 0.5 * ((100.0 - p) * 0.01 * b + (p + 100.0) * 0.01 * a);
}

double BlendLeftSlope(double p, double sl, double sr)
{
    // The two end values return the slope itself, so the other slope cannot disturb it through
    // rounding or, if it is infinite, through 0 * infinity.
    if (p == 100.0)
        return sl;
    if (p == -100.0)
        return sr;
    double v = BlendSlopes(p, sl, sr);
    // Beyond 500 a square term is added to the straight line, starting from 0 at the limit so that
    // the value stays continuous. At p = 1000, q is 1 and the term is 1000 in size. Its sign
    // follows the direction in which the line already moves, which keeps the function monotonic
    // and lets AutoParameterFromLeftDerivative invert it.
    if (p > 500.0) {
        const double q = (p - 500.0) * 0.002;
        v += q * q * (sl > sr ? 1000.0 : -1000.0);
    } else if (p < -500.0) {
        const double q = (p + 500.0) * -0.002;
        v += q * q * (sl > sr ? -1000.0 : 1000.0);
    }
    return v;
}

// Mirror of BlendLeftSlope: the slopes are swapped, so 100 gives sr and -100 gives sl. For equal
// slopes the square term above 500 is positive here and negative on the left side. The inverse
// functions depend on these tie rules.
double BlendRightSlope(double p, double sl, double sr)
{
    double v = BlendSlopes(p, sr, sl);
    if (p > 500.0) {
        const double q = (p - 500.0) * 0.002;
        v += q * q * (sr >= sl ? 1000.0 : -1000.0);
    } else if (p < -500.0) {
        const double q = (p + 500.0) * -0.002;
        v += q * q * (sr >= sl ? -1000.0 : 1000.0);
    }
    return v;
}

// Inverse of BlendLeftSlope. The derivative is first compared with the values at p = 500 and p =
// -500 to find which of the three pieces produced it, then that piece is solved for p.
double AutoParameterFromLeftDerivative(double d, double sl, double sr)
{
    const double g = ZeroBelowTolerance(BlendLeftSlope(500.0, sl, sr));
    // The right blend at 500 equals the left blend at -500, since both are 3 * sr - 2 * sl. This
    // is therefore the limit of the lower piece.
    const double s = ZeroBelowTolerance(BlendRightSlope(500.0, sl, sr));
    d = ZeroBelowTolerance(d);
    // For sl <= sr the left blend falls as p grows, so a derivative below g means p above 500.
    // Equal slopes must count as rising to match the sign that BlendLeftSlope uses for a tie.
    const bool rising = sl <= sr;
    const bool upper = rising ? d < g : d > g;
    const bool lower = !upper && (rising ? d > s : d < s);
    // Constant term of the straight part, 0.5 * (sl + sr) + 0.005 * p * (sl - sr) - d = 0. The
    // outer pieces add k * (0.002 * p - 1)^2 or k * (0.002 * p + 1)^2, which supplies the other
    // coefficients.
    const double c = 0.5 * (sl + sr) - d;
    if (upper) {
        const double k = rising ? -1000.0 : 1000.0;
        // The parabola has its vertex at or below 500, so the larger root is the one inside this
        // piece. With sl = sr = 0 and d = -1000 the roots are 0 and 1000, and 1000 is returned,
        // which BlendLeftSlope maps back to -1000.
        return Root(4e-6 * k, 0.005 * (sl - sr) - 0.004 * k, c + k, true);
    }
    if (lower) {
        const double k = rising ? 1000.0 : -1000.0;
        // Here the vertex lies at or above -500, so the smaller root belongs to the piece.
        return Root(4e-6 * k, 0.005 * (sl - sr) + 0.004 * k, c + k, false);
    }
    // With slopes 1 and 3 and d = 1.5 this gives (300 - 100 - 300) / -2 = 50. Equal slopes reach
    // this line when d matches them within the tests above. Any parameter from -500 to 500 would
    // then fit, and 0 is chosen.
    return sl != sr ? (200.0 * d - 100.0 * sl - 100.0 * sr) / (sl - sr) : 0.0;
}

// Inverse of BlendRightSlope, built like the left one with the slopes exchanged. Equal slopes
// count as not falling here, so a derivative above them gives a parameter over 500, in line with
// the tie rule of that blend.
double AutoParameterFromRightDerivative(double d, double sl, double sr)
{
    const double g = ZeroBelowTolerance(BlendRightSlope(500.0, sl, sr));
    const double s = ZeroBelowTolerance(BlendLeftSlope(500.0, sl, sr));
    d = ZeroBelowTolerance(d);
    const bool falling = sl > sr;
    const bool upper = falling ? d < g : d > g;
    const bool lower = !upper && (falling ? d > s : d < s);
    const double c = 0.5 * (sl + sr) - d;
    if (upper) {
        const double k = falling ? -1000.0 : 1000.0;
        return Root(4e-6 * k, 0.005 * (sr - sl) - 0.004 * k, c + k, true);
    }
    if (lower) {
        const double k = falling ? 1000.0 : -1000.0;
        return Root(4e-6 * k, 0.005 * (sr - sl) + 0.004 * k, c + k, false);
    }
    return sl != sr ? (200.0 * d - 100.0 * sl - 100.0 * sr) / (sr - sl) : 0.0;
}

// Slopes of the straight lines from key i to its neighbours, sl behind and sr ahead. An index
// outside the curve also gives two flat slopes.
void GetNeighbourSlopes(const YFCurve& curve, int i, double& sl, double& sr)
{
    const int count = curve.KeyGetCount();
    sl = sr = 0.0;
    // A single key has no neighbours: both slopes are flat.
    if (count < 2 || i < 0 || i >= count)
        return;
    if (i < count - 1)
        sr = Secant(curve, i, i + 1);
    if (i > 0)
        sl = Secant(curve, i - 1, i);
    // An end key takes its one existing slope for both sides. Every blend with p between -500 and
    // 500 then returns that slope, so the parameter has no effect there.
    if (i == 0)
        sl = sr;
    if (i == count - 1)
        sr = sl;
}

namespace {

// f(sl, sr) with the neighbour slopes of key i; 0 for a curve without keys.
template <class F>
double WithSlopes(const YFCurve& curve, int i, F f)
{
    if (curve.KeyGetCount() == 0)
        return 0.0;
    double sl, sr;
    // An index outside the curve still calls f, with both slopes 0, so a parameter beyond 500 in
    // size gives a result other than 0.
    GetNeighbourSlopes(curve, i, sl, sr);
    return f(sl, sr);
}

} // namespace

double GetAutoLeftDerivative(const YFCurve& curve, int i, double p)
{
    return WithSlopes(curve, i, [p](double sl, double sr) { return BlendLeftSlope(p, sl, sr); });
}

double GetAutoRightDerivative(const YFCurve& curve, int i, double p)
{
    return WithSlopes(curve, i, [p](double sl, double sr) { return BlendRightSlope(p, sl, sr); });
}

// Inverse of GetAutoLeftDerivative for the same key. It depends on the values and times of the
// neighbours, so a parameter converted before a key moved stands for another slope afterwards.
double GetAutoLeftParameter(const YFCurve& curve, int i, double d)
{
    return WithSlopes(curve, i, [d](double sl, double sr) { return AutoParameterFromLeftDerivative(d, sl, sr); });
}

double GetAutoRightParameter(const YFCurve& curve, int i, double d)
{
    return WithSlopes(curve, i, [d](double sl, double sr) { return AutoParameterFromRightDerivative(d, sl, sr); });
}

void GetAutoDerivatives(const YFCurve& curve, int i, double pl, double pr, double& dl, double& dr)
{
    dl = GetAutoLeftDerivative(curve, i, pl);
    dr = GetAutoRightDerivative(curve, i, pr);
}

void GetAutoParameters(const YFCurve& curve, int i, double dl, double dr, double& pl, double& pr)
{
    pl = GetAutoLeftParameter(curve, i, dl);
    pr = GetAutoRightParameter(curve, i, dr);
}

// --- derivatives ------------------------------------------------------------------------

double YFCurve::KeyGetLeftDerivative(int i) const
{
    // The first key borrows its right derivative, just as the last key borrows its left one. The
    // two methods would call each other forever on a single key, hence the test for more than one
    // key.
    if (i <= 0)
        return mCount > 1 ? KeyGetRightDerivative(i) : 0.0;
    const YFCurveKey& r = GetKey(i - 1);
    const YFCurveKey& k = GetKey(i);
    switch (r.GetInterpolation()) {
    case YFCurveKey::eInterpolationConstant:
        return 0.0;
    case YFCurveKey::eInterpolationLinear:
        return ValueStep(*this, i - 1, i) / Span(*this, i - 1, i);
    case YFCurveKey::eInterpolationCubic:
        break;
    default:
        return 0.0;
    }
    const uint32_t rMode = r.GetTangentMode();
    const uint32_t kMode = k.GetTangentMode();
    const float rData1 = r.GetDataFloat(1);
    switch (k.GetInterpolation()) {
    case YFCurveKey::eInterpolationCubic:
        // The mode of key i decides that word 1 is a parameter, whatever the mode of the key
        // before.
        if (IsAuto(kMode))
            return GetAutoLeftDerivative(*this, i, rData1);
        if (kMode == YFCurveKey::eTangentTCB) {
            // The right derivative of the last key is its left one again:
            // the last key always takes the formula.
            if (GetTcbLeftDerivativeSwitch() && i < mCount - 1)
                return KeyGetRightDerivative(i);
            return TcbLeftOf(*this, i, k);
        }
        if (kMode == YFCurveKey::eTangentUser) {
            // SetLeftWord stores no left slope in a TCB key, so the right slope of the user key
            // serves both sides. The last key has no right side and gives 0.
            if (rMode == YFCurveKey::eTangentTCB)
                return i < mCount - 1 ? k.GetDataFloat(0) : 0.0;
            return rData1;
        }
        if (kMode == YFCurveKey::eTangentBreak)
            return rMode == YFCurveKey::eTangentTCB ? TcbLeftOf(*this, i, r) : rData1;
        return 0.0;
    // A linear key has no tangent mode that counts here, so the mode of the key before tells how
    // to read word 1.
    case YFCurveKey::eInterpolationLinear:
        if (IsUserOrBreak(rMode))
            return rData1;
        if (IsAuto(rMode))
            return GetAutoLeftDerivative(*this, i, rData1);
        if (rMode == YFCurveKey::eTangentTCB)
            return i < mCount - 1 ? KeyGetRightDerivative(i) : 0.0;
        return 0.0;
    case YFCurveKey::eInterpolationConstant:
        if (IsUserOrBreak(rMode))
            return rData1;
        if (IsAuto(rMode))
            return GetAutoLeftDerivative(*this, i, rData1);
        return 0.0;
    default:
        return 0.0;
    }
}

// Word 0 of key i holds its right side: a slope for user and break modes, a parameter for auto
// mode. The segment leaving the key is shaped by the key itself, so no other key's mode matters
// except at the last key, which takes its left derivative.
double YFCurve::KeyGetRightDerivative(int i) const
{
    if (i >= mCount - 1)
        return mCount > 1 ? KeyGetLeftDerivative(i) : 0.0;
    const YFCurveKey& k = GetKey(i);
    switch (k.GetInterpolation()) {
    case YFCurveKey::eInterpolationLinear:
        return ValueStep(*this, i, i + 1) / Span(*this, i, i + 1);
    case YFCurveKey::eInterpolationCubic: {
        const uint32_t mode = k.GetTangentMode();
        if (IsUserOrBreak(mode))
            return k.GetDataFloat(0);
        if (IsAuto(mode))
            return GetAutoRightDerivative(*this, i, k.GetDataFloat(0));
        if (mode != YFCurveKey::eTangentTCB)
            return 0.0;
        const double t = k.GetDataDirect(0), c = k.GetDataDirect(1), b = k.GetDataDirect(2);
        // Same formula as TcbLeft with the sign of the continuity turned round, so a continuity
        // other than 0 makes the two sides differ. For secants 2 and 4 and a continuity of 0.5,
        // the left side is 3.5 and the right side is 2.5.
        const double right = ValueStep(*this, i, i + 1) * (1.0 - b) * (1.0 - c) / Span(*this, i, i + 1);
        if (i >= 1)
            return (ValueStep(*this, i - 1, i) * (1.0 + b) * (1.0 + c) / Span(*this, i - 1, i) + right) *
                   (1.0 - t) * 0.5;
        return right * (1.0 - t);
    }
    default:
        return 0.0;
    }
}

double YFCurve::KeyGetRightAuto(int i) const
{
    const YFCurveKey& k = GetKey(i);
    // Tested before the range check, so that a last key in auto mode still returns its stored
    // parameter.
    if (k.IsCubic() && IsAuto(k.GetTangentMode()))
        return k.GetDataFloat(0);
    if (i >= mCount - 1)
        return 0.0;
    return GetAutoRightParameter(*this, i, KeyGetRightDerivative(i));
}

// Returns the stored parameter where there is one, and otherwise the parameter that would
// reproduce the current left derivative.
double YFCurve::KeyGetLeftAuto(int i) const
{
    if (i < 0 || mCount == 0)
        return 0.0;
    // No key lies before the first one to hold its left side, so its own right parameter answers
    // for both.
    if (i == 0) {
        const YFCurveKey& k = GetKey(0);
        return k.IsCubic() && IsAuto(k.GetTangentMode()) ? k.GetDataFloat(0) : 0.0;
    }
    const YFCurveKey& p = GetKey(i - 1);
    if (p.GetInterpolation() == YFCurveKey::eInterpolationConstant)
        return 0.0;
    if (p.GetInterpolation() == YFCurveKey::eInterpolationLinear)
        return 100.0;
    const YFCurveKey& k = GetKey(i);
    if (k.IsCubic() && IsAuto(k.GetTangentMode()))
        return p.GetDataFloat(1);
    return GetAutoLeftParameter(*this, i, KeyGetLeftDerivative(i));
}

namespace {

// Stores a left-side value of key i (0 < i <= count) in the left word of key
// i - 1 and returns key i (null past the last key). The value comes as a
// derivative or as an auto parameter; the word holds it as given where the
// key before is not cubic, past the last key, or where holdsAsGiven(mode of
// key i - 1, key i) says so, and converted by other(value) otherwise. Keys
// before of other cubic modes keep their word.
template <typename HoldsAsGiven, typename Other>
const YFCurveKey* SetLeftWord(YFCurve& c, int i, float value, HoldsAsGiven holdsAsGiven, Other other)
{
    YFCurveKey& p = c.GetKey(i - 1);
    const YFCurveKey* k = i < c.KeyGetCount() ? &c.GetKey(i) : nullptr;
    c.ClearCache();
    const uint32_t pMode = p.GetTangentMode();
    if (!p.IsCubic())
        p.SetDataFloat(1, value);
    else if (IsAuto(pMode) || IsUserOrBreak(pMode))
        p.SetDataFloat(1, !k || holdsAsGiven(pMode, *k) ? value : other(value));
    return k;
}

} // namespace

// Accepts i equal to the key count, which writes the left word of the last key for a key that may
// follow it.
void YFCurve::KeySetLeftDerivative(int i, float d)
{
    if (i <= 0 || i > mCount)
        return;
    // True where KeyGetLeftDerivative reads word 1 as a slope. After an auto key, a linear or
    // constant key reads it as a parameter; after a user or break key, it reads it as a slope. The
    // two must be changed together.
    const auto holdsSlope = [](uint32_t pMode, const YFCurveKey& k) {
        return IsAuto(pMode) ? (k.IsCubic() && HasUserBit(k.GetTangentMode()))
                             : (!k.IsCubic() || HasUserBit(k.GetTangentMode()));
    };
    const auto parameter = [this, i](float v) { return static_cast<float>(GetAutoLeftParameter(*this, i, v)); };
    const YFCurveKey* k = SetLeftWord(*this, i, d, holdsSlope, parameter);
    // A user key has one slope for both sides, so the right side follows. KeySetRightDerivative
    // does not write back to the left, so the calls end there, and it ignores the last key.
    if (k && IsCubicMode(*k, YFCurveKey::eTangentUser))
        KeySetRightDerivative(i, d);
    RaiseChangeEvent(eEventKeys, i);
}

void YFCurve::KeySetLeftAuto(int i, float value)
{
    if (i <= 0 || i > mCount)
        return;
    // Counterpart of holdsSlope for a value given as a parameter. Where it is false, the parameter
    // is turned into the slope it stands for at the present neighbour values.
    const auto holdsParameter = [](uint32_t pMode, const YFCurveKey& k) {
        return IsAuto(pMode) ? (!k.IsCubic() || HasAutoBit(k.GetTangentMode()))
                             : (k.IsCubic() && HasAutoBit(k.GetTangentMode()));
    };
    const auto derivative = [this, i](float v) { return static_cast<float>(GetAutoLeftDerivative(*this, i, v)); };
    const YFCurveKey* k = SetLeftWord(*this, i, value, holdsParameter, derivative);
    if (k && IsCubicMode(*k, YFCurveKey::eTangentUser))
        KeySetRightAuto(i, value);
    RaiseChangeEvent(eEventKeys, i);
}

// In auto mode the slope is stored as the parameter that yields it. Linear, constant and TCB keys
// keep their data, yet the cache is cleared and the event raised all the same.
void YFCurve::KeySetRightDerivative(int i, float d)
{
    if (i < 0 || i >= mCount - 1)
        return;
    YFCurveKey& k = GetKey(i);
    ClearCache();
    if (k.IsCubic()) {
        const uint32_t mode = k.GetTangentMode();
        if (IsAuto(mode))
            k.SetDataFloat(0, static_cast<float>(GetAutoRightParameter(*this, i, d)));
        else if (IsUserOrBreak(mode))
            k.SetDataFloat(0, d);
    }
    RaiseChangeEvent(eEventKeys, i);
}

void YFCurve::KeySetRightAuto(int i, float value)
{
    if (i < 0 || i >= mCount)
        return;
    YFCurveKey& k = GetKey(i);
    ClearCache();
    if (k.IsCubic()) {
        const uint32_t mode = k.GetTangentMode();
        if (IsAuto(mode))
            k.SetDataFloat(0, value);
        else if (IsUserOrBreak(mode) && i < mCount - 1)
            k.SetDataFloat(0, static_cast<float>(GetAutoRightDerivative(*this, i, value)));
    }
    RaiseChangeEvent(eEventKeys, i);
}

void YFCurve::KeyIncLeftDerivative(int i, float delta)
{
    if (i <= 0 || i >= mCount)
        return;
    YFCurveKey& p = GetKey(i - 1);
    // Only a user or break key before takes the increment. Otherwise nothing is stored, but the
    // event is still raised.
    if (p.IsCubic() && IsUserOrBreak(p.GetTangentMode()))
        p.SetDataFloat(1, p.GetDataFloat(1) + delta);
    ClearCache();
    RaiseChangeEvent(eEventKeys, i);
}

void YFCurve::KeyIncRightDerivative(int i, float delta)
{
    if (i < 0 || i >= mCount - 1)
        return;
    YFCurveKey& k = GetKey(i);
    if (k.IsCubic() && IsUserOrBreak(k.GetTangentMode()))
        k.SetDataFloat(0, k.GetDataFloat(0) + delta);
    ClearCache();
    RaiseChangeEvent(eEventKeys, i);
}

void YFCurve::KeyMulDerivative(int i, float factor)
{
    if (i < 0 || i >= mCount)
        return;
    if (!(GetKey(i).GetTangentMode() & (YFCurveKey::eTangentUser | YFCurveKey::eTangentBreakBit)))
        return;
    KeySetRightDerivative(i, static_cast<float>(factor * KeyGetRightDerivative(i)));
    // The left side is written last. Between two user keys this also sets the right side, so a
    // left slope of 2 and a factor of 3 leave 6 on both sides.
    KeySetLeftDerivative(i, static_cast<float>(factor * KeyGetLeftDerivative(i)));
}

// --- weights and velocities ------------------------------------------------------------------

namespace {

// Where one kind of side value lives: the right side in key i (its flag and
// word), the left side in key i - 1; a side without its flag reads `unset`.
struct SideStorage {
    uint32_t leftFlag, rightFlag;
    int leftWord, rightWord;
    float unset;
    bool tcbHolds; // a TCB key's bias lies in the weight words: it holds no weights
};
// Even words (0, 2, 4) belong to the right side of the key itself and odd ones (1, 3, 5) to the
// left side of the next key. An unset weight of one third matches the fixed third used in the
// Bezier control values.
constexpr SideStorage kWeights{YFCurveKey::eWeightedNextLeft, YFCurveKey::eWeightedRight, 3, 2, kOneThird, false};
constexpr SideStorage kVelocities{YFCurveKey::eVelocityNextLeft, YFCurveKey::eVelocityRight, 5, 4, 0.0f, true};

// The key holding a side's value and flag: a cubic key, and for weights not a
// TCB one.
bool Holds(const YFCurveKey& k, const SideStorage& s)
{
    return k.IsCubic() && (s.tcbHolds || k.GetTangentMode() != YFCurveKey::eTangentTCB);
}

bool HasLeft(const YFCurve& c, int i, const SideStorage& s)
{
    // Accepts i equal to the key count, as SetLeft does. The flag alone decides, without a test of
    // the holder's interpolation or mode.
    return i > 0 && i <= c.KeyGetCount() && (c.GetKey(i - 1).GetFlags() & s.leftFlag);
}

bool HasRight(const YFCurve& c, int i, const SideStorage& s)
{
    if (i < 0 || i >= c.KeyGetCount() - 1)
        return false;
    const YFCurveKey& k = c.GetKey(i);
    // The flag is not enough on this side: the mode must also have an auto, user or break bit, and
    // a segment must lie ahead.
    const uint32_t sides = YFCurveKey::eTangentAuto | YFCurveKey::eTangentUser | YFCurveKey::eTangentBreakBit;
    return k.IsCubic() && (k.GetTangentMode() & sides) && (k.GetFlags() & s.rightFlag);
}

float GetLeft(const YFCurve& c, int i, const SideStorage& s)
{
    return HasLeft(c, i, s) ? c.GetKey(i - 1).GetDataFloat(s.leftWord) : s.unset;
}

float GetRight(const YFCurve& c, int i, const SideStorage& s)
{
    return HasRight(c, i, s) ? c.GetKey(i).GetDataFloat(s.rightWord) : s.unset;
}

// Sets the value and its flag on the key that holds the side; the event is
// raised whether or not there is one.
void SetLeft(YFCurve& c, int i, const SideStorage& s, float value)
{
    if (i <= 0 || i > c.KeyGetCount())
        return;
    YFCurveKey& p = c.GetKey(i - 1);
    if (Holds(p, s)) {
        // Storing a value also switches its flag on. Callers that want the flag off must clear it
        // afterwards.
        p.SetFlags(p.GetFlags() | s.leftFlag);
        p.SetDataFloat(s.leftWord, value);
    }
    c.ClearCache();
    c.RaiseChangeEvent(YFCurve::eEventKeys, i);
}

void SetRight(YFCurve& c, int i, const SideStorage& s, float value)
{
    if (i < 0 || i >= c.KeyGetCount() - 1)
        return;
    YFCurveKey& k = c.GetKey(i);
    if (Holds(k, s)) {
        k.SetFlags(k.GetFlags() | s.rightFlag);
        k.SetDataFloat(s.rightWord, value);
    }
    c.ClearCache();
    c.RaiseChangeEvent(YFCurve::eEventKeys, i);
}

// Sets or clears the flag alone, on the key that holds the side; nothing
// (no event) when that key is not cubic, or is asked to set a flag it cannot
// hold.
void FlagSide(YFCurve& c, int holder, int i, const SideStorage& s, uint32_t flag, bool on)
{
    YFCurveKey& k = c.GetKey(holder);
    if (!k.IsCubic() || (on && !Holds(k, s)))
        return;
    k.SetFlags(on ? (k.GetFlags() | flag) : (k.GetFlags() & ~flag));
    c.ClearCache();
    c.RaiseChangeEvent(YFCurve::eEventKeys, i);
}

void FlagLeft(YFCurve& c, int i, const SideStorage& s, bool on)
{
    // The flag sits on key i - 1, but the event names key i, whose tangent changes.
    if (i > 0 && i <= c.KeyGetCount())
        FlagSide(c, i - 1, i, s, s.leftFlag, on);
}

void FlagRight(YFCurve& c, int i, const SideStorage& s, bool on)
{
    if (i >= 0 && i < c.KeyGetCount() - 1)
        FlagSide(c, i, i, s, s.rightFlag, on);
}

} // namespace

bool YFCurve::KeyIsLeftWeighted(int i) const { return HasLeft(*this, i, kWeights); }
bool YFCurve::KeyIsRightWeighted(int i) const { return HasRight(*this, i, kWeights); }
float YFCurve::KeyGetLeftTangentWeight(int i) const { return GetLeft(*this, i, kWeights); }
float YFCurve::KeyGetRightTangentWeight(int i) const { return GetRight(*this, i, kWeights); }
void YFCurve::KeySetLeftTangentWeight(int i, float weight) { SetLeft(*this, i, kWeights, weight); }
void YFCurve::KeySetRightTangentWeight(int i, float weight) { SetRight(*this, i, kWeights, weight); }

void YFCurve::KeySetLeftWeighted(int i, bool on) { FlagLeft(*this, i, kWeights, on); }

void YFCurve::KeySetRightWeighted(int i, bool on) { FlagRight(*this, i, kWeights, on); }

bool YFCurve::KeyIsLeftVelocity(int i) const { return HasLeft(*this, i, kVelocities); }
bool YFCurve::KeyIsRightVelocity(int i) const { return HasRight(*this, i, kVelocities); }
float YFCurve::KeyGetLeftVelocity(int i) const { return GetLeft(*this, i, kVelocities); }
float YFCurve::KeyGetRightVelocity(int i) const { return GetRight(*this, i, kVelocities); }
void YFCurve::KeySetLeftVelocity(int i, float velocity) { SetLeft(*this, i, kVelocities, velocity); }
void YFCurve::KeySetRightVelocity(int i, float velocity) { SetRight(*this, i, kVelocities, velocity); }

void YFCurve::KeySetLeftVelocityMode(int i, bool on) { FlagLeft(*this, i, kVelocities, on); }

void YFCurve::KeySetRightVelocityMode(int i, bool on) { FlagRight(*this, i, kVelocities, on); }

// --- tangent info ---------------------------------------------------------------------------

YFCurveTangentInfo YFCurve::KeyGetLeftTangentInfo(int i) const
{
    YFCurveTangentInfo info;
    info.mDerivative = static_cast<float>(KeyGetLeftDerivative(i));
    info.mWeight = KeyGetLeftTangentWeight(i);
    info.mWeighted = KeyIsLeftWeighted(i);
    info.mVelocity = KeyGetLeftVelocity(i);
    info.mHasVelocity = KeyIsLeftVelocity(i);
    info.mAuto = static_cast<float>(KeyGetLeftAuto(i));
    return info;
}

YFCurveTangentInfo YFCurve::KeyGetRightTangentInfo(int i) const
{
    YFCurveTangentInfo info;
    info.mDerivative = static_cast<float>(KeyGetRightDerivative(i));
    info.mWeight = KeyGetRightTangentWeight(i);
    info.mWeighted = KeyIsRightWeighted(i);
    info.mVelocity = KeyGetRightVelocity(i);
    info.mHasVelocity = KeyIsRightVelocity(i);
    info.mAuto = static_cast<float>(KeyGetRightAuto(i));
    return info;
}

void YFCurve::KeySetLeftTangentInfo(int i, const YFCurveTangentInfo& info)
{
    if (i <= 0 || i >= mCount)
        return;
    // Each value must be set before its flag, because setting the value turns the flag on. In the
    // other order, an info that is not weighted would leave the key weighted.
    KeySetLeftTangentWeight(i, info.mWeight);
    KeySetLeftWeighted(i, info.mWeighted);
    KeySetLeftVelocity(i, info.mVelocity);
    KeySetLeftVelocityMode(i, info.mHasVelocity);
    const YFCurveKey& k = GetKey(i);
    const YFCurveKey& p = GetKey(i - 1);
    // A key that is not cubic has no mode of its own to ask, so the cubic key before it decides
    // between parameter and slope.
    const bool autoSide = k.IsCubic() ? HasAutoBit(k.GetTangentMode())
                                      : (p.IsCubic() && HasAutoBit(p.GetTangentMode()));
    if (autoSide)
        KeySetLeftAuto(i, info.mAuto);
    else
        KeySetLeftDerivative(i, info.mDerivative);
}

void YFCurve::KeySetRightTangentInfo(int i, const YFCurveTangentInfo& info)
{
    if (i < 0 || i >= mCount)
        return;
    YFCurveKey& k = GetKey(i);
    const bool autoSide = k.IsCubic() && HasAutoBit(k.GetTangentMode());
    // The last key has no segment ahead to carry weights, velocities or a slope. Only an auto
    // parameter is kept, written directly and without raising an event.
    if (i == mCount - 1) {
        if (autoSide) {
            k.SetDataFloat(0, info.mAuto);
            ClearCache();
        }
        return;
    }
    KeySetRightTangentWeight(i, info.mWeight);
    KeySetRightWeighted(i, info.mWeighted);
    KeySetRightVelocity(i, info.mVelocity);
    KeySetRightVelocityMode(i, info.mHasVelocity);
    if (autoSide)
        KeySetRightAuto(i, info.mAuto);
    else
        KeySetRightDerivative(i, info.mDerivative);
}

// --- Bezier control values -----------------------------------------------------------------------

float YFCurve::KeyGetRightBezierTangent(int i) const
{
    if (mCount == 0)
        return 0.0f;
    if (mCount == 1)
        return GetKey(0).GetValue();
    if (i >= mCount - 1)
        return GetKey(mCount - 1).GetValue();
    const YFCurveKey& k = GetKey(i);
    switch (k.GetInterpolation()) {
    case YFCurveKey::eInterpolationConstant:
        return k.GetValue();
    case YFCurveKey::eInterpolationLinear:
    case YFCurveKey::eInterpolationCubic:
        return k.GetValue() + static_cast<float>(KeyGetRightDerivative(i) * Span(*this, i, i + 1)) * kOneThird;
    default:
        return 0.0f;
    }
}

float YFCurve::KeyGetLeftBezierTangent(int i) const
{
    if (mCount == 0)
        return 0.0f;
    if (mCount == 1 || i <= 0)
        return GetKey(0).GetValue();
    const YFCurveKey& k = GetKey(i);
    // The segment before the key decides, so the interpolation is read from key i - 1. The slope
    // is subtracted because the control point lies earlier than the key.
    switch (GetKey(i - 1).GetInterpolation()) {
    case YFCurveKey::eInterpolationConstant:
        return k.GetValue();
    case YFCurveKey::eInterpolationLinear:
    case YFCurveKey::eInterpolationCubic:
        return k.GetValue() - static_cast<float>(KeyGetLeftDerivative(i) * Span(*this, i - 1, i)) * kOneThird;
    default:
        return 0.0f;
    }
}

void YFCurve::KeySetRightBezierTangent(int i, float value)
{
    if (i < 0 || i >= mCount - 1)
        return;
    // Solves the getter's formula for the slope: 2.5 on a key of value 2 with a span of 0.5 gives
    // 0.5 / 0.5 * 3 = 3. Storing goes through KeySetRightDerivative, so an auto key receives a
    // parameter and a TCB key stays as it is.
    KeySetRightDerivative(i, static_cast<float>((value - Value(*this, i)) / Span(*this, i, i + 1) * 3.0));
}

void YFCurve::KeySetLeftBezierTangent(int i, float value)
{
    if (i <= 0 || i >= mCount)
        return;
    // The minus sign reflects that this control point lies before the key, so a control value
    // below the key's means a rising slope.
    KeySetLeftDerivative(i, static_cast<float>(-(value - Value(*this, i)) / Span(*this, i - 1, i) * 3.0));
}

// True for an auto key whose parameters are 0 on both sides, meaning the mean of the neighbour
// slopes, and which has no weights. Velocities are not looked at. After a linear key the left
// parameter reads as 100, so the result is false there.
bool YFCurve::KeyIsPlainAuto(int i) const
{
    const YFCurveKey& k = GetKey(i);
    return k.IsCubic() && HasAutoBit(k.GetTangentMode()) && KeyGetLeftAuto(i) == 0.0 &&
           KeyGetRightAuto(i) == 0.0 && !KeyIsLeftWeighted(i) && !KeyIsRightWeighted(i);
}
