// The ASF reader when memory runs out: error 0 "File is corrupted", the
// scene untouched, nothing left half deleted. (Its own program: it replaces the
// allocator.)
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YAsfFile.h"
#include "formats/motion/YMoxAsfScene.h"
#include "formats/motion/YMoxReaderAsf.h"
#include "object/YPlug.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"
#include "support/CountingAllocator.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

const char kSkeleton[] =
    ":name walker\n:root\n  order tx ty tz rx ry rz\n:bonedata\n"
    " begin\n  name a\n  direction 0 1 0\n  length 1\n  dof rx ry rz\n end\n"
    " begin\n  name b\n  direction 1 0 0\n  length 2\n  axis 0 0 90 xyz\n  dof rx\n end\n"
    ":hierarchy\n begin\n  root a\n  a b\n end\n";

// Memory running out at each step of reading the file: the read stops,
// and what it had made is deleted whole (bones half moved between parents
// included). The sanitizers watch.
TEST(AsfReaderMemory, RunningOutWhileReadingTheFileLeavesASkeletonThatDeletes)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("walker.asf");
    moxtest::WriteAll(path, kSkeleton);
    int failures = 0;
    bool succeeded = false;
    for (long allowed = 0; !succeeded && allowed < 100000; ++allowed) {
        YAsfFile file(false);
        ASSERT_FALSE(file.Open(path.c_str(), "r"));
        YPlugPtr<YMoxAsfScene> skeleton(new YMoxAsfScene());
        gAllocationsLeft = allowed;
        try {
            succeeded = file.Read(skeleton.get(), true);
        } catch (const std::bad_alloc&) {
            ++failures;
        }
        gAllocationsLeft = -1;
    }
    EXPECT_TRUE(succeeded);
    EXPECT_GT(failures, 10);
}

// The reader turns running out into error 0 and attaches nothing.
TEST(AsfReaderMemory, RunningOutIsErrorZero)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("walker.asf");
    moxtest::WriteAll(path, kSkeleton);
    for (long allowed : {0L, 1L, 5L, 20L}) {
        SCOPED_TRACE(allowed);
        YMoxObjectManager manager;
        YMoxScene* scene = manager.CreateScene();
        YMoxReaderAsf reader(&manager);
        ASSERT_TRUE(reader.Open(path.c_str()));
        YStreamOptionsMotion options;
        gAllocationsLeft = allowed;
        const bool read = reader.Read(scene, &options);
        gAllocationsLeft = -1;
        EXPECT_FALSE(read);
        EXPECT_EQ(reader.GetError().GetLastErrorID(), YMoxReader::eFileCorrupted);
        EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
        EXPECT_EQ(options.GetTargetObject(), nullptr);
    }
}

} // namespace
