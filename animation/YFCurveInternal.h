// Helpers shared by the curve's source files (not part of the interface).
//
// Tick arithmetic saturates instead of wrapping: key spans and
// extrapolation reach the ends of the 64-bit range, where a wrapped
// difference would turn a long span into a negative one.
#pragma once

#include <cstdint>

#include "animation/YFCurve.h"
#include "kernel/YTickMath.h"
#include "kernel/YTime.h"

namespace yfcurve {

inline YTime SatSub(YTime a, YTime b) { return YTime(ytick::SaturatingSub(a.Get(), b.Get())); }
inline YTime SatAdd(YTime a, YTime b) { return YTime(ytick::SaturatingAdd(a.Get(), b.Get())); }
// Seconds between two ticks (b - a), exact up to the double's precision.
inline double Seconds(YTime a, YTime b) { return ytick::SecondsBetween(a.Get(), b.Get()); }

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

// For tests that compare the curve reader's two ways of taking a binary
// file's keys: while one lives, curves read on its thread take them value
// by value through the file rather than straight from the bytes it holds.
// Other threads, and this one once it is gone, read as before.
class ValueByValueKeyReads {
public:
    ValueByValueKeyReads();
    ~ValueByValueKeyReads();
    ValueByValueKeyReads(const ValueByValueKeyReads&) = delete;
    ValueByValueKeyReads& operator=(const ValueByValueKeyReads&) = delete;

private:
    bool mWas;
};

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
