/*
 * Exercises a marker attribute from its property table up to its effect on a node. A test builds a
 * YMoxObjectManager, takes markers from it and, where channels matter, attaches them to a node
 * with several take nodes. The marker type is the state the rest hinges on: setting it, copying
 * it, attaching or detaching adds or removes occlusion and IK reach channels on the take nodes,
 * and ExpectChannels counts them after such steps. The default-take getters and setters work
 * through those channels, so they need an attached marker of the fitting type.
 */
#include <gtest/gtest.h>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "scene/SceneTestSupport.h"
#include "scene/YMoxObjectManager.h"
#include "scene/attributes/AttributeTestSupport.h"
#include "scene/attributes/YMoxMarker.h"
#include "scene/node/YMoxNode.h"

namespace {

using namespace attrtest;

// Channels of every take node of the node, by data type.
void ExpectChannels(YMoxNode* node, int occlusion, int ikReach)
{
    for (int i = 0; i < node->GetTakeNodeCount(); ++i) {
        // The same three counts run on one take node after another, so the trace is what tells
        // which take failed.
        SCOPED_TRACE(node->GetTakeNodeName(i));
        EXPECT_EQ(CountByType(node->GetTakeNode(i), "Occlusion"), occlusion);
        // The two IK reach channels come and go as a pair, hence one expected number for both.
        EXPECT_EQ(CountByType(node->GetTakeNode(i), "IK Reach Translation"), ikReach);
        EXPECT_EQ(CountByType(node->GetTakeNode(i), "IK Reach Rotation"), ikReach);
    }
}

TEST(YMoxMarker, PropertyTableAndDefaults)
{
    YMoxObjectManager manager;
    YMoxMarker* marker = manager.CreateMarker();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetAttributeType(), eMoxAttributeMarker);
    // Defaults of all value types are written as doubles: the enum's first entry and the bool's
    // false both appear as 0.0.
    const PropertyRow rows[] = {
        {"Look", eValueEnum, nullptr, {0.0}, false, 0},
        {"Size", eValueDouble, nullptr, {100.0}, false, 0},
        {"Color", eValueColorRGB, nullptr, {1.0, 0.0, 0.0}, false, 0},
        {"ShowLabel", eValueBool, nullptr, {0.0}, false, 0},
        {"IKPivot", eValueVector3D, nullptr, {0.0, 0.0, 0.0}, false, 0},
    };
    ExpectPropertyTable(marker->GetProperties(), rows);
    EXPECT_STREQ(marker->GetProperties()->GetClassName(), "YMoxMarkerProperties");
    EXPECT_EQ(marker->GetMarkerType(), eMoxMarkerStandard);
    // The property holds three components; the getter supplies 1.0 as alpha. The pivot's w below
    // is filled in the same way.
    EXPECT_EQ(marker->GetColor(), YMoxColor(1.0, 0.0, 0.0, 1.0));
    EXPECT_EQ(marker->GetIKPivot(), YVector4(0.0, 0.0, 0.0, 1.0));
    std::vector<YProperty*> animatable;
    marker->GetAnimatableProperties(animatable);
    // All five rows of the table count as animatable.
    EXPECT_EQ(animatable.size(), 5u);

    // Indexed by look value. The fifth entry stands for 4, one past the last named look: the
    // setter stores it as it is, without clamping, but it has no name.
    const char* looks[] = {"Cube", "Hard Cross", "Light Cross", "Sphere", nullptr};
    YProperty* look = marker->GetProperties()->FindProperty("Look");
    for (int i = 0; i < 5; ++i) {
        marker->SetLook(i);
        EXPECT_EQ(marker->GetLook(), i);
        EXPECT_EQ(look->GetInt(), i);
        if (looks[i])
            EXPECT_STREQ(GetMarkerLookName(i), looks[i]);
        else
            EXPECT_EQ(GetMarkerLookName(i), nullptr);
    }
    EXPECT_EQ(GetMarkerLookName(-1), nullptr);
}

TEST(YMoxMarker, PlainDefinitionsAreSharedByEveryMarker)
{
    YMoxObjectManager manager;
    YMoxMarker* marker = manager.CreateMarker();
    // Sharing can only show between two property sets, so a second marker is made just for the
    // comparison.
    ExpectPlainDefinitionsShared(marker->GetProperties(), manager.CreateMarker()->GetProperties());
    EXPECT_STREQ(marker->GetProperties()->FindProperty("Look")->GetEnumLabel(3), "Sphere");
}

TEST(YMoxMarker, TypeNamesAndFlags)
{
    YMoxObjectManager manager;
    YMoxMarker* marker = manager.CreateMarker();
    // Indexed by type. Type 4 lies past the FK effector and falls back to the plain marker's name,
    // while the type flag is "Marker" for all five.
    const char* names[] = {"Marker", "OpticalMarker", "IKEffector", "FKEffector", "Marker"};
    for (int type = 0; type < 5; ++type) {
        marker->SetMarkerType(type);
        EXPECT_STREQ(marker->GetTypeName().Buffer(), names[type]);
        const YStringList flags = marker->GetTypeFlags();
        ASSERT_EQ(flags.GetCount(), 1);
        EXPECT_STREQ(flags.GetStringAt(0), "Marker");
    }
}

TEST(YMoxMarker, ChannelsFollowTheTypeOnEveryTake)
{
    YMoxObjectManager manager;
    YMoxNode* node = NodeWithTakes(manager, "Marker");
    YMoxMarker* marker = manager.CreateMarker();
    // The type is set before attaching, so here it is the attaching that must create the occlusion
    // channels.
    marker->SetMarkerType(eMoxMarkerOptical);
    (void)node->SetNodeAttribute(marker);
    ExpectChannels(node, 1, 0);
    YFCurve* occlusion = node->GetTakeNode(2)->GetOcclusion();
    ASSERT_NE(occlusion, nullptr);
    EXPECT_EQ(occlusion->GetValue(), 0.0f);
    float color[3];
    // The channel gets its own curve colour when it is created; red is 0.75 and green 0.
    ASSERT_TRUE(node->GetTakeNode(2)->GetCurveNode()->FindByDataType(YDataType::Find("Occlusion"))->GetFCurveColor(color));
    EXPECT_EQ(color[0], 0.75f);
    EXPECT_EQ(color[1], 0.0f);
    EXPECT_FALSE(node->GetMultiTake());
    // The node asks a marker for its type; an attribute of the marker type
    // that is no YMoxMarker counts as a plain marker.
    YMoxNode* effector = manager.CreateNode("Effector");
    YMoxMarker* ik = manager.CreateMarker();
    ik->SetMarkerType(eMoxMarkerIKEffector);
    (void)effector->SetNodeAttribute(ik);
    EXPECT_TRUE(effector->GetMultiLayer());
    scenetest::StandInAttribute standIn(&manager, eMoxAttributeMarker);
    (void)effector->SetNodeAttribute(&standIn);
    EXPECT_FALSE(effector->GetMultiLayer());
    EXPECT_TRUE(effector->GetMultiTake());
    (void)effector->SetNodeAttribute(nullptr);

    // From here the marker stays attached, so a type change must take out the channels of the old
    // type and add those of the new one: occlusion goes from 1 to 0 and IK reach from 0 to 1.
    marker->SetMarkerType(eMoxMarkerIKEffector);
    ExpectChannels(node, 0, 1);
    // Setting the type it already has must not add a second pair of channels.
    marker->SetMarkerType(eMoxMarkerIKEffector);
    ExpectChannels(node, 0, 1);
    marker->SetMarkerType(eMoxMarkerOptical);
    ExpectChannels(node, 1, 0);
    marker->SetMarkerType(eMoxMarkerFKEffector);
    ExpectChannels(node, 0, 0);

    // A channel already gone is skipped when the type changes.
    marker->SetMarkerType(eMoxMarkerOptical);
    YFCurveNode* root = node->GetTakeNode(1)->GetCurveNode();
    // Just one take loses its channel by hand. The others still have theirs, so the removal must
    // carry on past the gap for the counts to reach 0 everywhere.
    ASSERT_TRUE(root->DeleteChildNode(root->GetChildByDataType(YDataType::Find("Occlusion"))));
    marker->SetMarkerType(eMoxMarkerStandard);
    ExpectChannels(node, 0, 0);

    // Detaching removes them.
    marker->SetMarkerType(eMoxMarkerIKEffector);
    (void)node->SetNodeAttribute(nullptr);
    ExpectChannels(node, 0, 0);
}

TEST(YMoxMarker, DefaultTakeValuesNarrowAndAnswerZeroElsewhere)
{
    YMoxObjectManager manager;
    YMoxNode* node = NodeWithTakes(manager, "Marker");
    YMoxMarker* marker = manager.CreateMarker();
    marker->SetMarkerType(eMoxMarkerOptical);

    // Not attached: nothing to reach, so 0 and nothing stored.
    marker->SetDefaultOcclusion(0.5);
    EXPECT_EQ(marker->GetDefaultOcclusion(), 0.0);

    (void)node->SetNodeAttribute(marker);
    // The curve stores a float, and 1.1 has no exact float form, so the value read back as a
    // double is 1.100000023841858.
    marker->SetDefaultOcclusion(1.1);
    EXPECT_EQ(marker->GetDefaultOcclusion(), 1.100000023841858);
    EXPECT_EQ(node->GetTakeNode(1)->GetOcclusion()->GetValue(), 0.0f); // other takes unchanged
    // An optical marker has no IK reach channel, so this value has nowhere to go and the getter
    // answers 0.
    marker->SetDefaultIKReachTranslation(3.0);
    EXPECT_EQ(marker->GetDefaultIKReachTranslation(), 0.0);

    // The type change removes the occlusion channel together with the 1.1 stored in it, which is
    // why occlusion reads 0 below.
    marker->SetMarkerType(eMoxMarkerIKEffector);
    marker->SetDefaultIKReachTranslation(0.3);
    marker->SetDefaultIKReachRotation(0.7);
    EXPECT_EQ(marker->GetDefaultIKReachTranslation(), static_cast<double>(0.3f));
    EXPECT_EQ(marker->GetDefaultIKReachRotation(), static_cast<double>(0.7f));
    EXPECT_EQ(marker->GetDefaultOcclusion(), 0.0);

    // These two types have no channels at all, so the 2.0 written below is dropped.
    for (int type : {eMoxMarkerStandard, eMoxMarkerFKEffector}) {
        marker->SetMarkerType(type);
        marker->SetDefaultOcclusion(2.0);
        EXPECT_EQ(marker->GetDefaultIKReachTranslation(), 0.0);
        EXPECT_EQ(marker->GetDefaultOcclusion(), 0.0);
    }
}

TEST(YMoxMarker, CopyRebuildsTheChannelsOfAnAttachedMarker)
{
    YMoxObjectManager manager;
    YMoxMarker* optical = manager.CreateMarker();
    optical->SetMarkerType(eMoxMarkerOptical);
    optical->SetLook(eMoxMarkerLookSphere);
    optical->SetSize(3.0);
    optical->SetColor(YMoxColor(0.0, 1.0, 0.0));
    optical->SetShowLabel(true);
    // Differs from the default pivot, so the check after the copy can tell a pivot left alone from
    // one taken over.
    optical->SetIKPivot(YVector4(1.0, 2.0, 3.0));

    YMoxNode* node = NodeWithTakes(manager, "Target");
    YMoxMarker* attached = manager.CreateMarker();
    (void)node->SetNodeAttribute(attached);
    // The target is still a plain marker on a node, so the copy has to create the occlusion
    // channels as well as take the type.
    EXPECT_EQ(attached->Copy(*optical), attached);
    EXPECT_EQ(attached->GetMarkerType(), eMoxMarkerOptical);
    ExpectChannels(node, 1, 0);
    attached->Copy(*optical); // the same type: no second channel
    ExpectChannels(node, 1, 0);
    EXPECT_EQ(attached->GetLook(), eMoxMarkerLookSphere);
    EXPECT_EQ(attached->GetSize(), 3.0);
    EXPECT_EQ(attached->GetColor(), YMoxColor(0.0, 1.0, 0.0));
    EXPECT_TRUE(attached->GetShowLabel());
    EXPECT_EQ(attached->GetIKPivot(), YVector4(0.0, 0.0, 0.0, 1.0)); // not copied

    // Without a node there are no take nodes to give channels to, and the type is still taken
    // over.
    YMoxMarker* loose = manager.CreateMarker();
    loose->Copy(*optical);
    EXPECT_EQ(loose->GetMarkerType(), eMoxMarkerOptical);

    // CopyNode makes a marker for a node without one; its takes come from
    // the source, one occlusion channel each.
    YMoxNode* source = NodeWithTakes(manager, "Source");
    (void)source->SetNodeAttribute(optical);
    YMoxNode* copy = manager.CreateNode("Copy");
    copy->CopyNode(source);
    auto* made = dynamic_cast<YMoxMarker*>(copy->GetNodeAttribute());
    ASSERT_NE(made, nullptr);
    // The copy owns a marker of its own; sharing the source's would let a change on one node reach
    // the other.
    EXPECT_NE(made, optical);
    EXPECT_EQ(made->GetMarkerType(), eMoxMarkerOptical);
    EXPECT_EQ(copy->GetTakeNodeCount(), 3);
    ExpectChannels(copy, 1, 0);
}

} // namespace
