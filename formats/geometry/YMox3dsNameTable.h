// The 3DS names of a scene's nodes or materials: short and unique.
//
// A 3DS file names nodes in 10 characters and materials in 15, and links
// keyframer nodes to their parents by name, so every name it holds must be
// unique. YMox3dsNameTable answers for each name asked: the name without
// what precedes its first "::" (the class prefix), cut to the limit less 3
// characters (7 for nodes, 12 for materials); when an earlier answer holds
// that stem, the stem followed by a count ("Cube", "Cube1", "Cube2"), the
// stem shortened so that stem and count fit the limit, and a count whose
// result an earlier answer holds is skipped. Every answer is recorded,
// numbered ones too: a node really named "Cube1" that comes after the
// second "Cube" becomes "Cube11". Names compare byte for byte.
//
// One table per kind and per write; it holds texts only and borrows
// nothing. Not copyable.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

class YMox3dsNameTable {
public:
    // limit: the characters a name may hold (10 nodes, 15 materials).
    explicit YMox3dsNameTable(size_t limit);
    YMox3dsNameTable(const YMox3dsNameTable&) = delete;
    YMox3dsNameTable& operator=(const YMox3dsNameTable&) = delete;

    // The unique name for the name asked, recorded.
    std::string MakeUnique(std::string_view name);
    // A name made here, kept whole when it fits the limit and is free,
    // else numbered as MakeUnique numbers a taken stem; recorded.
    std::string MakeUniqueWhole(const std::string& name);
    bool IsTaken(const std::string& name) const { return mTaken.count(name) != 0; }

private:
    std::string Numbered(const std::string& stem);

    size_t mLimit;
    std::unordered_set<std::string> mTaken;
    std::unordered_map<std::string, unsigned long long> mCounts; // last count tried per stem
};
