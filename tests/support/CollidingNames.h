// Names that a crafted file could carry against tables hashed by the
// standard library's unkeyed hash: every name lands in one bucket of a
// std::unordered_map keyed by strings once the map holds as many names as
// were asked for (the map grows through the same bucket counts whatever the
// names), so each insert and lookup walks all the names before it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace moxtest {

// count names: stem followed by a number, found by trying the numbers in
// turn, as an attacker would.
inline std::vector<std::string> NamesSharingOneBucket(const std::string& stem, size_t count)
{
    std::unordered_map<std::string, int> grown;
    for (size_t i = 0; i < count; ++i)
        grown.emplace(std::to_string(i), 0);
    const size_t buckets = grown.bucket_count();
    const std::hash<std::string_view> hash;
    const size_t target = hash(stem) % buckets;

    std::vector<std::string> names;
    char text[64];
    const size_t stemSize = stem.copy(text, 40);
    for (unsigned long long n = 0; names.size() < count; ++n) {
        // The number's digits after the stem, written by hand: this loop
        // runs tens of millions of times.
        char digits[20];
        size_t length = 0;
        for (unsigned long long v = n; length == 0 || v != 0; v /= 10)
            digits[length++] = static_cast<char>('0' + v % 10);
        for (size_t i = 0; i < length; ++i)
            text[stemSize + i] = digits[length - 1 - i];
        const std::string_view name(text, stemSize + length);
        if (hash(name) % buckets == target)
            names.emplace_back(name);
    }
    return names;
}

} // namespace moxtest
