// The version-5800 writer's model records: what writing leaves of the scene
// written, and what a file read back and written again still carries.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxReaderMox.h"
#include "fileio/native/YMoxWriterMox5.h"
#include "object/YMoxPropertyHandler.h"
#include "object/YMoxUserProperty.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/attributes/YMoxMarker.h"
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

    // The file read into a new scene of the manager.
    static YMoxScene* Read(YMoxObjectManager& into, const std::string& path)
    {
        YMoxReaderMox reader(&into, nullptr);
        EXPECT_TRUE(reader.Open(path.c_str())) << reader.GetLastErrorString();
        YMoxScene* read = into.CreateScene();
        auto readOptions = YStreamOptionsMox::Create();
        EXPECT_TRUE(reader.Read(read, readOptions.get())) << reader.GetLastErrorString();
        EXPECT_TRUE(reader.Close());
        return read;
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

// An IK effector read from this layout is given its reach properties by the
// reader; a second write takes the reach channels' values from them, so
// they must hold the reach the file held.
TEST_F(YMoxWriterMox5ModelsTest, AnIKEffectorKeepsItsReachWrittenAndReadTwice)
{
    YMoxMarker* marker = manager->CreateMarker();
    AddNode("Effector", marker);
    marker->SetMarkerType(eMoxMarkerIKEffector);
    marker->SetDefaultIKReachTranslation(40.0);
    marker->SetDefaultIKReachRotation(60.0);
    for (int format : kFormats) {
        SCOPED_TRACE(format);
        YMoxObjectManager firstManager;
        YMoxScene* first = Read(firstManager, Write(*manager, scene, format));
        YMoxObjectManager secondManager;
        YMoxScene* second = Read(secondManager, Write(firstManager, first, format));
        ASSERT_EQ(second->GetRootNode()->GetChildCount(), 1);
        const auto* back = dynamic_cast<const YMoxMarker*>(second->GetRootNode()->GetChild(0)->GetNodeAttribute());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetDefaultIKReachTranslation(), 40.0);
        EXPECT_EQ(back->GetDefaultIKReachRotation(), 60.0);
    }
}

// The name a user gave a property comes back unchanged, whether it is
// plain or ends in what looks like a type: the type travels in its own
// field.
TEST_F(YMoxWriterMox5ModelsTest, UserPropertiesComeBackUnderTheNamesTheUserGave)
{
    struct Case {
        const char* name;
        const char* type;
    };
    const Case cases[] = {{"Gain", "Real"}, {"Pos (Vector)", "Vector"}, {"Weight (Real)", "Real"},
                          {"Flag (Bool)", "Integer"}};
    YMoxNode* node = AddNode("Props");
    for (const Case& c : cases) {
        YMoxUserProperty* property = manager->CreateUserPropertyByName(c.name, c.type, "");
        ASSERT_NE(property, nullptr) << c.name;
        property->ModifyFlag(YMoxUserProperty::kUserDefined | YMoxUserProperty::kAnimatable, true);
        node->AddUserProperty(property);
    }
    for (int format : kFormats) {
        SCOPED_TRACE(format);
        YMoxObjectManager reading;
        YMoxScene* read = Read(reading, Write(*manager, scene, format));
        ASSERT_EQ(read->GetRootNode()->GetChildCount(), 1);
        YMoxNode* back = read->GetRootNode()->GetChild(0);
        for (const Case& c : cases) {
            YMoxUserProperty* property = back->FindUserProperty(c.name);
            ASSERT_NE(property, nullptr) << c.name;
            EXPECT_STREQ(GetUserPropertyTypeName(property->GetType()), c.type) << c.name;
        }
        EXPECT_EQ(back->FindUserProperty("Gain (Real)"), nullptr);
        EXPECT_EQ(back->FindUserProperty("Pos"), nullptr);
        EXPECT_EQ(back->FindUserProperty("Weight"), nullptr);
    }
}

} // namespace
