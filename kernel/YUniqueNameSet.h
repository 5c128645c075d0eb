// Names that serve as links, kept unique without ever reusing one.
//
// YUniqueNameSet answers for each name asked a name no earlier answer and
// no reserved name holds: the name itself when free, otherwise the name
// followed by the lowest count from 1 up that is free ("Red", "Red1",
// "Red2"). Every answer is recorded, numbered ones too, so a name that a
// file already holds ("Red1") is never given twice. Names compare byte for
// byte (case matters) unless the set is made to ignore case.
//
// Reserve marks names that will be claimed later under their own name
// (every material of a scene before the first is written): a numbered
// answer skips them, and Claim takes a reserved name once. Lookups are
// hashed and each name remembers the count it reached, so n answers for
// one name cost linear time, not quadratic. Not copyable.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "kernel/YKeyedHash.h"

class YUniqueNameSet {
public:
    // With ignoreCase, names differing only in the case of ASCII letters
    // are one name ("Red" holds "red" too); answers keep the case asked.
    explicit YUniqueNameSet(bool ignoreCase = false) : mIgnoreCase(ignoreCase) {}
    YUniqueNameSet(const YUniqueNameSet&) = delete;
    YUniqueNameSet& operator=(const YUniqueNameSet&) = delete;

    // Forgets every name, reserved ones too.
    void Clear();
    // Marks the name as held by someone who claims it later.
    void Reserve(const std::string& name);
    // The name itself when no answer and no reservation holds it, else the
    // first free numbered form; recorded.
    std::string MakeUnique(const std::string& name);
    // As MakeUnique, but a reservation of the name itself does not stand in
    // the way (the owner of the reservation claims it).
    std::string Claim(const std::string& name);
    bool IsTaken(const std::string& name) const { return mTaken.count(Key(name)) != 0; }

private:
    std::string Numbered(const std::string& name);
    // The name as the sets hold it.
    std::string Key(const std::string& name) const;

    bool mIgnoreCase = false;

    std::unordered_set<std::string, YKeyedNameHash> mTaken;
    std::unordered_set<std::string, YKeyedNameHash> mReserved;
    // The last count tried for each name given a number.
    std::unordered_map<std::string, int, YKeyedNameHash> mNextCount;
};
