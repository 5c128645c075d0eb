// A curve holding every kind of key in turn, for tests and benchmarks that
// need a realistic mix: its bytes are pinned by the curve-store fixture, and
// the curve-file benchmark reads and writes it.
#pragma once

#include "animation/YFCurve.h"

namespace moxtest {

// Appends keys one frame (1/30 s) apart, each moved by under 1000 ticks
// either way, with values in [-5, 5]; by position modulo 16 a key is auto
// with parameters (1, 5), user (3), break weighted on the right (7), linear
// (9), constant (11), TCB (13), and, with autoBreak, auto-break weighted on
// both sides (15); the rest stay plain auto keys.
inline void FillMixedKeys(YFCurve& c, int keys, bool autoBreak = true)
{
    using K = YFCurveKey;
    c.ReserveKeys(keys);
    const int64_t step = YTime::kTicksPerSecond / 30;
    for (int i = 0; i < keys; ++i) {
        // The product wraps in 32 bits (as it always has, so the keys stay
        // the same), in unsigned arithmetic where wrapping is defined.
        const int shift = static_cast<int32_t>(static_cast<uint32_t>(i) * 7919u) % 1000;
        c.KeyAppend(YTime(i * step + shift), static_cast<float>((i * 37) % 201) * 0.05f - 5.0f);
    }
    for (int i = 0; i < keys; ++i) {
        K& k = c.GetKey(i);
        switch (i % 16) {
        case 1:
        case 5:
            k.SetDataFloat(0, 0.25f * static_cast<float>(i % 9));
            k.SetDataFloat(1, -0.25f * static_cast<float>(i % 9));
            break;
        case 3:
            k.SetTangentMode(K::eTangentUser);
            k.SetDataFloat(0, 1.5f);
            k.SetDataFloat(1, -0.5f);
            break;
        case 7:
            k.SetTangentMode(K::eTangentBreak);
            k.SetDataFloat(0, 0.75f);
            k.SetDataFloat(1, 2.0f);
            k.SetTangentWeightMode(K::eWeightedRight);
            k.SetDataFloat(2, 0.5f);
            break;
        case 9:
            k.SetInterpolation(K::eInterpolationLinear);
            break;
        case 11:
            k.SetInterpolation(K::eInterpolationConstant);
            break;
        case 13:
            k.SetTCB(k.GetTime(), k.GetValue(), 0.25f, -0.5f, 0.125f);
            break;
        case 15:
            if (!autoBreak)
                break;
            k.SetTangentMode(K::eTangentAutoBreak);
            k.SetDataFloat(0, 0.5f);
            k.SetDataFloat(1, 0.0f);
            k.SetTangentWeightMode(K::eWeightedAll);
            k.SetDataFloat(2, 0.25f);
            k.SetDataFloat(3, 0.75f);
            break;
        default:
            break;
        }
    }
}

} // namespace moxtest
