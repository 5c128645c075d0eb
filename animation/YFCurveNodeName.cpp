#include "animation/YFCurveNodeName.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_map>

#include "kernel/YKeyedHash.h"

struct YFCurveNodeName::Entry {
    explicit Entry(const char* text) : text(text) {}
    YString text;
    // Names using the entry; fixed entries are never counted.
    std::atomic<int> users{1};
    bool fixed = false;
};

namespace {

using Entry = YFCurveNodeName::Entry;

Entry* FixedEntry(const char* text)
{
    Entry* entry = new Entry(text);
    entry->fixed = true;
    return entry;
}

Entry* EmptyEntry()
{
    static Entry* entry = FixedEntry(""); // outlives every static name
    return entry;
}

Entry* InvalidEntry()
{
    static Entry* entry = FixedEntry(nullptr);
    return entry;
}

// The counted entries by their text.
class NameTable {
public:
    static NameTable& Get()
    {
        static NameTable* table = new NameTable; // outlives every static name
        return *table;
    }

    // The entry of the text, counted once more; null when memory ran out.
    Entry* Use(const char* text)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const auto found = mEntries.find(std::string_view(text));
        if (found != mEntries.end()) {
            // An entry whose last user is leaving (its count reached zero
            // outside the lock) is not taken up again: a new one replaces
            // it, and the leaving user deletes it.
            Entry* entry = found->second;
            int users = entry->users.load(std::memory_order_relaxed);
            while (users > 0 && !entry->users.compare_exchange_weak(users, users + 1, std::memory_order_relaxed))
                ;
            if (users > 0)
                return entry;
            mEntries.erase(found);
        }
        // The table's own room may run out too: the entry is held until
        // the table has taken it.
        std::unique_ptr<Entry> entry(new (std::nothrow) Entry(text));
        if (!entry || !entry->text.IsOk())
            return nullptr;
        try {
            mEntries.emplace(std::string_view(entry->text.Buffer(), entry->text.GetLen()), entry.get());
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        return entry.release();
    }

    void Drop(Entry* entry)
    {
        if (entry->fixed || entry->users.fetch_sub(1, std::memory_order_acq_rel) > 1)
            return;
        {
            // The table may hold a new entry of the same text by now.
            std::lock_guard<std::mutex> lock(mMutex);
            const auto found = mEntries.find(std::string_view(entry->text.Buffer(), entry->text.GetLen()));
            if (found != mEntries.end() && found->second == entry)
                mEntries.erase(found);
        }
        delete entry;
    }

    int GetCount()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return static_cast<int>(mEntries.size());
    }

private:
    std::mutex mMutex;
    std::unordered_map<std::string_view, Entry*, YKeyedNameHash> mEntries;
};

// The text's entry, counted once more; null when memory ran out.
Entry* EntryOf(const char* text)
{
    if (!text)
        return InvalidEntry();
    if (!*text)
        return EmptyEntry();
    return NameTable::Get().Use(text);
}

Entry* MadeEntryOf(const char* text)
{
    Entry* entry = EntryOf(text);
    if (!entry)
        throw std::bad_alloc();
    return entry;
}

void Retain(Entry* entry)
{
    if (!entry->fixed)
        entry->users.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

YFCurveNodeName::YFCurveNodeName() : mEntry(EmptyEntry()) {}

YFCurveNodeName::YFCurveNodeName(const char* text) : mEntry(MadeEntryOf(text)) {}

YFCurveNodeName::YFCurveNodeName(const YFCurveNodeName& other) : mEntry(other.mEntry) { Retain(mEntry); }

YFCurveNodeName& YFCurveNodeName::operator=(const YFCurveNodeName& other)
{
    Retain(other.mEntry);
    NameTable::Get().Drop(mEntry);
    mEntry = other.mEntry;
    return *this;
}

bool YFCurveNodeName::Assign(const char* text)
{
    Entry* entry = EntryOf(text);
    if (!entry)
        return false;
    NameTable::Get().Drop(mEntry);
    mEntry = entry;
    return true;
}

YFCurveNodeName::~YFCurveNodeName() { NameTable::Get().Drop(mEntry); }

const YString& YFCurveNodeName::Get() const { return mEntry->text; }

int YFCurveNodeName::GetEntryCount() { return NameTable::Get().GetCount(); }
