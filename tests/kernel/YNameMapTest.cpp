#include "kernel/YNameMap.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <gtest/gtest.h>

namespace {

void* V(intptr_t n) { return reinterpret_cast<void*>(n); }

TEST(YNameMapTest, CaseInsensitiveByDefault)
{
    YNameMap map;
    EXPECT_FALSE(map.IsCaseSensitive());
    map.Add("Camera", V(1));
    int index = -2;
    EXPECT_EQ(map.Find("CAMERA", &index), V(1));
    EXPECT_EQ(index, 0);

    YNameMap exact(20, true);
    EXPECT_TRUE(exact.IsCaseSensitive());
    exact.Add("Camera", V(1));
    EXPECT_EQ(exact.Find("CAMERA", &index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(exact.Find("Camera"), V(1));

    // Switching the comparison re-sorts before the next lookup.
    YNameMap switched;
    switched.Add("b", V(1));
    switched.Add("a", V(2));
    switched.Add("B", V(3));
    EXPECT_EQ(switched.Find("A"), V(2));
    switched.SetCaseSensitive(true);
    EXPECT_EQ(switched.Find("B"), V(3));
    EXPECT_EQ(switched.Find("b"), V(1));
    EXPECT_EQ(switched.Find("A"), nullptr);
}

TEST(YNameMapTest, AddKeepsItsOwnCopyOfTheName)
{
    YNameMap map;
    char name[] = "Light";
    EXPECT_EQ(map.Add(name, V(7)), 1);
    std::strcpy(name, "Other");
    EXPECT_EQ(map.Find("Light"), V(7));
    const char* stored = nullptr;
    EXPECT_EQ(map.GetFromIndex(0, &stored), V(7));
    EXPECT_STREQ(stored, "Light");
    EXPECT_NE(stored, name);
}

TEST(YNameMapTest, IndexedReadsSortFirst)
{
    YNameMap map;
    map.Add("b", V(2));
    map.Add("a", V(1));
    EXPECT_EQ(map.Add("c", V(3)), 3);
    const char* name = nullptr;
    EXPECT_EQ(map.GetFromIndex(0, &name), V(1));
    EXPECT_STREQ(name, "a");
    EXPECT_EQ(map.GetFromIndex(2, &name), V(3));
    EXPECT_STREQ(name, "c");
    EXPECT_EQ(map.GetFromIndex(3, &name), nullptr);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(map.GetFromIndex(-1), nullptr);
}

TEST(YNameMapTest, RemovalByNameNeedsANonNullValue)
{
    YNameMap map;
    map.Add("empty", nullptr);
    map.Add("full", V(5));
    EXPECT_FALSE(map.Remove("empty"));
    EXPECT_EQ(map.GetCount(), 2);
    EXPECT_FALSE(map.Remove("absent"));
    EXPECT_TRUE(map.Remove("FULL"));
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_EQ(map.Find("full"), nullptr);
}

TEST(YNameMapTest, ValueRefAndRemoveAtUseSortedIndices)
{
    YNameMap map;
    map.Add("zeta", V(26));
    map.Add("alpha", V(1));
    map.Add("mu", V(12));
    map.GetValueRef(1) = V(13); // "mu"
    EXPECT_EQ(map.Find("mu"), V(13));
    EXPECT_EQ(map.RemoveAt(0), 2); // "alpha"
    const char* name = nullptr;
    map.GetFromIndex(0, &name);
    EXPECT_STREQ(name, "mu");
    // Indices outside the map touch nothing.
    EXPECT_EQ(map.RemoveAt(2), 2);
    EXPECT_EQ(map.RemoveAt(-1), 2);
    void*& spare = map.GetValueRef(5);
    EXPECT_EQ(spare, nullptr);
    spare = V(99);
    EXPECT_EQ(map.Find("zeta"), V(26));
    EXPECT_EQ(map.GetValueRef(-3), nullptr);
}

TEST(YNameMapTest, NullNamesAreNeitherAddedNorFound)
{
    YNameMap map;
    EXPECT_EQ(map.Add(nullptr, V(1)), 0);
    int index = 3;
    EXPECT_EQ(map.Find(nullptr, &index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(map.Remove(nullptr));
}

TEST(YNameMapTest, CaseInsensitiveOrderFoldsOnlyAsciiLetters)
{
    // "_" (0x5F) sorts before the letters once they are folded to lower case;
    // bytes above 0x7F never fold.
    YNameMap map;
    map.Add("Ab", V(1));
    map.Add("A_", V(2));
    map.Add("\xC9t\xC9", V(3));
    const char* name = nullptr;
    map.GetFromIndex(0, &name);
    EXPECT_STREQ(name, "A_");
    EXPECT_EQ(map.Find("\xE9t\xE9"), nullptr);
    EXPECT_EQ(map.Find("\xC9T\xC9"), V(3));
}

TEST(YNameMapTest, EqualNamesKeepTheOrderTheyWereAddedIn)
{
    // Field blocks hold many fields of one name; a lookup gives the first
    // added and the rest follow it, also across sorts between additions.
    YNameMap map;
    for (int i = 0; i < 200; ++i) {
        map.Add(i % 2 ? "Key" : "KEY", V(100 + i));
        map.Add(("other" + std::to_string(i)).c_str(), V(i));
        int unused;
        if (i > 150 && i % 7 == 0)
            map.Find("x", &unused); // sorts and merges what was added so far
    }
    int index = -1;
    EXPECT_EQ(map.Find("key", &index), V(100));
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(map.GetFromIndex(index + i), V(100 + i)) << i;
}

TEST(YNameMapTest, LookupsBetweenAdditionsFindTheFirstAdded)
{
    // A lookup right after an addition may answer without sorting; it must
    // still give the entry a sorted lookup gives: the one added first.
    YNameMap map;
    map.Add("Cube", V(1));
    EXPECT_EQ(map.Find("cube"), V(1));
    map.Add("CUBE", V(2));
    map.Add("Bone", V(3));
    EXPECT_EQ(map.Find("CUBE"), V(1));
    EXPECT_EQ(map.Find("bone"), V(3));
    EXPECT_TRUE(map.Remove("cube"));
    EXPECT_EQ(map.Find("Cube"), V(2));
    int index = -1;
    EXPECT_EQ(map.Find("Cube", &index), V(2));
    EXPECT_EQ(index, 1);
    const char* name = nullptr;
    EXPECT_EQ(map.GetFromIndex(0, &name), V(3));
    EXPECT_STREQ(name, "Bone");
}

TEST(YNameMapTest, FindOrAddStaysFastForManyNames)
{
    // Registries look a name up and add it when absent, one name at a time;
    // sorting and merging the whole map at every lookup made this quadratic
    // (several seconds for 50,000 names even in an optimised build).
    const int count = 50000;
    YNameMap map(20, true);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        const std::string name = "Model::node" + std::to_string(static_cast<long long>(i) * 7919 % count);
        ASSERT_EQ(map.Find(name.c_str()), nullptr);
        map.Add(name.c_str(), V(i + 1));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 10.0);
    EXPECT_EQ(map.Find("Model::node7919"), V(2));
    const char* name = nullptr;
    map.GetFromIndex(0, &name);
    EXPECT_STREQ(name, "Model::node0");
}

TEST(YNameMapTest, MatchesAReferenceMapUnderInterleavedUse)
{
    // Additions, lookups and removals interleaved at random, checked against
    // std::map; the storage grows well past many blocks.
    for (bool caseSensitive : {false, true}) {
        YNameMap map(3);
        map.SetCaseSensitive(caseSensitive);
        std::map<std::string, intptr_t> reference;
        std::mt19937 random(7);
        auto key = [&](unsigned n) {
            std::string s = "n" + std::to_string(n % 500);
            return s;
        };
        for (int step = 0; step < 20000; ++step) {
            const unsigned n = random();
            const std::string name = key(n);
            switch (n % 4) {
            case 0:
            case 1:
                if (!reference.count(name)) {
                    reference[name] = step + 1;
                    map.Add(name.c_str(), V(step + 1));
                }
                break;
            case 2: {
                // With an index the map sorts (merging the few names added
                // since); without one it may scan them.
                int index = -1;
                void* found = map.Find(name.c_str(), (n & 8) ? &index : nullptr);
                ASSERT_EQ(found, reference.count(name) ? V(reference[name]) : nullptr);
                if (found && (n & 8)) {
                    ASSERT_EQ(map.GetFromIndex(index), found);
                }
                break;
            }
            default:
                ASSERT_EQ(map.Remove(name.c_str()), reference.erase(name) == 1);
                break;
            }
        }
        ASSERT_EQ(map.GetCount(), static_cast<int>(reference.size()));
        int i = 0;
        for (const auto& entry : reference) {
            const char* name = nullptr;
            ASSERT_EQ(map.GetFromIndex(i++, &name), V(entry.second));
            ASSERT_STREQ(name, entry.first.c_str());
        }
        EXPECT_EQ(map.Clear(), 0);
        EXPECT_EQ(map.GetCount(), 0);
        EXPECT_EQ(map.Find("n1"), nullptr);
    }
}

} // namespace
