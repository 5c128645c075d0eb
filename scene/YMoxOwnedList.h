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
// Removal leaves a hole that indexed access closes lazily: holes in front
// and at the back cost nothing, a hole in the middle is compacted away by
// the next indexed access past it (one pass over the list). So walking by
// index, destroying by pointer in any order and emptying from either end
// stay linear over a whole list; a walk from the front that removes
// objects as it goes pays one pass per removal (walk from the back for
// that).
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
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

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

    // indexNames is honoured for lists whose base is YMoxObject.
    YMoxOwnedList(Deleter deleter, bool indexNames) : mDeleter(deleter), mIndexNames(kNamed && indexNames) {}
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
    bool IsEmpty() const { return mLive == 0; }
    bool Contains(const T* object) const { return mPositions.count(object) != 0; }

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
        return slot ? slot->base : nullptr;
    }

    // The number the list's user keeps with the object (given to Append);
    // null when the object is not listed. Valid until the list changes or
    // is read by index.
    int64_t* FindUserValue(const T* object)
    {
        auto found = mPositions.find(object);
        return found == mPositions.end() ? nullptr : &mSlots[found->second].userValue;
    }
    const int64_t* FindUserValue(const T* object) const
    {
        return const_cast<YMoxOwnedList*>(this)->FindUserValue(object);
    }

    // The object's index in list order; -1 when it is not listed.
    int IndexOf(const T* object) const
    {
        auto found = mPositions.find(object);
        if (found == mPositions.end())
            return -1;
        size_t slot = found->second;
        if (mFirstHole != kNone && slot > mFirstHole) {
            Compact();
            slot = mPositions.find(object)->second;
        }
        return static_cast<int>(slot - mBegin);
    }

    // Appends the object, which the list owns from then on, with the
    // user's value. A null object or one already listed adds nothing
    // (false).
    [[nodiscard]] bool Append(T* object, Base* base, int64_t userValue = 0)
    {
        if (!object || !base || Contains(object))
            return false;
        const uint64_t sequence = mNextSequence++;
        mSlots.push_back(Slot{object, base, sequence, userValue});
        mPositions.emplace(object, mSlots.size() - 1);
        ++mLive;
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
        auto found = mPositions.find(object);
        if (found == mPositions.end())
            return Owned();
        return TakeSlot(found->second);
    }

    // Takes the first object out; an empty handle when the list is empty.
    Owned TakeFirst() { return mLive == 0 ? Owned() : TakeSlot(mBegin); }

    // The object numbered occurrence (0 first) among those whose current
    // name equals the name, in list order; null when there are fewer.
    T* FindByName(const YString& name, int occurrence) const
    {
        if (!mIndexNames)
            return nullptr;
        auto bucket = mNames.find(Key(name));
        return bucket == mNames.end() ? nullptr : bucket->second.At(occurrence);
    }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    static constexpr bool kNamed = std::is_same_v<Base, YMoxObject>;

    struct Slot {
        T* object; // null: a hole
        Base* base;
        uint64_t sequence; // grows with every append: list order
        int64_t userValue;
    };
    struct Named {
        uint64_t sequence;
        T* object;
    };
    // The objects of one name, in list order; most names have one object,
    // kept in place. The map's key views the bucket's own copy of the name,
    // which stays put in the map's node, so lookups need no copy of the
    // name they look for.
    struct Bucket {
        std::string name;
        Named first{0, nullptr}; // null: no object
        std::vector<Named> more; // after first, in list order

        // The object of the occurrence; null past the last (a negative
        // occurrence too).
        T* At(int occurrence) const
        {
            if (occurrence == 0)
                return first.object;
            const size_t index = static_cast<size_t>(occurrence) - 1;
            return occurrence > 0 && index < more.size() ? more[index].object : nullptr;
        }
        void Insert(Named named)
        {
            if (!first.object) {
                first = named;
                return;
            }
            if (named.sequence < first.sequence)
                std::swap(named, first);
            auto at = std::upper_bound(more.begin(), more.end(), named.sequence,
                                       [](uint64_t s, const Named& n) { return s < n.sequence; });
            more.insert(at, named);
        }
        // Takes the entry of the sequence out; its object, or null.
        T* Erase(uint64_t sequence)
        {
            if (first.object && first.sequence == sequence) {
                T* object = first.object;
                if (more.empty()) {
                    first = Named{0, nullptr};
                } else {
                    first = more.front();
                    more.erase(more.begin());
                }
                return object;
            }
            auto at = std::lower_bound(more.begin(), more.end(), sequence,
                                       [](const Named& n, uint64_t s) { return n.sequence < s; });
            if (at == more.end() || at->sequence != sequence)
                return nullptr;
            T* object = at->object;
            more.erase(at);
            return object;
        }
        bool IsEmpty() const { return !first.object; }
    };

    // The live slot at index in list order; null out of range.
    const Slot* SlotAt(int index) const
    {
        if (static_cast<size_t>(index) >= mLive) // a negative index too
            return nullptr;
        size_t slot = mBegin + static_cast<size_t>(index);
        if (mFirstHole != kNone && slot >= mFirstHole) {
            Compact();
            slot = static_cast<size_t>(index);
        }
        return &mSlots[slot];
    }

    static std::string_view Key(const YString& name)
    {
        return std::string_view(name.Buffer(), static_cast<size_t>(name.GetLen()));
    }

    Owned TakeSlot(size_t slot)
    {
        Slot taken = mSlots[slot];
        if constexpr (kNamed) {
            if (mIndexNames) {
                taken.base->GetNames().RemoveWatcher(this);
                IndexRemove(taken.base->GetName(), taken.sequence);
            }
        }
        ForgetSlot(slot);
        return Owned(taken.object, taken.base, mDeleter);
    }

    // Makes the slot a hole, without touching its object.
    void ForgetSlot(size_t slot)
    {
        mPositions.erase(mSlots[slot].object);
        mSlots[slot].object = nullptr;
        --mLive;
        CloseHole(slot);
    }

    // Keeps mBegin on the first live slot, trims holes at the back and
    // notes the first hole in the middle.
    void CloseHole(size_t slot)
    {
        if (mLive == 0) {
            mSlots.clear();
            mBegin = 0;
            mFirstHole = kNone;
            return;
        }
        if (slot + 1 == mSlots.size()) {
            while (!mSlots.empty() && !mSlots.back().object)
                mSlots.pop_back();
            if (mFirstHole != kNone && mFirstHole >= mSlots.size())
                mFirstHole = kNone;
        } else if (slot == mBegin) {
            ++mBegin;
            if (mBegin == mFirstHole)
                Compact();
        } else if (mFirstHole == kNone || slot < mFirstHole) {
            mFirstHole = slot;
        }
        // Holes in front are never visited; give their room back once
        // they outweigh the live slots.
        if (mBegin > 64 && mBegin > mLive)
            Compact();
    }

    void Compact() const
    {
        size_t out = 0;
        for (size_t in = mBegin; in < mSlots.size(); ++in) {
            ++mSlotsVisited;
            if (!mSlots[in].object)
                continue;
            if (out != in) {
                mSlots[out] = mSlots[in];
                mPositions[mSlots[out].object] = out;
            }
            ++out;
        }
        mSlots.resize(out);
        mBegin = 0;
        mFirstHole = kNone;
    }

    void IndexAdd(const YString& name, uint64_t sequence, T* object)
    {
        auto found = mNames.find(Key(name));
        if (found == mNames.end()) {
            // Emplaced under a temporary key, then re-keyed by the copy the
            // bucket keeps (the node and so the copy never move).
            Bucket bucket{std::string(Key(name)), Named{0, nullptr}, {}};
            auto node = mNames.extract(mNames.emplace(Key(name), std::move(bucket)).first);
            node.key() = node.mapped().name;
            found = mNames.insert(std::move(node)).position;
        }
        found->second.Insert(Named{sequence, object});
    }

    // Removes the entry of the sequence from the name's bucket and returns
    // its object (null when it is not there).
    T* IndexRemove(const YString& name, uint64_t sequence)
    {
        auto found = mNames.find(Key(name));
        if (found == mNames.end())
            return nullptr;
        T* object = found->second.Erase(sequence);
        if (found->second.IsEmpty())
            mNames.erase(found);
        return object;
    }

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
        auto found = object ? mPositions.find(object) : mPositions.end();
        if (found == mPositions.end())
            return;
        ForgetSlot(found->second);
        if (mDropListener)
            mDropListener->ObjectDropped(object);
    }

    mutable std::vector<Slot> mSlots;
    mutable std::unordered_map<const T*, size_t> mPositions; // object -> slot
    mutable size_t mBegin = 0;        // every slot before it is a hole
    mutable size_t mFirstHole = kNone; // first hole at or after mBegin
    size_t mLive = 0;
    uint64_t mNextSequence = 0;
    std::unordered_map<std::string_view, Bucket> mNames; // current name -> objects
    Deleter mDeleter;
    DropListener* mDropListener = nullptr; // borrowed
    mutable uint64_t mSlotsVisited = 0;
    bool mIndexNames;
};
