/*
 * Tests for the synthetic optical marker capture built into a scene. The capture object serves as
 * its own reference: it reports the position, rotation and occlusion it means to give for a marker
 * and frame, and the tests evaluate the scene's curves and matrices at the same frame times and
 * compare. The defaults exercised here are 40 markers and 1000 frames at 120 frames per second.
 * Further tests change the settings to cover names, rotations, tiny frame counts and a refused
 * frame rate.
 */
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "animation/YFCurve.h"
#include "kernel/YTime.h"
#include "samples/MarkerCapture.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/YTakeInfo.h"
#include "scene/attributes/YMoxMarker.h"
#include "scene/node/YMoxNode.h"

namespace {

using moxsamples::MarkerCapture;
using moxsamples::MarkerCaptureSettings;

// Google Test builds a new fixture for each test, so a capture left in the scene by one test is
// not seen by the next.
class MarkerCaptureTest : public ::testing::Test {
protected:
    YMoxScene& Scene() { return *scene; }

    YMoxObjectManager manager;
    // Needs the manager above it: members are initialized in declaration order, so swapping the
    // two would call a manager that is not yet constructed.
    YMoxScene* scene = manager.CreateScene();
};

TEST_F(MarkerCaptureTest, HangsSelectedOpticalMarkersUnderAnUnselectedParent)
{
    const MarkerCapture capture(manager, Scene());
    ASSERT_EQ(capture.GetMarkerCount(), 40);
    YMoxNode* parent = Scene().GetRootNode()->FindChild(MarkerCapture::kParentName);
    ASSERT_EQ(parent, capture.GetParent());
    EXPECT_FALSE(parent->IsSelected());
    ASSERT_EQ(parent->GetChildCount(), 40);
    for (int i = 0; i < 40; ++i) {
        YMoxNode* marker = parent->GetChild(i);
        // The children of the parent and the capture's own list must agree in order, because the
        // other tests use one index for a marker, its motion and its name.
        ASSERT_EQ(marker, capture.GetMarkers()[static_cast<size_t>(i)]);
        // Room enough for "M40" and its terminator; the number is padded to two digits, so index 0
        // gives "M01".
        char name[8];
        std::snprintf(name, sizeof name, "M%02d", i + 1);
        EXPECT_EQ(std::string(marker->GetNameWithoutPrefix().Buffer()), name);
        EXPECT_TRUE(marker->IsSelected());
        ASSERT_NE(marker->GetMarker(), nullptr);
        EXPECT_EQ(marker->GetMarker()->GetMarkerType(), eMoxMarkerOptical);
        EXPECT_EQ(std::string(marker->GetCurrentTakeNode()->GetName().Buffer()), MarkerCapture::kTakeName);
    }
    EXPECT_EQ(std::string(Scene().GetCurrentTakeName().Buffer()), MarkerCapture::kTakeName);
    const YTakeInfo* info = Scene().GetTakeInfo(MarkerCapture::kTakeName);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->mLocalTimeStart, YTime(0));
    // 1000 frames span 999 intervals, so the take stops on the last key, not one frame after it.
    // The ticks are divided by the rate first and multiplied afterwards, giving a whole number of
    // ticks per frame.
    EXPECT_EQ(info->mLocalTimeStop, YTime(YTime::kTicksPerSecond / 120 * 999));
}

TEST_F(MarkerCaptureTest, NamesFollowTheCountOrTheGivenList)
{
    MarkerCaptureSettings settings;
    settings.markerCount = 100;
    settings.frameCount = 2;
    const MarkerCapture hundred(manager, Scene(), settings);
    // The number of digits grows with the marker count: 40 markers give "M01", 100 give "M001", so
    // the names still have one width.
    EXPECT_EQ(hundred.GetNames().front(), "M001");
    EXPECT_EQ(hundred.GetNames().back(), "M100");

    YMoxScene* other = manager.CreateScene();
    // A given list wins over the count: markerCount is still 100 here, yet two names make two
    // markers.
    settings.names = {"LeftKnee", "Head"};
    const MarkerCapture named(manager, *other, settings);
    ASSERT_EQ(named.GetMarkerCount(), 2);
    EXPECT_EQ(std::string(named.GetMarkers()[1]->GetNameWithoutPrefix().Buffer()), "Head");
}

// Every marker keyed once a frame, at the positions Position gives, within
// the bound and apart from each other; rotations only when asked for.
TEST_F(MarkerCaptureTest, KeysEachFrameOfDistinctBoundedMotions)
{
    MarkerCaptureSettings settings;
    settings.rotations = true;
    const MarkerCapture capture(manager, Scene(), settings);
    double largest = 0;
    for (int i = 0; i < capture.GetMarkerCount(); ++i) {
        YMoxNode* marker = capture.GetMarkers()[static_cast<size_t>(i)];
        YMoxTakeNode* take = marker->GetCurrentTakeNode();
        for (YFCurve* curve : {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(),
                               take->GetRotationX(), take->GetRotationY(), take->GetRotationZ()})
            EXPECT_EQ(curve->KeyGetCount(), 1000);
        // The step of 37 keeps the test short and still lands on the last frame, since 27 * 37 is
        // 999.
        for (int f = 0; f < 1000; f += 37) {
            // The global matrix is evaluated at the frame's time, so this checks the keys' times
            // and the parent's placement as well as the key values. The tolerance leaves room for
            // curve values held as floats.
            const YMoxXMatrix global = marker->GetGlobalMatrix(capture.GetFrameTime(f));
            const YVector4 p = capture.Position(i, f);
            EXPECT_NEAR(global.GetT().x, p.x, 1e-4);
            EXPECT_NEAR(global.GetT().y, p.y, 1e-4);
            EXPECT_NEAR(global.GetT().z, p.z, 1e-4);
            const YVector4 r = capture.Rotation(i, f);
            EXPECT_NEAR(take->GetRotationY()->Evaluate(capture.GetFrameTime(f)), r.y, 1e-4);
            for (double v : {p.x, p.y, p.z})
                largest = std::max(largest, std::fabs(v));
        }
    }
    EXPECT_LE(largest, MarkerCapture::kPositionBound);
    // The bound alone would also hold for markers that barely move; asking for more than half of
    // it shows that the motion fills the volume.
    EXPECT_GT(largest, MarkerCapture::kPositionBound / 2);
    // No two markers share a position at any of a few frames.
    for (int f : {0, 500, 999}) {
        std::set<std::pair<long, long>> seen;
        for (int i = 0; i < capture.GetMarkerCount(); ++i) {
            const YVector4 p = capture.Position(i, f);
            // Positions are rounded to a tenth of a unit and the height is left out, so two
            // markers straight above one another would count as one. The set keeps 40 entries only
            // if all 40 pairs differ.
            seen.insert({std::lround(p.x * 10), std::lround(p.z * 10)});
        }
        EXPECT_EQ(seen.size(), 40u) << "frame " << f;
    }

    YMoxScene* plain = manager.CreateScene();
    // Default settings ask for no rotations: the curve is there but holds no key.
    const MarkerCapture still(manager, *plain);
    EXPECT_EQ(still.GetMarkers()[0]->GetCurrentTakeNode()->GetRotationX()->KeyGetCount(), 0);
}

TEST_F(MarkerCaptureTest, OccludesShortRunsOfMostMarkers)
{
    const MarkerCapture capture(manager, Scene());
    // Counts the markers without any occluded frame, so that the end of the test can check how
    // many there are among the 40.
    int neverOccluded = 0;
    for (int i = 0; i < capture.GetMarkerCount(); ++i) {
        YFCurve* occlusion = capture.GetMarkers()[static_cast<size_t>(i)]->GetCurrentTakeNode()->GetOcclusion();
        ASSERT_NE(occlusion, nullptr);
        int occluded = 0;
        int runs = 0;
        for (int f = 0; f < 1000; ++f) {
            // The curve is read as a switch, on above one half, and has to agree with the capture
            // at each of the 1000 frames, between its keys too.
            const bool on = occlusion->Evaluate(capture.GetFrameTime(f)) > 0.5f;
            ASSERT_EQ(on, capture.IsOccluded(i, f)) << "marker " << i << " frame " << f;
            occluded += on;
            // A run begins at an occluded frame whose predecessor is seen. Frame 0 is tested
            // first, so the capture is not asked about frame -1.
            runs += on && (f == 0 || !capture.IsOccluded(i, f - 1));
        }
        EXPECT_EQ(occluded, capture.GetOccludedFrameCount(i));
        EXPECT_FALSE(capture.IsOccluded(i, 0));
        if (occluded == 0) {
            ++neverOccluded;
            // A marker that stays seen has an occlusion curve without keys, not one keyed to zero.
            EXPECT_EQ(occlusion->KeyGetCount(), 0);
        } else {
            // Three separate runs which together cover fewer than 40 of the 1000 frames, so the
            // gaps stay short.
            EXPECT_EQ(runs, 3) << "marker " << i;
            EXPECT_LT(occluded, 40) << "marker " << i;
        }
    }
    EXPECT_EQ(neverOccluded, 10);
}

TEST_F(MarkerCaptureTest, BuildsTinyCaptures)
{
    // Zero frames must still build the markers, only without keys. None of these lengths leaves
    // room for occlusion, so the occluded count has to be 0 instead of runs being squeezed in.
    for (int frames : {0, 1, 2, 5}) {
        YMoxScene* tiny = manager.CreateScene();
        MarkerCaptureSettings settings;
        settings.markerCount = 3;
        settings.frameCount = frames;
        const MarkerCapture capture(manager, *tiny, settings);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(capture.GetMarkers()[static_cast<size_t>(i)]->GetCurrentTakeNode()->GetTranslationX()->KeyGetCount(),
                      frames);
            EXPECT_EQ(capture.GetOccludedFrameCount(i), 0) << frames << " frames";
        }
    }
    MarkerCaptureSettings stopped;
    stopped.frameRate = 0;
    // No time per frame can be derived from a rate of 0, so the constructor has to throw this very
    // type; another exception fails the test too.
    EXPECT_THROW(MarkerCapture(manager, Scene(), stopped), moxsamples::SceneBuildError);
}

} // namespace
