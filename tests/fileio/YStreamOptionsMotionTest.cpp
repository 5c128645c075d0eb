// The motion-capture options: time frame, options, target ownership.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>

#include "fileio/YStreamOptionsMotion.h"
#include "kernel/YTime.h"
#include "object/YObject.h"
#include "object/YPlugHold.h"
#include "scene/YMoxObjectManager.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"

namespace {

using M = YStreamOptionsMotion;

// Checks the motion-capture options: the indexed option values, the time mode with its frame rate
// and period, and the target that the options may own or borrow. The first tests work on plain
// options, while the later ones use a fixture with an object manager to see which nodes survive. A
// target is either a node or another object, and an ownership flag set with it decides whether
// Reset and destruction take it away. Copies share the target without owning it, and a target that
// has gone elsewhere reads as null. The callback answers a fixed number by which a copied callback
// can be recognised.
int AnswerFive(const char*, const char*, const char*, const char*, const char*, int) { return 5; }

TEST(YStreamOptionsMotion, NewOptionsAreUnsetWithTheDefaultTimeMode)
{
    const std::unique_ptr<M> options = M::Create();
    ASSERT_NE(options, nullptr);
    // Unset is a value of its own, so code reading an option can tell one that was never set from
    // one set to 0.
    for (int i = 0; i < M::kOptionCount; ++i)
        EXPECT_EQ(options->GetOption(i), M::kUnset) << i;
    EXPECT_EQ(options->GetFrameCount(), 0);
    EXPECT_EQ(options->GetStartTime().Get(), 0);
    EXPECT_EQ(options->GetTargetNode(), nullptr);
    EXPECT_TRUE(options->GetText().IsEmpty());
    EXPECT_EQ(options->GetTimeMode(), GetDefaultTimeMode());
    EXPECT_EQ(options->GetFrameRate(), GetFrameRate(GetDefaultTimeMode()));
    EXPECT_STREQ(options->GetClassName(), "YStreamOptionsMotion");
    EXPECT_TRUE(options->IsA(YStreamOptions::StaticClassId()));
}

TEST(YStreamOptionsMotion, OptionNamesAndIndexChecks)
{
    const char* const kNames[] = {
        "Translation", "Rotation", "Scaling", "UnusedSegments", "ImportAsOpticalSegments",
        "ImportExactZeroAsOccluded", "ImportSetOccludedToLastValidPosition", "ImportActorPrefix",
        "ImportCreateReferenceNode", "ImportDummyNodes", "ImportLimits", "ExportGapsAsValidData",
        "ExportC3DRealFormat", "ExportFromGlobalPosition", "ExportRequireSingleRootNode", "ExportFrameRate",
        "ExportFrameRange", "RenameDuplicateNames",
    };
    M options;
    for (int i = 0; i < M::kOptionCount; ++i) {
        EXPECT_STREQ(M::GetOptionName(i), kNames[i]);
        // Writes 0 and 1 by turns, so a later stray write or a shifted index shows up in the
        // second loop.
        EXPECT_EQ(options.SetOption(i, i % 2), i);
    }
    // Marks the frame count with a known value, to be found unchanged after the writes with bad
    // indices.
    options.SetFrameCount(7);
    // Includes the index just past the last option and the extremes, so a check of only one bound
    // would fail.
    for (int bad : {-1, int(M::kOptionCount), M::kOptionCount + 1, INT_MIN, INT_MAX}) {
        EXPECT_TRUE(M::GetOptionName(bad).IsEmpty()) << bad;
        EXPECT_EQ(options.SetOption(bad, 1), bad);
        EXPECT_EQ(options.GetOption(bad), M::kUnset) << bad;
    }
    for (int i = 0; i < M::kOptionCount; ++i)
        EXPECT_EQ(options.GetOption(i), i % 2) << i;
    EXPECT_EQ(options.GetFrameCount(), 7);

    // A negative count is stored as 0 and not refused.
    options.SetFrameCount(-5);
    EXPECT_EQ(options.GetFrameCount(), 0);
    options.SetText(nullptr);
    // A null text must leave a valid empty string behind, hence both checks.
    EXPECT_TRUE(options.GetText().IsOk() && options.GetText().IsEmpty());
}

// One call of SetTimeMode and what it should lead to. Mode 0 with a rate looks for a table mode
// close to that rate and otherwise stays 0 with the given rate, while mode 0 with rate 0 gives the
// default mode. The want fields are not used when the call is refused.
struct TimeModeCase {
    int mode;
    double rate;
    bool accepted;
    int wantMode;     // -1: a mode whose rate lies within the tolerance of the rate
    double wantRate;  // 0: the mode's rate
    int64_t wantPeriod; // 0: the mode's frame period
};

TEST(YStreamOptionsMotion, TimeModeAndRateTable)
{
    const double kNan = std::numeric_limits<double>::quiet_NaN();
    const double kInf = std::numeric_limits<double>::infinity();
    const int64_t kSecond = YTime::kTicksPerSecond;
    // The first row shows that a named mode ignores the rate: PAL with 99.0 still has PAL's own
    // rate. For 7.5 no mode is close enough, so a frame lasts 2/15 of a second. The last row asks
    // for two frames per tick, which makes a frame of half a tick, cut down to nothing and so
    // refused.
    const TimeModeCase kCases[] = {
        {YTime::ePal, 99.0, true, YTime::ePal, 0, 0},
        {YTime::eFrames23976, 0.0, true, YTime::eFrames23976, 0, 0},
        {0, 29.9705, true, -1, 29.9705, 0},
        {0, 7.5, true, 0, 7.5, kSecond * 2 / 15},
        {0, 0.0, true, GetDefaultTimeMode(), 0, 0},
        // A frame of one tick (1.5 cut down), and a slow rate whose frame fits.
        {0, double(kSecond) / 1.5, true, 0, double(kSecond) / 1.5, 1},
        {0, 1e-8, true, 0, 1e-8, int64_t(double(kSecond) * 1e8)},
        // Refused: modes outside the table, rates without a usable frame.
        {14, 0.0, false, 0, 0, 0},
        {-1, 25.0, false, 0, 0, 0},
        {INT_MAX, 0.0, false, 0, 0, 0},
        {0, kNan, false, 0, 0, 0},
        {0, kInf, false, 0, 0, 0},
        {0, -kInf, false, 0, 0, 0},
        {0, -24.0, false, 0, 0, 0},
        {0, 1e-9, false, 0, 0, 0},
        {0, double(kSecond) * 2.0, false, 0, 0, 0},
    };
    for (const TimeModeCase& c : kCases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " rate " << c.rate);
        M options;
        // Starts from 48 frames so that a refused call can be seen to leave both mode and rate as
        // they were.
        ASSERT_TRUE(options.SetTimeMode(YTime::eFrames48, 0.0));
        EXPECT_EQ(options.SetTimeMode(c.mode, c.rate), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(options.GetTimeMode(), YTime::eFrames48);
            EXPECT_EQ(options.GetFrameRate(), 48.0);
            continue;
        }
        if (c.wantMode >= 0)
            EXPECT_EQ(options.GetTimeMode(), c.wantMode);
        else
            EXPECT_NEAR(GetFrameRate(options.GetTimeMode()), c.rate, M::kFrameRateTolerance);
        // The rate asked for is kept exactly, even when a table mode was matched: 29.9705 reads
        // back as 29.9705 and not as the mode's own rate.
        EXPECT_EQ(options.GetFrameRate(), c.wantRate != 0 ? c.wantRate : GetFrameRate(options.GetTimeMode()));
        // A custom period is worked out in floating point, so it may be off by one tick plus a
        // tiny relative error. Otherwise the period must equal the mode's, also for the matched
        // 29.9705.
        if (c.wantPeriod != 0)
            EXPECT_NEAR(double(options.GetFramePeriod().Get()), double(c.wantPeriod), 1.0 + double(c.wantPeriod) * 1e-12);
        else
            EXPECT_EQ(options.GetFramePeriod().Get(), YTime::GetFramePeriod(options.GetTimeMode()));
    }
}

class YStreamOptionsMotionTarget : public ::testing::Test {
protected:
    // Looks the node up by name, so a test can ask whether it still exists without touching a
    // pointer that may be stale. The names within one test must therefore differ.
    bool Held(const char* name) { return manager.FindNode(name, 0) != nullptr; }

    YMoxObjectManager manager;
};

TEST_F(YStreamOptionsMotionTarget, OwnerDestroysTheTargetOnResetACopyNever)
{
    YMoxNode* skeleton = manager.CreateNode("Skeleton");
    M owner;
    owner.SetTargetNode(skeleton, true);
    owner.SetMessageCallback(&AnswerFive);
    owner.SetOption(M::eRotation, 1);
    owner.SetText("kept");
    M copy;
    copy = owner;
    EXPECT_EQ(copy.GetTargetNode(), skeleton);
    EXPECT_FALSE(copy.IsTargetOwned());
    EXPECT_EQ(copy.GetOption(M::eRotation), 1);
    EXPECT_STREQ(copy.GetText(), "kept");
    EXPECT_EQ(copy.Message("t", "x", "Ok", nullptr, nullptr, 0), 5);

    // Resetting the copy drops its target but leaves the node alive, as ownership stayed behind.
    // The copy is then assigned again so that it refers to the node when the owner destroys it.
    copy.Reset();
    EXPECT_TRUE(Held("Skeleton"));
    copy = owner;
    owner.Reset();
    EXPECT_FALSE(Held("Skeleton"));
    // The copy sees that the node is gone instead of keeping a dangling pointer.
    EXPECT_EQ(copy.GetTargetNode(), nullptr);
}

TEST_F(YStreamOptionsMotionTarget, DestructionDestroysAnOwnedTargetOnly)
{
    YMoxNode* owned = manager.CreateNode("Owned");
    YMoxNode* borrowed = manager.CreateNode("Borrowed");
    {
        // The inner block ends the life of both options while the manager is still there to be
        // asked about the nodes.
        M a;
        M b;
        a.SetTargetNode(owned, true);
        b.SetTargetNode(borrowed, false);
    }
    EXPECT_FALSE(Held("Owned"));
    EXPECT_TRUE(Held("Borrowed"));
}

TEST_F(YStreamOptionsMotionTarget, ATargetDestroyedElsewhereReadsNull)
{
    YMoxNode* node = manager.CreateNode("Gone");
    M options;
    options.SetTargetNode(node, true);
    // The manager destroys the node although the options claim to own it. They must notice this,
    // or the Reset below would destroy it a second time.
    ASSERT_TRUE(manager.DestroyNode(node, false));
    EXPECT_EQ(options.GetTargetNode(), nullptr);
    options.Reset(); // nothing left to destroy: the sanitizers watch
    EXPECT_FALSE(options.IsTargetOwned());
}

// A target whose property set is kept alive past the node by a hold: the
// set's cell still holds it, but it names no node any more, and neither
// does the options' target.
TEST_F(YStreamOptionsMotionTarget, ATargetGoneWhileItsSetIsHeldReadsNull)
{
    YMoxNode* node = manager.CreateNode("Gone");
    M options;
    options.SetTargetNode(node, false);
    // Keeps the property set alive after its node is destroyed, so the test does not pass merely
    // because the set is gone.
    YPlugHold hold(node->GetNodeProperties());
    ASSERT_TRUE(manager.DestroyNode(node, false));
    EXPECT_EQ(options.GetTargetNode(), nullptr);
}

TEST_F(YStreamOptionsMotionTarget, AssigningTheOwnedTargetBackKeepsIt)
{
    YMoxNode* node = manager.CreateNode("Kept");
    M owner;
    owner.SetTargetNode(node, true);
    M copy;
    copy = owner;
    // The copy does not own the node, yet the assignment must neither clear the owner's flag nor
    // destroy the node, because the target is the same on both sides.
    owner = copy;
    EXPECT_EQ(owner.GetTargetNode(), node);
    EXPECT_TRUE(owner.IsTargetOwned());
    EXPECT_TRUE(Held("Kept"));
    // Another target replaces an owned one without destroying it.
    owner.SetTargetNode(nullptr, true);
    // Null cannot be owned, even when the caller passes true. The node now belongs to the manager
    // alone, so the Reset after this has nothing to destroy.
    EXPECT_FALSE(owner.IsTargetOwned());
    owner.Reset();
    EXPECT_TRUE(Held("Kept"));
}

// Any object may be the target; owned, nothing but the options holds it, so
// they release it on Reset, on destruction and when another target replaces
// it. A borrowed one is never released, and a copy never owns.
TEST_F(YStreamOptionsMotionTarget, AnOwnedObjectTargetIsReleasedByItsOptionsOnly)
{
    YObject* owned = new YObject();
    YObject* borrowed = new YObject();
    // These references watch the objects without keeping them alive, so the test can ask about an
    // object after its release.
    const YPlugRef ownedRef(owned);
    const YPlugRef borrowedRef(borrowed);
    {
        M owner;
        owner.SetTargetObject(owned, true);
        EXPECT_EQ(owner.GetTargetObject(), owned);
        EXPECT_EQ(owner.GetTargetNode(), nullptr);
        EXPECT_TRUE(owner.IsTargetOwned());
        M copy;
        copy = owner;
        EXPECT_EQ(copy.GetTargetObject(), owned);
        EXPECT_FALSE(copy.IsTargetOwned());
        copy.Reset();
        EXPECT_TRUE(ownedRef.IsValid());

        M other;
        other.SetTargetObject(borrowed, false);
        other.SetTargetObject(nullptr, false);
        EXPECT_TRUE(borrowedRef.IsValid());
        // Locals are destroyed in reverse order: other, then copy, then owner. The copy leaves the
        // object alone and the owner releases it.
        copy = owner;
    }
    // The owner went first: the copy made later saw the object go.
    EXPECT_FALSE(ownedRef.IsValid());
    // Stops the test if the borrowed object has gone, because the Release below would then act on
    // a dead pointer. The test created that object and has to release it itself.
    ASSERT_TRUE(borrowedRef.IsValid());
    borrowed->Release();
}

TEST_F(YStreamOptionsMotionTarget, ANodeTargetReplacesAnOwnedObjectAndReleasesIt)
{
    YObject* object = new YObject();
    const YPlugRef ref(object);
    YMoxNode* node = manager.CreateNode("Node");
    M options;
    options.SetTargetObject(object, true);
    // An owned object is released when a node takes its place. An owned node, by contrast,
    // survives being replaced, since the manager still holds it.
    options.SetTargetNode(node, false);
    EXPECT_FALSE(ref.IsValid());
    EXPECT_EQ(options.GetTargetObject(), nullptr);
    EXPECT_EQ(options.GetTargetNode(), node);
    // Setting an object target clears the node target as well, even when the object is null, so at
    // most one of the two is set.
    options.SetTargetObject(nullptr, true);
    EXPECT_EQ(options.GetTargetNode(), nullptr);
    EXPECT_TRUE(Held("Node"));
}

TEST_F(YStreamOptionsMotionTarget, AnObjectReleasedElsewhereReadsNull)
{
    YObject* object = new YObject();
    M options;
    options.SetTargetObject(object, false);
    object->Release();
    EXPECT_EQ(options.GetTargetObject(), nullptr);
}

} // namespace
