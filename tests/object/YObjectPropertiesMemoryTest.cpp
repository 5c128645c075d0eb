// Long property lists of the same names, whose name indexes are shared,
// while memory runs out and as their objects go in any order. The
// allocator is replaced in this test program: it counts the blocks alive
// and can refuse the single objects that may fail to be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "object/YObject.h"
#include "object/YProperty.h"
#include "object/YTypedProperty.h"
#include "object/ObjectTestSupport.h"
#include "support/CountingAllocator.h"
#include "support/ReusedHandleCell.h"

namespace {

// Names of the current batch: objects of a later batch share nothing with
// those of an earlier one.
int gBatch = 0;
std::string NameOf(int i) { return "Q" + std::to_string(i) + "." + std::to_string(gBatch); }

void Fill(YObject& object, int count)
{
    for (int i = object.GetPropertyCount(); i < count; ++i)
        ASSERT_NE(object.CreateProperty(NameOf(i).c_str(), eValueInt, nullptr, false, false, nullptr), nullptr);
}

// Objects of the same 40 names, filled in turns so that they share one
// index from the 32nd entry on.
std::vector<std::unique_ptr<YObject>> SameNames(int count)
{
    std::vector<std::unique_ptr<YObject>> objects;
    for (int k = 0; k < count; ++k)
        objects.push_back(std::make_unique<YObject>());
    for (int i = 1; i <= 40; ++i)
        for (auto& object : objects)
            Fill(*object, i);
    return objects;
}

TEST(YObjectPropertiesMemory, AChangeRefusedItsOwnIndexStillFindsEveryName)
{
    YObject other;
    YProperty* foreign = other.CreateProperty("Foreign", eValueInt, nullptr, false, false, nullptr);
    ASSERT_NE(foreign, nullptr);
    const struct {
        const char* what;
        std::function<void(YObject&)> change;
    } kChanges[] = {
        {"remove", [](YObject& o) { ASSERT_EQ(o.DestroyProperty(5), 0); }},
        {"rename", [](YObject& o) { ASSERT_TRUE(o.GetProperty(5)->SetName("Renamed", false)); }},
        {"add", [foreign](YObject& o) { o.AddProperty(foreign); }},
        {"list one twice", [](YObject& o) { o.AddProperty(o.GetProperty(3)); }},
    };
    const std::vector<std::string> probes = {NameOf(5), "Renamed", "Foreign", NameOf(3), NameOf(40), NameOf(41)};
    for (const auto& c : kChanges) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<YObject>> objects = SameNames(3);
        gRefuseNothrow = true;
        c.change(*objects[0]);
        gRefuseNothrow = false;
        for (const auto& object : objects)
            moxtest::ExpectFindsAsAWalk(*object, probes);
        // The list goes on growing and answering once memory is there.
        Fill(*objects[0], 42);
        for (const auto& object : objects)
            moxtest::ExpectFindsAsAWalk(*object, probes);
    }
}

TEST(YObjectPropertiesMemory, SharedIndexesGoWithTheirLastObjectInAnyOrder)
{
    // Three objects of the same names, changed or grown (two in turns past
    // the length of shared indexes), are dropped in each order: nothing they made is left behind.
    const std::function<void(std::vector<std::unique_ptr<YObject>>&)> kChanges[] = {
        [](std::vector<std::unique_ptr<YObject>>&) {},
        [](std::vector<std::unique_ptr<YObject>>& o) { Fill(*o[1], 45); },
        [](std::vector<std::unique_ptr<YObject>>& o) {
            for (int i = 41; i <= 1100; ++i) {
                Fill(*o[0], i);
                Fill(*o[2], i);
            }
        },
        [](std::vector<std::unique_ptr<YObject>>& o) { ASSERT_EQ(o[2]->DestroyProperty(39), 0); },
        [](std::vector<std::unique_ptr<YObject>>& o) { ASSERT_TRUE(o[0]->GetProperty(7)->SetName("X", false)); },
    };
    for (const auto& change : kChanges) {
        std::vector<int> order = {0, 1, 2};
        do {
            // The first round makes what stays for the process (handle
            // pages, shared definitions); the second must leave nothing.
            long before = 0;
            for (int round = 0; round < 2; ++round) {
                ++gBatch;
                before = gLiveBlocks.load();
                std::vector<std::unique_ptr<YObject>> objects = SameNames(3);
                change(objects);
                for (int k : order)
                    objects[static_cast<size_t>(k)].reset();
            }
            EXPECT_EQ(gLiveBlocks.load(), before);
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

TEST(YObjectPropertiesMemory, AnObjectGoingCopiesNoSharedIndex)
{
    // Emptying a list that shares its index gives the index up: neither
    // way an object ends makes a block (a copy of the index would be three).
    const struct {
        const char* what;
        std::function<void(std::unique_ptr<YObject>&)> end;
    } kEnds[] = {
        {"deleted", [](std::unique_ptr<YObject>& o) { o.reset(); }},
        {"released", [](std::unique_ptr<YObject>& o) { o.release()->Release(); }},
    };
    for (const auto& e : kEnds) {
        SCOPED_TRACE(e.what);
        ++gBatch;
        std::vector<std::unique_ptr<YObject>> objects = SameNames(2);
        const long made = gBlocksMade.load();
        e.end(objects[0]);
        EXPECT_EQ(gBlocksMade.load(), made);
        // The other object keeps the shared index and finds every name.
        moxtest::ExpectFindsAsAWalk(*objects[1], {NameOf(0), NameOf(39), NameOf(40)});
    }
}

// An object that destroys a new property when its limits change to the
// doomed minimum (a list hook may first change them); as soon as the
// property's block is given back, a plain plug takes its cell with the
// serial it had, as a cell whose serials wrapped round would be taken.
class CellTakingObject : public YObject {
public:
    bool OnPropertyListChanged(int change, YProperty* property, bool owned, intptr_t extra) override
    {
        if (change == 11 && widenOnAdd)
            property->SetLimits(-5.0, 5.0);
        return YObject::OnPropertyListChanged(change, property, owned, extra);
    }
    bool ForwardEvent(const YPlugChain* chain, int event, YPlug* plug, const void* value1, const void* value2,
                      intptr_t value3) override
    {
        const bool answer = YObject::ForwardEvent(chain, event, plug, value1, value2, value3);
        auto* property = static_cast<YProperty*>(plug);
        if (event == kEventLimitsChanged && plug != this && property->GetMinLimit() == doomedMin) {
            sCell = property->GetHandle();
            sSerial = property->GetSerial();
            gAfterWatchedFree = [] {
                if (sTakeWithProperty)
                    moxtest::TakeCellAgain<YPropertyDouble>(sCell, sSerial, sPlugs);
                else
                    moxtest::TakeCellAgain(sCell, sSerial, sPlugs);
            };
            gFreeWatched = static_cast<void*>(property);
            DestroyPropertyByPointer(property);
        }
        return answer;
    }
    bool widenOnAdd = false;
    double doomedMin = 1000.0;
    static inline const YHandleCell* sCell = nullptr;
    static inline uint32_t sSerial = 0;
    static inline std::vector<std::unique_ptr<YPlug>> sPlugs;
    // The cell is taken by another property instead of a plain plug.
    static inline bool sTakeWithProperty = false;
};

// A property made and destroyed by its limit listener, its cell then taken
// by a plug of another class under the serial the maker kept, is not
// answered: the plug in the cell is no property.
TEST(YObjectPropertiesMemory, APropertyWhoseCellAnotherPlugTookIsNotAnswered)
{
    YObject from;
    YProperty* ranged = from.CreateProperty("Ranged", eValueDouble, nullptr, false, true, nullptr);
    ranged->SetLimits(-1.0, 1.0);
    CellTakingObject into;
    into.doomedMin = -1.0;
    EXPECT_EQ(into.CreatePropertyLike(ranged), nullptr);
    const size_t afterLike = CellTakingObject::sPlugs.size();
    EXPECT_GT(afterLike, 0u);
    EXPECT_EQ(into.CreateReferenceProperty(ranged, "Link"), nullptr);
    const size_t afterReference = CellTakingObject::sPlugs.size();
    EXPECT_GT(afterReference, afterLike);
    into.widenOnAdd = true;
    into.doomedMin = 0.0;
    EXPECT_EQ(into.CreateProperty("New", eValueDouble, nullptr, true, false, nullptr), nullptr);
    EXPECT_GT(CellTakingObject::sPlugs.size(), afterReference);
    EXPECT_EQ(into.GetPropertyCount(), 0);
    EXPECT_EQ(gFreeWatched.load(), nullptr);
    gAfterWatchedFree = nullptr;
    CellTakingObject::sPlugs.clear();
}

// The same with the cell taken by another property: that property is not
// answered in place of the one made.
TEST(YObjectPropertiesMemory, APropertyWhoseCellAnotherPropertyTookIsNotAnswered)
{
    YObject from;
    YProperty* ranged = from.CreateProperty("Ranged", eValueDouble, nullptr, false, true, nullptr);
    ranged->SetLimits(-1.0, 1.0);
    CellTakingObject into;
    into.doomedMin = -1.0;
    CellTakingObject::sTakeWithProperty = true;
    EXPECT_EQ(into.CreatePropertyLike(ranged), nullptr);
    EXPECT_GT(CellTakingObject::sPlugs.size(), 0u);
    EXPECT_EQ(into.CreateReferenceProperty(ranged, "Link"), nullptr);
    EXPECT_EQ(into.GetPropertyCount(), 0);
    EXPECT_EQ(gFreeWatched.load(), nullptr);
    gAfterWatchedFree = nullptr;
    CellTakingObject::sTakeWithProperty = false;
    CellTakingObject::sPlugs.clear();
}

} // namespace
