// The names the plug-in handed out for host items, each with the item's
// id. Host names need not be unique and may hold a colon; scene names must
// be unique and use the colon for a name space. Unique-making turns "a:b"
// into "a [b]" and numbers a taken name " <n>", the first holder becoming
// " <1>" when the second arrives. The entries stay sorted by name (byte
// order; equal names in the order added), so that lookups by name search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/YString.h"

class LwNameTable {
public:
    LwNameTable();
    ~LwNameTable();
    LwNameTable(const LwNameTable&) = delete;
    LwNameTable& operator=(const LwNameTable&) = delete;

    // Adds the name (unique-made when asked) after every equal or smaller
    // name; the new entry's index.
    int Add(const char* name, uint32_t itemId, bool makeUnique);
    // Makes the name unique in place; always true. A numbered name that is
    // held already is skipped for the next number.
    bool MakeUnique(YString& name, uint32_t itemId);
    // Entries named base, or base + " <n>" with n a number other than 0.
    int CountNamesLike(const char* base) const;
    // Every entry of the old name gets the new one; how many did.
    int Rename(const char* oldName, const char* newName);

    const char* GetNameById(uint32_t itemId) const; // null when none
    uint32_t GetIdByName(const char* name) const;   // 0 when none
    const char* GetNameAt(int index) const;          // null out of range
    int GetCount() const;
    void RemoveAt(int index);
    void RemoveByName(const char* name);

    // What the last Add did: whether it renumbered earlier holders, the
    // name before numbering and the earlier holders' new name.
    bool WasRenamed() const { return mRenamed; }
    const char* GetBaseName() const { return mBaseName.Buffer(); }
    const char* GetRenamedName() const { return mRenamed ? mRenamedName.Buffer() : mBaseName.Buffer(); }
    void ResetRenameState();

private:
    struct Entry;
    // The first entry not below the name, and whether the name is held.
    size_t LowerBound(const char* name) const;
    bool Contains(const char* name) const;
    // Inserts after every equal or smaller name; the entry's index.
    size_t Insert(std::unique_ptr<Entry> entry);
    // The counts CountNamesLike answers, kept as entries come and go.
    void CountEntry(const YString& name, int change);
    void CountBase(const std::string& base, int change);

    std::vector<std::unique_ptr<Entry>> mEntries;
    std::unordered_map<std::string, int> mLikeCounts;
    YString mBaseName;
    YString mRenamedName;
    bool mRenamed = false;
};
