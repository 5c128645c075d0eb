// Helpers shared by the curve's source files (not part of the interface).
//
// Tick arithmetic saturates instead of wrapping: key spans and
// extrapolation reach the ends of the 64-bit range, where a wrapped
// difference would turn a long span into a negative one.
#pragma once

#include <cstdint>

#include "animation/YFCurve.h"
#include "kernel/YTime.h"

namespace yfcurve {

inline int64_t Saturate(__int128 v)
{
    if (v > INT64_MAX)
        return INT64_MAX;
    if (v < INT64_MIN)
        return INT64_MIN;
    return static_cast<int64_t>(v);
}

inline YTime SatSub(YTime a, YTime b) { return YTime(Saturate(static_cast<__int128>(a.Get()) - b.Get())); }
inline YTime SatAdd(YTime a, YTime b) { return YTime(Saturate(static_cast<__int128>(a.Get()) + b.Get())); }
// Seconds between two ticks (b - a), exact up to the double's precision.
inline double Seconds(YTime a, YTime b)
{
    int64_t d;
    if (__builtin_expect(!__builtin_sub_overflow(b.Get(), a.Get(), &d), 1))
        return static_cast<double>(d) / static_cast<double>(YTime::kTicksPerSecond);
    return static_cast<double>(static_cast<__int128>(b.Get()) - a.Get()) /
           static_cast<double>(YTime::kTicksPerSecond);
}

// Secant slope between keys a and b: the value step in single precision
// over the span in seconds.
inline double Secant(const YFCurve& c, int a, int b)
{
    const YFCurveKey& ka = c.GetKey(a);
    const YFCurveKey& kb = c.GetKey(b);
    const float step = kb.GetValue() - ka.GetValue();
    return step / Seconds(ka.GetTime(), kb.GetTime());
}

} // namespace yfcurve

inline double YFCurve::DeltaSeconds(int a, int b) const
{
    return yfcurve::Seconds(GetKey(a).GetTime(), GetKey(b).GetTime());
}

namespace yfcurve {

constexpr float kOneThird = 1.0f / 3.0f;

inline bool IsAuto(uint32_t mode) { return mode == YFCurveKey::eTangentAuto || mode == YFCurveKey::eTangentAutoBreak; }
inline bool IsUserOrBreak(uint32_t mode) { return mode == YFCurveKey::eTangentUser || mode == YFCurveKey::eTangentBreak; }
inline bool HasAutoBit(uint32_t mode) { return (mode & YFCurveKey::eTangentAuto) != 0; }
inline bool HasUserBit(uint32_t mode) { return (mode & YFCurveKey::eTangentUser) != 0; }
inline bool IsCubicMode(const YFCurveKey& k, uint32_t mode) { return k.IsCubic() && k.GetTangentMode() == mode; }
inline bool IsCubicUserOrBreak(const YFCurveKey& k) { return k.IsCubic() && IsUserOrBreak(k.GetTangentMode()); }

// Switches the curve's raising of events off for the life of the object.
class RaiseOff {
public:
    explicit RaiseOff(YFCurve& curve) : mCurve(curve), mWas(curve.AreRaiseEventsEnabled()) { curve.EnableRaiseEvents(false); }
    ~RaiseOff() { mCurve.EnableRaiseEvents(mWas); }
    RaiseOff(const RaiseOff&) = delete;
    RaiseOff& operator=(const RaiseOff&) = delete;

private:
    YFCurve& mCurve;
    bool mWas;
};

} // namespace yfcurve
