// Field-reading steps shared by the native reader's geometry sources
// (YMoxReaderMoxGeometry.cpp, YMoxReaderMoxSurfaces.cpp).
//
// Every array is sized from the values the field really holds (the field
// file checked their count against the bytes that are there), never from
// a count the file states.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "fileio/native/YMoxFieldFile.h"

namespace moxgeometryread {

// The selected field's block, entered for the life of the object and left
// at its end. A field without a block is not entered (leaving would step
// out of the caller's block); a block that fails to parse reads as empty,
// the field file having recorded why.
class BlockScope {
public:
    explicit BlockScope(YMoxFieldFile& file) : mFile(file), mEntered(file.FieldReadIsBlock())
    {
        if (mEntered)
            static_cast<void>(file.FieldReadBlockBegin());
    }
    ~BlockScope()
    {
        if (mEntered)
            mFile.FieldReadBlockEnd();
    }
    BlockScope(const BlockScope&) = delete;
    BlockScope& operator=(const BlockScope&) = delete;
    // Whether the field had a block: its fields are current until the end.
    bool Entered() const { return mEntered; }

private:
    YMoxFieldFile& mFile;
    bool mEntered;
};

// Every value of the selected field as an integer, in order.
inline std::vector<int> ReadSelectedInts(YMoxFieldFile& file)
{
    std::vector<int> values(static_cast<size_t>(file.FieldReadGetValueCount()));
    for (int& value : values)
        value = file.FieldReadInt();
    return values;
}

// Every value of the named field as an integer (empty when it is absent);
// the field is finished. present tells whether it was there.
inline std::vector<int> ReadIntField(YMoxFieldFile& file, const char* name, bool* present = nullptr)
{
    std::vector<int> values;
    const bool found = file.FieldReadBegin(name);
    if (found) {
        values = ReadSelectedInts(file);
        file.FieldReadEnd();
    }
    if (present)
        *present = found;
    return values;
}

// The named field's values as records of N doubles: size(n) is asked for
// the n whole records there (a trailing part of one is not read) and,
// when it answers true, put(i, record) gets each in order. False when the
// field is absent; it is finished either way.
template <int N, class Size, class Put>
bool ReadDoubleRecords(YMoxFieldFile& file, const char* name, Size size, Put put)
{
    if (!file.FieldReadBegin(name))
        return false;
    const int n = file.FieldReadGetValueCount() / N;
    if (size(n)) {
        double record[N];
        for (int i = 0; i < n; ++i) {
            for (double& value : record)
                value = file.FieldReadDouble();
            put(i, record);
        }
    }
    file.FieldReadEnd();
    return true;
}

// Ranges [first, end) of an element's items, ascending and apart.
using ItemRanges = std::vector<std::pair<int, int>>;

// The values outside the ranges, in order.
template <class T>
std::vector<T> WithoutRanges(const std::vector<T>& values, const ItemRanges& ranges)
{
    std::vector<T> kept;
    kept.reserve(values.size());
    const auto at = [&](size_t i) { return values.begin() + static_cast<std::ptrdiff_t>(i); };
    size_t next = 0; // the first value neither kept nor left out yet
    for (const auto& range : ranges) {
        const size_t first = std::min(static_cast<size_t>(range.first), values.size());
        if (first > next)
            kept.insert(kept.end(), at(next), at(first));
        next = std::max(next, std::min(static_cast<size_t>(range.second), values.size()));
    }
    kept.insert(kept.end(), at(next), values.end());
    return kept;
}

} // namespace moxgeometryread
