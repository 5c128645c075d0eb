// The one comparison of two envelope key lists after a trip through a
// curve (keys -> curve -> keys): what the trip carries, within what a
// curve's floats and weight words keep.
#pragma once

#include <cmath>

#include <gtest/gtest.h>

#include "plugin/LwEnvelopeKeys.h"

namespace lwtest {

inline bool IsSlopeShape(int shape)
{
    return shape == kLwShapeHermite || shape == kLwShapeBezier || shape == kLwShapeBezier2D;
}

inline void ExpectNearRelative(double expected, double actual, double relative, const char* what, int key)
{
    EXPECT_NEAR(expected, actual, relative * (1.0 + std::fabs(expected))) << what << " of key " << key;
}

// Times, values and shapes always; tension, continuity and bias of a TCB
// key after the first; the handles on both sides of a slope segment. Key 0's
// shape travels only when it is its successor's (the curve keeps a shape on
// the key that starts the segment).
inline void ExpectSameKeys(const LwEnvelopeKeys& expected, const LwEnvelopeKeys& actual)
{
    ASSERT_EQ(expected.GetCount(), actual.GetCount());
    EXPECT_EQ(expected.preBehavior, actual.preBehavior);
    EXPECT_EQ(expected.postBehavior, actual.postBehavior);
    const int n = expected.GetCount();
    for (int i = 0; i < n; ++i) {
        const LwEnvelopeKey& e = expected[i];
        const LwEnvelopeKey& a = actual[i];
        EXPECT_NEAR(e.time, a.time, 1e-9) << "time of key " << i;
        ExpectNearRelative(e.value, a.value, 1e-6, "value", i);
        EXPECT_EQ(e.shape, a.shape) << "shape of key " << i;
        if (i > 0 && e.shape == kLwShapeTCB) {
            EXPECT_NEAR(e.tension, a.tension, 1e-6) << "tension of key " << i;
            EXPECT_NEAR(e.continuity, a.continuity, 1e-6) << "continuity of key " << i;
            EXPECT_NEAR(e.bias, a.bias, 1e-6) << "bias of key " << i;
        }
        const bool nextIsSlope = i + 1 < n && IsSlopeShape(expected[i + 1].shape);
        if (i > 0 && e.shape == kLwShapeBezier2D && (i + 1 == n || nextIsSlope)) {
            const double span = e.time - expected[i - 1].time;
            const double time = e.inHandleTime != 0.0 ? e.inHandleTime : -span / 3.0;
            const double value = e.inHandleTime != 0.0 ? e.inHandleValue : e.inSlope * time;
            EXPECT_NEAR(time, a.inHandleTime, 2e-4 * span) << "in handle time of key " << i;
            ExpectNearRelative(value, a.inHandleValue, 1e-3, "in handle value", i);
        }
        if (nextIsSlope) {
            // A key without a handle has the curve's: a third of the segment.
            const double span = expected[i + 1].time - e.time;
            const double time = e.outHandleTime != 0.0 ? e.outHandleTime : span / 3.0;
            const double value = e.outHandleTime != 0.0 ? e.outHandleValue : e.outSlope * time;
            EXPECT_NEAR(time, a.outHandleTime, 2e-4 * span) << "out handle time of key " << i;
            ExpectNearRelative(value, a.outHandleValue, 1e-3, "out handle value", i);
            ExpectNearRelative(e.outSlope, a.outSlope, 1e-5, "out slope", i);
        }
    }
}

} // namespace lwtest
