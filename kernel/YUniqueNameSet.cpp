/*
 * Compares names by their keys and records the key of each answer as taken. MakeUnique and Claim
 * differ only in whether a reservation blocks the plain name; both fall back on Numbered, which
 * skips taken and reserved keys alike. Reserve affects only answers given after it.
 */
#include "kernel/YUniqueNameSet.h"

#include <utility>

std::string YUniqueNameSet::Key(const std::string& name) const
{
    if (!mIgnoreCase)
        return name;
    std::string key = name;
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}

void YUniqueNameSet::Clear()
{
    mTaken.clear();
    mReserved.clear();
    mNextCount.clear();
}

void YUniqueNameSet::Reserve(const std::string& name) { mReserved.insert(Key(name)); }

std::string YUniqueNameSet::Numbered(const std::string& name)
{
    // The reference stores the count across calls: with "Red1" reserved, the first numbered "Red"
    // becomes "Red2", and the next search starts at 3.
    int& count = mNextCount[Key(name)];
    std::string candidate;
    std::string key;
    do {
        ++count;
        candidate = name + std::to_string(count);
        key = Key(candidate);
    } while (mTaken.count(key) != 0 || mReserved.count(key) != 0);
    mTaken.insert(std::move(key));
    return candidate;
}

std::string YUniqueNameSet::MakeUnique(const std::string& name)
{
    std::string key = Key(name);
    if (mTaken.count(key) == 0 && mReserved.count(key) == 0) {
        mTaken.insert(std::move(key));
        return name;
    }
    return Numbered(name);
}

std::string YUniqueNameSet::Claim(const std::string& name)
{
    std::string key = Key(name);
    if (mTaken.count(key) == 0) {
        mTaken.insert(std::move(key));
        return name;
    }
    return Numbered(name);
}
