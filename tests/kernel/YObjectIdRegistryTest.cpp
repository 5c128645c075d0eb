/*
 * Checks how the registry hands out object, property and context ids, and how context nodes keep
 * one another alive through reference counts. A fake object plays the client: AssignId and
 * ReleaseId read its flags and write the registry, id and property indices back through the client
 * interface, and the tests read them from its public fields. The three kinds of id are numbered
 * separately, so the first object and the first property both get 0. The memory pool list is set
 * up around the whole test run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "kernel/YMemory.h"
#include "kernel/YObjectIdRegistry.h"

namespace {

class PoolListEnvironment : public ::testing::Environment {
public:
    void SetUp() override { CreateMemoryPoolList(); }
    void TearDown() override { DestroyMemoryPoolList(); }
};
// Initialising this constant registers the environment before main starts the tests. GoogleTest
// owns the object and deletes it, so nothing here may.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new PoolListEnvironment);

// An object with properties, as the object layer presents one.
struct FakeProperty {
    uint32_t flags;
    // -1 means that the property has no id.
    int16_t index = -1;
};

class FakeObject : public YObjectIdClient {
public:
    explicit FakeObject(std::vector<uint32_t> propertyFlags = {})
    {
        for (uint32_t flags : propertyFlags)
            properties.push_back(FakeProperty{flags});
    }
    // GetObject of the registry returns this pointer, so it must be the address the tests compare
    // with.
    void* GetIdObject() override { return this; }
    YObjectIdRegistry* GetIdRegistry() const override { return registry; }
    int GetId() const override { return id; }
    // Called with the registry and the new id on assignment, and with null and -1 on release.
    void SetIdRegistration(YObjectIdRegistry* r, int i) override
    {
        registry = r;
        id = i;
    }
    int GetIdPropertyCount() const override { return static_cast<int>(properties.size()); }
    // Hands out the address of the index so that the registry can write the id into it. The
    // registry also keeps the property's address, so the vector must not be resized while the
    // object is registered.
    YObjectIdProperty GetIdProperty(int i) override
    {
        return YObjectIdProperty{&properties[i], properties[i].flags, &properties[i].index};
    }

    YObjectIdRegistry* registry = nullptr;
    // Neither a valid id nor the -1 of a released object, so a value written by the registry can
    // be told from the initial one.
    int id = -2;
    std::vector<FakeProperty> properties;
};

// Destroying through the function also clears the current registry if it is this one.
struct RegistryDeleter {
    void operator()(YObjectIdRegistry* r) const { DestroyObjectIdRegistry(r); }
};
using RegistryPtr = std::unique_ptr<YObjectIdRegistry, RegistryDeleter>;

TEST(YObjectIdRegistry, GivesTheLowestFreeIdAndReusesReleasedOnes)
{
    RegistryPtr registry(CreateObjectIdRegistry());
    std::vector<std::unique_ptr<FakeObject>> objects;
    for (int i = 0; i < 6; ++i) {
        objects.push_back(std::make_unique<FakeObject>());
        EXPECT_EQ(registry->AssignId(*objects.back()), i);
        EXPECT_EQ(objects.back()->registry, registry.get());
        EXPECT_EQ(registry->GetObject(i), objects.back().get());
    }
    registry->ReleaseId(*objects[2]);
    EXPECT_EQ(objects[2]->id, -1);
    EXPECT_EQ(objects[2]->registry, nullptr);
    EXPECT_EQ(registry->GetObject(2), nullptr);

    FakeObject next, after;
    EXPECT_EQ(registry->AssignId(next), 2);
    // Id 2 has just been filled and 0 to 5 are all taken, so the next is 6.
    EXPECT_EQ(registry->AssignId(after), 6);
    // Assigning again keeps the id; releasing twice does nothing more.
    EXPECT_EQ(registry->AssignId(next), 2);
    registry->ReleaseId(after);
    registry->ReleaseId(after);
    EXPECT_EQ(registry->GetObjectIds().GetCount(), 6);

    // An id past a long run of ids still goes to the lowest hole.
    std::vector<std::unique_ptr<FakeObject>> many;
    // With 0 to 5 in use, these objects get 6 to 505: entry i has id i + 6, so entry 100 has 106.
    for (int i = 0; i < 500; ++i) {
        many.push_back(std::make_unique<FakeObject>());
        registry->AssignId(*many.back());
    }
    EXPECT_EQ(many.back()->id, 505);
    EXPECT_EQ(many[100]->id, 106);
    registry->ReleaseId(*many[100]);
    FakeObject hole;
    EXPECT_EQ(registry->AssignId(hole), 106);
}

TEST(YObjectIdRegistry, MixedTakesAndReleasesGiveTheLowestFreeIds)
{
    // The ids of a fixed sequence of takes and releases, checked against
    // the lowest id not in use at each step.
    RegistryPtr registry(CreateObjectIdRegistry());
    std::vector<std::unique_ptr<FakeObject>> objects(3000);
    std::set<int> used;
    // A fixed seed and wrapping 32-bit arithmetic repeat the same sequence in each run.
    uint32_t seed = 7;
    for (int step = 0; step < 20000; ++step) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so they are shifted out
        // before the slot is chosen.
        auto& slot = objects[(seed >> 8) % objects.size()];
        if (slot) {
            // The id must leave the set first, because ReleaseId resets it to -1.
            used.erase(slot->id);
            registry->ReleaseId(*slot);
            slot.reset();
            continue;
        }
        // A plain search from 0 gives the expected id independently of how the registry finds it.
        int expected = 0;
        while (used.count(expected))
            ++expected;
        slot = std::make_unique<FakeObject>();
        ASSERT_EQ(registry->AssignId(*slot), expected) << "step " << step;
        used.insert(expected);
    }
    EXPECT_EQ(registry->GetObjectIds().GetCount(), static_cast<int>(used.size()));
}

TEST(YObjectIdRegistry, OnlyFlaggedPropertiesTakeIds)
{
    RegistryPtr registry(CreateObjectIdRegistry());
    // Bit 0x10 marks a property that takes an id. 0x13 contains it and 0x02 does not, so the first
    // and third properties get ids 0 and 1.
    FakeObject object({0x10, 0x02, 0x13});
    object.properties[1].index = 77; // someone else's value: left alone
    EXPECT_EQ(registry->AssignId(object), 0);
    EXPECT_EQ(object.properties[0].index, 0);
    EXPECT_EQ(object.properties[1].index, 77);
    EXPECT_EQ(object.properties[2].index, 1);
    // The lookup goes by property id, not by position in the object: id 1 belongs to the third
    // property.
    EXPECT_EQ(registry->GetProperty(1), &object.properties[2]);

    FakeObject second({0x10});
    registry->AssignId(second);
    EXPECT_EQ(second.properties[0].index, 2);

    // This frees property ids 0 and 1, while the second object keeps 2. One id is left in use, and
    // the next property gets 0.
    registry->ReleaseId(object);
    EXPECT_EQ(object.properties[0].index, -1);
    EXPECT_EQ(object.properties[1].index, 77);
    EXPECT_EQ(object.properties[2].index, -1);
    EXPECT_EQ(registry->GetProperty(0), nullptr);
    EXPECT_EQ(registry->GetPropertyIds().GetCount(), 1);

    FakeObject third({0x10});
    registry->AssignId(third);
    EXPECT_EQ(third.properties[0].index, 0);
}

TEST(YObjectIdRegistry, ReleaseIgnoresObjectsOfOtherRegistries)
{
    RegistryPtr first(CreateObjectIdRegistry());
    RegistryPtr second(CreateObjectIdRegistry());
    FakeObject object({0x10});
    first->AssignId(object);
    // The object belongs to the first registry, so this call must change neither its id nor its
    // registration.
    second->ReleaseId(object);
    EXPECT_EQ(object.registry, first.get());
    EXPECT_EQ(object.id, 0);

    // Moving to another registry gives the old id back first.
    EXPECT_EQ(second->AssignId(object), 0);
    EXPECT_EQ(object.registry, second.get());
    EXPECT_EQ(first->GetObjectIds().GetCount(), 0);
    EXPECT_EQ(first->GetPropertyIds().GetCount(), 0);
    second->ReleaseId(object);
}

TEST(YObjectIdRegistry, PropertyIdsStopAtTheSixteenBitField)
{
    RegistryPtr registry(CreateObjectIdRegistry());
    // Ids 0 to kMaxPropertyId serve kMaxPropertyId + 1 properties. The one beyond that gets none
    // and keeps -1.
    FakeObject big(std::vector<uint32_t>(YObjectIdRegistry::kMaxPropertyId + 2, 0x10));
    registry->AssignId(big);
    EXPECT_EQ(big.properties[YObjectIdRegistry::kMaxPropertyId].index, YObjectIdRegistry::kMaxPropertyId);
    EXPECT_EQ(big.properties.back().index, -1);
    // Release must also cope with the last property, which has no id to give back.
    registry->ReleaseId(big);
    EXPECT_EQ(registry->GetPropertyIds().GetCount(), 0);
}

TEST(YObjectIdRegistry, CurrentRegistryIsForgottenWhenDestroyed)
{
    EXPECT_EQ(GetCurrentObjectIdRegistry(), nullptr);
    YObjectIdRegistry* registry = CreateObjectIdRegistry();
    SetCurrentObjectIdRegistry(registry);
    EXPECT_EQ(GetCurrentObjectIdRegistry(), registry);
    registry->Lock();
    // A lock that is not recursive would hang here. Each Lock needs its own Unlock.
    registry->Lock(); // recursive
    registry->Unlock();
    registry->Unlock();
    DestroyObjectIdRegistry(registry);
    EXPECT_EQ(GetCurrentObjectIdRegistry(), nullptr);
    DestroyObjectIdRegistry(nullptr);
}

TEST(YObjectIdContext, RootsHaveIdsZeroAndOneAndChildrenInherit)
{
    RegistryPtr registry(CreateObjectIdRegistry());
    YObjectIdContext* root0 = registry->GetRootContext(0);
    YObjectIdContext* root1 = registry->GetRootContext(1);
    ASSERT_NE(root0, nullptr);
    EXPECT_EQ(root0->GetId(), 0);
    EXPECT_EQ(root1->GetId(), 1);
    EXPECT_EQ(root0->GetGroup(), 1);
    EXPECT_LT(root0->GetSerial(), root1->GetSerial());

    YObjectIdContext* child = root0->CreateChild();
    // Both roots exist from the start and hold ids 0 and 1, so 2 is the lowest free context id.
    EXPECT_EQ(child->GetId(), 2);
    EXPECT_EQ(child->GetParent(), root0);
    EXPECT_EQ(child->GetKind(), 0);
    // One reference is the root's own and the other is held by the child through its parent link.
    EXPECT_EQ(root0->GetReferenceCount(), 2);
    EXPECT_EQ(root0->GetChildCount(), 1);
    // The counter differs from the number of children: it reads 2 while there is one child.
    EXPECT_EQ(root0->GetChildCounter(), 2);
    // Serial numbers run on across the nodes of the registry, whichever root they hang from.
    EXPECT_EQ(child->GetSerial(), root1->GetSerial() + 1);

    YObjectIdContext* grandchild = child->CreateChild();
    EXPECT_EQ(grandchild->GetId(), 3);
    child->Release(); // the grandchild still holds it
    EXPECT_EQ(registry->GetContext(2), child);
    // Ending the grandchild drops the last reference to the child, which in turn gives up its
    // reference to the root. Both pointers dangle afterwards.
    grandchild->Release(); // both go
    EXPECT_EQ(registry->GetContext(2), nullptr);
    EXPECT_EQ(root0->GetChildCount(), 0);
    EXPECT_EQ(root0->GetReferenceCount(), 1);

    // Context ids are shared by the whole registry, so a child of the other root takes the freed
    // 2.
    YObjectIdContext* reused = root1->CreateChild();
    EXPECT_EQ(reused->GetId(), 2);
    reused->Release();
}

TEST(YObjectIdContext, CompanionGoesWithItsNode)
{
    RegistryPtr registry(CreateObjectIdRegistry());
    YObjectIdContext* node = YObjectIdContext::Create(registry.get(), 1, nullptr);
    ASSERT_TRUE(node->HasCompanion());
    YObjectIdContext* companion = node->GetCompanion();
    EXPECT_EQ(companion->GetParent(), node);
    EXPECT_EQ(node->GetReferenceCount(), 2);
    // The two roots, the node and its companion make four.
    EXPECT_EQ(registry->GetContextIds().GetCount(), 4);
    node->Release(); // only the companion's reference was left: both end
    EXPECT_EQ(registry->GetContextIds().GetCount(), 2);
}

TEST(YObjectIdContext, NodesOutlivingTheRegistryAreDetached)
{
    // A plain pointer is used because the registry is destroyed halfway through, while the child
    // is still in use.
    YObjectIdRegistry* registry = CreateObjectIdRegistry();
    YObjectIdContext* child = registry->GetRootContext(0)->CreateChild();
    DestroyObjectIdRegistry(registry);
    EXPECT_EQ(child->GetRegistry(), nullptr);
    EXPECT_EQ(child->GetId(), -1);
    YObjectIdContext* root = child->GetParent();
    // The registry's own reference to the root has gone; the one left belongs to the child.
    EXPECT_EQ(root->GetReferenceCount(), 1);
    child->Release(); // ends the child and the root it kept (ASan checks)
}

} // namespace
