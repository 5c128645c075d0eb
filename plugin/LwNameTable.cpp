#include "plugin/LwNameTable.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

struct LwNameTable::Entry {
    YString name;
    uint32_t itemId;
};

LwNameTable::LwNameTable() = default;

LwNameTable::~LwNameTable()
{
    while (!mEntries.empty())
        mEntries.pop_back();
}

void LwNameTable::ResetRenameState()
{
    mRenamed = false;
    mBaseName = "";
    mRenamedName = "";
}

int LwNameTable::Add(const char* name, uint32_t itemId, bool makeUnique)
{
    ResetRenameState();
    YString copy(name ? name : "");
    if (makeUnique)
        (void)MakeUnique(copy, itemId);
    return int(Insert(std::make_unique<Entry>(Entry{copy, itemId})));
}

namespace {

YString Numbered(const YString& base, int number)
{
    YString text(base);
    text += " <";
    text += number;
    text += ">";
    return text;
}

} // namespace

bool LwNameTable::MakeUnique(YString& name, uint32_t)
{
    // A name space "a:b" becomes "a [b]".
    if (const char* colon = strchr(name.Buffer(), ':')) {
        YString spaced(std::string(name.Buffer(), colon - name.Buffer()).c_str());
        spaced += " [";
        spaced += colon + 1;
        spaced += "]";
        name = spaced;
    }
    mBaseName = name;
    const int count = CountNamesLike(name.Buffer());
    if (count == 0)
        return true;
    int number = count + 1;
    if (count == 1) {
        // The one holder of the plain name becomes " <1>"; a holder that is
        // already numbered is left alone, and nothing counts as renamed.
        const YString first = Numbered(mBaseName, 1);
        if (!Contains(first.Buffer()) && Rename(mBaseName.Buffer(), first.Buffer()) > 0) {
            mRenamed = true;
            mRenamedName = first;
        }
        number = 2;
    }
    // A generated name may be held already ("Cube", "Cube <3>", then "Cube").
    YString candidate = Numbered(mBaseName, number);
    while (Contains(candidate.Buffer()))
        candidate = Numbered(mBaseName, ++number);
    name = candidate;
    return true;
}

size_t LwNameTable::LowerBound(const char* name) const
{
    auto at = std::lower_bound(mEntries.begin(), mEntries.end(), name,
                               [](const std::unique_ptr<Entry>& e, const char* text) {
                                   return strcmp(e->name.Buffer(), text) < 0;
                               });
    return size_t(at - mEntries.begin());
}

bool LwNameTable::Contains(const char* name) const
{
    const size_t at = LowerBound(name);
    return at < mEntries.size() && strcmp(mEntries[at]->name.Buffer(), name) == 0;
}

namespace {

// The number a name holds right after one of its " <": what " <%d>" would
// read there (blanks, a sign, digits); 0 when there is none or it does not
// fit an int.
int NumberAfterMark(const char* text)
{
    char* end = nullptr;
    errno = 0;
    const long value = strtol(text, &end, 10);
    if (end == text || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return 0;
    return int(value);
}

} // namespace

// Each entry counts for its own name and for the text before each " <" of
// it that a number other than 0 follows: the table keeps these counts, so
// that counting a base costs no walk over the names that start with it.
void LwNameTable::CountEntry(const YString& name, int change)
{
    const std::string text(name.Buffer());
    CountBase(text, change);
    for (size_t at = text.find(" <"); at != std::string::npos; at = text.find(" <", at + 1))
        if (NumberAfterMark(text.c_str() + at + 2) != 0)
            CountBase(text.substr(0, at), change);
}

void LwNameTable::CountBase(const std::string& base, int change)
{
    auto found = mLikeCounts.try_emplace(base, 0).first;
    found->second += change;
    if (found->second <= 0)
        mLikeCounts.erase(found);
}

int LwNameTable::CountNamesLike(const char* base) const
{
    auto found = mLikeCounts.find(base ? base : "");
    return found == mLikeCounts.end() ? 0 : found->second;
}

// Renamed entries move to their sorted places, so that every lookup by
// name stays a search.
int LwNameTable::Rename(const char* oldName, const char* newName)
{
    const YString from(oldName);
    std::vector<std::unique_ptr<Entry>> moved;
    for (size_t at = LowerBound(from.Buffer());
         at < mEntries.size() && strcmp(mEntries[at]->name.Buffer(), from.Buffer()) == 0;) {
        CountEntry(mEntries[at]->name, -1);
        moved.push_back(std::move(mEntries[at]));
        mEntries.erase(mEntries.begin() + long(at));
    }
    for (auto& entry : moved) {
        entry->name = newName;
        Insert(std::move(entry));
    }
    return int(moved.size());
}

size_t LwNameTable::Insert(std::unique_ptr<Entry> entry)
{
    // After every equal or smaller name.
    auto at = std::upper_bound(mEntries.begin(), mEntries.end(), entry->name.Buffer(),
                               [](const char* text, const std::unique_ptr<Entry>& e) {
                                   return strcmp(text, e->name.Buffer()) < 0;
                               });
    const size_t index = size_t(at - mEntries.begin());
    CountEntry(entry->name, +1);
    mEntries.insert(at, std::move(entry));
    return index;
}

const char* LwNameTable::GetNameById(uint32_t itemId) const
{
    for (const auto& entry : mEntries)
        if (entry->itemId == itemId)
            return entry->name.Buffer();
    return nullptr;
}

uint32_t LwNameTable::GetIdByName(const char* name) const
{
    const size_t at = name ? LowerBound(name) : mEntries.size();
    return at < mEntries.size() && strcmp(mEntries[at]->name.Buffer(), name) == 0 ? mEntries[at]->itemId : 0;
}

const char* LwNameTable::GetNameAt(int index) const
{
    return index >= 0 && index < GetCount() ? mEntries[size_t(index)]->name.Buffer() : nullptr;
}

int LwNameTable::GetCount() const { return int(mEntries.size()); }

void LwNameTable::RemoveAt(int index)
{
    if (index >= 0 && index < GetCount()) {
        CountEntry(mEntries[size_t(index)]->name, -1);
        mEntries.erase(mEntries.begin() + index);
    }
}

void LwNameTable::RemoveByName(const char* name)
{
    const size_t at = name ? LowerBound(name) : mEntries.size();
    if (at < mEntries.size() && strcmp(mEntries[at]->name.Buffer(), name) == 0) {
        CountEntry(mEntries[at]->name, -1);
        mEntries.erase(mEntries.begin() + long(at));
    }
}
