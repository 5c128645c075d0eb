#include "kernel/YUniqueNameSet.h"

void YUniqueNameSet::Clear()
{
    mTaken.clear();
    mReserved.clear();
    mNextCount.clear();
}

void YUniqueNameSet::Reserve(const std::string& name) { mReserved.insert(name); }

std::string YUniqueNameSet::Numbered(const std::string& name)
{
    int& count = mNextCount[name];
    std::string candidate;
    do {
        ++count;
        candidate = name + std::to_string(count);
    } while (mTaken.count(candidate) != 0 || mReserved.count(candidate) != 0);
    mTaken.insert(candidate);
    return candidate;
}

std::string YUniqueNameSet::MakeUnique(const std::string& name)
{
    if (mTaken.count(name) == 0 && mReserved.count(name) == 0) {
        mTaken.insert(name);
        return name;
    }
    return Numbered(name);
}

std::string YUniqueNameSet::Claim(const std::string& name)
{
    if (mTaken.count(name) == 0) {
        mTaken.insert(name);
        return name;
    }
    return Numbered(name);
}
