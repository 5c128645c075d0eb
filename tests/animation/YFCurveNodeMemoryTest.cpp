// What channels cost on the heap. The allocator is replaced in this test
// program: it counts the bytes asked for and not yet given back.
#include <gtest/gtest.h>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "object/YDataType.h"
#include "support/CountingAllocator.h"

namespace {

// Heap bytes that make() leaves alive.
template <class Make>
long long BytesOf(Make&& make)
{
    const long long before = gLiveBytes.load();
    make();
    return gLiveBytes.load() - before;
}

// A layer channel records its layer top (the channel of the base above it)
// in a few bytes of its own, not in the block of rare settings it does not
// use. Two layers of a vector channel cost two plain copies of it, the
// chain's two links (a node with a layer below keeps it in its rare block,
// under 128 bytes) and at most 16 bytes for each of the 8 layer tops.
TEST(YFCurveNodeMemory, LayerChannelsRecordTheirLayerTopsInAFewBytes)
{
    const YDataType* vector = YDataType::Find("Lcl Translation");
    YFCurveNodePtr warm(YFCurveNode::CreateForDataType(vector, "Warm"));
    warm->AddLayer(1);
    YFCurveNodePtr base(YFCurveNode::CreateForDataType(vector, "T"));
    YFCurveNodePtr copy;
    const long long copyBytes = BytesOf([&] { copy.reset(base->CloneEx(false, false, true, -1)); });
    EXPECT_EQ(copy->GetChild(0)->GetLayerTop(), copy->GetChild(0));
    const long long layerBytes = BytesOf([&] {
        base->AddLayer(1);
        base->AddLayer(2);
    });
    for (int id : {1, 2}) {
        YFCurveNode* layer = base->FindLayer(id);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->GetLayerTop(), base.get());
        ASSERT_EQ(layer->GetChildCount(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(layer->GetChild(i)->GetLayerTop(), base->GetChild(i));
    }
    std::printf("plain copy of a vector channel %lld bytes, two layers of it %lld bytes\n", copyBytes, layerBytes);
    EXPECT_LE(layerBytes - 2 * copyBytes, 2 * 128 + 8 * 16);
}


// A value written without its event allocates nothing, not even while
// delivery is held (where SetValue records a pending event): it reads back
// and counts as SetValue's, and no callback hears it.
TEST(YFCurveNodeMemory, AValueWrittenUnraisedAllocatesNothing)
{
    int heard = 0;
    const YFCurveCallback count = [](YFCurve*, YFCurveEventRecord*, void* data) { ++*static_cast<int*>(data); };
    for (bool held : {false, true}) {
        YFCurve raised, unraised;
        raised.AddChangeCallback(count, &heard);
        unraised.AddChangeCallback(count, &heard);
        raised.EnableChangeEvents(!held);
        unraised.EnableChangeEvents(!held);
        raised.SetValue(2.5f);
        heard = 0;
        const long long before = gBlocksMade.load();
        unraised.SetValueUnraised(2.5f);
        EXPECT_EQ(gBlocksMade.load() - before, 0) << held;
        EXPECT_EQ(heard, 0) << held;
        EXPECT_EQ(unraised.GetValue(), 2.5f) << held;
        EXPECT_EQ(unraised.GetChangeCounter(), raised.GetChangeCounter()) << held;
        EXPECT_EQ(unraised.GetPendingEvent().mCount, 0) << held;
        EXPECT_EQ(unraised.AreChangeEventsEnabled(), !held) << held;
        unraised.EnableChangeEvents(true);
        EXPECT_EQ(heard, 0) << held;
        raised.RemoveChangeCallback(count, &heard);
        unraised.RemoveChangeCallback(count, &heard);
    }
}

} // namespace
