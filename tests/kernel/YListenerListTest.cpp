/*
 * Exercises a listener list whose entries are added, removed, taken or destroyed while a walk over
 * them is running. Most tests fill an Owner with letters, give it an action that changes the list
 * during a visit, then compare the letters seen with those left. Other tests pass their own
 * visitor straight to the list, above all where the Owner is deleted in the middle of a call.
 * Throughout, the result of a walk tells whether the list outlived it.
 */
#include "kernel/YListenerList.h"

#include <cctype>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

// An owner with a list of letters; each letter may carry an action that runs
// when it is visited.
struct Owner {
    YListenerList<char> list;
    std::string seen;
    std::function<void(Owner&, char)> action;

    // With equal letters the newest one goes. If the letter is absent, ASSERT_GE leaves this
    // function, so RemoveAt is not reached with -1.
    void Remove(char letter)
    {
        const int index = list.FindNewest([letter](char c) { return c == letter; });
        ASSERT_GE(index, 0);
        list.RemoveAt(index);
    }
    bool Walk(YWalkOrder order)
    {
        return list.Walk(order, [this](char c) {
            // The letter is recorded before the action runs, so one that removes itself still
            // shows up in seen.
            seen += c;
            // An action must not delete its Owner: that would destroy the std::function while it
            // runs. Tests that delete the Owner walk the list with a visitor of their own.
            if (action)
                action(*this, c);
            return true;
        });
    }
};

void Fill(Owner& owner, const char* letters)
{
    for (const char* c = letters; *c; ++c)
        owner.list.Add(*c);
}

// Reads by index, which gives the entries oldest first.
std::string Letters(const YListenerList<char>& list)
{
    std::string text;
    for (int i = 0; i < list.GetCount(); ++i)
        text += list[i];
    return text;
}

TEST(YListenerList, WalksInEitherOrderAndStopsWhenTheVisitorSaysSo)
{
    Owner owner;
    Fill(owner, "ABC");
    EXPECT_TRUE(owner.Walk(YWalkOrder::kOldestFirst));
    EXPECT_TRUE(owner.Walk(YWalkOrder::kNewestFirst));
    EXPECT_EQ(owner.seen, "ABCCBA");

    std::string upToB;
    // Stopping early still yields true, because the list is alive; only the letters collected show
    // that C was not visited.
    EXPECT_TRUE(owner.list.Walk(YWalkOrder::kOldestFirst, [&](char c) {
        upToB += c;
        return c != 'B';
    }));
    EXPECT_EQ(upToB, "AB");
    EXPECT_EQ(owner.list.FindNewest([](char c) { return c == 'Z'; }), -1);
}

struct ChangeCase {
    const char* name;
    YWalkOrder order;
    char trigger;   // the letter whose visit runs the change, once
    char removes;   // the letter it removes, or 0
    char adds;      // the letter it adds, or 0
    // seen is in visiting order, left is oldest first whatever the order of the walk.
    const char* seen;
    const char* left;
};

class YListenerListChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(YListenerListChange, WalkSkipsRemovedEntriesAndLeavesAddedOnes)
{
    const ChangeCase& c = GetParam();
    Owner owner;
    Fill(owner, "ABCD");
    bool done = false;
    owner.action = [&](Owner& o, char letter) {
        if (done || letter != c.trigger)
            return;
        done = true;
        // Removing comes before adding, so the count can end up unchanged. When D removes itself
        // and E is added, E lands on index 3 where D was, yet the walk must still end with "ABCD".
        if (c.removes)
            o.Remove(c.removes);
        if (c.adds)
            o.list.Add(c.adds);
    };
    EXPECT_TRUE(owner.Walk(c.order));
    EXPECT_EQ(owner.seen, c.seen);
    EXPECT_EQ(Letters(owner.list), c.left);
}

// Every row starts from "ABCD". Removing an entry shifts the later ones down: when C at index 2
// removes A, D moves from index 3 to 2 and must still be visited, once.
const ChangeCase kChangeCases[] = {
    {"oldest first, removes itself", YWalkOrder::kOldestFirst, 'B', 'B', 0, "ABCD", "ACD"},
    {"oldest first, removes one to come", YWalkOrder::kOldestFirst, 'A', 'C', 0, "ABD", "ABD"},
    {"oldest first, removes the last to come", YWalkOrder::kOldestFirst, 'B', 'D', 0, "ABC", "ABC"},
    {"oldest first, removes one called", YWalkOrder::kOldestFirst, 'C', 'A', 0, "ABCD", "BCD"},
    {"oldest first, adds one", YWalkOrder::kOldestFirst, 'B', 0, 'E', "ABCD", "ABCDE"},
    {"oldest first, removes itself and adds", YWalkOrder::kOldestFirst, 'D', 'D', 'E', "ABCD", "ABCE"},
    {"newest first, removes itself", YWalkOrder::kNewestFirst, 'C', 'C', 0, "DCBA", "ABD"},
    {"newest first, removes one to come", YWalkOrder::kNewestFirst, 'D', 'B', 0, "DCA", "ACD"},
    {"newest first, removes the last to come", YWalkOrder::kNewestFirst, 'C', 'A', 0, "DCB", "BCD"},
    {"newest first, removes one called", YWalkOrder::kNewestFirst, 'B', 'D', 0, "DCBA", "ABC"},
    {"newest first, adds one", YWalkOrder::kNewestFirst, 'C', 0, 'E', "DCBA", "ABCDE"},
};

INSTANTIATE_TEST_SUITE_P(Table, YListenerListChange, ::testing::ValuesIn(kChangeCases),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) {
                             // Test names may hold only letters, digits and underscores, and must
                             // differ within the suite. "oldest first, adds one" becomes
                             // "oldest_first__adds_one".
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(YListenerList, AddedEntriesRunInTheNextWalk)
{
    Owner owner;
    Fill(owner, "A");
    owner.action = [](Owner& o, char c) {
        // The count check lets A add B in the first walk only. That walk sees "A" and the second
        // "AB", hence "AAB".
        if (c == 'A' && o.list.GetCount() == 1)
            o.list.Add('B');
    };
    EXPECT_TRUE(owner.Walk(YWalkOrder::kOldestFirst));
    EXPECT_TRUE(owner.Walk(YWalkOrder::kOldestFirst));
    EXPECT_EQ(owner.seen, "AAB");
}

TEST(YListenerList, TakingAllEndsTheWalkAfterTheRunningCall)
{
    for (YWalkOrder order : {YWalkOrder::kOldestFirst, YWalkOrder::kNewestFirst}) {
        Owner owner;
        Fill(owner, "ABC");
        owner.action = [](Owner& o, char c) {
            if (c == 'B') {
                // All three entries come back, including those already visited and B, whose visit
                // is still running.
                EXPECT_EQ(o.list.TakeAll().size(), 3u);
            }
        };
        EXPECT_TRUE(owner.Walk(order));
        EXPECT_EQ(owner.seen, order == YWalkOrder::kOldestFirst ? "AB" : "CB");
        EXPECT_EQ(owner.list.GetCount(), 0);
    }
}

TEST(YListenerList, NestedWalksEachFollowTheChanges)
{
    // B walks the list again; inside, C removes D, which the outer walk has
    // not reached yet either.
    Owner owner;
    Fill(owner, "ABCD");
    int depth = 0;
    owner.action = [&](Owner& o, char c) {
        // The depth check keeps the inner visit of B from starting yet another walk.
        if (c == 'B' && depth == 0) {
            ++depth;
            EXPECT_TRUE(o.Walk(YWalkOrder::kOldestFirst));
            --depth;
        }
        if (c == 'C' && depth == 1)
            o.Remove('D');
    };
    EXPECT_TRUE(owner.Walk(YWalkOrder::kOldestFirst));
    // One literal for each stretch: outer A and B, inner A to C, then outer C. D is gone from both
    // walks.
    EXPECT_EQ(owner.seen, "AB" "ABC" "C");
    EXPECT_EQ(Letters(owner.list), "ABC");
}

TEST(YListenerList, DestroyingTheOwnerEndsTheWalk)
{
    for (YWalkOrder order : {YWalkOrder::kOldestFirst, YWalkOrder::kNewestFirst}) {
        auto* owner = new Owner;
        Fill(*owner, "ABC");
        // Kept outside the Owner so that it can still be read after the delete.
        std::string seen;
        const bool alive = owner->list.Walk(order, [&](char c) {
            seen += c;
            if (c == 'B')
                delete owner; // the list goes with its owner
            return true;
        });
        EXPECT_FALSE(alive);
        EXPECT_EQ(seen, order == YWalkOrder::kOldestFirst ? "AB" : "CB");
    }
}

TEST(YListenerList, DestroyingTheOwnerInANestedWalkEndsEveryWalk)
{
    auto* owner = new Owner;
    Fill(*owner, "ABC");
    std::string seen;
    // Starts as true, so the false expected below can only come from the inner walk.
    bool innerAlive = true;
    const bool outerAlive = owner->list.Walk(YWalkOrder::kOldestFirst, [&](char c) {
        seen += c;
        if (c == 'A') {
            innerAlive = owner->list.Walk(YWalkOrder::kNewestFirst, [&](char d) {
                // Inner visits are logged in lower case: outer A, then inner c and b, gives "Acb".
                seen += static_cast<char>(d + ('a' - 'A'));
                if (d == 'B')
                    delete owner;
                return true;
            });
        }
        return true;
    });
    EXPECT_FALSE(innerAlive);
    EXPECT_FALSE(outerAlive);
    EXPECT_EQ(seen, "Acb");
}

TEST(YListenerList, TakingEachHandsOverNewestFirstAndLeavesNewcomers)
{
    Owner owner;
    Fill(owner, "ABCD");
    std::string taken;
    EXPECT_TRUE(owner.list.TakeEachNewestFirst([&](char&& c) {
        taken += c;
        if (c == 'D') {
            owner.Remove('B'); // not taken yet: skipped
            owner.list.Add('E'); // waits for a later call
        }
    }));
    EXPECT_EQ(taken, "DCA");
    EXPECT_EQ(Letters(owner.list), "E");
}

TEST(YListenerList, TakingEachStopsWhenTheOwnerIsDestroyed)
{
    auto* owner = new Owner;
    Fill(*owner, "ABC");
    std::string taken;
    // This visitor returns nothing, so it cannot ask to stop; here the delete during B's turn is
    // what keeps A from being handed over.
    EXPECT_FALSE(owner->list.TakeEachNewestFirst([&](char&& c) {
        taken += c;
        if (c == 'B')
            delete owner;
    }));
    EXPECT_EQ(taken, "CB");
}

TEST(YListenerList, EntriesMayOwnResources)
{
    // Move-only entries: removal and taking hand ownership back.
    YListenerList<std::unique_ptr<int>> list;
    list.Add(std::make_unique<int>(1));
    list.Add(std::make_unique<int>(2));
    std::unique_ptr<int> removed = list.RemoveAt(0);
    EXPECT_EQ(*removed, 1);
    int sum = 0;
    EXPECT_TRUE(list.TakeEachNewestFirst([&](std::unique_ptr<int>&& value) { sum += *value; }));
    // The sum is 2 and not 3: the entry removed earlier is not handed over again.
    EXPECT_EQ(sum, 2);
}

} // namespace
