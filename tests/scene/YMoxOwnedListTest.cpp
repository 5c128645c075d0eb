#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "scene/YMoxOwnedList.h"

namespace {

class Item : public YMoxObject {
public:
    Item(const char* name, int* live) : YMoxObject(nullptr, name), mLive(live) { ++*mLive; }
    ~Item() override { --*mLive; }
    int GetObjectKind() const override { return eMoxKindNode; }

private:
    int* mLive;
};

void DeleteItem(Item*, YMoxObject* base) { delete base; }

using ItemList = YMoxOwnedList<Item, YMoxObject>;

// A fixed key for the name index, so that names chosen for it share slots
// or hashes on every host.
constexpr YHashKey kTestKey{0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};

// The list against a plain vector: same order, same lookups, after every
// step of a long run of appends, removals from anywhere, walks and renames,
// with names drawn from the pool.
void MatchVectorThroughRemovalsAndRenames(const std::vector<std::string>& names)
{
    int live = 0;
    {
        ItemList list(&DeleteItem, true, kTestKey);
        std::vector<Item*> model;
        std::mt19937 random(7);
        auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
        auto anyName = [&] { return names[pick(names.size())].c_str(); };
        for (int step = 0; step < 4000; ++step) {
            const unsigned what = random() % 10;
            if (what < 4 || model.empty()) {
                Item* item = new Item(anyName(), &live);
                ASSERT_TRUE(list.Append(item, item));
                model.push_back(item);
            } else if (what < 6) {
                const size_t at = pick(model.size());
                auto owned = list.Take(model[at]);
                ASSERT_EQ(owned.Get(), model[at]);
                model.erase(model.begin() + static_cast<long>(at));
            } else if (what == 6) {
                auto owned = list.TakeFirst();
                ASSERT_EQ(owned.Get(), model.front());
                model.erase(model.begin());
            } else if (what == 7) {
                auto owned = list.Take(model.back());
                model.pop_back();
            } else if (what == 8) {
                model[pick(model.size())]->SetInitialName(anyName());
            } else {
                const size_t at = pick(model.size());
                ASSERT_EQ(list.GetAt(static_cast<int>(at)), model[at]) << step;
            }
            ASSERT_EQ(list.GetCount(), static_cast<int>(model.size()));
            if (step % 97 == 0) {
                for (size_t i = 0; i < model.size(); ++i) {
                    ASSERT_EQ(list.GetAt(static_cast<int>(i)), model[i]) << step;
                    ASSERT_EQ(list.IndexOf(model[i]), static_cast<int>(i)) << step;
                }
                for (const std::string& name : names) {
                    std::vector<Item*> same;
                    for (Item* item : model)
                        if (item->GetName() == name.c_str())
                            same.push_back(item);
                    for (size_t n = 0; n <= same.size(); ++n)
                        ASSERT_EQ(list.FindByName(YString(name.c_str()), static_cast<int>(n)),
                                  n < same.size() ? same[n] : nullptr)
                            << name;
                }
            }
        }
        EXPECT_EQ(live, static_cast<int>(model.size()));
    }
    EXPECT_EQ(live, 0); // the list deletes what it still holds
}

// A few names, each shared by many objects; then many names, some longer
// than a bucket keeps inline, so that the name index grows, and names leave
// it from the middle of its probe runs.
TEST(YMoxOwnedList, MatchesAPlainVectorThroughRemovalsAndRenames)
{
    MatchVectorThroughRemovalsAndRenames({"a", "b", "c", "d"});
    std::vector<std::string> many;
    for (int i = 0; i < 300; ++i)
        many.push_back((i % 3 == 0 ? std::string(48, 'n') : std::string("n")) + std::to_string(i));
    // The longest name a bucket keeps inline, and one more.
    many.push_back(std::string(36, 'i'));
    many.push_back(std::string(37, 'i'));
    // Two names whose hashes under the test key, folded to the index's 32
    // bits, agree: the index tells them apart by their text.
    many.push_back("Node10517");
    many.push_back("Node46808");
    MatchVectorThroughRemovalsAndRenames(many);
}

TEST(YMoxOwnedList, RefusesNullAndRepeatsAndKeepsWhatItHandsOut)
{
    int live = 0;
    ItemList list(&DeleteItem, true);
    Item* item = new Item("x", &live);
    EXPECT_FALSE(list.Append(nullptr, nullptr));
    ASSERT_TRUE(list.Append(item, item));
    EXPECT_FALSE(list.Append(item, item));
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_FALSE(list.Take(nullptr));
    EXPECT_EQ(list.GetAt(1), nullptr);
    EXPECT_EQ(list.SequenceOf(nullptr), ItemList::kNotListed);
    const uint64_t sequence = list.SequenceOf(item);
    EXPECT_NE(sequence, ItemList::kNotListed);

    auto owned = list.Take(item);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.SequenceOf(item), ItemList::kNotListed);
    // Each append takes a sequence of its own.
    Item* next = new Item("x", &live);
    ASSERT_TRUE(list.Append(next, next));
    EXPECT_NE(list.SequenceOf(next), sequence);
    EXPECT_NE(list.SequenceOf(next), ItemList::kNotListed);
    list.Take(next).Reset();
    EXPECT_EQ(item->GetNames().GetWatcherCount(), 0);
    EXPECT_EQ(list.FindByName(YString("x"), 0), nullptr);
    item->SetInitialName("y"); // no longer watched by the list
    EXPECT_EQ(live, 1);
    owned.Reset();
    EXPECT_EQ(live, 0);
}

// A list without deleter borrows: an object destroyed while listed leaves
// it (the listener hears), and each object keeps the user's value.
TEST(YMoxOwnedList, ABorrowingListLetsDestroyedObjectsGo)
{
    struct Dropped : ItemList::DropListener {
        void ObjectDropped(Item* object) override { objects.push_back(object); }
        std::vector<Item*> objects;
    } dropped;
    int live = 0;
    ItemList list(nullptr, true);
    list.SetDropListener(&dropped);
    auto* first = new Item("a", &live);
    auto* second = new Item("a", &live);
    Item kept("b", &live);
    ASSERT_TRUE(list.Append(first, first, 11));
    ASSERT_TRUE(list.Append(second, second));
    ASSERT_TRUE(list.Append(&kept, &kept, -5));
    *list.FindUserValue(second) = 22;
    EXPECT_EQ(list.FindUserValue(nullptr), nullptr);

    delete first;
    EXPECT_EQ(dropped.objects, std::vector<Item*>{first});
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_FALSE(list.Contains(first));
    EXPECT_EQ(list.FindByName(YString("a"), 0), second);
    EXPECT_EQ(list.IndexOf(&kept), 1);
    EXPECT_EQ(*list.FindUserValue(second), 22);
    EXPECT_EQ(*list.FindUserValue(&kept), -5);
    (void)list.TakeFirst(); // borrowed: nothing deleted
    EXPECT_EQ(live, 2);
    delete second;
    EXPECT_EQ(dropped.objects.size(), 1u);
}

// The name index, case by case: objects appended ('+'), renamed ('r'),
// taken out ('-'), each by its number in order of appending; then each
// lookup answers the object's number, -1 for none.
TEST(YMoxOwnedList, NameIndexCases)
{
    struct Step {
        char op;
        int item;
        const char* name;
    };
    struct Lookup {
        const char* name;
        int occurrence;
        int item;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<Lookup> lookups;
    };
    const Case cases[] = {
        {"an empty list", {}, {{"x", 0, -1}, {"", 0, -1}}},
        {"one name shared, in list order",
         {{'+', 0, "x"}, {'+', 1, "x"}, {'+', 2, "y"}, {'+', 3, "x"}},
         {{"x", 0, 0}, {"x", 1, 1}, {"x", 2, 3}, {"x", 3, -1}, {"x", -1, -1}, {"y", 0, 2}}},
        {"case tells names apart",
         {{'+', 0, "Rock"}, {'+', 1, "rock"}},
         {{"Rock", 0, 0}, {"rock", 0, 1}, {"ROCK", 0, -1}, {"Rock", 1, -1}}},
        {"the last of a name taken out, then the name added again",
         {{'+', 0, "x"}, {'-', 0, nullptr}, {'+', 1, "x"}},
         {{"x", 0, 1}, {"x", 1, -1}}},
        {"the first of a name taken out",
         {{'+', 0, "x"}, {'+', 1, "x"}, {'+', 2, "x"}, {'-', 0, nullptr}},
         {{"x", 0, 1}, {"x", 1, 2}, {"x", 2, -1}}},
        {"a rename files the object at its place in list order",
         {{'+', 0, "x"}, {'+', 1, "y"}, {'+', 2, "x"}, {'r', 1, "x"}},
         {{"x", 0, 0}, {"x", 1, 1}, {"x", 2, 2}, {"y", 0, -1}}},
        {"renamed away and back",
         {{'+', 0, "x"}, {'+', 1, "x"}, {'r', 0, "y"}, {'r', 0, "x"}},
         {{"x", 0, 0}, {"x", 1, 1}, {"y", 0, -1}}},
        // m390219885's hash under the test key, folded, has every bit above
        // a small table's slot bits set, as a removed name's marker has;
        // x13 lands on the same slot. The marker x13 leaves must not be read
        // as a name.
        {"a name whose hash looks like a removed name's marker",
         {{'+', 0, "x13"}, {'-', 0, nullptr}},
         {{"m390219885", 0, -1}, {"x13", 0, -1}}},
        {"the same, the name then added",
         {{'+', 0, "x13"}, {'-', 0, nullptr}, {'+', 1, "m390219885"}},
         {{"m390219885", 0, 1}, {"x13", 0, -1}}},
        // c63698 and c80808 share the whole folded hash under the test key:
        // only their names tell them apart.
        {"two names sharing the whole hash",
         {{'+', 0, "c63698"}, {'+', 1, "c80808"}},
         {{"c63698", 0, 0}, {"c80808", 0, 1}, {"c63698", 1, -1}}},
        {"the same, the first taken out, then added again",
         {{'+', 0, "c63698"}, {'+', 1, "c80808"}, {'-', 0, nullptr}, {'+', 2, "c63698"}, {'-', 1, nullptr}},
         {{"c63698", 0, 2}, {"c80808", 0, -1}}},
    };
    for (const Case& c : cases) {
        int live = 0;
        ItemList list(&DeleteItem, true, kTestKey);
        std::vector<Item*> items;
        for (const Step& step : c.steps) {
            if (step.op == '+') {
                items.push_back(new Item(step.name, &live));
                ASSERT_TRUE(list.Append(items.back(), items.back())) << c.what;
            } else if (step.op == 'r') {
                items[static_cast<size_t>(step.item)]->SetInitialName(step.name);
            } else {
                ASSERT_TRUE(list.Take(items[static_cast<size_t>(step.item)])) << c.what;
            }
        }
        for (const Lookup& l : c.lookups)
            EXPECT_EQ(list.FindByName(YString(l.name), l.occurrence),
                      l.item < 0 ? nullptr : items[static_cast<size_t>(l.item)])
                << c.what << ": " << l.name << " " << l.occurrence;
    }
}

// Names coming and going across the index's growth: every name found where
// it is, none of those gone. Then many names each taken out soon after it
// came: the markers they leave never fill the table.
TEST(YMoxOwnedList, NameIndexAcrossGrowthAndManyRemovals)
{
    int live = 0;
    ItemList list(&DeleteItem, true);
    std::vector<Item*> items;
    for (int i = 0; i < 1000; ++i) {
        items.push_back(new Item(("n" + std::to_string(i)).c_str(), &live));
        ASSERT_TRUE(list.Append(items.back(), items.back()));
        if (i % 3 == 1) {
            (void)list.Take(items[static_cast<size_t>(i - 1)]);
            items[static_cast<size_t>(i - 1)] = nullptr;
        }
    }
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(list.FindByName(YString(("n" + std::to_string(i)).c_str()), 0), items[static_cast<size_t>(i)]) << i;

    ItemList churn(&DeleteItem, true);
    for (int i = 0; i < 20000; ++i) {
        Item* item = new Item(("c" + std::to_string(i)).c_str(), &live);
        ASSERT_TRUE(churn.Append(item, item));
        ASSERT_EQ(churn.FindByName(YString(("c" + std::to_string(i)).c_str()), 0), item);
        (void)churn.Take(item);
    }
    EXPECT_EQ(churn.FindByName(YString("c0"), 0), nullptr);
    EXPECT_TRUE(churn.IsEmpty());
}

// Names a file could choose against an unkeyed hash: the 32-bit fold of
// the standard library's hash of each, as an index without a key would
// take it, puts all of them within the first 64 slots of any table of 2^6
// to 2^15 slots. Filed by a keyed hash, 20,000 of them pass a few taken
// slots per name on average, not a run as long as the names filed so far,
// and each is found.
TEST(YMoxOwnedList, NamesChosenToShareSlotsDoNotCrowdTheNameIndex)
{
    constexpr size_t kNames = 20000;
    std::vector<std::string> names;
    char text[24] = "n";
    for (uint64_t i = 0; names.size() < kNames; ++i) {
        const std::string_view name(text, static_cast<size_t>(std::to_chars(text + 1, std::end(text), i).ptr - text));
        const uint64_t full = std::hash<std::string_view>()(name);
        if (((full ^ (full >> 32)) & 0x7FFF) < 64)
            names.emplace_back(name);
    }
    int live = 0;
    ItemList list(&DeleteItem, true);
    std::vector<Item*> items;
    for (const std::string& name : names) {
        items.push_back(new Item(name.c_str(), &live));
        ASSERT_TRUE(list.Append(items.back(), items.back()));
    }
    EXPECT_LT(list.GetNameSlotsPassed(), 16 * kNames);
    for (size_t i = 0; i < kNames; i += 7)
        ASSERT_EQ(list.FindByName(YString(names[i].c_str()), 0), items[i]) << names[i];
}

} // namespace

namespace {

// Removal patterns against a plain vector: after each removal every index
// answers as the vector does.
TEST(YMoxOwnedList, IndexedAccessAfterRemovalsMatchesAVector)
{
    struct Case {
        const char* what;
        // The index of the next object to take out of a list of n, or -1 to stop.
        int (*next)(int n, int step);
    };
    const Case cases[] = {
        {"front", [](int n, int) { return n > 0 ? 0 : -1; }},
        {"back", [](int n, int) { return n > 0 ? n - 1 : -1; }},
        {"second", [](int n, int) { return n > 1 ? 1 : -1; }},
        {"middle", [](int n, int) { return n > 0 ? n / 2 : -1; }},
        {"every third", [](int n, int step) { return n > 0 ? (step * 3) % n : -1; }},
        {"walk", [](int n, int step) { return step < n ? step : -1; }},
    };
    for (const Case& c : cases) {
        int live = 0;
        ItemList list(&DeleteItem, false);
        std::vector<Item*> model;
        for (int i = 0; i < 300; ++i) {
            Item* item = new Item("i", &live);
            ASSERT_TRUE(list.Append(item, item));
            model.push_back(item);
        }
        for (int step = 0;; ++step) {
            const int at = c.next(static_cast<int>(model.size()), step);
            if (at < 0)
                break;
            Item* taken = list.GetAt(at);
            ASSERT_EQ(taken, model[static_cast<size_t>(at)]) << c.what << step;
            ASSERT_TRUE(list.Take(taken)) << c.what << step;
            model.erase(model.begin() + at);
            EXPECT_FALSE(list.Contains(taken));
            ASSERT_EQ(list.GetCount(), static_cast<int>(model.size()));
            for (size_t i = 0; i < model.size(); ++i) {
                ASSERT_EQ(list.GetAt(static_cast<int>(i)), model[i]) << c.what << step;
                ASSERT_EQ(list.IndexOf(model[i]), static_cast<int>(i)) << c.what << step;
            }
            EXPECT_EQ(list.IndexOf(nullptr), -1);
            EXPECT_EQ(list.GetAt(static_cast<int>(model.size())), nullptr);
            EXPECT_EQ(list.GetAt(-1), nullptr);
            if (step % 50 == 49) { // appends between removals
                Item* item = new Item("i", &live);
                ASSERT_TRUE(list.Append(item, item));
                model.push_back(item);
            }
        }
        for (Item* item : model)
            EXPECT_TRUE(list.Contains(item)) << c.what;
        EXPECT_EQ(live, static_cast<int>(model.size())) << c.what;
    }
}

// A walk by index that takes out every other object it meets: each step
// costs no pass over the list, so 100,000 objects take well under the limit.
TEST(YMoxOwnedList, AWalkThatRemovesAsItGoesStaysFast)
{
    constexpr int kCount = 100000;
    int live = 0;
    ItemList list(&DeleteItem, false);
    std::vector<Item*> items;
    for (int i = 0; i < kCount; ++i) {
        Item* item = new Item("i", &live);
        ASSERT_TRUE(list.Append(item, item));
        items.push_back(item);
    }
    const auto start = std::chrono::steady_clock::now();
    int seen = 0;
    for (int i = 0; i < list.GetCount(); ++seen) {
        if (seen % 2 == 0)
            ASSERT_TRUE(list.Take(list.GetAt(i)));
        else
            ++i;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(list.GetCount(), kCount / 2);
    for (int i = 0; i < list.GetCount(); ++i)
        ASSERT_EQ(list.GetAt(i), items[static_cast<size_t>(2 * i + 1)]);
    EXPECT_LT(seconds, 5.0);
}

} // namespace
