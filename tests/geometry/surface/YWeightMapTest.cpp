/*
 * Exercises a map of weighted links between sources and targets, which stores a link in the list
 * of its source and again in the list of its target. Add appends to both lists, Normalize rescales
 * one side item by item, and the tests read both sides to see that the two copies still agree.
 * Side 0 is the sources and side 1 the targets. Calls with a bad side, index or count must return
 * a failure value and set an error.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "geometry/surface/YWeightMap.h"

namespace {

// Weights of an item's list, in order.
std::vector<double> Weights(const YWeightMap& map, int side, int32_t item)
{
    std::vector<double> out;
    // A refused side or item has a link count of -1, so the loop does not run and the list comes
    // back empty.
    for (int32_t k = 0; k < map.GetLinkCount(side, item); ++k)
        out.push_back(map.GetLink(side, item, k)->weight);
    return out;
}

TEST(YWeightMapTest, KeepsEachLinkOnBothSidesAndNormalisesPerItem)
{
    YWeightMap map(2, 3);
    EXPECT_EQ(map.Add(0, 1, 2.0), 0);
    EXPECT_EQ(map.Add(1, 1, 6.0), 1);    // position in the target's list
    EXPECT_EQ(map.GetCount(YWeightMap::eSources), 2);
    EXPECT_EQ(map.GetCount(YWeightMap::eTargets), 3);
    EXPECT_EQ(map.GetLink(1, 1, 1)->item, 1);
    // The arguments are side, item and the item on the other side; the result is a position in the
    // list of the first item.
    EXPECT_EQ(map.FindLink(0, 1, 1), 0);
    // A pair without a link gives -1 but is no error, as the HasError check further down confirms.
    EXPECT_EQ(map.FindLink(0, 1, 0), -1);
    EXPECT_EQ(map.GetWeightSum(1, 1, false), 8.0);

    // Returns the number of targets, including the two that have no links.
    EXPECT_EQ(map.Normalize(YWeightMap::eTargets, false), 3);
    // Target 1 sums to 8, so its weights become 2 / 8 and 6 / 8.
    EXPECT_EQ(Weights(map, 1, 1), (std::vector<double>{0.25, 0.75}));
    // The sources were not normalised themselves; their copies take the new weights, so their own
    // sums need not be 1.
    EXPECT_EQ(Weights(map, 0, 0), (std::vector<double>{0.25}));
    EXPECT_EQ(Weights(map, 0, 1), (std::vector<double>{0.75}));
    EXPECT_EQ(map.GetLinkCount(1, 0), 0);
    EXPECT_EQ(map.GetWeightSum(1, 2, true), 0.0);
    EXPECT_FALSE(map.GetError().HasError());

    // Starting again with the same counts must still drop the links.
    ASSERT_TRUE(map.Init(2, 3));
    for (int32_t t = 0; t < 3; ++t)
        EXPECT_EQ(map.GetLinkCount(1, t), 0);
}

TEST(YWeightMapTest, NormalisesAbsoluteAndZeroSums)
{
    struct Case {
        double a, b;
        bool absolute;
        double expectA, expectB;
    };
    const Case cases[] = {
        {-2.0, 2.0, true, 0.5, 0.5},    // absolute sum 4, result taken absolute
        {-2.0, 6.0, false, -0.5, 1.5},  // signed sum 4
        {1.0, -1.0, false, 0.0, 0.0},   // sum 0: all 0
        {0.0, 0.0, true, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        YWeightMap map(2, 1);
        ASSERT_GE(map.Add(0, 0, c.a), 0);
        ASSERT_GE(map.Add(1, 0, c.b), 0);
        ASSERT_GE(map.Normalize(YWeightMap::eTargets, c.absolute), 0);
        // Exact comparison works because these quotients have exact binary values.
        EXPECT_EQ(Weights(map, 1, 0), (std::vector<double>{c.expectA, c.expectB}));
        EXPECT_EQ(Weights(map, 0, 0), (std::vector<double>{c.expectA}));
        EXPECT_EQ(Weights(map, 0, 1), (std::vector<double>{c.expectB}));
    }
}

TEST(YWeightMapTest, PairLinkedTwiceMirrorsTheKthLinkToTheKth)
{
    // Source 0 is linked to target 1 twice, with another source's link between them, so finding
    // the copy by item alone would hit the first link both times.
    YWeightMap map(2, 2);
    ASSERT_GE(map.Add(0, 1, 1.0), 0);
    ASSERT_GE(map.Add(1, 1, 4.0), 0);
    ASSERT_GE(map.Add(0, 1, 3.0), 0);
    ASSERT_GE(map.Add(0, 0, 5.0), 0);
    ASSERT_GE(map.Normalize(YWeightMap::eTargets, true), 0);
    // Target 1 holds 1, 4 and 3 with sum 8. Source 0 sees 1 / 8 and 3 / 8 in the order they were
    // added, then 5 / 5 = 1 from target 0.
    EXPECT_EQ(Weights(map, 1, 1), (std::vector<double>{0.125, 0.5, 0.375}));
    EXPECT_EQ(Weights(map, 0, 0), (std::vector<double>{0.125, 0.375, 1.0}));
    EXPECT_EQ(Weights(map, 0, 1), (std::vector<double>{0.5}));
    // Normalising the other side keeps both copies equal too.
    ASSERT_GE(map.Normalize(YWeightMap::eSources, false), 0);
    // Follows each link from its source to the position given by mirror in the target's list,
    // where the same weight and this source must be found.
    for (int32_t s = 0; s < 2; ++s)
        for (int32_t k = 0; k < map.GetLinkCount(0, s); ++k) {
            const YWeightLink* link = map.GetLink(0, s, k);
            EXPECT_EQ(map.GetLink(1, link->item, link->mirror)->weight, link->weight);
            EXPECT_EQ(map.GetLink(1, link->item, link->mirror)->item, s);
        }
}

TEST(YWeightMapTest, RefusesSidesIndicesAndCountsOutOfRange)
{
    struct Case {
        const char* what;
        // Returns double so that counts, sums and mapped pointer or bool results fit one table.
        std::function<double(YWeightMap&)> call;
        double expected;
        int error;
    };
    // Most refusals answer -1, GetLink a null pointer that the lambda turns into -1, and
    // GetWeightSum 0. The one link added below makes position 1 in target 0's list the first that
    // is out of range.
    const Case cases[] = {
        {"source past the end", [](YWeightMap& m) { return m.Add(2, 0, 1.0); }, -1, YWeightMap::eErrorIndex},
        {"negative source", [](YWeightMap& m) { return m.Add(-1, 0, 1.0); }, -1, YWeightMap::eErrorIndex},
        {"target past the end", [](YWeightMap& m) { return m.Add(0, 3, 1.0); }, -1, YWeightMap::eErrorIndex},
        {"negative target", [](YWeightMap& m) { return m.Add(0, -1, 1.0); }, -1, YWeightMap::eErrorIndex},
        {"count of side 2", [](YWeightMap& m) { return m.GetCount(2); }, -1, YWeightMap::eErrorSide},
        {"count of side -1", [](YWeightMap& m) { return m.GetCount(-1); }, -1, YWeightMap::eErrorSide},
        {"link count of item 3", [](YWeightMap& m) { return m.GetLinkCount(1, 3); }, -1, YWeightMap::eErrorIndex},
        {"link past the list", [](YWeightMap& m) { return m.GetLink(1, 0, 1) ? 0 : -1; }, -1,
         YWeightMap::eErrorIndex},
        {"negative link", [](YWeightMap& m) { return m.GetLink(1, 0, -1) ? 0 : -1; }, -1, YWeightMap::eErrorIndex},
        {"find in item 2", [](YWeightMap& m) { return m.FindLink(0, 2, 0); }, -1, YWeightMap::eErrorIndex},
        {"sum of item 9", [](YWeightMap& m) { return m.GetWeightSum(0, 9, false); }, 0, YWeightMap::eErrorIndex},
        {"normalise side 3", [](YWeightMap& m) { return m.Normalize(3, false); }, -1, YWeightMap::eErrorSide},
        {"negative source count", [](YWeightMap& m) { return m.Init(-1, 2) ? 1 : -1; }, -1,
         YWeightMap::eErrorCount},
        {"negative target count", [](YWeightMap& m) { return m.Init(2, -1) ? 1 : -1; }, -1,
         YWeightMap::eErrorCount},
    };
    for (const Case& c : cases) {
        YWeightMap map(2, 3);
        ASSERT_GE(map.Add(0, 0, 1.0), 0);
        EXPECT_EQ(c.call(map), c.expected) << c.what;
        EXPECT_EQ(map.GetError().GetLastErrorID(), c.error) << c.what;
        EXPECT_STRNE(map.GetError().GetLastErrorString(), "") << c.what;
        // The Init cases are left out, so what the map holds after a refused Init is not laid down
        // here.
        if (c.error != YWeightMap::eErrorCount) {
            EXPECT_EQ(map.GetLinkCount(0, 0), 1) << c.what;    // nothing changed
            EXPECT_EQ(map.GetLinkCount(1, 0), 1) << c.what;
        }
    }
}

} // namespace
