/*
 * Checks a signed 64-bit multiplication that tells whether the product overflows and hands it back
 * when it fits.
 */
#include "kernel/YCompiler.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(YCompiler, MulOverflowsTellsProductsThatDoNotFit)
{
    struct Case {
        int64_t a, b;
        bool overflows;
        int64_t product; // when it fits
    };
    // 2^32 * 2^31 is 2^63, one more than INT64_MAX, while 2^31 * 2^31 is 2^62 and fits. INT64_MIN
    // * -1 is 2^63 as well.
    const Case cases[] = {
        {0, INT64_MAX, false, 0},
        {INT32_MAX, 32, false, int64_t(INT32_MAX) * 32},
        {INT64_MAX, 1, false, INT64_MAX},
        {INT64_MAX, 2, true, 0},
        {int64_t(1) << 32, int64_t(1) << 31, true, 0},
        {int64_t(1) << 31, int64_t(1) << 31, false, int64_t(1) << 62},
        {-1, INT64_MIN, true, 0},
        {INT64_MIN, -1, true, 0},
        {-3, 7, false, -21},
    };
    for (const Case& c : cases) {
        int64_t product = 0;
        EXPECT_EQ(ybits::MulOverflows(c.a, c.b, &product), c.overflows) << c.a << " * " << c.b;
        // The product of an overflowing pair is not checked, so the 0 in those rows means nothing.
        if (!c.overflows) {
            EXPECT_EQ(product, c.product);
        }
    }
}

} // namespace
