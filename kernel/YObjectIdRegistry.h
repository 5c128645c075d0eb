// Dense, reusable ids for objects, flagged properties and context nodes.
//
// A YObjectIdRegistry hands out small integer ids, always the lowest id not
// in use, so ids stay dense and a released id is the next one given out.
// Objects, properties and context nodes are numbered separately; which ids
// are in use is kept in YBitSets, and two tables lead from an object id or a
// property id back to its holder.
//
// The registry sees an object through YObjectIdClient (YObjectIdClient.h),
// which the object layer implements: it names the object, stores the
// registry and id the object is given, and lists the object's properties
// with their definition flags and the 16-bit index field that receives a
// property id. Only properties whose flags carry kPropertyTakesId take part.
//
// The registry's critical section is not taken by AssignId and ReleaseId: a
// caller that shares a registry between threads brackets them with Lock and
// Unlock. Deleting a registry leaves objects that still hold ids with a stale
// registry pointer, so owners release their objects first; context nodes
// still alive at that point are detached (no registry, id -1).
#pragma once

#include <cstdint>

#include "kernel/YBitSet.h"
#include "kernel/YBlockArray.h"
#include "kernel/YObjectIdClient.h"
#include "platform/Lock.h"

class YObjectIdContext;

class YObjectIdRegistry {
public:
    // Definition flag of a property that takes a property id.
    static constexpr uint32_t kPropertyTakesId = 0x10;
    // Property ids live in a 16-bit signed field: higher ids are not given.
    static constexpr int kMaxPropertyId = 32767;

    // Makes the two root context nodes (context ids 0 and 1).
    YObjectIdRegistry();
    virtual ~YObjectIdRegistry();
    YObjectIdRegistry(const YObjectIdRegistry&) = delete;
    YObjectIdRegistry& operator=(const YObjectIdRegistry&) = delete;

    // Gives the object the lowest free object id, keeps it in the object
    // table, stores registry and id in the object, then gives each flagged
    // property the lowest free property id. An object that already holds an
    // id of this registry keeps it; one registered elsewhere is released
    // there first. Returns the id, or -1 when memory ran out.
    int AssignId(YObjectIdClient& object);
    // Takes back the ids of the object's flagged properties (each index
    // becomes -1) and the object's id (registry null, id -1). Nothing for an
    // object that holds no id of this registry.
    void ReleaseId(YObjectIdClient& object);

    void Lock() { mLock.Enter(); }
    void Unlock() { mLock.Leave(); }

    // The id primitives behind AssignId and ReleaseId and the context
    // nodes: -1 when memory ran out (or, for properties, past
    // kMaxPropertyId). Releasing an id not in use does nothing.
    int AssignObjectId(void* object);
    void ReleaseObjectId(int id);
    int AssignPropertyId(void* property);
    void ReleasePropertyId(int id);
    int AssignContextId(YObjectIdContext* context);
    void ReleaseContextId(int id);

    // Holders by id; null for an id not in use.
    void* GetObject(int id) const;
    void* GetProperty(int id) const;
    YObjectIdContext* GetContext(int id) const;
    // Root context node 0 or 1.
    YObjectIdContext* GetRootContext(int which) const;

    const YBitSet& GetObjectIds() const { return mObjectIds; }
    const YBitSet& GetPropertyIds() const { return mPropertyIds; }
    const YBitSet& GetContextIds() const { return mContextIds; }

private:
    YCriticalSection mLock;
    YObjectIdContext* mRoots[2] = {nullptr, nullptr};
    YBitSet mContextIds;
    YBitSet mObjectIds;
    YTypedArray<void*> mObjects;
    YBitSet mPropertyIds;
    YTypedArray<void*> mProperties;
    // Context nodes by context id, so that deleting the registry can detach
    // the nodes that outlive it.
    YTypedArray<YObjectIdContext*> mContexts;
};

YObjectIdRegistry* CreateObjectIdRegistry();
// Null does nothing. A registry that is the current one stops being it.
void DestroyObjectIdRegistry(YObjectIdRegistry* registry);
// The process-wide current registry (null at load).
YObjectIdRegistry* GetCurrentObjectIdRegistry();
void SetCurrentObjectIdRegistry(YObjectIdRegistry* registry);

// A reference-counted context node of a registry's context tree.
//
// A node lives while it has references: its creator's and one from each
// child. A node of kind 1 holds a companion node, a child of kind 0 made with
// it; when the companion's reference is the only one left, the node releases
// the companion and both go. Every node the library makes has kind 0.
class YObjectIdContext {
public:
    // A new node with one reference, a serial number (1, 2, 3, ... per
    // process) and the lowest free context id of the registry (-1 without a
    // registry). With a parent it takes a reference on the parent, joins its
    // children and copies its group value; a root has group 1. Null when
    // memory ran out.
    static YObjectIdContext* Create(YObjectIdRegistry* registry, int kind, YObjectIdContext* parent);
    YObjectIdContext(const YObjectIdContext&) = delete;
    YObjectIdContext& operator=(const YObjectIdContext&) = delete;

    // A new node of kind 0 under this one; raises this node's child count.
    YObjectIdContext* CreateChild();
    void AddRef() { ++mReferences; }
    // Drops one reference (see the class comment); at zero the node gives
    // back its context id, leaves its parent and releases it.
    void Release();
    bool HasCompanion() const { return mCompanion != nullptr; }

    YObjectIdRegistry* GetRegistry() const { return mRegistry; }
    int GetReferenceCount() const { return mReferences; }
    int GetId() const { return mId; }
    int GetKind() const { return mKind; }
    YObjectIdContext* GetCompanion() const { return mCompanion; }
    YObjectIdContext* GetParent() const { return mParent; }
    int GetChildCount() const { return mChildren.GetCount(); }
    YObjectIdContext* GetChild(int index) const
    {
        return mChildren.IsValidIndex(index) ? mChildren.GetAtValue(index) : nullptr;
    }
    int GetGroup() const { return mGroup; }
    // Children made through CreateChild, plus one.
    int GetChildCounter() const { return mChildCounter; }
    uint32_t GetSerial() const { return mSerial; }

private:
    friend class YObjectIdRegistry;
    YObjectIdContext() = default;
    ~YObjectIdContext() = default;

    YObjectIdRegistry* mRegistry = nullptr;
    int mReferences = 1;
    int mId = -1;
    int mKind = 0;
    YObjectIdContext* mCompanion = nullptr;
    YObjectIdContext* mParent = nullptr;
    YTypedArray<YObjectIdContext*> mChildren{16};
    int mGroup = 1;
    int mChildCounter = 1;
    uint32_t mSerial = 0;
};
