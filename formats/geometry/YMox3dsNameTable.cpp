/*
 * Hands out names that never repeat within one table, by recording each answer and counting up per
 * stem when a name is taken.
 */
#include "formats/geometry/YMox3dsNameTable.h"

#include <algorithm>

namespace {
// Characters a first answer leaves free for a count.
constexpr size_t kCountRoom = 3;
} // namespace

// A limit of at least 4 leaves every stem cut at least one character.
YMox3dsNameTable::YMox3dsNameTable(size_t limit) : mLimit(std::max(limit, kCountRoom + 1)) {}

std::string YMox3dsNameTable::MakeUnique(std::string_view name)
{
    const size_t separator = name.find("::");
    if (separator != std::string_view::npos)
        name.remove_prefix(separator + 2);
    std::string stem(name.substr(0, mLimit - kCountRoom));
    if (mTaken.insert(stem).second)
        return stem;
    return Numbered(stem);
}

std::string YMox3dsNameTable::MakeUniqueWhole(const std::string& name)
{
    if (name.size() <= mLimit && mTaken.insert(name).second)
        return name;
    return Numbered(name.substr(0, mLimit - kCountRoom));
}

std::string YMox3dsNameTable::Numbered(const std::string& stem)
{
    unsigned long long& count = mCounts[stem];
    std::string candidate;
    do {
        const std::string digits = std::to_string(++count);
        // With limit 10, the stem "Cylinde" stays whole up to "Cylinde999"; count 1000 keeps 6
        // characters and gives "Cylind1000".
        const size_t keep = digits.size() < mLimit ? mLimit - digits.size() : 0;
        candidate = stem.substr(0, keep) + digits;
    } while (mTaken.count(candidate));
    mTaken.insert(candidate);
    return candidate;
}
