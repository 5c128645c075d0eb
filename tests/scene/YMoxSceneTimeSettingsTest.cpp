/*
 * Checks a scene's time settings through their public calls: the defaults, the stored values that
 * defer to process-wide time state, and the marker list with its selected index. Most tests work
 * on local settings objects alone. The placeholder test also writes the global mode and protocol,
 * so it holds a guard that puts both back when the test ends.
 */
#include <gtest/gtest.h>

#include "kernel/YTime.h"
#include "scene/YMoxSceneTimeSettings.h"

namespace {

// Restores the process-wide mode and protocol a test changes.
class ProcessTimeGuard {
public:
    // Reads both globals at construction, so the guard must be declared before the first global
    // setter call.
    ProcessTimeGuard() : mMode(YTime::GetGlobalTimeMode()), mProtocol(YTime::GetGlobalTimeProtocol()) {}
    ~ProcessTimeGuard()
    {
        YTime::SetGlobalTimeMode(mMode);
        YTime::SetGlobalTimeProtocol(mProtocol);
    }

private:
    int mMode;
    int mProtocol;
};

TEST(YMoxSceneTimeSettings, StartsWithTheDefaults)
{
    YMoxSceneTimeSettings settings;
    EXPECT_EQ(settings.GetTimeMode(), 6);
    EXPECT_EQ(settings.GetTimeFormat(), 1);
    EXPECT_EQ(settings.GetSnapOnFrames(), 0);
    EXPECT_EQ(settings.GetTimeMarkerCount(), 0);
    EXPECT_EQ(settings.GetReferenceTimeIndex(), -1);
}

TEST(YMoxSceneTimeSettings, PlaceholdersResolveToTheProcessSettings)
{
    ProcessTimeGuard guard;
    struct Case {
        int stored;
        int process;
        int want;
    };
    // Stored 0 defers to the process mode, so {0, 3} gives 3. If the process holds 0 too, the
    // answer is 6. Other values, even -4, come back unchanged.
    const Case modes[] = {{0, 3, 3}, {0, 0, 6}, {9, 3, 9}, {-4, 3, -4}};
    // For formats the placeholder is 2, not 0: stored 0 stays 0 even while the process holds 2,
    // and 2 on both sides gives 1.
    const Case formats[] = {{2, 0, 0}, {2, 2, 1}, {0, 2, 0}, {7, 0, 7}};
    YMoxSceneTimeSettings settings;
    for (const Case& c : modes) {
        YTime::SetGlobalTimeMode(c.process);
        settings.SetTimeMode(c.stored);
        EXPECT_EQ(settings.GetTimeMode(), c.want) << c.stored << " " << c.process;
    }
    for (const Case& c : formats) {
        YTime::SetGlobalTimeProtocol(c.process);
        settings.SetTimeFormat(c.stored);
        EXPECT_EQ(settings.GetTimeFormat(), c.want) << c.stored << " " << c.process;
    }
}

TEST(YMoxSceneTimeSettings, SnapSettingAndFlag)
{
    YMoxSceneTimeSettings settings;
    settings.SetSnapOnFrames(3);
    EXPECT_EQ(settings.GetSnapOnFrames(), 3);
    EXPECT_TRUE(settings.IsSnapOnFrames());
    settings.SetSnapOnFramesFlag(false);
    EXPECT_EQ(settings.GetSnapOnFrames(), 0);
    EXPECT_FALSE(settings.IsSnapOnFrames());
    // The flag stores plain 1; the earlier setting of 3 is not brought back.
    settings.SetSnapOnFramesFlag(true);
    EXPECT_EQ(settings.GetSnapOnFrames(), 1);
}

TEST(YMoxSceneTimeSettings, MarkersAndTheReferenceIndex)
{
    YMoxSceneTimeSettings settings;
    EXPECT_FALSE(settings.SetReferenceTimeIndex(0));
    EXPECT_STREQ(settings.GetLastErrorString(), "Index out of range.");
    EXPECT_EQ(settings.GetReferenceTimeIndex(), -1);
    EXPECT_EQ(settings.GetTimeMarker(0), nullptr);

    YMoxTimeMarker marker;
    marker.name = "Start";
    marker.time = YTime(100);
    marker.loop = true;
    settings.AddTimeMarker(marker);
    // Changing the local marker after adding it shows that the list holds its own copy, still
    // named "Start".
    marker.name = "Changed";
    EXPECT_EQ(settings.GetReferenceTimeIndex(), -1); // adding does not select
    ASSERT_NE(settings.GetTimeMarker(0), nullptr);
    EXPECT_STREQ(settings.GetTimeMarker(0)->name.Buffer(), "Start");
    EXPECT_EQ(settings.GetTimeMarker(0)->time, YTime(100));
    EXPECT_TRUE(settings.GetTimeMarker(0)->loop);
    EXPECT_EQ(settings.GetTimeMarker(-1), nullptr);
    EXPECT_EQ(settings.GetTimeMarker(1), nullptr);
    EXPECT_FALSE(settings.SetReferenceTimeIndex(-1));
    EXPECT_FALSE(settings.SetReferenceTimeIndex(1));

    settings.AddTimeMarker(marker);
    EXPECT_TRUE(settings.SetReferenceTimeIndex(1));
    settings.SetTimeMode(11);
    YMoxSceneTimeSettings copy;
    // This marker must be replaced, not kept: the count after Assign is 2, not 3.
    copy.AddTimeMarker(YMoxTimeMarker());
    copy.Assign(settings);
    EXPECT_EQ(copy.GetTimeMode(), 11);
    ASSERT_EQ(copy.GetTimeMarkerCount(), 2);
    EXPECT_STREQ(copy.GetTimeMarker(1)->name.Buffer(), "Changed");
    EXPECT_EQ(copy.GetReferenceTimeIndex(), 1);
    copy.Assign(copy); // onto itself: nothing lost
    EXPECT_EQ(copy.GetTimeMarkerCount(), 2);
    EXPECT_EQ(copy.GetReferenceTimeIndex(), 1);

    settings.RemoveAllTimeMarkers();
    EXPECT_EQ(settings.GetTimeMarkerCount(), 0);
    EXPECT_EQ(settings.GetReferenceTimeIndex(), -1);
    // Gives the reset a marker to clear; the mode is still 11 from above.
    settings.AddTimeMarker(marker);
    settings.ResetToDefaults();
    EXPECT_EQ(settings.GetTimeMarkerCount(), 0);
    EXPECT_EQ(settings.GetTimeMode(), 6);
}

} // namespace
