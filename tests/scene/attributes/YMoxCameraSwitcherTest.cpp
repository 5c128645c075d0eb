/*
 * Tests the attribute that selects a camera by index. It keeps two kinds of data apart: a list of
 * camera names held by the switcher, and an index stored as a "Camera Index" channel on the takes
 * of the node it is attached to. Attaching, adding a take and detaching make the channels come and
 * go, so the index is usable only while the switcher has a node and the default take has the
 * channel. Copying has to replace the names, because an index means a position in that list.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "scene/YMoxObjectManager.h"
#include "scene/attributes/AttributeTestSupport.h"
#include "scene/attributes/YMoxCameraSwitcher.h"
#include "scene/node/YMoxNode.h"

namespace {

using namespace attrtest;

// The "Camera Index" channels directly under a take node's root.
int IndexChannelCount(YMoxTakeNode* takeNode)
{
    // Counts instead of merely searching, so a channel that was added twice is noticed.
    int count = 0;
    for (const std::string& name : RootChannels(takeNode))
        count += name == "Camera Index" ? 1 : 0;
    return count;
}

YFCurve* IndexCurve(YMoxTakeNode* takeNode)
{
    YFCurveNode* root = takeNode->GetCurveNode();
    // A missing channel gives a negative index, which becomes a null curve here; the tests assert
    // on it before reading a value.
    const int index = root->FindChildByName("Camera Index");
    return index >= 0 ? root->GetChild(index)->GetFCurve() : nullptr;
}

std::vector<std::string> Names(const YMoxCameraSwitcher& switcher)
{
    // Stays within the count, because an index outside it yields null and a string must not be
    // built from null.
    std::vector<std::string> names;
    for (int i = 0; i < switcher.GetCameraNameCount(); ++i)
        names.emplace_back(switcher.GetCameraName(i));
    return names;
}

class YMoxCameraSwitcherTest : public ::testing::Test {
protected:
    // Creates the switcher here and not in an initialiser, since a fatal assertion can return from
    // this method but not from a constructor.
    void SetUp() override
    {
        switcher = manager.CreateCameraSwitcher();
        ASSERT_NE(switcher, nullptr);
    }

    // A new manager for each test, so no node or switcher carries over from one to the next.
    YMoxObjectManager manager;
    YMoxCameraSwitcher* switcher = nullptr;
};

// A new switcher has an empty type name, no flags, no animatable properties and no camera names;
// only the attribute type identifies it.
TEST_F(YMoxCameraSwitcherTest, AnswersItsTypeWithoutNameFlagsOrProperties)
{
    EXPECT_EQ(switcher->GetAttributeType(), eMoxAttributeCameraSwitcher);
    EXPECT_TRUE(switcher->GetTypeName().IsEmpty());
    EXPECT_EQ(switcher->GetTypeFlags().GetCount(), 0);
    std::vector<YProperty*> properties;
    switcher->GetAnimatableProperties(properties);
    EXPECT_TRUE(properties.empty());
    EXPECT_EQ(switcher->GetCameraNameCount(), 0);
}

// Every take of the node gets one channel starting at 1; a take added later
// too; removal deletes it once however often it runs.
TEST_F(YMoxCameraSwitcherTest, EveryTakeNodeCarriesOneCameraIndexChannel)
{
    // Starts with three takes, the default one, "Walk" and "Run", before the switcher is attached;
    // "Late" is added afterwards. The loop thus covers channels made on attaching and on adding a
    // take.
    YMoxNode* node = NodeWithTakes(manager, "Switcher");
    EXPECT_EQ(node->SetNodeAttribute(switcher), nullptr);
    YMoxTakeNode* late = node->AddTakeNode("Late");
    ASSERT_NE(late, nullptr);
    for (int i = 0; i < node->GetTakeNodeCount(); ++i) {
        SCOPED_TRACE(node->GetTakeNodeName(i));
        EXPECT_EQ(IndexChannelCount(node->GetTakeNode(i)), 1);
        ASSERT_NE(IndexCurve(node->GetTakeNode(i)), nullptr);
        EXPECT_EQ(IndexCurve(node->GetTakeNode(i))->GetValue(), 1.0f);
    }
    switcher->TakeNodeAdded(late); // found again, not duplicated
    EXPECT_EQ(IndexChannelCount(late), 1);

    // Remembers how many channels do not belong to the switcher, so the check after the removal
    // shows that only its own one went.
    const size_t others = RootChannels(late).size() - 1;
    // Called twice on purpose: the second call finds no channel and must neither fail nor delete
    // another.
    switcher->TakeNodeRemoved(late);
    switcher->TakeNodeRemoved(late);
    EXPECT_EQ(IndexChannelCount(late), 0);
    EXPECT_EQ(RootChannels(late).size(), others);
    // Detached, the switcher leaves no channel behind.
    EXPECT_EQ(node->SetNodeAttribute(nullptr), switcher);
    // Detaching handed back the switcher as the old attribute; the takes themselves stay, "Late"
    // included, but none may keep an index channel.
    for (int i = 0; i < node->GetTakeNodeCount(); ++i)
        EXPECT_EQ(IndexChannelCount(node->GetTakeNode(i)), 0) << i;
}

TEST_F(YMoxCameraSwitcherTest, DefaultIndexIsTheDefaultTakesValueTruncatedAndClamped)
{
    YMoxNode* node = NodeWithTakes(manager, "Switcher");
    (void)node->SetNodeAttribute(switcher);
    // Kept for the whole test, so the values written below go to the very curve that the switcher
    // reads.
    YFCurve* curve = IndexCurve(node->GetDefaultTakeNode());
    ASSERT_NE(curve, nullptr);
    switcher->SetDefaultCameraIndex(3);
    EXPECT_EQ(curve->GetValue(), 3.0f);
    EXPECT_EQ(switcher->GetDefaultCameraIndex(), 3);
    EXPECT_EQ(IndexCurve(node->GetTakeNode(1))->GetValue(), 1.0f); // other takes untouched

    const float inf = std::numeric_limits<float>::infinity();
    // A float outside the range of int has no defined conversion in C++, so large values and
    // infinities must be clamped first and a NaN has to become 0. The value -2.9 gives -2, which
    // tells cutting towards zero from rounding down.
    const struct {
        float value;
        int index;
    } cases[] = {
        {2.9f, 2},
        {-2.9f, -2},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {1e10f, std::numeric_limits<int>::max()},
        {inf, std::numeric_limits<int>::max()},
        {-1e10f, std::numeric_limits<int>::min()},
        {-inf, std::numeric_limits<int>::min()},
    };
    for (const auto& c : cases) {
        // Writes to the curve directly, because the switcher's own setter takes an integer and
        // could not store a fraction, a NaN or an infinity.
        curve->SetValue(c.value);
        EXPECT_EQ(switcher->GetDefaultCameraIndex(), c.index) << c.value;
    }
}

// Without a node, or without the channel on the default take, the index
// reads 0 and a write stores nothing.
TEST_F(YMoxCameraSwitcherTest, DefaultIndexWithoutNodeOrChannelIsZeroAndStoresNothing)
{
    // No node yet: the value 4 is dropped, not kept for a later attachment.
    switcher->SetDefaultCameraIndex(4);
    EXPECT_EQ(switcher->GetDefaultCameraIndex(), 0);

    YMoxNode* node = manager.CreateNode("Switcher");
    (void)node->SetNodeAttribute(switcher);
    YMoxTakeNode* takeNode = node->GetDefaultTakeNode();
    // Takes the channel away while the switcher stays attached, which leaves a node and a default
    // take but nowhere to store the index.
    switcher->TakeNodeRemoved(takeNode);
    const size_t channels = RootChannels(takeNode).size();
    switcher->SetDefaultCameraIndex(4);
    EXPECT_EQ(switcher->GetDefaultCameraIndex(), 0);
    // An unchanged count shows that the write did not create the channel again.
    EXPECT_EQ(RootChannels(takeNode).size(), channels);
}

TEST_F(YMoxCameraSwitcherTest, CameraNamesKeepTheirOrderAndAnswerNothingOutOfRange)
{
    EXPECT_EQ(switcher->AddCameraName("Producer Perspective"), 0);
    EXPECT_EQ(switcher->AddCameraName("Camera01"), 1);
    // A null name is stored as an empty one and still takes an index, so later names are not
    // shifted.
    EXPECT_EQ(switcher->AddCameraName(nullptr), 2);
    EXPECT_EQ(Names(*switcher), (std::vector<std::string>{"Producer Perspective", "Camera01", ""}));
    // One below the first index and one past the last of three names.
    for (int index : {-1, 3})
        EXPECT_EQ(switcher->GetCameraName(index), nullptr) << index;
    switcher->ClearCameraNames();
    EXPECT_EQ(switcher->GetCameraNameCount(), 0);
    // Clearing also restarts the numbering, so the next name gets 0 and not 3.
    EXPECT_EQ(switcher->AddCameraName("Camera02"), 0);
}

// A copy names the same cameras at the same indices as its source, also
// when it held names before and when it comes through a node copy.
TEST_F(YMoxCameraSwitcherTest, CopyReplacesTheNamesSoIndicesKeepTheirCamera)
{
    YMoxCameraSwitcher* source = manager.CreateCameraSwitcher();
    (void)source->AddCameraName("Camera01");
    (void)source->AddCameraName("Camera02");
    (void)switcher->AddCameraName("Old");
    // If the copy appended instead, "Old" would stay at 0 and "Camera01" would move to 1, so a
    // stored index would select the wrong camera.
    EXPECT_EQ(switcher->Copy(*source), switcher);
    EXPECT_EQ(Names(*switcher), Names(*source));
    // Copying onto itself must keep the names; clearing the list before reading the source would
    // empty both.
    EXPECT_EQ(switcher->Copy(*switcher), switcher);
    EXPECT_EQ(Names(*switcher), Names(*source));

    YMoxNode* from = manager.CreateNode("From");
    YMoxNode* to = manager.CreateNode("To");
    (void)from->SetNodeAttribute(source);
    YMoxCameraSwitcher* target = manager.CreateCameraSwitcher();
    (void)target->AddCameraName("Stale");
    (void)to->SetNodeAttribute(target);
    // Both nodes already have a switcher. The copy keeps the target's own object, as the next
    // check shows, and replaces only the names in it, so "Stale" is gone.
    to->CopyNode(from);
    EXPECT_EQ(to->GetNodeAttribute(), target);
    EXPECT_EQ(Names(*target), Names(*source));
}

} // namespace
