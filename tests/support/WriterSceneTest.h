// A test fixture for the native writers: an object manager holding one
// scene, fresh native options, and a temporary folder for the files written.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "support/TempDir.h"

namespace moxtest {

// Every encoding the version-6000 writer makes.
inline constexpr int kNativeFormats[] = {YMoxWriterMox6::eFormatBinary, YMoxWriterMox6::eFormatAscii,
                                         YMoxWriterMox6::eFormatEncrypted};

class WriterSceneTest : public ::testing::Test {
public:
    void SetUp() override
    {
        scene = manager->CreateScene();
        ASSERT_NE(scene, nullptr);
        options = YStreamOptionsMox::Create();
    }

    // A new file name in the folder, one per call.
    std::string NextFile() { return dir.File("scene" + std::to_string(++files) + ".mox"); }

    std::unique_ptr<YMoxObjectManager> manager = std::make_unique<YMoxObjectManager>();
    YMoxScene* scene = nullptr;
    std::unique_ptr<YStreamOptionsMox> options;
    TempDir dir;
    int files = 0;
};

} // namespace moxtest
