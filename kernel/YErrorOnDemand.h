// An error holder made by the first failure.
#pragma once

#include <memory>

#include "kernel/YError.h"

// A class's message table with its length, for holders made on demand.
struct YErrorTable {
    const char* const* texts; // a static array of literals
    int count;
};

// An error holder made by the first failure, for objects made by the
// hundred thousand that mostly never fail: until then it holds the table
// only and answers as a fresh holder does (code -1, empty text). Not
// copyable; a made holder stays where it is.
class YErrorOnDemand {
public:
    // The table must outlive the holder.
    explicit YErrorOnDemand(const YErrorTable& table) : mTable(&table) {}
    YErrorOnDemand(const YErrorOnDemand&) = delete;
    YErrorOnDemand& operator=(const YErrorOnDemand&) = delete;

    // The holder, made now when it was not yet.
    YError& Get();
    bool IsMade() const { return mMade != nullptr; }

    void SetLastErrorID(int code) { Get().SetLastErrorID(code); }
    void SetLastError(int code, const char* text) { Get().SetLastError(code, text); }
    int GetLastErrorID() const { return Answering().GetLastErrorID(); }
    const char* GetLastErrorString() const { return Answering().GetLastErrorString(); }

private:
    // The made holder, or a shared fresh one.
    const YError& Answering() const;

    const YErrorTable* mTable; // borrowed; static
    std::unique_ptr<YError> mMade;
};
