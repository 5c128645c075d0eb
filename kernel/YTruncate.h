// Conversions of doubles to integers that stay defined for every double.
#pragma once

#include <cmath>

// Truncation toward zero; NaN gives 0 and values beyond the int range the
// nearest int.
inline int TruncateToInt(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= 2147483647.0)
        return 2147483647;
    if (x <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(x);
}
