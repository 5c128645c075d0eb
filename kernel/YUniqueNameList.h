// Giving repeated object names a numeric suffix.
//
// Readers and writers pass every object they name through MakeUnique: the
// first object of a name keeps it, later ones get the name followed by a use
// count ("Cube", "Cube1", "Cube2"). Names compare byte for byte (case
// matters). The suffixed names are not recorded themselves, so an object
// that already bears "Cube1" starts a record of its own and is left alone.
//
// YUniqueNameListBase is the interface; YUniqueNameList the implementation,
// which owns its name records. Objects are reached only through
// YObjectNameAccess and are never owned.
#pragma once

#include <string_view>
#include <unordered_map>

#include "kernel/YBlockArray.h"
#include "kernel/YKeyedHash.h"
#include "kernel/YString.h"

class YObjectNameAccess;

class YUniqueNameListBase {
public:
    virtual ~YUniqueNameListBase() = default;
    // Forgets every name seen.
    virtual void Clear() = 0;
    // True when the object received a new name (see YUniqueNameList).
    virtual bool MakeUnique(YObjectNameAccess* object) = 0;
    // A new, empty list of the same kind, owned by the caller.
    virtual YUniqueNameListBase* Create() = 0;
};

class YUniqueNameList : public YUniqueNameListBase {
public:
    YUniqueNameList();
    ~YUniqueNameList() override;

    YUniqueNameList(const YUniqueNameList&) = delete;
    YUniqueNameList& operator=(const YUniqueNameList&) = delete;

    // Destroys the records, last first.
    void Clear() override;
    // The object's current name, when seen before, becomes that name followed
    // by the number of times it was seen again (true); a new name is recorded
    // and left unchanged (false). A null object gives false.
    bool MakeUnique(YObjectNameAccess* object) override;
    YUniqueNameListBase* Create() override;

    // Names recorded so far, in the order they were first seen.
    int GetCount() const { return mRecords.GetCount(); }
    const YString& GetName(int index) const;
    int GetUseCount(int index) const;

private:
    struct NameRecord {
        YString name;
        int useCount;
    };

    // Owned records in first-seen order.
    YTypedArray<NameRecord*> mRecords;
    // Record of each name, so that a lookup does not walk the whole list.
    // Every recorded name is distinct, so this finds the same record as a
    // walk in order would. Keys view the records' own name texts, which stay
    // in place while the records live. Names come from files, so they are
    // placed by the keyed hash: no file can crowd them into one bucket.
    std::unordered_map<std::string_view, NameRecord*, YKeyedNameHash> mIndex;
};
