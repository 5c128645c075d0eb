// The version-5800 writer's model records: what writing leaves of the scene
// written, and what a file read back and written again still carries.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxWriterMox5.h"
#include "object/YMoxPropertyHandler.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"
#include "support/WriterSceneTest.h"

namespace {

constexpr int kFormats[] = {YMoxWriterMox5::eFormatBinary, YMoxWriterMox5::eFormatAscii};

class YMoxWriterMox5ModelsTest : public moxtest::WriterSceneTest {
public:
    // The scene of the manager written in the format into a new file; its
    // path.
    std::string Write(YMoxObjectManager& from, YMoxScene* written, int format)
    {
        YMoxWriterMox5 writer(&from, nullptr);
        writer.SetFileFormat(format);
        const std::string path = NextFile();
        EXPECT_TRUE(writer.Open(path.c_str()));
        EXPECT_TRUE(writer.Write(written, options.get())) << writer.GetLastErrorString();
        EXPECT_TRUE(writer.Close());
        return path;
    }


};

// A node's user properties are made on first ask: writing the node asks
// for none of them, so the scene written holds no more handles after the
// write.
TEST_F(YMoxWriterMox5ModelsTest, WritingMakesNoUserPropertyOfTheNode)
{
    YMoxNode* node = AddNode("Plain");
    ASSERT_TRUE(node->HasPendingUserProperties());
    const int entries = node->GetUserPropertyCount();
    const int properties = node->GetProperties()->GetPropertyCount();
    for (int format : kFormats) {
        SCOPED_TRACE(format);
        Write(*manager, scene, format);
        EXPECT_TRUE(node->HasPendingUserProperties());
        EXPECT_EQ(node->GetUserPropertyCount(), entries);
        EXPECT_EQ(node->GetProperties()->GetPropertyCount(), properties);
    }
}

} // namespace
