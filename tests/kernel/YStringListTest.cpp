/*
 * Checks a list of strings, each with an integer user value, that can be split from and joined to
 * tilde-separated text. Many cases fill a list, run an operation and compare the contents through
 * a helper that copies the texts into a vector, so order and count are checked together. Others
 * compare item pointers, because the list owns its items and frees them on removal or destruction.
 * Bisecting search relies on a preceding sort, and the tests keep that order of calls.
 */
#include "kernel/YStringList.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The loop must stay below GetCount(): an index outside the list gives a null pointer, and
// std::string cannot be built from one.
std::vector<std::string> Texts(const YStringList& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(list.GetStringAt(i));
    return out;
}

using V = std::vector<std::string>;

} // namespace

TEST(YStringList, SplitsOnTildeKeepingInnerEmptyPieces)
{
    // The result is one less than the number of items, and 0 for an empty list. A tilde at the
    // very end closes the last piece without starting another, so "a~" gives one item and 0, while
    // "a~~b" gives three items and 2.
    struct Case {
        const char* text;
        V items;
        int result;
    } cases[] = {
        {"", {}, 0},
        {"a", {"a"}, 0},
        {"a~b", {"a", "b"}, 1},
        {"~a", {"", "a"}, 1},
        {"a~~b", {"a", "", "b"}, 2},
        {"a~", {"a"}, 0},
        {"~", {""}, 0},
        {"Null~Skeleton~Root", {"Null", "Skeleton", "Root"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        YStringList list;
        // The old item with value 7 shows that SetText replaces the contents and that new items
        // start with user value 0.
        list.Add("old", 7);
        EXPECT_EQ(list.SetText(c.text), c.result);
        EXPECT_EQ(Texts(list), c.items);
        for (int i = 0; i < list.GetCount(); ++i)
            EXPECT_EQ(list.GetUserValueAt(i), 0);
    }
    YStringList list;
    list.Add("x");
    // Null text empties the list just as "" does.
    EXPECT_EQ(list.SetText(nullptr), 0);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(YStringList, SplitsItsOwnItemText)
{
    YStringList list;
    list.Add("a~b~c");
    // The argument points into the item that this call replaces, so the text has to be split or
    // copied before the old items are freed.
    list.SetText(list.GetStringAt(0));
    EXPECT_EQ(Texts(list), (V{"a", "b", "c"}));
}

TEST(YStringList, JoinsWithTildeAppendingToTheString)
{
    YStringList list;
    YString out;
    // GetText returns the number of items joined, not a length: 0, 1 and 3 in this test.
    EXPECT_EQ(list.GetText(out), 0);
    EXPECT_TRUE(out.IsEmpty());

    list.Add("Null");
    EXPECT_EQ(list.GetText(out), 1);
    EXPECT_EQ(out, "Null");

    list.Add("Skeleton");
    list.Add("");
    YString prefix("T:");
    EXPECT_EQ(list.GetText(prefix), 3);
    // Three items need two tildes, and the empty last item leaves the second one at the end. The
    // "T:" already in the string stays in front.
    EXPECT_EQ(prefix, "T:Null~Skeleton~");

    // A trailing empty item does not survive the round trip.
    YStringList back;
    back.SetText(prefix.Mid(2));
    EXPECT_EQ(Texts(back), (V{"Null", "Skeleton"}));
}

TEST(YStringList, IndexedAccessRefusesOutOfRange)
{
    YStringList list;
    EXPECT_EQ(list.Add("a", 5), 0);
    EXPECT_EQ(list.Add("b", 6), 1);
    // With two items, index 2 is one past the end. Setting a text never extends the list.
    EXPECT_FALSE(list.SetStringAt(2, "c"));
    EXPECT_FALSE(list.SetStringAt(-1, "c"));
    EXPECT_EQ(Texts(list), (V{"a", "b"}));
    EXPECT_TRUE(list.SetStringAt(1, "B"));
    // Replacing the text of an item leaves its user value alone.
    EXPECT_EQ(list.GetUserValueAt(1), 6);
    EXPECT_STREQ(list.GetStringAt(1), "B");
    EXPECT_EQ(list.GetStringAt(2), nullptr);
    EXPECT_EQ(list.GetStringAt(-1), nullptr);
    EXPECT_EQ(list.GetItem(2), nullptr);
    EXPECT_EQ(list.GetUserValueAt(9), 0);
    // A user value for a missing index is ignored.
    list.SetUserValueAt(9, 1);
    list.SetUserValueAt(0, 50);
    EXPECT_EQ(list.GetUserValueAt(0), 50);

    // Null is accepted as text because the index is valid, but the item's string becomes invalid
    // rather than empty.
    EXPECT_TRUE(list.SetStringAt(0, nullptr));
    EXPECT_FALSE(list.GetItem(0)->mString.IsOk());

    // RemoveAt returns the number of items left, so a refused index shows up as the unchanged
    // count of 2. RemoveLast on an empty list stays at 0.
    EXPECT_EQ(list.RemoveAt(5), 2);
    EXPECT_EQ(list.RemoveAt(-1), 2);
    EXPECT_EQ(list.RemoveAt(0), 1);
    EXPECT_EQ(list.RemoveLast(), 0);
    EXPECT_EQ(list.RemoveLast(), 0);
}

TEST(YStringList, InsertsAtIndexOrAppends)
{
    YStringList list;
    list.Add("b");
    EXPECT_EQ(list.InsertAt(0, "a", 1), 0);
    // Index 99 lies past the two items, so "d" is appended and the real index 2 comes back. The
    // next insert at 2 then pushes "d" to 3.
    EXPECT_EQ(list.InsertAt(99, "d", 3), 2);
    EXPECT_EQ(list.InsertAt(2, "c", 2), 2);
    EXPECT_EQ(Texts(list), (V{"a", "b", "c", "d"}));
    EXPECT_EQ(list.FindUserValue(2), 2);
    EXPECT_EQ(list.FindUserValue(42), -1);
}

TEST(YStringList, SearchesByExactTextAndUserValue)
{
    YStringList list;
    list.Add("Null", 0);
    list.Add("Skeleton", 4);
    list.Add("Skeleton", 9);
    EXPECT_EQ(list.Find("Skeleton"), 1);
    EXPECT_EQ(list.Find("null"), -1);
    // With duplicates the first match wins, here 4 and not 9. A result of 0 is ambiguous: "Null"
    // stores 0, and a missing text gives 0 too.
    EXPECT_EQ(list.GetUserValueOf("Skeleton"), 4);
    EXPECT_EQ(list.GetUserValueOf("Null"), 0);
    EXPECT_EQ(list.GetUserValueOf("Missing"), 0);
    // Remove takes out just the first match, so the second "Skeleton" with 9 is found next.
    EXPECT_TRUE(list.Remove("Skeleton"));
    EXPECT_EQ(list.GetUserValueOf("Skeleton"), 9);
    EXPECT_FALSE(list.Remove("Missing"));
    EXPECT_EQ(list.GetCount(), 2);
}

TEST(YStringList, SortsAndBisectsIgnoringCase)
{
    YStringList only;
    only.Add("Null");
    EXPECT_EQ(only.Find("null"), -1);
    only.Sort();
    // A single item is the smallest range to bisect, and it must still be compared. FindSorted
    // ignores case, unlike Find two lines earlier.
    ASSERT_NE(only.FindSorted("null"), nullptr);
    EXPECT_EQ(only.FindSorted("null"), only.GetItem(0));

    YStringList list;
    for (const char* t : {"delta", "Bravo", "alpha", "Echo", "charlie", "_under"})
        list.Add(t);
    list.Sort();
    // Letters fold to lower case, so "_" (0x5F) sorts before them.
    EXPECT_EQ(Texts(list), (V{"_under", "alpha", "Bravo", "charlie", "delta", "Echo"}));
    // Looking up every item in another case makes the bisection reach both ends of the list as
    // well as the middle.
    for (const char* t : {"ALPHA", "bravo", "CHARLIE", "Delta", "echo", "_UNDER"})
        EXPECT_NE(list.FindSorted(t), nullptr) << t;
    EXPECT_EQ(list.FindSorted("foxtrot"), nullptr);
    EXPECT_EQ(list.FindSorted(""), nullptr);
    EXPECT_EQ(YStringList().FindSorted("a"), nullptr);
}

TEST(YStringList, CopiesAreDeepAndKeepOrderAndValues)
{
    YStringList source;
    source.Add("a", 1);
    source.Add(nullptr, 2);
    source.Add("c", 3);

    YStringList copy;
    // CopyConstruct must drop this item, or the count would be 4.
    copy.Add("stale");
    copy.CopyConstruct(source);
    ASSERT_EQ(copy.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // Each list frees its own items, so a shared pointer would be freed twice.
        EXPECT_NE(copy.GetItem(i), source.GetItem(i));
        EXPECT_STREQ(copy.GetStringAt(i), source.GetStringAt(i));
        EXPECT_EQ(copy.GetUserValueAt(i), i + 1);
    }
    EXPECT_FALSE(copy.GetItem(1)->mString.IsOk());

    YStringList byValue(source);
    YStringList assigned;
    assigned = byValue;
    // Self-assignment must keep the items; clearing the target first would destroy the source.
    assigned.Assign(assigned);
    EXPECT_EQ(Texts(assigned), Texts(source));
    source.SetStringAt(0, "changed");
    EXPECT_STREQ(byValue.GetStringAt(0), "a");

    YStringList moved(static_cast<YStringList&&>(byValue));
    EXPECT_EQ(byValue.GetCount(), 0);
    EXPECT_EQ(moved.GetCount(), 3);
    EXPECT_EQ(moved.GetUserValueAt(2), 3);
}

TEST(YStringList, OwnsItemsAddedByPointer)
{
    YStringList list;
    YStringListItem* a = new YStringListItem("a", 1);
    YStringListItem* b = new YStringListItem("b", 2);
    EXPECT_EQ(list.AddItem(a), 0);
    EXPECT_EQ(list.InsertItem(0, b), 0);
    EXPECT_EQ(list.FindItem(a), 1);
    EXPECT_EQ(list.FindItem(nullptr), -1);
    EXPECT_EQ(list.AddItem(nullptr), -1);
    EXPECT_TRUE(list.RemoveItem(b)); // frees it
    // The pointer dangles by now and serves only as an address to look for, so the search must not
    // read through it.
    EXPECT_FALSE(list.RemoveItem(b));
    EXPECT_EQ(Texts(list), (V{"a"}));
    // The remaining item is freed by the list (checked by the leak sanitizer).
}

TEST(YStringList, DeletesThroughTheBaseDestructor)
{
    // Deleting through the base pointer needs a virtual destructor; the three items would not be
    // freed properly without it.
    YStringListBase* base = new YStringList;
    base->InsertAt(0, "x", 1);
    base->SetText("p~q~r");
    EXPECT_EQ(base->GetCount(), 3);
    delete base;
    YStringList cleared;
    cleared.Add("a");
    cleared.Clear();
    EXPECT_EQ(cleared.GetCount(), 0);
}
