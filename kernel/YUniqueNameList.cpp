/*
 * Looks an object's current name up in a hash index over owned records, and renames the object
 * when the name is already there. MakeUnique adds a record and its index entry together, so both
 * hold the same names. The index keys point into the records' texts, so Clear empties the index
 * before deleting the records.
 */
#include "kernel/YUniqueNameList.h"

#include <charconv>

#include "kernel/YObjectNameAccess.h"
#include "kernel/YResult.h"

YUniqueNameList::YUniqueNameList() : mRecords(16) {}

YUniqueNameList::~YUniqueNameList()
{
    Clear();
}

void YUniqueNameList::Clear()
{
    mIndex.clear();
    while (mRecords.GetCount() > 0)
        delete mRecords.RemoveLast();
    mRecords.Clear();
}

YUniqueNameListBase* YUniqueNameList::Create()
{
    return new YUniqueNameList();
}

bool YUniqueNameList::MakeUnique(YObjectNameAccess* object)
{
    if (!object)
        return false;
    const char* current = object->GetCurrentName();
    if (!current)
        current = "";

    const auto found = mIndex.find(std::string_view(current));
    if (found == mIndex.end()) {
        NameRecord* record = new NameRecord{YString(current), 0};
        // A failed add leaves no record, so the object keeps its name and the name still counts as
        // unseen.
        if (mRecords.Add(record) < 0) {
            delete record;
            return false;
        }
        mIndex.emplace(std::string_view(record->name.Buffer(), static_cast<size_t>(record->name.GetLen())),
                       record);
        return false;
    }

    NameRecord* record = found->second;
    if (record->useCount < 0x7fffffff)
        ++record->useCount;
    char digits[16];
    // to_chars writes no terminator; ten digits at most leave room for it.
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof(digits), record->useCount);
    *r.ptr = 0;
    const YString name = record->name + digits;
    object->SetCurrentName(name.Buffer());
    return true;
}

const YString& YUniqueNameList::GetName(int index) const
{
    if (!mRecords.IsValidIndex(index))
        return YString::GetEmptyString();
    return mRecords.GetAtValue(index)->name;
}

int YUniqueNameList::GetUseCount(int index) const
{
    if (!mRecords.IsValidIndex(index))
        return kNoIndex;
    return mRecords.GetAtValue(index)->useCount;
}
