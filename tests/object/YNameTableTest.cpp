#include "object/YNameTable.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <iterator>
#include <random>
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

// Numbering on from the largest suffix counted on from gives a number one
// digit longer; freeing it makes it the next name again.
TEST(YNameTableTest, FreedNumbersOfNineteenDigitsAreHandedOutAgain)
{
    YNameTable table(4, 8);
    Make(table, "Cube 999999999999999999");
    EXPECT_EQ(Make(table, "Cube 999999999999999999"), "Cube 1000000000000000000");
    table.Remove("Cube 1000000000000000000");
    EXPECT_EQ(Make(table, "Cube 999999999999999999"), "Cube 1000000000000000000");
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

// The naming rule written plainly: every stored text in slot order, each
// lookup a scan of all of them, case ignored.
class PlainNames {
public:
    std::string Make(const std::string& name, void* value)
    {
        const size_t first = name.find_first_not_of(' ');
        std::string text = first == std::string::npos ? "" : name.substr(first);
        text.erase(text.find_last_not_of(' ') + 1);
        if (text.empty())
            text = "Default";
        if (Slot(text) >= 0) {
            size_t start = text.size();
            while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1])))
                --start;
            if (start < text.size() && start >= 3
                && (EndsWith(text, start, ".mpg") || EndsWith(text, start, ".mp")
                    || EndsWith(text, start, ".sd")))
                ++start;
            const std::string digits = text.substr(start);
            const size_t significant = digits.find_first_not_of('0');
            std::string kept = text + " ";
            long long number = 1;
            if (!digits.empty() && (significant == std::string::npos || digits.size() - significant <= 18)) {
                kept = text.substr(0, start);
                number = (significant == std::string::npos ? 0 : std::stoll(digits.substr(significant))) + 1;
            }
            while (Slot(kept + std::to_string(number)) >= 0)
                ++number;
            text = kept + std::to_string(number);
        }
        size_t free = 0;
        while (free < mSlots.size() && mSlots[free].used)
            ++free;
        if (free == mSlots.size())
            mSlots.emplace_back();
        mSlots[free] = {true, text, value};
        return text;
    }
    void Remove(const std::string& name)
    {
        const int slot = Slot(name);
        if (slot < 0)
            return;
        mSlots[size_t(slot)].used = false;
        while (!mSlots.empty() && !mSlots.back().used)
            mSlots.pop_back();
    }
    void* Find(const std::string& name) const
    {
        const int slot = Slot(name);
        return slot < 0 ? nullptr : mSlots[size_t(slot)].value;
    }
    std::string FindText(void* value) const
    {
        for (size_t i = mSlots.size(); i-- > 0;)
            if (mSlots[i].used && mSlots[i].value == value)
                return mSlots[i].text;
        return "(null)";
    }
    // A stored text, or the empty text when slot i is free.
    std::string TextAt(size_t i) const { return i < mSlots.size() && mSlots[i].used ? mSlots[i].text : ""; }
    size_t SlotCount() const { return mSlots.size(); }

private:
    struct Entry {
        bool used = false;
        std::string text;
        void* value = nullptr;
    };
    static bool EndsWith(const std::string& text, size_t end, const std::string& tail)
    {
        return end >= tail.size() && text.compare(end - tail.size(), tail.size(), tail) == 0;
    }
    static std::string Upper(std::string text)
    {
        for (char& c : text)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        return text;
    }
    int Slot(const std::string& text) const
    {
        for (size_t i = 0; i < mSlots.size(); ++i)
            if (mSlots[i].used && Upper(mSlots[i].text) == Upper(text))
                return int(i);
        return -1;
    }
    std::vector<Entry> mSlots;
};

// Random runs of additions, removals (in any case) and lookups over names
// that collide, carry suffixes and media extensions: the table hands out the
// names of the plain rule every time, whatever it remembers to go faster.
TEST(YNameTableTest, HandsOutTheNamesOfThePlainRuleInAnyOrder)
{
    const char* stems[] = {"Cube", "cube ", "CUBE", " Cube", "clip.mp", "CLIP.MP", "clip.mp3",
                           "x.mpg", "take.sd", "ab", "A", "  ", "Cube 1 "};
    const char* suffixes[] = {"", "", "", "0", "1", "2", "3", "01", "4", "9", "10", "11",
                              "999999999999999999", "1000000000000000000"};
    std::mt19937 random(20261214);
    for (int round = 0; round < 400; ++round) {
        YNameTable table(int(random() % 3), 1 + int(random() % 4));
        PlainNames plain;
        std::string log;
        for (int step = 0; step < 120; ++step) {
            std::string name = std::string(stems[random() % std::size(stems)])
                + suffixes[random() % std::size(suffixes)];
            void* value = V(int(random() % 3));
            const unsigned what = random() % 10;
            if (what < 5) {
                log += "make '" + name + "'; ";
                ASSERT_EQ(Make(table, name.c_str(), value), plain.Make(name, value)) << log;
            } else if (what < 8) {
                std::string victim = plain.TextAt(random() % (plain.SlotCount() + 1));
                if (victim.empty())
                    victim = name;
                for (char& c : victim)
                    if (random() % 2)
                        c = char(std::toupper(static_cast<unsigned char>(c)));
                log += "remove '" + victim + "'; ";
                table.Remove(victim.c_str());
                plain.Remove(victim);
            } else {
                ASSERT_EQ(table.Find(name.c_str()), plain.Find(name)) << log << name;
                const char* text = table.FindText(value);
                ASSERT_EQ(text ? text : "(null)", plain.FindText(value)) << log;
            }
        }
    }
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

// Names crafted to share the bucket of an unkeyed hash (FNV-1a of the
// upper-cased text, the low bits zero, found by trying names in turn as an
// attacker would) cost the table no more than any names: the texts it
// compares stay in proportion to the names made.
TEST(YNameTableTest, NamesCraftedForOneBucketCostNoMore)
{
    const int n = 2000;
    YNameTable table(0, 16);
    int made = 0;
    for (int i = 0; made < n; ++i) {
        const std::string name = "BONE" + std::to_string(i);
        uint32_t hash = 2166136261u;
        for (const char c : name)
            hash = (hash ^ uint8_t(c)) * 16777619u;
        if ((hash & 1023u) != 0)
            continue;
        ASSERT_EQ(Make(table, name.c_str()), name);
        ++made;
    }
    EXPECT_LT(table.GetComparisonCount(), 10LL * n);
}

} // namespace
