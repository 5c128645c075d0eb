// The few compiler-specific words the library uses, behind names of its own:
// hints about branches and inlining, printf-style format checking, cache
// prefetch and bit scans. Everything else is standard C++17; code outside
// this header and platform/ names no compiler extension directly.
#pragma once

#include <cstdint>

#if defined(__GNUC__) || defined(__clang__)
#define Y_NOINLINE __attribute__((noinline))
#define Y_ALWAYS_INLINE inline __attribute__((always_inline))
#define Y_LIKELY(x) __builtin_expect(!!(x), 1)
#define Y_UNLIKELY(x) __builtin_expect(!!(x), 0)
// Marks a member function taking a printf format at argument `fmt` (counting
// `this` as 1) whose values start at argument `first`.
#define Y_PRINTF_FORMAT(fmt, first) __attribute__((format(printf, fmt, first)))
#define Y_PREFETCH(address) __builtin_prefetch(address)
// The current function's frame on the machine stack (tests use it to see how
// deep a walk calls; a local's address may lie on a sanitizer's heap stack).
#define Y_FRAME_ADDRESS() __builtin_frame_address(0)
// Keeps the branch it stands in as a branch: a choice between a few
// constants is otherwise made a table look-up or a conditional move, whose
// result the next step must wait for, where a predicted branch lets it go
// on at once.
#define Y_KEEP_BRANCH() __asm__ volatile("")
#else
#define Y_NOINLINE
#define Y_ALWAYS_INLINE inline
#define Y_LIKELY(x) (x)
#define Y_UNLIKELY(x) (x)
#define Y_PRINTF_FORMAT(fmt, first)
#define Y_PREFETCH(address) ((void)(address))
#define Y_FRAME_ADDRESS() static_cast<void*>(nullptr)
#define Y_KEEP_BRANCH() ((void)0)
#endif

namespace ybits {

// Index of the lowest set bit; `x` must not be 0.
inline int CountTrailingZeros32(uint32_t x)
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctz(x);
#else
    int n = 0;
    while ((x & 1u) == 0) {
        x >>= 1;
        ++n;
    }
    return n;
#endif
}

inline int CountTrailingZeros64(uint64_t x)
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctzll(x);
#else
    int n = 0;
    while ((x & 1u) == 0) {
        x >>= 1;
        ++n;
    }
    return n;
#endif
}

// Number of zero bits above the highest set bit; `x` must not be 0.
inline int CountLeadingZeros32(uint32_t x)
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_clz(x);
#else
    int n = 0;
    for (uint32_t bit = 0x80000000u; (x & bit) == 0; bit >>= 1)
        ++n;
    return n;
#endif
}

inline int CountLeadingZeros64(uint64_t x)
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_clzll(x);
#else
    int n = 0;
    for (uint64_t bit = 0x8000000000000000ull; (x & bit) == 0; bit >>= 1)
        ++n;
    return n;
#endif
}

inline int PopCount32(uint32_t x)
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_popcount(x);
#else
    int n = 0;
    for (; x != 0; x &= x - 1)
        ++n;
    return n;
#endif
}

// a + b into `sum`; true when the exact sum does not fit an int64_t (`sum`
// then holds the wrapped value).
inline bool AddOverflows(int64_t a, int64_t b, int64_t* sum)
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_add_overflow(a, b, sum);
#else
    *sum = static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
    return (b > 0 && a > INT64_MAX - b) || (b < 0 && a < INT64_MIN - b);
#endif
}

// a - b into `difference`; true when the exact difference does not fit.
inline bool SubOverflows(int64_t a, int64_t b, int64_t* difference)
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_sub_overflow(a, b, difference);
#else
    *difference = static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
    return (b < 0 && a > INT64_MAX + b) || (b > 0 && a < INT64_MIN + b);
#endif
}

// a * b into `product`; true when the exact product does not fit an
// int64_t (`product` then holds the wrapped value).
inline bool MulOverflows(int64_t a, int64_t b, int64_t* product)
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_mul_overflow(a, b, product);
#else
    *product = static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
    if (a == 0 || b == 0)
        return false;
    if ((a == -1 && b == INT64_MIN) || (b == -1 && a == INT64_MIN))
        return true;
    return *product / b != a;
#endif
}

} // namespace ybits
