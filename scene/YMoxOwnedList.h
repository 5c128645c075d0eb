// The object manager's list of one kind of object: ordered, owning, with
// removal by pointer in constant time and, for scene objects, an index of
// current names.
//
// Entries keep the order in which they were appended; removing one keeps
// the order of the others. Each entry holds the object as its own type and
// as its base (the scene-object or node-attribute base, or the object
// itself): the base is what the list deletes, names and destroys, so the
// list needs no complete type of the object's own class, which may live in
// a higher layer.
//
// Removal leaves a hole; once one lies between live slots, a tree of live
// counts over the slots (a Fenwick tree) finds the slot of an index in
// logarithmic time, until the slots are compacted when the holes outnumber
// the live entries. So
// walking by index, removing by pointer in any order, and any mix of the
// two (a walk from the front that removes objects as it goes) cost at most
// a logarithm per step, and emptying from either end stays linear. An open
// hash table of slot numbers finds an object's slot.
//
// A list whose base is the object's own type takes each object as its own
// base, and keeps one word per slot unless it indexes names.
//
// With a name index (lists whose base is YMoxObject), the list watches the
// name pair of each of its objects and keeps, per current name, its objects
// in list order, so that the n-th object of a name is found without a scan.
//
// The list owns its objects: each leaves it as an Owned handle that deletes
// the object through the list's deleter unless the caller keeps it. A list
// made without a deleter only borrows its objects; one of them destroyed
// while listed (its name record tells the list) leaves the list then, and
// the list's drop listener hears of it. Not copyable, not movable (objects
// point back at it as their name watcher).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "kernel/YCompiler.h"
#include "kernel/YKeyedHash.h"
#include "kernel/YString.h"
#include "scene/YMoxObject.h"
#include "scene/YMoxObjectName.h"

template <class T, class Base>
class YMoxOwnedList final : private YMoxObjectNameWatcher {
public:
    // Deletes an object that leaves the list for good.
    using Deleter = void (*)(T* object, Base* base);

    // Hears of an object that left the list because it was destroyed; the
    // object must not be touched, its pointer serves only as a key.
    class DropListener {
    public:
        virtual void ObjectDropped(T* object) = 0;

    protected:
        ~DropListener() = default;
    };

    // An object taken out of the list; deleted with the handle unless
    // released first.
    class Owned {
    public:
        Owned() = default;
        Owned(T* object, Base* base, Deleter deleter) : mObject(object), mBase(base), mDeleter(deleter) {}
        Owned(Owned&& other) noexcept { *this = std::move(other); }
        Owned& operator=(Owned&& other) noexcept
        {
            if (this != &other) {
                Reset();
                std::swap(mObject, other.mObject);
                std::swap(mBase, other.mBase);
                std::swap(mDeleter, other.mDeleter);
            }
            return *this;
        }
        ~Owned() { Reset(); }
        Owned(const Owned&) = delete;
        Owned& operator=(const Owned&) = delete;

        explicit operator bool() const { return mObject != nullptr; }
        T* Get() const { return mObject; }
        Base* GetBase() const { return mBase; }
        // Deletes the object now.
        void Reset()
        {
            T* object = mObject;
            mObject = nullptr;
            if (object && mDeleter)
                mDeleter(object, mBase);
        }

    private:
        T* mObject = nullptr;
        Base* mBase = nullptr;
        Deleter mDeleter = nullptr;
    };

    // indexNames is honoured for lists whose base is YMoxObject. The name
    // index hashes names under nameKey (the process's random key unless a
    // test fixes one).
    YMoxOwnedList(Deleter deleter, bool indexNames, const YHashKey& nameKey = ProcessHashKey())
        : mNames(nameKey), mDeleter(deleter), mIndexNames(kNamed && indexNames)
    {
    }
    // Deletes what is left, front first.
    ~YMoxOwnedList()
    {
        while (Owned owned = TakeFirst())
            owned.Reset();
    }
    YMoxOwnedList(const YMoxOwnedList&) = delete;
    YMoxOwnedList& operator=(const YMoxOwnedList&) = delete;

    // The listener (borrowed; null: none) of objects destroyed while listed.
    void SetDropListener(DropListener* listener) { mDropListener = listener; }

    int GetCount() const { return static_cast<int>(mLive); }
    // The slots visited so far to close the gaps left by taken objects:
    // linear in the operations made, so that a test sees any step that
    // walks the whole list.
    uint64_t GetSlotsVisited() const { return mSlotsVisited; }
    // The taken slots of the name index passed over so far to file names
    // (a few per name on average), so that a test sees names that crowd
    // into one probe run.
    uint64_t GetNameSlotsPassed() const { return mNames.GetSlotsPassed(); }
    bool IsEmpty() const { return mLive == 0; }
    bool Contains(const T* object) const { return object && FindSlot(object) != kNoSlot; }

    // The object at index in list order; null out of range.
    T* GetAt(int index) const
    {
        const Slot* slot = SlotAt(index);
        return slot ? slot->object : nullptr;
    }
    // The same object as its base; null out of range.
    Base* GetBaseAt(int index) const
    {
        const Slot* slot = SlotAt(index);
        return slot ? BaseOf(*slot) : nullptr;
    }

    // The number the list's user keeps with the object (given to Append);
    // null when the object is not listed. Valid until the list changes.
    // Lists whose slots keep a base of their own or names only.
    int64_t* FindUserValue(const T* object)
    {
        static_assert(kFullSlots, "bare slots keep no user value");
        const size_t slot = object ? FindSlot(object) : kNoSlot;
        return slot == kNoSlot ? nullptr : &mSlots[slot].userValue;
    }
    const int64_t* FindUserValue(const T* object) const
    {
        return const_cast<YMoxOwnedList*>(this)->FindUserValue(object);
    }

    // The append sequence of the object, which tells this listing of it from
    // any other: each append takes a new one, so an object listed again, or
    // another one made at a freed object's address, has another.
    // kNotListed when the object is not listed. Lists whose slots keep a
    // base of their own or names only.
    static constexpr uint64_t kNotListed = std::numeric_limits<uint64_t>::max();
    uint64_t SequenceOf(const T* object) const
    {
        static_assert(kFullSlots, "bare slots keep no sequence");
        const size_t slot = object ? FindSlot(object) : kNoSlot;
        return slot == kNoSlot ? kNotListed : mSlots[slot].sequence;
    }

    // The object's index in list order; -1 when it is not listed.
    int IndexOf(const T* object) const
    {
        const size_t slot = object ? FindSlot(object) : kNoSlot;
        if (slot == kNoSlot)
            return -1;
        // Without holes past the first live slot, the index counts from it.
        if (mLiveCounts.empty() || mSlots.size() - mBegin == mLive)
            return static_cast<int>(slot - mBegin);
        return static_cast<int>(LiveBefore(slot));
    }

    // Appends the object, which the list owns from then on, with the
    // user's value (kept only by lists whose slots keep a base of their own
    // or names). A null object or one already listed adds nothing (false).
    [[nodiscard]] bool Append(T* object, Base* base, int64_t userValue = 0)
    {
        if (!object || !base || Contains(object))
            return false;
        const uint64_t sequence = mNextSequence++;
        mSlots.push_back(MakeSlot(object, base, sequence, userValue));
        if (!mLiveCounts.empty())
            AppendLiveCount();
        ++mLive;
        if ((mLive + 1) * 4 > mTable.size() * 3)
            RebuildTable();
        else
            TableInsert(static_cast<uint32_t>(mSlots.size() - 1));
        if constexpr (kNamed) {
            if (mIndexNames) {
                IndexAdd(base->GetName(), sequence, object);
                base->GetNames().AddWatcher(this, sequence);
            }
        }
        return true;
    }

    // Takes the object out (the others keep their order); an empty handle
    // when it is not listed.
    Owned Take(const T* object)
    {
        const size_t slot = object ? FindSlot(object) : kNoSlot;
        return slot == kNoSlot ? Owned() : TakeSlot(slot);
    }

    // Takes the first object out; an empty handle when the list is empty.
    Owned TakeFirst() { return mLive == 0 ? Owned() : TakeSlot(mBegin); }

    // The object numbered occurrence (0 first) among those whose current
    // name equals the name, in list order; null when there are fewer.
    T* FindByName(const YString& name, int occurrence) const { return FindByName(Key(name), occurrence); }
    T* FindByName(std::string_view name, int occurrence) const
    {
        if (!mIndexNames)
            return nullptr;
        const Bucket* bucket = mNames.Find(name);
        // A negative occurrence counts as too large.
        if (!bucket || static_cast<size_t>(occurrence) >= bucket->Count())
            return nullptr;
        return bucket->At(static_cast<size_t>(occurrence));
    }

private:
    static constexpr size_t kNoSlot = static_cast<size_t>(-1);
    static constexpr uint32_t kFree = std::numeric_limits<uint32_t>::max();
    static constexpr bool kNamed = std::is_same_v<Base, YMoxObject>;
    // Holes are kept until they outnumber the live slots and this many.
    static constexpr size_t kKeptHoles = 64;

    // What a slot keeps: the object (null: a hole) and, where it is another
    // pointer or names are indexed, the base, the append sequence, which
    // grows with every append (list order), and the user's value.
    static constexpr bool kFullSlots = kNamed || !std::is_same_v<T, Base>;
    struct FullSlot {
        T* object;
        Base* base;
        uint64_t sequence;
        int64_t userValue;
    };
    struct BareSlot {
        T* object;
    };
    using Slot = std::conditional_t<kFullSlots, FullSlot, BareSlot>;

    static Slot MakeSlot(T* object, [[maybe_unused]] Base* base, [[maybe_unused]] uint64_t sequence,
                         [[maybe_unused]] int64_t userValue)
    {
        if constexpr (kFullSlots)
            return Slot{object, base, sequence, userValue};
        else
            return Slot{object};
    }
    static Base* BaseOf(const Slot& slot)
    {
        if constexpr (kFullSlots)
            return slot.base;
        else
            return slot.object;
    }
    struct Named {
        uint64_t sequence;
        T* object;
    };
    // The objects of one name, in list order: the first inline, the others
    // behind it. A short name, its length and the first object fill the
    // bucket's one cache line, so that finding the first object of a name
    // reads that line and the table's slot.
    struct alignas(64) Bucket {
        static constexpr size_t kInlineName = 36;

        explicit Bucket(std::string_view text) : length(static_cast<uint32_t>(text.size()))
        {
            char* to = inlineName;
            if (length > kInlineName) {
                spill.reset(new Spill);
                spill->name.reset(new char[length]);
                to = spill->name.get();
            }
            std::memcpy(to, text.data(), length);
        }
        std::string_view Name() const
        {
            return std::string_view(length > kInlineName ? spill->name.get() : inlineName, length);
        }
        size_t Count() const { return first.object ? 1 + More().size() : 0; }
        T* At(size_t n) const { return n == 0 ? first.object : More()[n - 1].object; }
        // Files the entry at its place in list order.
        void Insert(Named entry)
        {
            if (!first.object) {
                first = entry;
                return;
            }
            if (entry.sequence < first.sequence)
                std::swap(entry, first);
            if (!spill)
                spill.reset(new Spill);
            std::vector<Named>& more = spill->more;
            more.insert(std::upper_bound(more.begin(), more.end(), entry.sequence,
                                         [](uint64_t s, const Named& n) { return s < n.sequence; }),
                        entry);
        }
        // Takes out the entry of the sequence; its object, or null when it is
        // not there.
        T* Remove(uint64_t sequence)
        {
            if (first.object && first.sequence == sequence) {
                T* object = first.object;
                first = Named{0, nullptr};
                if (spill && !spill->more.empty()) {
                    first = spill->more.front();
                    spill->more.erase(spill->more.begin());
                }
                return object;
            }
            if (!spill)
                return nullptr;
            std::vector<Named>& more = spill->more;
            auto at = std::lower_bound(more.begin(), more.end(), sequence,
                                       [](const Named& n, uint64_t s) { return n.sequence < s; });
            if (at == more.end() || at->sequence != sequence)
                return nullptr;
            T* object = at->object;
            more.erase(at);
            return object;
        }

        // A long name and the objects after the first, made when needed.
        struct Spill {
            std::unique_ptr<char[]> name;
            std::vector<Named> more;
        };
        const std::vector<Named>& More() const
        {
            static const std::vector<Named> none;
            return spill ? spill->more : none;
        }

        uint32_t length;
        char inlineName[kInlineName];
        Named first{0, nullptr}; // null object: no entry
        std::unique_ptr<Spill> spill;
    };
    static_assert(sizeof(Bucket) == 64, "a bucket fills one cache line");

    // Room for buckets, numbered, carved from chunks the table keeps until
    // it goes and handed out again once freed: the buckets of many names lie
    // together in few pages, so a lookup touches little memory. Chunk k
    // holds kFirstChunk << k buckets, so that a number finds its chunk with
    // one bit count and a list of few names takes little room.
    class BucketChunks {
    public:
        BucketChunks() = default;
        BucketChunks(const BucketChunks&) = delete;
        BucketChunks& operator=(const BucketChunks&) = delete;
        ~BucketChunks()
        {
            for (void* chunk : mChunks)
                ::operator delete(chunk, std::align_val_t(alignof(Bucket)));
        }
        // The room numbered number (as Take answered it).
        void* At(uint32_t number) const
        {
            const uint32_t shifted = number + kFirstChunk;
            const int chunk = kFirstChunkBit - ybits::CountLeadingZeros32(shifted);
            const uint32_t offset = shifted - (kFirstChunk << chunk);
            return static_cast<unsigned char*>(mChunks[static_cast<size_t>(chunk)]) + sizeof(Bucket) * offset;
        }
        // The number of a free room.
        uint32_t Take()
        {
            if (mFree != kNoRoom) {
                const uint32_t number = mFree;
                std::memcpy(&mFree, At(number), sizeof mFree);
                return number;
            }
            if (mHandedOut == (kFirstChunk << mChunks.size()) - kFirstChunk) {
                const size_t blocks = static_cast<size_t>(kFirstChunk) << mChunks.size();
                mChunks.push_back(::operator new(blocks * sizeof(Bucket), std::align_val_t(alignof(Bucket))));
            }
            return mHandedOut++;
        }
        void Give(uint32_t number)
        {
            std::memcpy(At(number), &mFree, sizeof mFree);
            mFree = number;
        }

    private:
        static constexpr uint32_t kNoRoom = std::numeric_limits<uint32_t>::max(); // no free room
        static constexpr uint32_t kFirstChunk = 16;
        // 31 less the bit of kFirstChunk: the chunk of a shifted number.
        static constexpr int kFirstChunkBit = 27;
        std::vector<void*> mChunks;
        uint32_t mHandedOut = 0; // rooms carved from the chunks so far
        uint32_t mFree = kNoRoom;
    };

    // Current name -> bucket: an open table (linear probing) of four-byte
    // slots, placed by a keyed hash of the name (YKeyedHash.h), so that
    // names chosen in a file cannot crowd into one probe run. A slot keeps
    // its bucket's number + 1 in the bits below the table's size and the
    // name's hash in the bits above, so that a probe compares names only
    // where those bits agree, and the table of a large list stays small
    // enough to stay in cache: the bucket numbers follow the order in which
    // names came, so a run of lookups in that order reads the buckets one
    // after another and only the table at random.
    //
    // A removed name leaves a marker that probes pass over; the table is
    // refilled (twice as large when more than two fifths are live) once
    // names and markers fill four fifths of it, so that every probe run
    // ends and each change costs a constant on average.
    class NameTable {
    public:
        explicit NameTable(const YHashKey& key) : mHash(key) {}
        NameTable(const NameTable&) = delete;
        NameTable& operator=(const NameTable&) = delete;
        ~NameTable()
        {
            for (uint32_t slot : mSlots)
                if (IsTaken(slot))
                    Destroy(NumberOf(slot));
        }

        Bucket* Find(std::string_view name) const
        {
            const size_t at = Locate(name, HashOf(name));
            return at == kNone ? nullptr : BucketAt(NumberOf(mSlots[at]));
        }
        // The bucket of the name, made empty when there is none.
        Bucket* FindOrAdd(std::string_view name)
        {
            const uint32_t hash = HashOf(name);
            const size_t at = Locate(name, hash);
            if (at != kNone)
                return BucketAt(NumberOf(mSlots[at]));
            if ((mCount + mRemoved + 1) * 5 > mSlots.size() * 4)
                Refill((mCount + 1) * 5 > mSlots.size() * 2 ? std::max<size_t>(16, mSlots.size() * 2) : mSlots.size());
            const uint32_t number = mChunks.Take();
            Bucket* bucket = new (mChunks.At(number)) Bucket(name);
            Place(hash, number);
            ++mCount;
            return bucket;
        }
        // Removes the entry of the sequence from the name's bucket, and the
        // bucket once it is empty, with one probe; the entry's object, or
        // null when it is not there.
        T* Remove(std::string_view name, uint64_t sequence)
        {
            const size_t at = Locate(name, HashOf(name));
            if (at == kNone)
                return nullptr;
            Bucket* bucket = BucketAt(NumberOf(mSlots[at]));
            T* object = bucket->Remove(sequence);
            if (bucket->Count() == 0) {
                Destroy(NumberOf(mSlots[at]));
                mSlots[at] = kRemovedSlot;
                --mCount;
                ++mRemoved;
            }
            return object;
        }
        uint64_t GetSlotsPassed() const { return mSlotsPassed; }

    private:
        static constexpr uint32_t kFreeSlot = 0;
        // A removed name: every bit set. Its number bits, all set, name no
        // bucket: numbers stay below the most names ever held at once, four
        // fifths of the table at most, and the table never shrinks.
        static constexpr uint32_t kRemovedSlot = std::numeric_limits<uint32_t>::max();
        static constexpr size_t kNone = static_cast<size_t>(-1);

        // Both halves of the full hash folded, so that the slot's bits and
        // the bits compared beyond them are all well mixed.
        uint32_t HashOf(std::string_view name) const
        {
            const uint64_t full = mHash(name);
            return static_cast<uint32_t>(full ^ (full >> 32));
        }
        Bucket* BucketAt(uint32_t number) const { return static_cast<Bucket*>(mChunks.At(number)); }
        uint32_t Mask() const { return static_cast<uint32_t>(mSlots.size() - 1); }
        static bool IsTaken(uint32_t slot) { return slot != kFreeSlot && slot != kRemovedSlot; }
        uint32_t NumberOf(uint32_t slot) const { return (slot & Mask()) - 1; }

        size_t Locate(std::string_view name, uint32_t hash) const
        {
            if (mSlots.empty())
                return kNone;
            const uint32_t mask = Mask();
            for (size_t at = hash & mask; mSlots[at] != kFreeSlot; at = (at + 1) & mask) {
                const uint32_t slot = mSlots[at];
                if (((slot ^ hash) & ~mask) == 0 && slot != kRemovedSlot &&
                    BucketAt((slot & mask) - 1)->Name() == name)
                    return at;
            }
            return kNone;
        }
        // Files the bucket in the first free or removed slot of its run.
        void Place(uint32_t hash, uint32_t number)
        {
            const uint32_t mask = Mask();
            size_t at = hash & mask;
            while (IsTaken(mSlots[at])) {
                at = (at + 1) & mask;
                ++mSlotsPassed;
            }
            if (mSlots[at] == kRemovedSlot)
                --mRemoved;
            mSlots[at] = (hash & ~mask) | (number + 1);
        }
        // A table of the size (a power of two), refilled from the names of
        // the buckets, without the removed markers.
        void Refill(size_t size)
        {
            std::vector<uint32_t> old(size, kFreeSlot);
            old.swap(mSlots);
            const uint32_t oldMask = static_cast<uint32_t>(old.size() - 1);
            mRemoved = 0;
            for (uint32_t slot : old)
                if (IsTaken(slot)) {
                    const uint32_t number = (slot & oldMask) - 1;
                    Place(HashOf(BucketAt(number)->Name()), number);
                }
        }
        void Destroy(uint32_t number)
        {
            BucketAt(number)->~Bucket();
            mChunks.Give(number);
        }

        BucketChunks mChunks; // before the slots that number its rooms
        std::vector<uint32_t> mSlots;
        size_t mCount = 0;   // names held
        size_t mRemoved = 0; // removed markers
        uint64_t mSlotsPassed = 0;
        YKeyedNameHash mHash;
    };

    // The live slot at index in list order; null out of range.
    const Slot* SlotAt(int index) const
    {
        if (static_cast<size_t>(index) >= mLive) // a negative index too
            return nullptr;
        // Without holes past the first live slot, the index counts from it.
        if (mLiveCounts.empty() || mSlots.size() - mBegin == mLive)
            return &mSlots[mBegin + static_cast<size_t>(index)];
        return &mSlots[NthLiveSlot(static_cast<size_t>(index))];
    }

    static std::string_view Key(const YString& name)
    {
        return std::string_view(name.Buffer(), static_cast<size_t>(name.GetLen()));
    }

    Owned TakeSlot(size_t slot)
    {
        const Slot taken = mSlots[slot];
        if constexpr (kNamed) {
            if (mIndexNames) {
                taken.base->GetNames().RemoveWatcher(this);
                IndexRemove(taken.base->GetName(), taken.sequence);
            }
        }
        ForgetSlot(slot);
        return Owned(taken.object, BaseOf(taken), mDeleter);
    }

    // Makes the slot a hole, without touching its object.
    void ForgetSlot(size_t slot)
    {
        TableErase(slot);
        mSlots[slot].object = nullptr;
        --mLive;
        CloseHole(slot);
    }

    // Counts the hole out of the tree, keeps mBegin on the first live slot,
    // trims holes at the back and compacts when holes outnumber the rest.
    void CloseHole(size_t slot)
    {
        if (mLive == 0) {
            mSlots.clear();
            mLiveCounts.clear();
            mBegin = 0;
            RebuildTable();
            return;
        }
        for (size_t i = slot + 1; i < mLiveCounts.size(); i += i & (~i + 1))
            --mLiveCounts[i];
        const bool inside = slot > mBegin && slot + 1 < mSlots.size();
        while (!mSlots[mBegin].object)
            ++mBegin;
        while (!mSlots.back().object)
            mSlots.pop_back();
        // Entries of the tree cover slots at or before their own: it stays
        // whole when the back is cut.
        if (!mLiveCounts.empty())
            mLiveCounts.resize(mSlots.size() + 1);
        else if (inside)
            BuildLiveCounts();
        const size_t holes = mSlots.size() - mLive;
        if (holes > mLive && holes > kKeptHoles)
            Compact();
    }

    void Compact()
    {
        size_t out = 0;
        for (size_t in = mBegin; in < mSlots.size(); ++in) {
            ++mSlotsVisited;
            if (mSlots[in].object)
                mSlots[out++] = mSlots[in];
        }
        mSlots.resize(out);
        mBegin = 0;
        mLiveCounts.clear(); // no holes: indexes count from the front
        RebuildTable();
    }

    // --- live counts (Fenwick tree, 1-based: entry i counts the live slots
    // i - lowbit(i) .. i - 1; empty while no hole lies between live slots)
    void BuildLiveCounts()
    {
        const size_t n = mSlots.size();
        mLiveCounts.assign(n + 1, 0);
        for (size_t i = 1; i <= n; ++i) {
            mLiveCounts[i] += mSlots[i - 1].object ? 1 : 0;
            const size_t up = i + (i & (~i + 1));
            if (up <= n)
                mLiveCounts[up] += mLiveCounts[i];
        }
    }

    void AppendLiveCount()
    {
        const size_t i = mSlots.size(); // the new slot's entry
        const size_t low = i & (~i + 1);
        // The new slot plus the live slots of the others it covers.
        mLiveCounts.push_back(static_cast<int32_t>(1 + LiveBefore(i - 1) - LiveBefore(i - low)));
    }

    // Live slots among the first n.
    int32_t LiveBefore(size_t n) const
    {
        int32_t sum = 0;
        for (size_t i = n; i > 0; i -= i & (~i + 1))
            sum += mLiveCounts[i];
        return sum;
    }

    // The slot of the live entry numbered n (0 first).
    size_t NthLiveSlot(size_t n) const
    {
        size_t position = 0;
        int32_t left = static_cast<int32_t>(n) + 1;
        size_t step = 1;
        while (step * 2 < mLiveCounts.size())
            step *= 2;
        for (; step > 0; step /= 2) {
            if (position + step < mLiveCounts.size() && mLiveCounts[position + step] < left) {
                position += step;
                left -= mLiveCounts[position];
            }
        }
        return position;
    }

    // --- object -> slot (open addressing, linear probing) ----------------
    size_t Home(const T* object) const
    {
        const uint64_t bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object)) * 0x9E3779B97F4A7C15ULL;
        return static_cast<size_t>(bits >> 32) & (mTable.size() - 1);
    }

    size_t FindSlot(const T* object) const
    {
        if (mTable.empty())
            return kNoSlot;
        for (size_t at = Home(object);; at = (at + 1) & (mTable.size() - 1)) {
            if (mTable[at] == kFree)
                return kNoSlot;
            if (mSlots[mTable[at]].object == object)
                return mTable[at];
        }
    }

    void TableInsert(uint32_t slot)
    {
        size_t at = Home(mSlots[slot].object);
        while (mTable[at] != kFree)
            at = (at + 1) & (mTable.size() - 1);
        mTable[at] = slot;
    }

    // Takes the live slot out of the table, moving later entries of its run
    // back so that no probe meets a gap before their place.
    void TableErase(size_t slot)
    {
        const size_t mask = mTable.size() - 1;
        size_t gap = Home(mSlots[slot].object);
        while (mTable[gap] != slot)
            gap = (gap + 1) & mask;
        for (size_t at = (gap + 1) & mask; mTable[at] != kFree; at = (at + 1) & mask) {
            const size_t home = Home(mSlots[mTable[at]].object);
            // The entry may fill the gap when its home is not in (gap, at].
            if (((at - home) & mask) >= ((at - gap) & mask)) {
                mTable[gap] = mTable[at];
                gap = at;
            }
        }
        mTable[gap] = kFree;
    }

    // A table of room for twice the live slots (at least 8), refilled; it
    // grows again once three quarters are taken.
    void RebuildTable()
    {
        size_t size = 8;
        while (size < (mLive + 1) * 2)
            size *= 2;
        mTable.assign(size, kFree);
        for (size_t slot = mBegin; slot < mSlots.size(); ++slot)
            if (mSlots[slot].object)
                TableInsert(static_cast<uint32_t>(slot));
    }

    void IndexAdd(const YString& name, uint64_t sequence, T* object)
    {
        mNames.FindOrAdd(Key(name))->Insert(Named{sequence, object});
    }

    // Removes the entry of the sequence from the name's bucket and returns
    // its object (null when it is not there).
    T* IndexRemove(const YString& name, uint64_t sequence) { return mNames.Remove(Key(name), sequence); }

    void CurrentNameChanged(uint64_t key, const YString& previous, const YString& current) override
    {
        if (T* object = IndexRemove(previous, key))
            IndexAdd(current, key, object);
    }

    // An object destroyed while listed: the name and the key find its slot
    // without touching it.
    void WatchedNameDestroyed(uint64_t key, const YString& current) override
    {
        T* object = IndexRemove(current, key);
        const size_t slot = object ? FindSlot(object) : kNoSlot;
        if (slot == kNoSlot)
            return;
        ForgetSlot(slot);
        if (mDropListener)
            mDropListener->ObjectDropped(object);
    }

    std::vector<Slot> mSlots;
    std::vector<int32_t> mLiveCounts; // Fenwick tree over the slots (entry 0 unused), or empty
    std::vector<uint32_t> mTable;        // slots of the live objects by address; kFree
    size_t mBegin = 0;                   // every slot before it is a hole
    size_t mLive = 0;
    uint64_t mNextSequence = 0;
    NameTable mNames; // current name -> objects
    Deleter mDeleter;
    DropListener* mDropListener = nullptr; // borrowed
    mutable uint64_t mSlotsVisited = 0;
    bool mIndexNames;
};
