// Checks on matrices shared by the tests of the math kernel.
#pragma once

#include <cmath>

#include "kernel/YMatrix.h"

namespace moxtest {

// True when none of the sixteen elements is a NaN or an infinity.
inline bool AllFinite(const YMathMatrix& m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!std::isfinite(m.m[i][j]))
                return false;
    return true;
}

} // namespace moxtest
