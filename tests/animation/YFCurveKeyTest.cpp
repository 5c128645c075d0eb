// Curve keys: record encodings, storage blocks, settings and change events.
#include <gtest/gtest.h>

#include <vector>

#include "animation/YFCurve.h"

namespace {

constexpr int64_t kSecond = YTime::kTicksPerSecond;

TEST(YFCurveKeyTest, KeyIsAFortyByteRecord)
{
    // Forty bytes is what lets 25 keys, 1,000 bytes, fit in 1,024. The storage tests below count
    // on 25 keys a block.
    EXPECT_EQ(sizeof(YFCurveKey), 40u);
    EXPECT_LE(25 * sizeof(YFCurveKey), 1024u);
}

TEST(YFCurveKeyTest, DataWordsAreScaledAndClamped)
{
    struct Case {
        int index;
        float value;
        int16_t word;
        float read;
    };
    // The expected words are the value times about 9,999, the inverse of 0.00010001, with the
    // fraction dropped: 0.5 gives 4999.5 and is stored as 4999, -2.5 gives -24997.5 and is stored
    // as -24997. Parts 2 and 3 are clamped first, so 1.0 becomes 0.99 and is stored as 9899.
    const Case cases[] = {
        {2, 1.0f, 9899, 9899 * 0.00010001f},      // clamped to 0.99
        {3, 0.0f, 1, 0.00010001f},                // clamped to the smallest weight
        {2, 1.0f / 3.0f, 3333, 0.33333334f},
        {3, 0.5f, 4999, 4999 * 0.00010001f},
        {4, -2.5f, -24997, -24997 * 0.00010001f}, // velocities are not clamped
        {5, 3.0f, 29997, 29997 * 0.00010001f},
        {4, 4.0f, static_cast<int16_t>(39996 - 65536), (39996 - 65536) * 0.00010001f}, // low 16 bits
    };
    for (const Case& c : cases) {
        YFCurveKey key;
        // For the velocity 4.0 the product 39996 does not fit int16_t. The word wraps to 39996 -
        // 65536 = -25540 and reads back as about -2.55.
        key.SetDataFloat(c.index, c.value);
        EXPECT_EQ(key.GetDataWord(c.index), c.word) << c.index << " " << c.value;
        EXPECT_EQ(key.GetDataFloat(c.index), c.read) << c.index << " " << c.value;
    }
    YFCurveKey key;
    // Parts 0 and 1 are kept as plain floats, neither scaled nor clamped, so they come back
    // exactly.
    key.SetDataFloat(0, 2.5f);
    key.SetDataFloat(1, -7.0f);
    EXPECT_EQ(key.GetDataFloat(0), 2.5f);
    EXPECT_EQ(key.GetDataFloat(1), -7.0f);
}

TEST(YFCurveKeyTest, BecomingCubicResetsWeightsAndVelocities)
{
    YFCurveKey key;
    // A linear key whose weights and velocities differ from the defaults, so that becoming cubic
    // has something to reset. The 3333 expected below is the stored form of a weight of one third.
    key.Set(YTime(0), 1.0f, YFCurveKey::eInterpolationLinear, 0, 0, 0, YFCurveKey::eWeightedAll, 0.5f, 0.6f, 1.0f,
            2.0f);
    key.SetTangentVelocityMode(YFCurveKey::eVelocityAll);
    key.SetInterpolation(YFCurveKey::eInterpolationCubic);
    EXPECT_EQ(key.GetTangentWeightMode(), 0u);
    EXPECT_EQ(key.GetTangentVelocityMode(), 0u);
    EXPECT_EQ(key.GetDataWord(2), 3333);
    EXPECT_EQ(key.GetDataWord(3), 3333);
    EXPECT_EQ(key.GetDataWord(4), 0);
    EXPECT_EQ(key.GetDataWord(5), 0);
    // Already cubic: nothing is reset.
    key.SetTangentWeightMode(YFCurveKey::eWeightedRight);
    // A weight of 0.5, stored as 4999. The reset belongs to the change into cubic; if it ran on
    // each call, this word would be back at 3333.
    key.SetDataFloat(2, 0.5f);
    key.SetInterpolation(YFCurveKey::eInterpolationCubic);
    EXPECT_EQ(key.GetTangentWeightMode(), uint32_t(YFCurveKey::eWeightedRight));
    EXPECT_EQ(key.GetDataWord(2), 4999);
}

TEST(YFCurveKeyTest, SetKeepsVelocityFlagsAndClearsDisplayBits)
{
    YFCurveKey key;
    key.SetInterpolation(YFCurveKey::eInterpolationCubic);
    // Set takes a weight mode but no velocity mode, so the one given here has to survive it, while
    // the display bits set next must not.
    key.SetTangentVelocityMode(YFCurveKey::eVelocityRight);
    key.SetDisplayBits(0x300000);
    key.Set(YTime(5), 2.0f, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentUser, 1.0f, 2.0f,
            YFCurveKey::eWeightedNextLeft, 0.2f, 0.4f, 0.0f, 0.0f);
    EXPECT_EQ(key.GetTangentVelocityMode(), uint32_t(YFCurveKey::eVelocityRight));
    EXPECT_EQ(key.GetDisplayBits(), 0u);
    // Compares the whole word: the cubic and user-tangent bits, the weight mode passed to Set and
    // the velocity mode kept from before. A stray bit anywhere fails.
    EXPECT_EQ(key.GetFlags(), 0x08u | 0x400u | 0x02000000u | 0x10000000u);
    EXPECT_EQ(key.GetTime().Get(), 5);
}

TEST(YFCurveKeyTest, TcbValuesShareTheWeightWords)
{
    YFCurveKey key;
    key.SetTCB(YTime(1), 3.0f, 0.25f, -0.5f, 0.75f);
    // SetTCB sets the interpolation bit along with the tangent mode, so no separate
    // SetInterpolation call is needed.
    EXPECT_EQ(key.GetFlags(), 0x08u | 0x200u);
    EXPECT_EQ(key.GetDataDirect(0), 0.25f);
    EXPECT_EQ(key.GetDataDirect(1), -0.5f);
    // 0.75 must come back exactly. As a scaled word it would be 7499 and read as about 0.74997, so
    // this value is held as a full float and is read with GetDataDirect, not GetDataFloat.
    EXPECT_EQ(key.GetDataDirect(2), 0.75f);
}

TEST(YFCurveKeyTest, SelectionAndEditFlags)
{
    YFCurveKey key;
    key.SetFlags(0x000E0000);
    // Selecting clears the three bits of 0x000E0000 as well as setting 0x00010000.
    key.SetSelected(true);
    EXPECT_EQ(key.GetFlags(), 0x00010000u);
    key.SetEditFlag(true);
    EXPECT_TRUE(key.GetEditFlag());
    // Deselecting also drops the edit flag, though that was set by its own call, so the word ends
    // at 0.
    key.SetSelected(false);
    EXPECT_EQ(key.GetFlags(), 0u);
    key.SetBreak(true);
    EXPECT_TRUE(key.GetBreak());
    EXPECT_EQ(key.GetTangentMode(), 0x800u);
}

TEST(YFCurveKeyTest, CurveFormsAddressTheKeyAtTheIndex)
{
    YFCurve curve;
    curve.KeyAppend(YTime(0), 1.0f);
    curve.KeyAppend(YTime(kSecond), 2.0f);
    curve.KeySet(1, YTime(kSecond), 2.0f, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentUser, 1.5f, -2.0f);
    curve.KeyMulDerivatives(1, 2.0f);
    EXPECT_EQ(curve.KeyGetDataFloat(1, 0), 3.0f);
    EXPECT_EQ(curve.KeyGetDataFloat(1, 1), -4.0f);
    EXPECT_EQ(curve.KeyGetDataPointer(1), &curve.GetKey(1).GetDataPointer()[0]);
    // Clears time, value and flags but leaves the data, so part 0 still holds the 3.0 made from
    // 1.5 * 2. It also puts key 1 at time 0, level with key 0, so a caller has to give it a new
    // time to keep the keys in order.
    curve.KeyInit(1);
    EXPECT_EQ(curve.KeyGetValue(1), 0.0f);
    EXPECT_EQ(curve.KeyGetTime(1).Get(), 0);
    EXPECT_EQ(curve.GetKey(1).GetFlags(), 0u);
    EXPECT_EQ(curve.KeyGetDataFloat(1, 0), 3.0f); // the data stay
}

TEST(YFCurveKeyTest, NewCurveDefaults)
{
    YFCurve curve;
    EXPECT_EQ(curve.KeyGetCount(), 0);
    EXPECT_EQ(curve.GetValue(), 0.0f);
    EXPECT_EQ(curve.GetColor()[0], 1.0f);
    EXPECT_EQ(curve.GetColor()[1], 1.0f);
    EXPECT_EQ(curve.GetColor()[2], 1.0f);
    EXPECT_EQ(curve.GetPreExtrapolation(), 1);
    EXPECT_EQ(curve.GetPostExtrapolation(), 1);
    EXPECT_EQ(curve.GetPreExtrapolationCount(), 0);
    EXPECT_EQ(curve.GetPostExtrapolationCount(), 0);
    EXPECT_FALSE(curve.IsCacheValid());
    EXPECT_TRUE(curve.KeyCheckStorage());
    EXPECT_EQ(YFCurve::GetMinimumKeyStep().Get(), 461861);
    // A null colour has to be accepted; all that is asked is that the call returns.
    curve.SetColor(nullptr);
    const float red[3] = {1.0f, 0.0f, 0.0f};
    curve.SetColor(red);
    EXPECT_EQ(curve.GetColor()[1], 0.0f);
}

TEST(YFCurveKeyTest, GrowingAllocatesBlocksAndTableSteps)
{
    // The byte count is shared by all curves, so the checks work with the difference from what is
    // in use at the start.
    const int64_t before = YFCurve::GetKeyMemory();
    const int64_t step = 256; // 64 entries of 4 bytes, whatever a pointer takes
    {
        YFCurve curve;
        // A single key already takes a whole table step: 64 entries for blocks of 25 keys give a
        // capacity of 1,600, and 1,024 + 256 bytes are counted.
        curve.KeyGrow(1);
        EXPECT_EQ(curve.GetCapacity(), 1600);
        EXPECT_EQ(curve.GetLastBlock(), 0);
        EXPECT_EQ(YFCurve::GetKeyMemory() - before, 1024 + step);
        // The first block is short until a second one is needed; whole
        // blocks stay where they are as the table grows.
        curve.KeyGrow(26);
        EXPECT_EQ(curve.GetLastBlock(), 1);
        EXPECT_EQ(YFCurve::GetKeyMemory() - before, 2 * 1024 + step);
        const YFCurveKey* first = curve.GetBlock(0);
        const YFCurveKey* second = curve.GetBlock(1);
        // Keys 0 to 1,599 fill blocks 0 to 63, so one more needs block 64 and a second table step:
        // 65 blocks, 128 entries and a capacity of 3,200.
        curve.KeyGrow(1601);
        EXPECT_EQ(curve.GetCapacity(), 3200);
        EXPECT_EQ(curve.GetLastBlock(), 64);
        EXPECT_EQ(curve.GetBlock(0), first);
        EXPECT_EQ(curve.GetBlock(1), second);
        EXPECT_EQ(YFCurve::GetKeyMemory() - before, 65 * 1024 + 2 * step);
        EXPECT_TRUE(curve.KeyCheckStorage());
        curve.KeyShrink(); // no keys: everything goes
        EXPECT_EQ(curve.GetCapacity(), 0);
        EXPECT_EQ(curve.GetLastBlock(), -1);
        EXPECT_EQ(YFCurve::GetKeyMemory(), before);
        // Leaves storage in place at the end of the scope, so the last check also covers what the
        // destructor gives back.
        curve.KeyGrow(10);
    }
    EXPECT_EQ(YFCurve::GetKeyMemory(), before);
}

TEST(YFCurveKeyTest, AppendingPastManyBlocksKeepsEarlierKeys)
{
    YFCurve curve;
    for (int i = 0; i < 3300; ++i)
        ASSERT_EQ(curve.KeyAppend(YTime(i * kSecond), static_cast<float>(i)), i);
    // A full table doubles: 1,600, 3,200, then 6,400 keys.
    EXPECT_EQ(curve.GetCapacity(), 6400);
    for (int i = 0; i < 3300; ++i) {
        ASSERT_EQ(curve.KeyGetValue(i), static_cast<float>(i));
        ASSERT_EQ(curve.KeyGetTime(i).Get(), i * kSecond);
    }
    EXPECT_TRUE(curve.KeyCheckStorage());
    // Shrinking to fewer keys frees the blocks and the surplus table steps.
    ASSERT_TRUE(curve.KeyRemove(100, 3299));
    // The removed range includes its end, which leaves keys 0 to 99: four blocks of 25, the last
    // at index 3, and one table step of 1,600.
    curve.KeyShrink();
    EXPECT_EQ(curve.KeyGetCount(), 100);
    EXPECT_EQ(curve.GetLastBlock(), 3);
    EXPECT_EQ(curve.GetCapacity(), 1600);
    EXPECT_TRUE(curve.KeyCheckStorage());
    EXPECT_EQ(curve.KeyGetValue(99), 99.0f);
    // Growing a table by many steps at once keeps what was asked for.
    curve.KeyGrow(20000);
    // 20,000 / 1,600 is 12.5, rounded up to 13 steps: 13 * 1,600 = 20,800. Doubling from 1,600, as
    // appending does, would have reached 25,600.
    EXPECT_EQ(curve.GetCapacity(), 20800);
}

TEST(YFCurveKeyTest, SetRecordRefusesToBreakTheOrder)
{
    YFCurve curve;
    for (int i = 0; i < 3; ++i)
        curve.KeyAppend(YTime(i * kSecond), 0.0f);
    // A copy: changes to it reach the curve only through KeySetRecord.
    YFCurveKey record = curve.KeyGet(1);
    record.SetTime(YTime(2 * kSecond));
    // 1 reports a refusal and 0 success. The time must lie strictly between the neighbours at 0
    // and 2 seconds, so a time equal to either one is refused.
    EXPECT_EQ(curve.KeySetRecord(1, record), 1);
    record.SetTime(YTime(0));
    EXPECT_EQ(curve.KeySetRecord(1, record), 1);
    record.SetTime(YTime(kSecond / 2));
    record.SetValue(4.0f);
    EXPECT_EQ(curve.KeySetRecord(1, record), 0);
    EXPECT_EQ(curve.KeyGetValue(1), 4.0f);
}

// Records every delivery.
struct Log {
    // Holds copies, so the tests can look at a record after its delivery is over. The log must
    // outlive the curves it is registered with or be removed from them first.
    std::vector<YFCurveEventRecord> records;
    static void Callback(YFCurve*, YFCurveEventRecord* record, void* data)
    {
        static_cast<Log*>(data)->records.push_back(*record);
    }
};

TEST(YFCurveKeyTest, HeldEventsAreMergedIntoOneDelivery)
{
    Log log; // outlives the curve, which reports its destruction
    YFCurve curve;
    for (int i = 0; i < 5; ++i)
        curve.KeyAppend(YTime(i * kSecond), 0.0f);
    // Added after the keys, so the log starts empty whatever the appends do.
    curve.AddChangeCallback(Log::Callback, &log);
    curve.BeginKeyChanges();
    curve.KeySetValue(3, 1.0f);
    curve.RaiseChangeEvent(YFCurve::eEventKeys, 1);
    curve.KeySetValue(4, 1.0f);
    EXPECT_TRUE(log.records.empty());
    // Turning events on ends the hold and delivers what it gathered, so a caller may use it in
    // place of EndKeyChanges.
    curve.EnableChangeEvents(true);
    ASSERT_EQ(log.records.size(), 1u);
    // The count adds up the three events, the types are combined bit by bit (2048 from the value
    // changes, 16 from the keys event), and the indices 3, 1 and 4 widen to the span 1 to 4.
    EXPECT_EQ(log.records[0].mCount, 3);
    EXPECT_EQ(log.records[0].mType, 16u | 2048u);
    EXPECT_EQ(log.records[0].mFirstIndex, 1);
    EXPECT_EQ(log.records[0].mLastIndex, 4);
    EXPECT_EQ(curve.GetPendingEvent().mCount, 0);
    // Delivering again with nothing pending calls nobody.
    curve.BeginKeyChanges();
    curve.EndKeyChanges();
    EXPECT_EQ(log.records.size(), 1u);
}

TEST(YFCurveKeyTest, ChangesHeldBeforeAnyCallbackReachTheFirstOne)
{
    Log log;
    YFCurve curve;
    curve.RemoveChangeCallback(Log::Callback, &log); // none yet: nothing
    curve.ResetEventRecord();
    curve.SetValue(1.0f); // delivered to nobody: nothing stays pending
    EXPECT_EQ(curve.GetPendingEvent().mCount, 0);
    EXPECT_EQ(curve.GetChangeCallbackCount(), 0);
    curve.BeginKeyChanges();
    curve.SetValue(2.0f);
    curve.RaiseChangeEvent(YFCurve::eEventKeys, 2);
    // The hold gathers changes although nobody listens yet: 1 for the value and 16 for the keys
    // event.
    EXPECT_EQ(curve.GetPendingEvent().mCount, 2);
    EXPECT_EQ(curve.GetPendingEvent().mType, 1u | 16u);
    curve.AddChangeCallback(Log::Callback, &log);
    curve.EndKeyChanges();
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].mCount, 2);
    EXPECT_EQ(log.records[0].mFirstIndex, 2); // -1 (no index) gives way to the first index
    EXPECT_EQ(log.records[0].mLastIndex, 2);
    EXPECT_EQ(curve.GetPendingEvent().mCount, 0);
    curve.RemoveChangeCallback(Log::Callback, &log);
    // Resumed with nobody to hear them, held changes are dropped all the same.
    curve.BeginKeyChanges();
    curve.SetValue(3.0f);
    curve.EnableChangeEvents(true);
    EXPECT_EQ(curve.GetPendingEvent().mCount, 0);
    EXPECT_EQ(log.records.size(), 1u);
}

// A key-less channel default holds no room for held events or evaluation
// state until it needs them.
TEST(YFCurveKeyTest, AKeylessCurveIsSmall) { EXPECT_LE(sizeof(YFCurve), 120u); }

TEST(YFCurveKeyTest, CountersFollowTheEventTypes)
{
    YFCurve curve;
    curve.KeyAppend(YTime(0), 0.0f);
    const uint32_t start = curve.GetChangeCounter();
    curve.RaiseChangeEvent(YFCurve::eEventSelection, 0);
    // The counter packs two counts: selection events step the upper 16 bits, key and value events
    // the lower ones, and GetChangeCount returns only the lower. The checks are relative to start,
    // so it does not matter what KeyAppend counted.
    EXPECT_EQ(curve.GetChangeCounter(), start + 0x10000);
    curve.RaiseChangeEvent(YFCurve::eEventKeys, 0);
    EXPECT_EQ(curve.GetChangeCounter(), start + 0x10001);
    EXPECT_EQ(curve.GetChangeCount(), (start + 1) & 0xFFFF);
    curve.SetValue(2.0f); // event 1, then one more
    EXPECT_EQ(curve.GetChangeCounter(), start + 0x10003);
    curve.EnableRaiseEvents(false);
    curve.EnableChangeEvents(false);
    // With both switches off the event is neither counted nor held for later.
    curve.RaiseChangeEvent(YFCurve::eEventKeys, 0);
    EXPECT_EQ(curve.GetChangeCounter(), start + 0x10003);
    EXPECT_EQ(curve.GetPendingEvent().mCount, 0);
}

TEST(YFCurveKeyTest, RemovingACallbackTakesTheNewestMatch)
{
    Log a, b;
    YFCurve curve;
    curve.AddChangeCallback(Log::Callback, &a);
    curve.AddChangeCallback(Log::Callback, &b);
    curve.AddChangeCallback(Log::Callback, &a);
    // The entries share one function, so the data pointer has to match too. One call takes one
    // entry, which leaves one for a and one for b.
    curve.RemoveChangeCallback(Log::Callback, &a);
    Log none;
    curve.RemoveChangeCallback(Log::Callback, &none); // no match: nothing
    curve.SetValue(1.0f);
    EXPECT_EQ(a.records.size(), 1u);
    EXPECT_EQ(b.records.size(), 1u);
    EXPECT_EQ(curve.GetChangeCallbackCount(), 2);
}

TEST(YFCurveKeyTest, DestructionIsAlwaysDelivered)
{
    Log log;
    {
        YFCurve curve;
        curve.AddChangeCallback(Log::Callback, &log);
        // This hold is never ended. Destruction delivers in spite of it, and the held value change
        // goes out in the last record together with the destroy bit.
        curve.BeginKeyChanges();
        curve.SetValue(3.0f);
    }
    ASSERT_FALSE(log.records.empty());
    EXPECT_TRUE(log.records.back().mType & YFCurve::eEventDestroy);
    EXPECT_TRUE(log.records.back().mType & YFCurve::eEventValue);
}

// Callbacks that change the callback list or destroy curves while they run.
struct Reentrant {
    YFCurve* curve = nullptr;
    // A second curve, destroyed from inside the first one's delivery and then set to null so that
    // it is destroyed only once.
    YFCurve* other = nullptr;
    int calls = 0;
    int laterCalls = 0;
    int addedCalls = 0;
    bool destroySelf = false;
    static void RemoveSelfAndLater(YFCurve* c, YFCurveEventRecord*, void* data)
    {
        auto* r = static_cast<Reentrant*>(data);
        ++r->calls;
        // Takes out the running entry itself and one whose turn is still to come, so the delivery
        // has to carry on through a list that changes under it.
        c->RemoveChangeCallback(RemoveSelfAndLater, data);
        c->RemoveChangeCallback(Later, data);
        c->AddChangeCallback(Added, data); // added during delivery: called from the next one
        if (r->other) {
            YFCurve::Destroy(r->other);
            r->other = nullptr;
        }
    }
    static void Later(YFCurve*, YFCurveEventRecord*, void* data) { ++static_cast<Reentrant*>(data)->laterCalls; }
    static void Added(YFCurve*, YFCurveEventRecord*, void* data) { ++static_cast<Reentrant*>(data)->addedCalls; }
    static void DestroyCurve(YFCurve* c, YFCurveEventRecord* record, void* data)
    {
        auto* r = static_cast<Reentrant*>(data);
        ++r->calls;
        if (r->destroySelf && !(record->mType & YFCurve::eEventDestroy)) {
            // Destroy delivers to this callback again, first for the cleared keys, when the
            // destroy bit is not yet set. Clearing the flag beforehand keeps that nested call from
            // destroying the curve a second time.
            r->destroySelf = false;
            YFCurve::Destroy(c);
        }
    }
};

TEST(YFCurveKeyTest, CallbacksMayRemoveAndAddCallbacksWhileDelivering)
{
    Reentrant r;
    YFCurve* curve = YFCurve::Create();
    r.other = YFCurve::Create();
    curve->AddChangeCallback(Reentrant::RemoveSelfAndLater, &r);
    curve->AddChangeCallback(Reentrant::Later, &r);
    curve->SetValue(1.0f);
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.laterCalls, 0); // removed before its turn
    EXPECT_EQ(r.addedCalls, 0);
    EXPECT_EQ(r.other, nullptr);
    // Only Added is left in the list by now, so the other two counters stay where they were.
    curve->SetValue(2.0f);
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.laterCalls, 0);
    EXPECT_EQ(r.addedCalls, 1);
    YFCurve::Destroy(curve);
}

// Moves a later callback to the newest place once, while delivering.
struct ReAdd {
    bool moved = false;
    int laterCalls = 0;
    static void First(YFCurve* c, YFCurveEventRecord*, void* data)
    {
        auto* r = static_cast<ReAdd*>(data);
        // Without this check Later would be moved behind the running delivery each time and would
        // never be called.
        if (r->moved)
            return;
        r->moved = true;
        c->RemoveChangeCallback(Later, data);
        c->AddChangeCallback(Later, data);
    }
    static void Later(YFCurve*, YFCurveEventRecord*, void* data) { ++static_cast<ReAdd*>(data)->laterCalls; }
};

TEST(YFCurveKeyTest, ACallbackRemovedAndAddedAgainWaitsForTheNextDelivery)
{
    // The same pair added again is a new entry, which the running delivery
    // does not reach.
    ReAdd r;
    YFCurve curve;
    curve.AddChangeCallback(ReAdd::First, &r);
    curve.AddChangeCallback(ReAdd::Later, &r);
    curve.SetValue(1.0f);
    EXPECT_EQ(r.laterCalls, 0);
    curve.SetValue(2.0f);
    EXPECT_EQ(r.laterCalls, 1);
    curve.RemoveChangeCallback(ReAdd::First, &r);
    curve.RemoveChangeCallback(ReAdd::Later, &r);
}

TEST(YFCurveKeyTest, ACallbackMayDestroyItsOwnCurve)
{
    Reentrant r;
    r.destroySelf = true;
    Log after;
    YFCurve* curve = YFCurve::Create();
    curve->AddChangeCallback(Reentrant::DestroyCurve, &r);
    curve->AddChangeCallback(Log::Callback, &after);
    // This must deliver nothing: the first callback destroys the curve on the first event it gets,
    // which has to be the one from EndKeyChanges.
    curve->KeyAppend(YTime(0), 1.0f);
    curve->BeginKeyChanges();
    curve->KeySetValue(0, 2.0f);
    curve->EndKeyChanges(); // the first callback destroys the curve
    // The destruction (keys cleared, then destroyed) reached both callbacks;
    // the delivery that was running ended without calling the second one.
    EXPECT_EQ(r.calls, 3);
    ASSERT_EQ(after.records.size(), 2u);
    EXPECT_TRUE(after.records[1].mType & YFCurve::eEventDestroy);
    // The held value change belonged to the delivery that was cut short, so it must not turn up in
    // what the second callback received.
    for (const YFCurveEventRecord& record : after.records)
        EXPECT_FALSE(record.mType & YFCurve::eEventKeyValue);
}

// A callback that changes the curve while a merged delivery runs.
struct Echo {
    int calls = 0;
    static void Callback(YFCurve* c, YFCurveEventRecord* record, void* data)
    {
        auto* e = static_cast<Echo*>(data);
        ++e->calls;
        // Only a keys event is answered. SetValue raises a value event, so the nested call stops
        // here; answering that as well would recurse without end.
        if (record->mType & YFCurve::eEventKeys)
            c->SetValue(c->GetValue() + 1.0f); // raises event 1 from inside
    }
};

TEST(YFCurveKeyTest, EventsRaisedDuringADeliveryAreDeliveredToo)
{
    Echo echo;
    YFCurve curve;
    curve.AddChangeCallback(Echo::Callback, &echo);
    curve.BeginKeyChanges();
    curve.RaiseChangeEvent(YFCurve::eEventKeys, 0);
    curve.EndKeyChanges();
    // The held change, then the value event its callback raised.
    EXPECT_EQ(echo.calls, 2);
    EXPECT_EQ(curve.GetPendingEvent().mCount, 0);
    // One step up from the default 0 shows that the callback answered just once.
    EXPECT_EQ(curve.GetValue(), 1.0f);
    curve.RemoveChangeCallback(Echo::Callback, &echo);
}

// A callback that holds the curve's changes while a delivery runs: what it
// raises waits, merged, for the resume; later callbacks of the running
// delivery still get the record they started with.
struct Holder {
    bool held = false;
    static void Callback(YFCurve* c, YFCurveEventRecord*, void* data)
    {
        auto* h = static_cast<Holder*>(data);
        // Holds only once. The resumed delivery calls this again, and a second hold there would
        // leave new events pending.
        if (h->held)
            return;
        h->held = true;
        c->BeginKeyChanges();
        c->RaiseChangeEvent(YFCurve::eEventKeys, 5);
        c->RaiseChangeEvent(YFCurve::eEventKeys, 2);
    }
};

TEST(YFCurveKeyTest, ChangesHeldInsideADeliveryWaitForTheResume)
{
    Log log;
    Holder holder;
    {
        YFCurve curve;
        curve.AddChangeCallback(Holder::Callback, &holder);
        curve.AddChangeCallback(Log::Callback, &log);
        curve.SetValue(1.0f);
        ASSERT_EQ(log.records.size(), 1u);
        // The log is called after Holder, yet it sees the value event alone: what Holder raised is
        // not merged into the record already being delivered.
        EXPECT_EQ(log.records[0].mType, 1u);
        EXPECT_EQ(log.records[0].mCount, 1);
        EXPECT_EQ(curve.GetPendingEvent().mCount, 2);
        // Ends the hold begun inside the callback, which lasts beyond the delivery that started
        // it.
        curve.EndKeyChanges();
        ASSERT_EQ(log.records.size(), 2u);
        EXPECT_EQ(log.records[1].mType, 16u);
        EXPECT_EQ(log.records[1].mCount, 2);
        EXPECT_EQ(log.records[1].mFirstIndex, 2);
        EXPECT_EQ(log.records[1].mLastIndex, 5);
        // Held again, reset, then held once more and destroyed: only what
        // came after the reset joins the destruction (with the clearing of
        // the keys, which the destructor does first).
        curve.BeginKeyChanges();
        curve.RaiseChangeEvent(YFCurve::eEventSelection, 7);
        curve.ResetEventRecord();
        EXPECT_EQ(curve.GetPendingEvent().mCount, 0);
        curve.RaiseChangeEvent(YFCurve::eEventKeys, 3);
    }
    ASSERT_EQ(log.records.size(), 3u);
    EXPECT_EQ(log.records[2].mType, 16u | 512u);
    // The raised keys event, the clearing of the keys and the destruction make three.
    EXPECT_EQ(log.records[2].mCount, 3);
    // The clearing has no index and comes after index 3, so it pulls the first index down to -1. A
    // -1 gives way only when it is there before the first real index, as when a value change is
    // held ahead of a keys event.
    EXPECT_EQ(log.records[2].mFirstIndex, -1);
    EXPECT_EQ(log.records[2].mLastIndex, 3);
}

TEST(YFCurveKeyTest, SelectionEventsReportTheChangedSpan)
{
    Log log;
    YFCurve curve;
    for (int i = 0; i < 4; ++i)
        curve.KeyAppend(YTime(i * kSecond), 0.0f);
    // Keys 0 and 3 are selected beforehand, so KeySelectAll changes just 1 and 2, and that is the
    // span it reports.
    curve.KeySetSelected(0, true);
    curve.KeySetSelected(3, true);
    curve.AddChangeCallback(Log::Callback, &log);
    curve.KeySelectAll();
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].mType, 256u);
    EXPECT_EQ(log.records[0].mFirstIndex, 1);
    EXPECT_EQ(log.records[0].mLastIndex, 2);
    EXPECT_EQ(curve.KeyGetSelectedCount(), 4);
    // Delivers nothing by itself: the log holds two records below, one for each KeySelectAll.
    curve.KeySetSelected(1, false);
    curve.KeySelectAll();
    ASSERT_EQ(log.records.size(), 2u);
    EXPECT_EQ(log.records[1].mCount, 1);
    EXPECT_EQ(log.records[1].mFirstIndex, 1);
    curve.KeySetDisplayBits(2, 0x100000);
    curve.KeyClearDisplayBits();
    EXPECT_EQ(curve.KeyGetDisplayBits(2), 0u);
    // Clearing the display bits is reported for the curve as a whole, so the record carries -1
    // instead of a key index.
    EXPECT_EQ(log.records.back().mFirstIndex, -1);
}

TEST(YFCurveKeyTest, BulkLoadingDeliversOnce)
{
    Log log;
    YFCurve curve;
    curve.AddChangeCallback(Log::Callback, &log);
    // Starts a hold that KeySetCount ends, so the event raised in between waits. The keys are
    // written straight into the reserved storage before KeySetCount takes them into the curve.
    curve.ReserveKeys(30);
    for (int i = 0; i < 30; ++i)
        curve.GetKey(i).Set(YTime(i), 1.0f, YFCurveKey::eInterpolationLinear, 0, 0, 0, 0, 0.3f, 0.3f, 0, 0);
    curve.RaiseChangeEvent(YFCurve::eEventKeys, -1);
    EXPECT_TRUE(log.records.empty());
    curve.KeySetCount(30);
    EXPECT_EQ(curve.KeyGetCount(), 30);
    EXPECT_EQ(log.records.size(), 1u);
    // A count beyond the storage is cut to it.
    curve.KeySetCount(1000);
    // Thirty keys took two blocks of 25, so the count stops at 50.
    EXPECT_EQ(curve.KeyGetCount(), 50);
}

} // namespace
