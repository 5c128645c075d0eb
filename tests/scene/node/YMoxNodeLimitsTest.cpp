/*
 * Checks limits on a node's translation, rotation and scaling: their enable switches, their min
 * and max values, and the rotation flag held both in the limits and in the node's properties.
 * Setting the flag through the limits writes it on to the properties, while a write to the
 * properties alone leaves the limits' flag as it was. The first tests build limits directly on a
 * property set or on null. The later ones go through nodes from a manager and compare limits asked
 * for before and after other calls, since a node creates them on first use.
 */
#include <gtest/gtest.h>

#include "scene/YMoxObjectManager.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeLimits.h"
#include "scene/node/YMoxNodeProperties.h"

namespace {

// Compares w as well, so a value left over in the fourth component fails too.
bool Zero4(const YVector4& v) { return v.x == 0 && v.y == 0 && v.z == 0 && v.w == 0; }

TEST(YMoxNodeLimits, NewLimitsAreOffAndZeroAndClearTheNodesRotationActive)
{
    YPlugPtr<YMoxNodeProperties> set(new YMoxNodeProperties(nullptr));
    // Set to true first, so that the false expected below can only come from constructing the
    // limits.
    set->SetRotationActive(true);
    const YMoxNodeLimits limits(set.get());
    EXPECT_FALSE(set->GetRotationActive());
    EXPECT_EQ(limits.GetNodeProperties(), set.get());
    EXPECT_EQ(limits.GetNode(), nullptr); // the set's owner
    EXPECT_FALSE(limits.GetTranslationActive());
    EXPECT_FALSE(limits.GetRotationActive());
    EXPECT_FALSE(limits.GetScalingActive());
    for (const YMoxLimits* kind : {&limits.translation, &limits.rotation, &limits.scaling}) {
        // Starting from true shows that the getter really writes all three outputs.
        bool x = true, y = true, z = true;
        kind->GetMinEnable(x, y, z);
        EXPECT_FALSE(x || y || z);
        kind->GetMaxEnable(x, y, z);
        EXPECT_FALSE(x || y || z);
        EXPECT_FALSE(kind->IsAnyEnabled());
        EXPECT_TRUE(Zero4(kind->GetMin()));
        EXPECT_TRUE(Zero4(kind->GetMax()));
    }
}

TEST(YMoxNodeLimits, AnyOfTheSixSwitchesEnablesTheKind)
{
    for (int which = 0; which < 6; ++which) {
        YMoxLimits limits;
        // One switch is on per pass: which == 4 gives SetMinEnable(false, false, false) and
        // SetMaxEnable(false, true, false). Reading all six back would reveal swapped axes or a
        // min/max mix-up.
        const bool s[6] = {which == 0, which == 1, which == 2, which == 3, which == 4, which == 5};
        limits.SetMinEnable(s[0], s[1], s[2]);
        limits.SetMaxEnable(s[3], s[4], s[5]);
        EXPECT_TRUE(limits.IsAnyEnabled()) << which;
        bool got[6];
        limits.GetMinEnable(got[0], got[1], got[2]);
        limits.GetMaxEnable(got[3], got[4], got[5]);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(got[i], s[i]) << which << " " << i;
    }
    // Values alone don't enable a kind; only the switches count.
    YMoxLimits limits;
    limits.SetMin(YVector4(1, 2, 3, 4));
    limits.SetMax(YVector4(5, 6, 7, 8));
    EXPECT_FALSE(limits.IsAnyEnabled());
    EXPECT_EQ(limits.GetMin().w, 4);
    EXPECT_EQ(limits.GetMax().z, 7);
}

TEST(YMoxNodeLimits, RotationActiveWritesThroughToTheNodeAlsoFromACopy)
{
    YPlugPtr<YMoxNodeProperties> set(new YMoxNodeProperties(nullptr));
    YMoxNodeLimits limits(set.get());
    limits.SetRotationActive(true);
    EXPECT_TRUE(limits.GetRotationActive());
    EXPECT_TRUE(set->GetRotationActive());

    // The copy points to the same property set but has its own flag and values. Switching it off
    // therefore clears the shared property, while the original still reports true.
    YMoxNodeLimits copy(limits);
    copy.rotation.SetMin(YVector4(1, 1, 1, 1));
    copy.SetRotationActive(false);
    EXPECT_FALSE(set->GetRotationActive());
    EXPECT_TRUE(limits.GetRotationActive());
    EXPECT_EQ(limits.rotation.GetMin().x, 0);

    YMoxNodeLimits assigned(nullptr);
    assigned = limits;
    EXPECT_EQ(assigned.GetNodeProperties(), set.get());
    EXPECT_TRUE(assigned.GetRotationActive());

    // Limits of no node change only their flag.
    YMoxNodeLimits free(nullptr);
    free.SetRotationActive(true);
    EXPECT_TRUE(free.GetRotationActive());
    // Still false from the copy's write: assigning limits whose flag is true carried the flag over
    // without writing it to the property.
    EXPECT_FALSE(set->GetRotationActive());
    EXPECT_EQ(free.GetNode(), nullptr);
}

// A node makes its limits on first use: whether they were asked for early
// or not, the node answers and copies them the same.
TEST(YMoxNodeLimits, NodeLimitsMadeOnFirstUseAnswerAsMadeWithTheNode)
{
    for (bool early : {false, true}) {
        YMoxObjectManager manager;
        YMoxNode* node = manager.CreateNode("A");
        if (early)
            (void)node->GetLimits();
        YMoxNodeProperties* set = node->GetNodeProperties();
        EXPECT_FALSE(set->GetRotationActive()) << early;
        // The limits' flag, false, goes into the property.
        node->SetRotationActiveValue(true);
        // The value setter above changed only the property, so this call overwrites true with the
        // limits' false.
        node->CopyPivotSetToProperties();
        EXPECT_FALSE(set->GetRotationActive()) << early;
        // A node with limits of its own takes the initial ones from a copy.
        YMoxNode* other = manager.CreateNode("B");
        // Values unlike the initial ones, so the zero and false expected after CopyNode prove they
        // were replaced.
        other->GetLimits().rotation.SetMax(YVector4(7, 7, 7, 0));
        other->GetLimits().SetRotationActive(true);
        EXPECT_EQ(other->CopyNode(node), other);
        EXPECT_TRUE(Zero4(other->GetLimits().rotation.GetMax())) << early;
        EXPECT_FALSE(other->GetLimits().GetRotationActive()) << early;
        EXPECT_FALSE(other->GetNodeProperties()->GetRotationActive()) << early;
        // Switched on through the node, the flag reaches limits and property.
        node->SetRotationActive(true);
        // With early false, this is the test's first request for this node's limits. The property
        // is read afterwards because constructing limits clears it, and the flag must survive
        // that.
        EXPECT_TRUE(node->GetLimits().GetRotationActive()) << early;
        EXPECT_TRUE(set->GetRotationActive()) << early;
        EXPECT_EQ(node->GetLimits().GetNode(), node);
    }
}

// A copy takes the source's limits and rotation flag whichever of the two
// nodes made its limits: limits never asked for copy as initial ones.
TEST(YMoxNodeLimits, ACopyTakesTheLimitsWhicheverNodeMadeThem)
{
    for (bool sourceMade : {false, true}) {
        for (bool targetMade : {false, true}) {
            SCOPED_TRACE(testing::Message() << "source made " << sourceMade << ", target made " << targetMade);
            YMoxObjectManager manager;
            YMoxNode* source = manager.CreateNode("S");
            YMoxNode* target = manager.CreateNode("T");
            if (sourceMade) {
                source->GetLimits().rotation.SetMax(YVector4(7, 7, 7, 0));
                source->GetLimits().SetRotationActive(true);
            }
            if (targetMade)
                target->GetLimits().scaling.SetMin(YVector4(2, 2, 2, 0));
            // The target's property disagrees with both limits: the copy sets it.
            target->SetRotationActiveValue(true);
            // The source's property is set opposite to its limits' flag, so the result shows which
            // one the copy follows. With sourceMade true, the property is false and the flag true,
            // and the target must end up true.
            source->SetRotationActiveValue(!sourceMade);
            EXPECT_EQ(target->CopyNode(source), target);
            EXPECT_EQ(target->GetNodeProperties()->GetRotationActive(), sourceMade);
            EXPECT_EQ(target->GetLimits().GetRotationActive(), sourceMade);
            EXPECT_EQ(target->GetLimits().rotation.GetMax().x, sourceMade ? 7.0 : 0.0);
            EXPECT_TRUE(Zero4(target->GetLimits().scaling.GetMin()));
            // Unlike plain assignment, which takes over the property set pointer, copying a node
            // leaves the target's limits tied to the target.
            EXPECT_EQ(target->GetLimits().GetNode(), target);
        }
    }
}

} // namespace
