#include "kernel/YObjectIdRegistry.h"

#include <atomic>
#include <new>

#include "kernel/YResult.h"

namespace {

// Atomic: registries and their contexts are made on any thread (each
// registry locks itself).
std::atomic<YObjectIdRegistry*> sCurrentRegistry{nullptr};
std::atomic<uint32_t> sContextSerial{0};

// The lowest clear bit, or the highest set bit + 1 when every bit up to the
// end of the last segment is set; the bit is set. -1 when memory ran out or
// limit is passed.
int TakeLowestFreeId(YBitSet& set, int limit)
{
    const unsigned char clear = 0;
    int id = -1;
    if (set.FindBit(&id, nullptr, nullptr, &clear) != 0) {
        const int highest = set.GetHighestBit();
        if (highest == INT32_MAX)
            return kNoIndex;
        id = highest + 1;
    }
    if (id > limit || !set.SetBit(id))
        return kNoIndex;
    return id;
}

// Stores value at index, growing the table with null entries.
template <class T>
bool StoreAt(YTypedArray<T>& table, int index, T value)
{
    if (table.GetCount() <= index) {
        table.SetCount(index + 1);
        if (table.GetCount() <= index)
            return false;
    }
    table.SetAt(index, value);
    return true;
}

// Takes the lowest free id of a table (at most limit) and stores the value
// there; -1, with nothing taken, when no id or memory can be had.
template <class T>
int AssignIn(YBitSet& ids, YTypedArray<T>& table, T value, int limit)
{
    const int id = TakeLowestFreeId(ids, limit);
    if (id < 0)
        return kNoIndex;
    if (!StoreAt(table, id, value)) {
        ids.ClearBit(id);
        return kNoIndex;
    }
    return id;
}

// Frees an id of a table and its entry; an id not taken is ignored.
template <class T>
void ReleaseIn(YBitSet& ids, YTypedArray<T>& table, int id)
{
    if (!ids.GetBit(id))
        return;
    ids.ClearBit(id);
    if (table.IsValidIndex(id))
        table.SetAt(id, nullptr);
}

template <class T>
T LookUp(const YTypedArray<T>& table, int id)
{
    return table.IsValidIndex(id) ? table.GetAtValue(id) : T();
}

} // namespace

// --- registry ----------------------------------------------------------------

YObjectIdRegistry::YObjectIdRegistry() : mObjects(16), mProperties(16), mContexts(16)
{
    mRoots[0] = YObjectIdContext::Create(this, 0, nullptr);
    mRoots[1] = YObjectIdContext::Create(this, 0, nullptr);
}

YObjectIdRegistry::~YObjectIdRegistry()
{
    for (YObjectIdContext*& root : mRoots) {
        if (root)
            root->Release();
        root = nullptr;
    }
    // Nodes still referenced elsewhere outlive the registry without it.
    for (YObjectIdContext* context : mContexts) {
        if (context) {
            context->mRegistry = nullptr;
            context->mId = -1;
        }
    }
    YObjectIdRegistry* self = this;
    sCurrentRegistry.compare_exchange_strong(self, nullptr);
}

int YObjectIdRegistry::AssignObjectId(void* object)
{
    return AssignIn(mObjectIds, mObjects, object, INT32_MAX);
}

void YObjectIdRegistry::ReleaseObjectId(int id)
{
    ReleaseIn(mObjectIds, mObjects, id);
}

int YObjectIdRegistry::AssignPropertyId(void* property)
{
    return AssignIn(mPropertyIds, mProperties, property, kMaxPropertyId);
}

void YObjectIdRegistry::ReleasePropertyId(int id)
{
    ReleaseIn(mPropertyIds, mProperties, id);
}

int YObjectIdRegistry::AssignContextId(YObjectIdContext* context)
{
    return AssignIn(mContextIds, mContexts, context, INT32_MAX);
}

void YObjectIdRegistry::ReleaseContextId(int id)
{
    ReleaseIn(mContextIds, mContexts, id);
}

int YObjectIdRegistry::AssignId(YObjectIdClient& object)
{
    YObjectIdRegistry* current = object.GetIdRegistry();
    if (current == this && object.GetId() >= 0)
        return object.GetId();
    if (current && current != this)
        current->ReleaseId(object);

    const int id = AssignObjectId(object.GetIdObject());
    if (id < 0)
        return kNoIndex;
    object.SetIdRegistration(this, id);

    const int count = object.GetIdPropertyCount();
    for (int i = 0; i < count; ++i) {
        const YObjectIdProperty property = object.GetIdProperty(i);
        if (!(property.flags & kPropertyTakesId) || !property.index)
            continue;
        const int propertyId = AssignPropertyId(property.property);
        *property.index = static_cast<int16_t>(propertyId);
    }
    return id;
}

void YObjectIdRegistry::ReleaseId(YObjectIdClient& object)
{
    if (object.GetIdRegistry() != this)
        return;
    const int count = object.GetIdPropertyCount();
    for (int i = 0; i < count; ++i) {
        const YObjectIdProperty property = object.GetIdProperty(i);
        if (!(property.flags & kPropertyTakesId) || !property.index)
            continue;
        const int propertyId = *property.index;
        if (propertyId >= 0 && LookUp(mProperties, propertyId) == property.property)
            ReleasePropertyId(propertyId);
        *property.index = -1;
    }
    const int id = object.GetId();
    object.SetIdRegistration(nullptr, -1);
    if (id >= 0 && LookUp(mObjects, id) == object.GetIdObject())
        ReleaseObjectId(id);
}

void* YObjectIdRegistry::GetObject(int id) const
{
    return LookUp(mObjects, id);
}

void* YObjectIdRegistry::GetProperty(int id) const
{
    return LookUp(mProperties, id);
}

YObjectIdContext* YObjectIdRegistry::GetContext(int id) const
{
    return LookUp(mContexts, id);
}

YObjectIdContext* YObjectIdRegistry::GetRootContext(int which) const
{
    return which == 0 || which == 1 ? mRoots[which] : nullptr;
}

YObjectIdRegistry* CreateObjectIdRegistry()
{
    return new (std::nothrow) YObjectIdRegistry;
}

void DestroyObjectIdRegistry(YObjectIdRegistry* registry)
{
    delete registry;
}

YObjectIdRegistry* GetCurrentObjectIdRegistry()
{
    return sCurrentRegistry.load();
}

void SetCurrentObjectIdRegistry(YObjectIdRegistry* registry)
{
    sCurrentRegistry.store(registry);
}

// --- context nodes -----------------------------------------------------------

YObjectIdContext* YObjectIdContext::Create(YObjectIdRegistry* registry, int kind, YObjectIdContext* parent)
{
    YObjectIdContext* node = new (std::nothrow) YObjectIdContext;
    if (!node)
        return nullptr;
    node->mSerial = sContextSerial.fetch_add(1, std::memory_order_relaxed) + 1;
    node->mRegistry = registry;
    node->mKind = kind;
    if (parent) {
        if (parent->mChildren.Add(node) < 0) {
            delete node;
            return nullptr;
        }
        parent->AddRef();
        node->mParent = parent;
        node->mGroup = parent->mGroup;
    }
    if (registry)
        node->mId = registry->AssignContextId(node);
    if (kind == 1) {
        // The companion refers back to the node as its parent; its reference
        // keeps the node until the creator lets go.
        node->mCompanion = Create(registry, 0, node);
    }
    return node;
}

YObjectIdContext* YObjectIdContext::CreateChild()
{
    YObjectIdContext* child = Create(mRegistry, 0, this);
    if (child)
        ++mChildCounter;
    return child;
}

void YObjectIdContext::Release()
{
    --mReferences;
    if (mReferences == 1 && mCompanion) {
        // Only the companion's reference is left: releasing the companion
        // releases this node as its parent, which ends it.
        YObjectIdContext* companion = mCompanion;
        mCompanion = nullptr;
        companion->Release();
        return;
    }
    if (mReferences > 0)
        return;
    if (mRegistry)
        mRegistry->ReleaseContextId(mId);
    YObjectIdContext* parent = mParent;
    if (parent)
        parent->mChildren.Remove(this);
    delete this;
    if (parent)
        parent->Release();
}
