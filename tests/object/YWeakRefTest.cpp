#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "object/YPlug.h"
#include "object/YWeakAnchor.h"
#include "object/YWeakRef.h"

namespace {

// An object that is no plug, anchored as thumbnails and scene informations are.
struct Anchored {
    int value = 7;
    YPlug* GetWeakAnchor() const { return anchor.Get(); }
    YWeakAnchor anchor;
};

static_assert(std::is_trivially_copyable_v<YWeakRef<Anchored>>, "holders copy references as plain words");
static_assert(sizeof(YWeakRef<Anchored>) <= 3 * sizeof(void*), "three words at most");

TEST(YWeakRefTest, AnswersTheObjectWhileItLivesAndNullOnceItWent)
{
    auto object = std::make_unique<Anchored>();
    const YWeakRef<Anchored> ref = MakeAnchoredRef(object.get());
    const YWeakRef<Anchored> copy = ref;
    EXPECT_EQ(ref.Get(), object.get());
    EXPECT_EQ(ref->value, 7);
    EXPECT_TRUE(static_cast<bool>(ref));
    EXPECT_FALSE(ref.IsGone());
    object.reset();
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_FALSE(static_cast<bool>(ref));
    EXPECT_TRUE(ref.IsGone());
    EXPECT_EQ(ref, copy);
}

TEST(YWeakRefTest, AnObjectMadeWhereAGoneOneStoodIsNotNamed)
{
    auto first = std::make_unique<Anchored>();
    const YWeakRef<Anchored> ref = MakeAnchoredRef(first.get());
    first.reset();
    // The next object takes the freed anchor cell, and often the same address.
    auto second = std::make_unique<Anchored>();
    EXPECT_EQ(second->GetWeakAnchor()->GetHandle(), ref.GetPlugRef().GetCell());
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_NE(ref, MakeAnchoredRef(second.get()));
}

TEST(YWeakRefTest, NullObjectOrAnchorGivesTheEmptyReference)
{
    Anchored object;
    const YWeakRef<Anchored> empties[] = {YWeakRef<Anchored>(), MakeAnchoredRef<Anchored>(nullptr),
                                          YWeakRef<Anchored>(&object, nullptr),
                                          YWeakRef<Anchored>(nullptr, object.GetWeakAnchor())};
    for (const YWeakRef<Anchored>& ref : empties) {
        EXPECT_EQ(ref.Get(), nullptr);
        EXPECT_FALSE(ref.IsGone());
        EXPECT_EQ(ref, YWeakRef<Anchored>());
    }
    YWeakRef<Anchored> cleared = MakeAnchoredRef(&object);
    cleared.Clear();
    EXPECT_EQ(cleared, YWeakRef<Anchored>());
}

TEST(YWeakRefTest, AnAnchorPlugReleasedWithTheObjectEndsItsReferences)
{
    // A scene object's anchor is a plug it owns: the reference follows the
    // plug, whatever the object's own type.
    auto plug = std::make_unique<YPlug>();
    int object = 3;
    const YWeakRef<int> ref(&object, plug.get());
    EXPECT_EQ(ref.Get(), &object);
    plug.reset();
    EXPECT_EQ(ref.Get(), nullptr);
}

} // namespace

namespace {

// An owner may go while its anchor is locked (a handler of the anchor's own
// notification destroying it): the release then only marks the plug, which
// lives on until its last unlock, but the object is gone at once.
TEST(YWeakRefTest, AnAnchorReleasedWhileLockedEndsItsReferencesAtOnce)
{
    YPlug* plug = new YPlug;
    int object = 3;
    const YWeakRef<int> ref(&object, plug);
    plug->Lock();
    YPlugReleaser()(plug);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_FALSE(static_cast<bool>(ref));
    EXPECT_TRUE(ref.IsGone());
    plug->Unlock();
    EXPECT_EQ(ref.Get(), nullptr);
}

} // namespace
