// The unique item-name table: name spaces, numbering of taken names, the
// sorted order and the lookups.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/LwNameTable.h"

namespace {

// Checks the name table through its public calls: Add stores a name with an id, its last argument
// asks for a unique name, and the result is read back by position, id or name. Add returns the new
// entry's position in the sorted order, so the tests can pass the call straight to GetNameAt. A
// later insertion or removal may shift that position. WasRenamed, GetBaseName and GetRenamedName
// speak of the latest Add and have to be read before the next one.
std::vector<std::string> Names(const LwNameTable& table)
{
    std::vector<std::string> names;
    for (int i = 0; i < table.GetCount(); ++i)
        names.push_back(table.GetNameAt(i));
    return names;
}

TEST(LwNameTableTest, ASecondHolderNumbersTheFirstAndAThirdCountsOn)
{
    LwNameTable table;
    EXPECT_EQ(table.Add("Cube", 1, true), 0);
    EXPECT_FALSE(table.WasRenamed());

    // The newcomer takes <2> and the entry with id 1 turns from "Cube" into "Cube <1>", so one Add
    // changes two names.
    const int second = table.Add("Cube", 2, true);
    EXPECT_STREQ(table.GetNameAt(second), "Cube <2>");
    EXPECT_TRUE(table.WasRenamed());
    EXPECT_STREQ(table.GetBaseName(), "Cube");
    EXPECT_STREQ(table.GetRenamedName(), "Cube <1>");
    EXPECT_STREQ(table.GetNameById(1), "Cube <1>");

    // No plain "Cube" is left to renumber, so WasRenamed drops back to false and GetRenamedName
    // gives the bare base.
    const int third = table.Add("Cube", 3, true);
    EXPECT_STREQ(table.GetNameAt(third), "Cube <3>");
    EXPECT_FALSE(table.WasRenamed());
    EXPECT_STREQ(table.GetRenamedName(), "Cube");
    EXPECT_EQ(Names(table), (std::vector<std::string>{"Cube <1>", "Cube <2>", "Cube <3>"}));
}

TEST(LwNameTableTest, ANameSpaceBecomesABracketAndIsNumberedAsAWhole)
{
    LwNameTable table;
    EXPECT_STREQ(table.GetNameAt(table.Add("char:Hips", 1, true)), "char [Hips]");
    // The first colon alone splits; later ones stay inside the bracket.
    EXPECT_STREQ(table.GetNameAt(table.Add("a:b:c", 2, true)), "a [b:c]");
    EXPECT_STREQ(table.GetNameAt(table.Add("rig:arm", 3, true)), "rig [arm]");
    EXPECT_STREQ(table.GetNameAt(table.Add("rig:arm", 4, true)), "rig [arm] <2>");
    EXPECT_STREQ(table.GetNameById(3), "rig [arm] <1>");
    EXPECT_STREQ(table.GetNameAt(table.Add("x:y", 5, false)), "x:y") << "only unique-making splits";
}

// A generated number skips names the host gave its items itself, and the
// first holder is renumbered only when it really was.
TEST(LwNameTableTest, GeneratedNamesAreCheckedAgainstTheTable)
{
    struct Case {
        std::vector<const char*> before;
        const char* added;
        const char* expected;
        bool renamed;
    };
    const Case cases[] = {
        {{"Cube", "Cube <3>"}, "Cube", "Cube <4>", false},
        {{"Cube <2>"}, "Cube", "Cube <3>", false},
        {{"Cube <1>"}, "Cube", "Cube <2>", false},
        {{"Cube", "Cube <1>x"}, "Cube", "Cube <3>", false},
        {{"Cube <0>"}, "Cube", "Cube", false},
        {{"Cube <none>"}, "Cube", "Cube", false},
        {{"cube"}, "Cube", "Cube", false},
        {{"Cube"}, "Cube", "Cube <2>", true},
    };
    for (const Case& c : cases) {
        LwNameTable table;
        uint32_t id = 1;
        for (const char* name : c.before)
            table.Add(name, id++, false);
        const int at = table.Add(c.added, id, true);
        EXPECT_STREQ(table.GetNameAt(at), c.expected) << c.expected;
        EXPECT_EQ(table.WasRenamed(), c.renamed) << c.expected;
        EXPECT_EQ(table.GetCount(), int(c.before.size()) + 1);
    }
}

TEST(LwNameTableTest, CountsTheBaseAndItsNumberedNames)
{
    LwNameTable table;
    // The three that count are "Box", "Box <2>" and "Box <7>". The shared id plays no part, since
    // counting goes by name.
    for (const char* name : {"Box", "Box <2>", "Box <0>", "Box <x>", "Box2", "Box <7>", "Boxer", "box"})
        table.Add(name, 1, false);
    EXPECT_EQ(table.CountNamesLike("Box"), 3);
    EXPECT_EQ(table.CountNamesLike("Bo"), 0);
    EXPECT_EQ(table.CountNamesLike("Ball"), 0);
    // A numbered name counts for the text before each of its marks.
    table.Add("Box <7> <1>", 1, false);
    EXPECT_EQ(table.CountNamesLike("Box <7>"), 2);
    EXPECT_EQ(table.CountNamesLike("Box"), 4);
    EXPECT_EQ(table.CountNamesLike("Box <99999999999>"), 0);
}

// The counts follow removals and renames, so unique-making after them
// numbers as a walk over the names would.
TEST(LwNameTableTest, CountsFollowRemovalsAndRenames)
{
    LwNameTable table;
    for (int i = 0; i < 3; ++i)
        table.Add("Box", uint32_t(i + 1), true);
    EXPECT_EQ(Names(table), (std::vector<std::string>{"Box <1>", "Box <2>", "Box <3>"}));
    table.RemoveByName("Box <3>");
    EXPECT_EQ(table.CountNamesLike("Box"), 2);
    // Two like names remain after the removal, so <3> is free and is given again.
    EXPECT_STREQ(table.GetNameAt(table.Add("Box", 9, true)), "Box <3>");
    table.Rename("Box <1>", "Crate");
    EXPECT_EQ(table.CountNamesLike("Box"), 2);
    EXPECT_EQ(table.CountNamesLike("Crate"), 1);
    // Position 0 now holds "Box <2>", because "Crate" sorts behind both boxes.
    table.RemoveAt(0);
    EXPECT_EQ(table.CountNamesLike("Box"), 1);
    // Many holders of one name cost one count each, not a walk.
    for (uint32_t i = 0; i < 5000; ++i)
        table.Add("Null", i, true);
    EXPECT_EQ(table.CountNamesLike("Null"), 5000);
    EXPECT_EQ(table.GetIdByName("Null <5000>"), 4999u);
}

TEST(LwNameTableTest, KeepsTheEntriesSortedAndEqualNamesInTheirOrder)
{
    LwNameTable table;
    EXPECT_EQ(table.Add("b", 1, false), 0);
    EXPECT_EQ(table.Add("a", 2, false), 0);
    EXPECT_EQ(table.Add("c", 3, false), 2);
    // Both "b" entries follow "a", so the new one lands at 2, behind its equal.
    EXPECT_EQ(table.Add("b", 4, false), 2) << "after the first b";
    EXPECT_EQ(Names(table), (std::vector<std::string>{"a", "b", "b", "c"}));
    EXPECT_EQ(table.GetIdByName("b"), 1u);
    // One call takes out one holder, the first, and leaves the entry with id 4.
    table.RemoveByName("b");
    EXPECT_EQ(table.GetIdByName("b"), 4u);
}

TEST(LwNameTableTest, LookupsAndRemovalsOutsideTheTableChangeNothing)
{
    LwNameTable table;
    table.Add("one", 1, false);
    table.Add("two", 2, false);
    // An id of 0 is the answer for a name that is not found, null included.
    EXPECT_EQ(table.GetIdByName("three"), 0u);
    EXPECT_EQ(table.GetIdByName(nullptr), 0u);
    EXPECT_EQ(table.GetNameById(9), nullptr);
    EXPECT_EQ(table.GetNameAt(-1), nullptr);
    EXPECT_EQ(table.GetNameAt(2), nullptr);
    table.RemoveAt(-1);
    table.RemoveAt(2);
    table.RemoveByName("three");
    table.RemoveByName(nullptr);
    EXPECT_EQ(Names(table), (std::vector<std::string>{"one", "two"}));
    table.RemoveAt(0);
    EXPECT_EQ(Names(table), (std::vector<std::string>{"two"}));
}

TEST(LwNameTableTest, RenameGivesEveryHolderTheNewNameAndKeepsLookupsWorking)
{
    LwNameTable table;
    table.Add("m", 1, false);
    table.Add("a", 2, false);
    table.Add("a", 3, false);
    // The result is the number of entries changed. Both move from the front to behind "m", so
    // lookups need the order restored.
    EXPECT_EQ(table.Rename("a", "z"), 2);
    EXPECT_EQ(table.Rename("none", "q"), 0);
    EXPECT_EQ(table.GetIdByName("z"), 2u);
    EXPECT_EQ(table.GetIdByName("a"), 0u);
    EXPECT_EQ(table.GetIdByName("m"), 1u);
}

TEST(LwNameTableTest, LongNamesAreKeptWhole)
{
    LwNameTable table;
    const std::string name(3000, 'n');
    table.Add(name.c_str(), 1, true);
    // The number is appended to the full 3000 characters; a fixed buffer of less would cut it off.
    EXPECT_EQ(table.GetNameAt(table.Add(name.c_str(), 2, true)), name + " <2>");
    EXPECT_EQ(table.GetNameById(1), name + " <1>");
}

TEST(LwNameTableTest, ANullNameIsTheEmptyName)
{
    LwNameTable table;
    EXPECT_STREQ(table.GetNameAt(table.Add(nullptr, 1, true)), "");
}

} // namespace
