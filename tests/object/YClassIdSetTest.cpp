/*
 * Checks the process-wide set of class ids, which is filled with ids or class names and read back
 * by membership, count and sorted position. The tests share that one set, so each has to leave it
 * empty for the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "object/YClassId.h"
#include "kernel/YSystem.h"
#include "object/YPlugFilter.h"

namespace {

class ClassIdSetTest : public ::testing::Test {
protected:
    void TearDown() override { ReleaseClassIdSets(); }
};

TEST_F(ClassIdSetTest, EmptyWithoutAdditions)
{
    EXPECT_EQ(GetClassIdSetCount(), 0);
    EXPECT_FALSE(IsClassIdInSet(2));
    EXPECT_EQ(GetClassIdSetEntry(0), 0);
}

TEST_F(ClassIdSetTest, IdsInAscendingOrder)
{
    AddClassIdToSet(7);
    AddClassIdToSet(2);
    AddClassIdToSet(5);
    EXPECT_EQ(GetClassIdSetCount(), 3);
    EXPECT_EQ(GetClassIdSetEntry(0), 2);
    EXPECT_EQ(GetClassIdSetEntry(1), 5);
    EXPECT_EQ(GetClassIdSetEntry(2), 7);
    // Positions outside 0 to count - 1 give 0 instead of failing.
    EXPECT_EQ(GetClassIdSetEntry(3), 0);
    EXPECT_EQ(GetClassIdSetEntry(-1), 0);
    EXPECT_TRUE(IsClassIdInSet(5));
    EXPECT_FALSE(IsClassIdInSet(6));
}

TEST_F(ClassIdSetTest, NamesAreLookedUpAtTheNextQuery)
{
    std::string name = "yclassidfilter";
    AddClassNameToSet(name.c_str());
    // The set keeps its own copy of the text.
    name.assign("overwritten text");
    AddClassNameToSet("YPlug");
    AddClassNameToSet(nullptr);
    EXPECT_TRUE(IsClassIdInSet(YClassIdFilter::StaticClassId()));
    EXPECT_TRUE(IsClassIdInSet(kPlugClassId));
    EXPECT_EQ(GetClassIdSetCount(), 2);
}

TEST_F(ClassIdSetTest, UnknownNamesAddNothing)
{
    // A name that no class has must not enter the set as id 0.
    AddClassNameToSet("YComponent");
    EXPECT_EQ(GetClassIdSetCount(), 0);
    EXPECT_FALSE(IsClassIdInSet(0));
    AddClassIdToSet(3);
    AddClassNameToSet("NoSuchClass");
    EXPECT_EQ(GetClassIdSetCount(), 1);
    EXPECT_EQ(GetClassIdSetEntry(0), 3);
}

TEST_F(ClassIdSetTest, ReleaseEmptiesBothLists)
{
    AddClassIdToSet(4);
    // No query has looked this name up yet, so the release must drop waiting names too, or the
    // next query would bring the id back.
    AddClassNameToSet("YPlug");
    ReleaseClassIdSets();
    EXPECT_EQ(GetClassIdSetCount(), 0);
    EXPECT_FALSE(IsClassIdInSet(kPlugClassId));
}

} // namespace
