/*
 * Checks how the list makes names unique: MakeUnique reads an object's current name, writes back a
 * numbered one if that name is already recorded, and returns whether it renamed the object. The
 * tests read the result from mName, which SetCurrentName overwrites. Each test builds its own
 * list, because records last until Clear.
 */
#include "kernel/YUniqueNameList.h"

#include <memory>
#include <string>
#include <gtest/gtest.h>

#include "kernel/YObjectNameAccess.h"

namespace {

// A named object as the scene's name record presents itself to the list.
class TestObject : public YObjectNameAccess {
public:
    explicit TestObject(const char* name) : mName(name) {}
    const char* GetCurrentName() const override { return mName.c_str(); }
    void SetCurrentName(const char* name) override { mName = name; }
    std::string mName;
};

TEST(YUniqueNameListTest, RepeatedNamesGetACountingSuffix)
{
    YUniqueNameList list;
    TestObject a("Cube"), b("Cube"), c("Cube"), d("cube");
    EXPECT_FALSE(list.MakeUnique(&a));
    EXPECT_TRUE(list.MakeUnique(&b));
    EXPECT_TRUE(list.MakeUnique(&c));
    EXPECT_FALSE(list.MakeUnique(&d)); // case matters
    EXPECT_EQ(a.mName, "Cube");
    EXPECT_EQ(b.mName, "Cube1");
    EXPECT_EQ(c.mName, "Cube2");
    EXPECT_EQ(d.mName, "cube");
    // The two records are "Cube" and "cube"; the generated "Cube1" and "Cube2" add none.
    EXPECT_EQ(list.GetCount(), 2);
    // Three objects arrived as "Cube", yet the count is 2: the first use is not counted, so the
    // number matches the last suffix given.
    EXPECT_EQ(list.GetUseCount(0), 2);
}

TEST(YUniqueNameListTest, SuffixedNamesAreNotRecorded)
{
    // "Cube1" handed out for the second "Cube" does not stop a later object
    // already named "Cube1"; that one starts its own record.
    YUniqueNameList list;
    TestObject a("Cube"), b("Cube"), c("Cube1"), d("Cube1");
    list.MakeUnique(&a);
    list.MakeUnique(&b);
    EXPECT_FALSE(list.MakeUnique(&c));
    EXPECT_EQ(c.mName, "Cube1");
    EXPECT_TRUE(list.MakeUnique(&d));
    // This is "Cube1" plus the suffix 1, not an eleventh "Cube".
    EXPECT_EQ(d.mName, "Cube11");
    EXPECT_STREQ(list.GetName(1), "Cube1");
    EXPECT_STREQ(list.GetName(9), "");
}

TEST(YUniqueNameListTest, ClearForgetsAndCreateMakesAnEmptyList)
{
    YUniqueNameList list;
    TestObject a("Bone"), b("Bone");
    list.MakeUnique(&a);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(list.MakeUnique(&b));
    EXPECT_EQ(b.mName, "Bone");

    // Create hands over ownership, and the new list shares no records with the one it came from,
    // which already holds "Bone".
    std::unique_ptr<YUniqueNameListBase> made(list.Create());
    ASSERT_NE(made, nullptr);
    TestObject c("Bone");
    EXPECT_FALSE(made->MakeUnique(&c));
    EXPECT_FALSE(made->MakeUnique(nullptr));
}

TEST(YUniqueNameListTest, LongNamesKeepEveryByte)
{
    YUniqueNameList list;
    const std::string longName(200, 'x');
    TestObject a(longName.c_str()), b(longName.c_str()), empty1(""), empty2("");
    list.MakeUnique(&a);
    EXPECT_TRUE(list.MakeUnique(&b));
    EXPECT_EQ(b.mName, longName + "1");
    list.MakeUnique(&empty1);
    EXPECT_TRUE(list.MakeUnique(&empty2));
    // An empty name is recorded like any other, so its repeat consists of the suffix alone.
    EXPECT_EQ(empty2.mName, "1");
}

} // namespace
