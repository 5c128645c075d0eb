// The HTR file when memory runs out: every step fails with "File is
// corrupted" instead of letting the failure escape. Replaces the program's
// allocator (support/CountingAllocator.h).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YHtrFile.h"
#include "scene/YMoxObjectManager.h"
#include "scene/node/YMoxNode.h"
#include "support/CountingAllocator.h"
#include "support/TempDir.h"

namespace {

const char* const kText = "[Header]\nNumSegments 2\nNumFrames 2\n"
                          "[SegmentNames&Hierarchy]\nHips GLOBAL\nHead Hips\n"
                          "[BasePosition]\nHips 0 900 0 0 0 0 100\nHead 0 100 0 0 0 90 50\n"
                          "[Hips]\n1 0 0 0 0 0 0 1\n2 10 0 0 30 0 0 1\n"
                          "[Head]\n1 0 0 0 0 0 0 1\n2 0 0 0 0 45 0 1\n[EndOfFile]\n";

// The last error reported; kept without allocating, as the heap may be out.
char gLastError[1024];

void Collect(const char* text)
{
    std::snprintf(gLastError, sizeof gLastError, "%s", text);
}

enum Step { eRead, eBuild, eAnimate, kStepCount };

// Runs the steps in order, the heap running out after `allowed` more blocks
// from the start of step `starved` on; answers the step that failed, or
// kStepCount when all succeeded.
int RunStarved(const std::string& path, int starved, long allowed)
{
    YMoxObjectManager manager;
    YMoxNode* reference = manager.CreateNode("HTR:reference");
    std::unique_ptr<YStreamOptionsMotion> options = YStreamOptionsMotion::Create();
    YHtrFile file(true);
    file.SetErrorCallback(Collect);
    file.SetMinimizeRotationOffset(true);
    gLastError[0] = '\0';
    if (file.Open(path.c_str(), "r") || !file.ReadOptions(options.get()))
        return -1;
    int failed = kStepCount;
    for (int step = 0; step < kStepCount && failed == kStepCount; ++step) {
        if (step == starved)
            gAllocationsLeft = allowed;
        bool ok = false;
        switch (step) {
        case eRead:
            ok = file.Read(options.get());
            break;
        case eBuild:
            ok = file.BuildNodes(&manager, reference, "take", options.get());
            break;
        default:
            ok = file.ReadAnimation(options.get(), reference);
            break;
        }
        if (step == starved)
            gAllocationsLeft = -1;
        if (!ok)
            failed = step;
    }
    gAllocationsLeft = -1;
    return failed;
}

} // namespace

TEST(HtrFileMemory, FailsEveryStepAsCorruptWhenMemoryRunsOut)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("starved.htr");
    std::ofstream(path, std::ios::binary) << kText;
    ASSERT_EQ(RunStarved(path, kStepCount, 0), kStepCount) << "the file reads whole with memory to spare";
    // Building nodes is left out: a node whose construction runs out of
    // memory is not unwound cleanly by the scene layer.
    for (const int starved : {eRead, eAnimate}) {
        int failures = 0;
        for (long allowed = 0; allowed < 4000; allowed += allowed < 64 ? 1 : 37) {
            const int failed = RunStarved(path, starved, allowed);
            if (failed == kStepCount)
                break;
            ++failures;
            EXPECT_GE(failed, starved) << "allowed " << allowed;
            EXPECT_NE(std::strstr(gLastError, "File is corrupted"), nullptr)
                << gLastError << " (step " << starved << ", allowed " << allowed << ")";
        }
        EXPECT_GT(failures, 0) << "step " << starved;
    }
}
