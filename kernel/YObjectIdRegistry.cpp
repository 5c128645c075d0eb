#include "kernel/YObjectIdRegistry.h"

#include <new>

namespace {

YObjectIdRegistry* sCurrentRegistry = nullptr;
uint32_t sContextSerial = 0;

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
            return -1;
        id = highest + 1;
    }
    if (id > limit || !set.SetBit(id))
        return -1;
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
    if (sCurrentRegistry == this)
        sCurrentRegistry = nullptr;
}

int YObjectIdRegistry::AssignObjectId(void* object)
{
    const int id = TakeLowestFreeId(mObjectIds, INT32_MAX);
    if (id < 0)
        return -1;
    if (!StoreAt(mObjects, id, object)) {
        mObjectIds.ClearBit(id);
        return -1;
    }
    return id;
}

void YObjectIdRegistry::ReleaseObjectId(int id)
{
    if (!mObjectIds.GetBit(id))
        return;
    mObjectIds.ClearBit(id);
    if (mObjects.IsValidIndex(id))
        mObjects.SetAt(id, nullptr);
}

int YObjectIdRegistry::AssignPropertyId(void* property)
{
    const int id = TakeLowestFreeId(mPropertyIds, kMaxPropertyId);
    if (id < 0)
        return -1;
    if (!StoreAt(mProperties, id, property)) {
        mPropertyIds.ClearBit(id);
        return -1;
    }
    return id;
}

void YObjectIdRegistry::ReleasePropertyId(int id)
{
    if (!mPropertyIds.GetBit(id))
        return;
    mPropertyIds.ClearBit(id);
    if (mProperties.IsValidIndex(id))
        mProperties.SetAt(id, nullptr);
}

int YObjectIdRegistry::AssignContextId(YObjectIdContext* context)
{
    const int id = TakeLowestFreeId(mContextIds, INT32_MAX);
    if (id < 0)
        return -1;
    if (!StoreAt(mContexts, id, context)) {
        mContextIds.ClearBit(id);
        return -1;
    }
    return id;
}

void YObjectIdRegistry::ReleaseContextId(int id)
{
    if (!mContextIds.GetBit(id))
        return;
    mContextIds.ClearBit(id);
    if (mContexts.IsValidIndex(id))
        mContexts.SetAt(id, nullptr);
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
        return -1;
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
    return sCurrentRegistry;
}

void SetCurrentObjectIdRegistry(YObjectIdRegistry* registry)
{
    sCurrentRegistry = registry;
}

// --- context nodes -----------------------------------------------------------

YObjectIdContext* YObjectIdContext::Create(YObjectIdRegistry* registry, int kind, YObjectIdContext* parent)
{
    YObjectIdContext* node = new (std::nothrow) YObjectIdContext;
    if (!node)
        return nullptr;
    node->mSerial = ++sContextSerial;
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
