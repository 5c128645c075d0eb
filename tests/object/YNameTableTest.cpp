#include "object/YNameTable.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

// Values the table stores for its users; it never reads them.
int gValues[8];
void* V(int i)
{
    return &gValues[i];
}

std::string Make(YNameTable& table, const char* name, void* value = V(0))
{
    const char* text = table.MakeUniqueName(name, value);
    return text ? text : "(null)";
}

TEST(YNameTableTest, NormalisesBlanksAndEmptyNames)
{
    YNameTable table(4, 8);
    EXPECT_EQ(Make(table, "  Cube  "), "Cube");
    EXPECT_EQ(Make(table, "Cube "), "Cube 1");
    EXPECT_EQ(Make(table, "   "), "Default");
    EXPECT_EQ(Make(table, " "), "Default 1");
    EXPECT_EQ(table.MakeUniqueName("", V(0)), nullptr);
    EXPECT_EQ(table.MakeUniqueName(nullptr, V(0)), nullptr);
    EXPECT_EQ(table.GetCount(), 4);
}

struct Numbering {
    std::vector<const char*> taken;
    const char* name;
    const char* expected;
};

TEST(YNameTableTest, NumbersTakenNames)
{
    const Numbering cases[] = {
        {{"Cube"}, "Cube", "Cube 1"},
        {{"Cube", "Cube 1"}, "Cube", "Cube 2"},
        {{"Cube 3"}, "Cube 3", "Cube 4"},
        {{"Cube3"}, "Cube3", "Cube4"},
        {{"Cube 9", "Cube 10"}, "Cube 9", "Cube 11"},
        {{"Take 001"}, "Take 001", "Take 2"},
        {{"Take 0"}, "Take 0", "Take 1"},
        {{"12"}, "12", "13"},
        // digits before position 3 are always a suffix
        {{"ab12"}, "ab12", "ab13"},
        // the first digit after a media extension belongs to it
        {{"song.mp3"}, "song.mp3", "song.mp3 1"},
        {{"clip.mp34"}, "clip.mp34", "clip.mp35"},
        {{"clip.mp34", "clip.mp35"}, "clip.mp34", "clip.mp36"},
        {{"film.mpg2"}, "film.mpg2", "film.mpg2 1"},
        {{"take.sd1"}, "take.sd1", "take.sd1 1"},
        {{".mp3"}, ".mp3", ".mp3 1"},
        {{"SONG.MP3"}, "SONG.MP3", "SONG.MP4"}, // the extensions are matched with their case
        // a suffix too long to count on from is numbered like a plain name
        {{"Cube 123456789012345678901"}, "Cube 123456789012345678901",
         "Cube 123456789012345678901 1"},
        {{"Cube 999999999999999999"}, "Cube 999999999999999999", "Cube 1000000000000000000"},
        // case never matters
        {{"cube"}, "CUBE", "CUBE 1"},
        {{"Cube", "cube 1", "CUBE 2"}, "cUBE", "cUBE 3"},
    };
    for (const Numbering& c : cases) {
        SCOPED_TRACE(c.name);
        YNameTable table(3, 4);
        for (const char* name : c.taken)
            ASSERT_EQ(Make(table, name), name);
        EXPECT_EQ(Make(table, c.name), c.expected);
    }
}

// Names that differ only in case are the same name, whatever bucket their
// bytes would fall into.
TEST(YNameTableTest, CaseNeverMattersForAnyName)
{
    YNameTable table(6, 16);
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i)
        names.push_back("node_" + std::to_string(i * 7919) + "_joint");
    for (const std::string& name : names)
        ASSERT_EQ(Make(table, name.c_str()), name);
    for (std::string name : names) {
        for (char& c : name)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(table.Find(name.c_str()), V(0)) << name;
        EXPECT_EQ(Make(table, name.c_str()), name + " 1");
    }
}

TEST(YNameTableTest, FindUsesTheTextAsItIs)
{
    YNameTable table(4, 8);
    Make(table, " Cube ", V(1));
    Make(table, "Sphere", V(2));
    EXPECT_EQ(table.Find("Cube"), V(1));
    EXPECT_EQ(table.Find("cUbE"), V(1));
    EXPECT_EQ(table.Find("sphere"), V(2));
    EXPECT_EQ(table.Find(" Cube"), nullptr);
    EXPECT_EQ(table.Find("Cub"), nullptr);
    EXPECT_EQ(table.Find(""), nullptr);
    EXPECT_EQ(table.Find(nullptr), nullptr);
}

TEST(YNameTableTest, RemovedNamesAreFreeAgain)
{
    YNameTable table(4, 8);
    Make(table, "Cube");
    Make(table, "Cube");
    Make(table, "Cube");
    table.Remove("cube 1"); // case ignored
    EXPECT_EQ(table.Find("Cube 1"), nullptr);
    EXPECT_EQ(table.GetCount(), 2);
    EXPECT_EQ(Make(table, "Cube"), "Cube 1");
    EXPECT_EQ(Make(table, "Cube"), "Cube 3");

    table.Remove("Cube 7"); // absent: nothing happens
    table.Remove(" Cube 2"); // not normalised: absent
    table.Remove(nullptr);
    EXPECT_EQ(table.GetCount(), 4);

    // Counting on from a suffix also finds the freed number.
    table.Remove("Cube 2");
    EXPECT_EQ(Make(table, "Cube 1"), "Cube 2");
}

TEST(YNameTableTest, RemovingAnyCaseFormFreesTheNumber)
{
    YNameTable table(4, 8);
    Make(table, "clip.mp34");
    Make(table, "CLIP.MP35"); // taken as well for the numbering of "clip.mp34"
    EXPECT_EQ(Make(table, "clip.mp34"), "clip.mp36");
    table.Remove("clip.mp35");
    EXPECT_EQ(Make(table, "clip.mp34"), "clip.mp35");
}

TEST(YNameTableTest, FindTextAnswersTheLastSlotOfAValue)
{
    YNameTable table(4, 8);
    Make(table, "A", V(1));
    Make(table, "B", V(2));
    Make(table, "C", V(1));
    EXPECT_STREQ(table.FindText(V(1)), "C");
    EXPECT_STREQ(table.FindText(V(2)), "B");
    EXPECT_EQ(table.FindText(V(3)), nullptr);

    // "D" takes the first free slot, A's, which lies before C's.
    table.Remove("A");
    Make(table, "D", V(1));
    EXPECT_STREQ(table.FindText(V(1)), "C");
    table.Remove("C");
    EXPECT_STREQ(table.FindText(V(1)), "D");
}

// A null value is stored like any other: the name stays taken, and the
// slot is not handed out again while it holds the name.
TEST(YNameTableTest, NullValueStillTakesTheName)
{
    YNameTable table(0, 1);
    EXPECT_EQ(Make(table, "Marker", nullptr), "Marker");
    EXPECT_EQ(table.Find("Marker"), nullptr);
    EXPECT_EQ(Make(table, "Marker", V(1)), "Marker 1");
    EXPECT_EQ(Make(table, "Other", V(2)), "Other");
    EXPECT_STREQ(table.FindText(nullptr), "Marker");
    EXPECT_EQ(table.GetCount(), 3);
    table.Remove("Marker");
    table.Remove("Marker 1");
    table.Remove("Other");
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(Make(table, "Marker"), "Marker");
}

TEST(YNameTableTest, TheLastTextGivesItsPoolBytesBack)
{
    YNameTable table(4, 8);
    Make(table, "first");
    const char* second = table.MakeUniqueName("second", V(0));
    Make(table, "third");
    table.Remove("second");
    table.Remove("third");
    // The pool ends after "first" again: the next text lands where "second" was.
    EXPECT_EQ(table.MakeUniqueName("fourth", V(0)), second);
    EXPECT_STREQ(second, "fourth");
}

TEST(YNameTableTest, LongNamesAreKeptWhole)
{
    YNameTable table(4, 8);
    const std::string name(5000, 'x');
    EXPECT_EQ(Make(table, (name + "  ").c_str()), name);
    EXPECT_EQ(Make(table, name.c_str()), name + " 1");
    const std::string numbered = std::string(3000, 'y') + " 41";
    ASSERT_EQ(Make(table, numbered.c_str()), numbered);
    EXPECT_EQ(Make(table, numbered.c_str()), std::string(3000, 'y') + " 42");
}

TEST(YNameTableTest, ClearEmptiesTheTable)
{
    YNameTable table(2, 4);
    Make(table, "Cube");
    Make(table, "Cube");
    table.Clear();
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(table.Find("Cube"), nullptr);
    EXPECT_EQ(table.FindText(V(0)), nullptr);
    EXPECT_EQ(Make(table, "Cube"), "Cube");
    EXPECT_EQ(Make(table, "Cube"), "Cube 1");
}

// The work per name stays flat as the table grows: the texts compared per
// operation are counted, not timed.
TEST(YNameTableTest, MakingManyNamesIsNotQuadratic)
{
    const int n = 20000;
    {
        // n copies of one name: "Cube", "Cube 1", ..., "Cube n-1".
        YNameTable table(0, 16);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(Make(table, "Cube"), i ? "Cube " + std::to_string(i) : "Cube");
        EXPECT_LT(table.GetComparisonCount(), 10LL * n);
    }
    {
        // n different names in a table that starts with two buckets.
        YNameTable table(0, 16);
        for (int i = 0; i < n; ++i)
            Make(table, ("Bone_" + std::to_string(i) + "_end").c_str());
        EXPECT_EQ(table.GetCount(), n);
        EXPECT_LT(table.GetComparisonCount(), 10LL * n);
    }
    {
        // Removing one numbered name and making it again, over and over.
        YNameTable table(8, 16);
        for (int i = 0; i < n; ++i)
            Make(table, "Cube");
        const int64_t before = table.GetComparisonCount();
        for (int i = 0; i < n; ++i) {
            const std::string freed = "Cube " + std::to_string(n - 1 - i % 100);
            table.Remove(freed.c_str());
            ASSERT_EQ(Make(table, "Cube 1"), freed);
        }
        EXPECT_LT(table.GetComparisonCount() - before, 100LL * n);
    }
}

} // namespace
