// Curves made from tables of keys for the filter tests.
#pragma once

#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "animation/YFCurve.h"

namespace filtertest {

using CurvePtr = std::unique_ptr<YFCurve>;

inline YTime Seconds(double s)
{
    // YTime counts ticks, so tests that think in seconds convert here once and can compare the
    // result with the tick counts that Times returns.
    YTime t;
    t.SetSecondDouble(s);
    return t;
}

// Keys at the given tick counts with the given values, all of one
// interpolation (cubic keys are auto).
inline CurvePtr MakeCurve(std::initializer_list<std::pair<int64_t, float>> keys,
                          uint32_t interpolation = YFCurveKey::eInterpolationLinear)
{
    CurvePtr c(new YFCurve);
    // Room is reserved first because KeySet then writes by index, not by appending; the count is
    // set last, from the number of keys written.
    c->ReserveKeys(static_cast<int>(keys.size()));
    int i = 0;
    for (const auto& k : keys)
        c->KeySet(i++, YTime(k.first), k.second, interpolation, YFCurveKey::eTangentAuto, 0.0f, 0.0f);
    c->KeySetCount(i);
    return c;
}

// Values at 0, 1, 2, ... seconds.
inline CurvePtr MakeSecondsCurve(const std::vector<float>& values,
                                 uint32_t interpolation = YFCurveKey::eInterpolationLinear)
{
    CurvePtr c(new YFCurve);
    c->ReserveKeys(static_cast<int>(values.size()));
    // The index is widened to 64 bits before it is multiplied by the ticks in a second, so a long
    // curve can't overflow an int; value 5 lands at exactly 5 * kTicksPerSecond.
    for (size_t i = 0; i < values.size(); ++i)
        c->KeySet(static_cast<int>(i), YTime(static_cast<int64_t>(i) * YTime::kTicksPerSecond), values[i],
                  interpolation, YFCurveKey::eTangentAuto, 0.0f, 0.0f);
    c->KeySetCount(static_cast<int>(values.size()));
    return c;
}

inline std::vector<float> Values(const YFCurve& c)
{
    std::vector<float> v;
    for (int i = 0; i < c.KeyGetCount(); ++i)
        v.push_back(c.KeyGetValue(i));
    return v;
}

inline std::vector<int64_t> Times(const YFCurve& c)
{
    std::vector<int64_t> v;
    for (int i = 0; i < c.KeyGetCount(); ++i)
        v.push_back(c.KeyGetTime(i).Get());
    return v;
}

// Every stored field of every key equal, bit for bit (padding aside).
inline bool SameKeyRecords(const YFCurve& a, const YFCurve& b)
{
    if (a.KeyGetCount() != b.KeyGetCount())
        return false;
    for (int i = 0; i < a.KeyGetCount(); ++i) {
        YFCurveKey p = a.GetKey(i), q = b.GetKey(i);
        // Values are compared as bytes, not with ==, so 0.0f and -0.0f count as different and a
        // NaN equals an identical NaN.
        const float pv = p.GetValue(), qv = q.GetValue();
        if (std::memcmp(&pv, &qv, sizeof pv) != 0 || p.GetTime() != q.GetTime() || p.GetFlags() != q.GetFlags() ||
            std::memcmp(p.GetDataPointer(), q.GetDataPointer(), 2 * sizeof(float)) != 0)
            return false;
        // The first two data floats were compared as raw bytes above; the remaining words, 2 to 5,
        // are compared as whole words, so a difference in any tangent data is caught whatever the
        // flags say about its use.
        for (int w = 2; w < 6; ++w)
            if (p.GetDataWord(w) != q.GetDataWord(w))
                return false;
    }
    return true;
}

} // namespace filtertest
