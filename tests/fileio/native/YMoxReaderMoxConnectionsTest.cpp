// The native reader's "Connections": links the version-6000 writer makes
// come back between objects of a new scene, and links a hostile file gives
// (cycles, unknown kinds and names) are refused one by one, each refusal
// named in the reader's message. Also the password hand-off, producer
// camera names and the string-list lookup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxReaderMox.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxTexture.h"
#include "kernel/YCallbackList.h"
#include "kernel/YEventService.h"
#include "object/YProperty.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"
#include "support/WriterSceneTest.h"

class YMoxReaderMoxTestAccess {
public:
    static YMoxObjectStore* File(YMoxReaderMox& reader) { return reader.GetFile(); }
    static bool ReadConnections(YMoxReaderMox& reader, YMoxScene& scene) { return reader.ReadConnections(scene); }
    static bool CheckPassword(YMoxReaderMox& reader, const char* password) { return reader.CheckPassword(password); }
    static YString ProducerName(YMoxReaderMox& reader, const char* name) { return reader.GetProducerCameraName(name); }
    static int FindStringIndex(const std::vector<YString>& list, const char* text)
    {
        return YMoxReaderMox::FindStringIndex(list, text);
    }
    static std::string Message(YMoxReaderMox& reader)
    {
        YString text;
        reader.GetMessage(text);
        return text.Buffer();
    }
};

namespace {

using Access = YMoxReaderMoxTestAccess;

class YMoxReaderMoxConnectionsTest : public moxtest::WriterSceneTest {
public:
    YMoxNode* Node(YMoxScene* in, const char* name, YMoxNode* parent = nullptr)
    {
        YMoxNode* node = manager->CreateNode(name);
        if (parent || in) {
            EXPECT_TRUE((parent ? parent : in->GetRootNode())->AddChild(node));
        }
        return node;
    }

    // Opens the file and lists the objects of the scene that reads it in
    // the store's table, as the object reader does before "Connections".
    void OpenAndRegister(YMoxReaderMox& reader, const std::string& path, const std::vector<YMoxObject*>& objects,
                         YMoxScene* into)
    {
        ASSERT_TRUE(reader.Open(path.c_str())) << reader.GetLastErrorString();
        YMoxObjectStore* store = Access::File(reader);
        ASSERT_TRUE(store->SelectSection(0));
        for (YMoxObject* object : objects)
            store->RegisterObject(object->GetName().Buffer(), object->GetProperties());
        store->RegisterObject("Model::Scene", into->GetRootNode()->GetProperties());
    }

    std::string WriteScene()
    {
        YMoxWriterMox6 writer(manager.get(), nullptr);
        const std::string path = NextFile();
        EXPECT_TRUE(writer.Open(path.c_str()));
        EXPECT_TRUE(writer.Write(scene, options.get()));
        EXPECT_TRUE(writer.Close());
        return path;
    }

    // A file whose "Connections" block holds the given Connect fields.
    std::string WriteConnections(const std::vector<std::vector<std::string>>& connects)
    {
        YMoxObjectStore::Ptr store = YMoxObjectStore::Create();
        const std::string path = NextFile();
        EXPECT_TRUE(store->ProjectCreate(path.c_str(), true));
        store->FieldWriteBegin("Connections");
        store->FieldWriteBlockBegin();
        for (const auto& values : connects) {
            store->FieldWriteBegin("Connect");
            for (const std::string& value : values)
                store->FieldWriteString(value.c_str());
            store->FieldWriteEnd();
        }
        store->FieldWriteBlockEnd();
        store->FieldWriteEnd();
        EXPECT_TRUE(store->ProjectClose());
        return path;
    }
};

TEST_F(YMoxReaderMoxConnectionsTest, TheWritersLinksComeBackOnceBetweenNewObjects)
{
    YMoxNode* arm = Node(scene, "Arm");
    YMoxNode* hand = Node(scene, "Hand", arm);
    YMoxMaterial* material = manager->CreateMaterial("Skin");
    YMoxTexture* texture = manager->CreateTexture("Wood");
    ASSERT_TRUE(hand->GetProperties()->ConnectSrc(material->GetProperties()));
    ASSERT_TRUE(material->GetProperties()->ConnectSrc(texture->GetProperties()));
    ASSERT_TRUE(material->GetProperties()->FindProperty("Diffuse")->ConnectSrc(texture->GetProperties()));
    const std::string path = WriteScene();

    YMoxScene* read = manager->CreateScene();
    YMoxNode* readArm = Node(nullptr, "Arm");
    YMoxNode* readHand = Node(nullptr, "Hand");
    YMoxMaterial* readMaterial = manager->CreateMaterial("Skin");
    YMoxTexture* readTexture = manager->CreateTexture("Wood");
    YMoxReaderMox reader(manager.get(), nullptr);
    OpenAndRegister(reader, path, {readArm, readHand, readMaterial, readTexture}, read);
    YProperty* diffuse = readMaterial->GetProperties()->FindProperty("Diffuse");
    // Read twice: the second pass finds every link made and adds none.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        Access::File(reader)->FieldReadRewind();
        EXPECT_TRUE(Access::ReadConnections(reader, *read));
        EXPECT_EQ(readArm->GetParent(), read->GetRootNode());
        EXPECT_EQ(readHand->GetParent(), readArm);
        EXPECT_TRUE(readHand->GetProperties()->IsConnectedSrc(readMaterial->GetProperties()));
        EXPECT_TRUE(readMaterial->GetProperties()->IsConnectedSrc(readTexture->GetProperties()));
        EXPECT_TRUE(diffuse->IsConnectedSrc(readTexture->GetProperties()));
        EXPECT_EQ(diffuse->GetSrcCount(), 1);
        EXPECT_EQ(readHand->GetChildCount(), 0);
        EXPECT_EQ(read->GetRootNode()->GetChildCount(), 1);
    }
    EXPECT_EQ(Access::Message(reader), "");
}

// A hostile "Connections" block against models A and B and a material M.
struct HostileConnections {
    const char* name;
    std::vector<std::vector<std::string>> connects;
    const char* parentOfA; // "" none, "Scene", "B"
    const char* parentOfB;
    const char* message;   // a part of the reader's message ("" for an empty one)
};

const HostileConnections kHostile[] = {
    {"a model under its own child", {{"OO", "Model::B", "Model::A"}, {"OO", "Model::A", "Model::B"}}, "", "A",
     "Connection of Model::A to Model::B skipped: it would make Model::A its own ancestor"},
    {"a model under itself", {{"OO", "Model::A", "Model::A"}}, "", "",
     "it would make Model::A its own ancestor"},
    {"a longer cycle closed through the scene",
     {{"OO", "Model::A", "Model::Scene"}, {"OO", "Model::B", "Model::A"}, {"OO", "Model::Scene", "Model::B"}},
     "Scene", "A", "it would make Model::Scene its own ancestor"},
    {"unknown kinds", {{"PO", "Model::A", "Model::B"}, {"XX", "Model::A", "Model::B"}, {"oo", "Model::A", "Model::B"}},
     "", "", ""},
    {"a kind of 40 characters", {{std::string("OO") + std::string(38, ' '), "Model::A", "Model::B"}}, "", "", ""},
    {"unknown names", {{"OO", "Model::Nobody", "Model::B"}, {"OO", "Model::A", "Model::Nobody"}}, "", "", ""},
    {"an unknown property", {{"OP", "Model::A", "Material::M", "NoSuchProperty"}}, "", "", ""},
    {"too few values", {{"OO", "Model::A"}, {"OP", "Model::A", "Material::M"}, {}}, "", "", ""},
};

TEST_F(YMoxReaderMoxConnectionsTest, HostileConnectionsAreRefusedOneByOne)
{
    for (const HostileConnections& c : kHostile) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteConnections(c.connects);
        YMoxScene* read = manager->CreateScene();
        YMoxNode* a = Node(nullptr, "A");
        YMoxNode* b = Node(nullptr, "B");
        YMoxMaterial* material = manager->CreateMaterial("M");
        YMoxReaderMox reader(manager.get(), nullptr);
        OpenAndRegister(reader, path, {a, b, material}, read);
        EXPECT_TRUE(Access::ReadConnections(reader, *read));
        auto parentName = [&](YMoxNode* node) -> std::string {
            YMoxNode* parent = node->GetParent();
            if (!parent)
                return "";
            return parent == read->GetRootNode() ? "Scene" : parent->GetName().Buffer() + 7;
        };
        EXPECT_EQ(parentName(a), c.parentOfA);
        EXPECT_EQ(parentName(b), c.parentOfB);
        const std::string message = Access::Message(reader);
        if (*c.message)
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        else
            EXPECT_EQ(message, "");
        EXPECT_EQ(material->GetProperties()->GetSrcCount(), 0);
    }
}

// --- password --------------------------------------------------------------------------------

class PasswordListener : public YCallbackTarget {
public:
    void Heard(YCallbackSender, YEventRecord* event)
    {
        auto* record = static_cast<YServiceEvent*>(event);
        ++calls;
        if (record->value == 16 && give)
            static_cast<void>(static_cast<YMoxObjectStore*>(record->object)->CheckPassword("secret"));
    }
    int calls = 0;
    bool give = false;
};

TEST_F(YMoxReaderMoxConnectionsTest, AWrongPasswordFailsUnlessAListenerGivesTheRightOne)
{
    options->SetPasswordProtection(true);
    options->SetPassword("secret");
    Node(scene, "A");
    const std::string path = WriteScene();
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        YMoxReaderMox reader(manager.get(), nullptr);
        ASSERT_TRUE(reader.Open(path.c_str()));
        ASSERT_TRUE(Access::File(reader)->SelectSection(0));
        ASSERT_TRUE(Access::File(reader)->IsProtected());
        PasswordListener listener;
        listener.give = step == 3;
        if (step >= 2)
            YEventService::Subscribe(&listener, AsCallback(&PasswordListener::Heard));
        const bool passed = Access::CheckPassword(reader, step == 1 ? "secret" : "wrong");
        if (step >= 2)
            YEventService::Unsubscribe(&listener, AsCallback(&PasswordListener::Heard));
        EXPECT_EQ(passed, step == 1 || step == 3);
        EXPECT_EQ(Access::File(reader)->IsProtected(), !passed);
        EXPECT_EQ(listener.calls, step >= 2 ? 1 : 0);
    }
}

// --- names -----------------------------------------------------------------------------------

TEST(YMoxReaderMoxNames, ProducerCamerasLoseTheirPrefixAndNothingElseDoes)
{
    YMoxObjectManager manager;
    YMoxReaderMox reader(&manager, nullptr);
    const std::pair<const char*, const char*> cases[] = {
        {"Model::Producer Top", "Producer Top"},
        {"Model::Producer Perspective", "Producer Perspective"},
        {"Model::Camera Switcher", "Camera Switcher"},
        {"Model::Producer Bottom", "Model::Producer Bottom"},
        {"Model::Producer top", "Model::Producer top"},
        {"Producer Top", "Producer Top"},
        {"Model::Producer Top ", "Model::Producer Top "},
        {"", ""},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_STREQ(Access::ProducerName(reader, name).Buffer(), expected) << name;
    EXPECT_STREQ(Access::ProducerName(reader, nullptr).Buffer(), "");
}

TEST(YMoxReaderMoxNames, StringIndexIsTheFirstExactMatch)
{
    const std::vector<YString> list = {YString("a"), YString("B"), YString("a")};
    EXPECT_EQ(Access::FindStringIndex(list, "a"), 0);
    EXPECT_EQ(Access::FindStringIndex(list, "B"), 1);
    EXPECT_EQ(Access::FindStringIndex(list, "b"), -1);
    EXPECT_EQ(Access::FindStringIndex({}, "a"), -1);
    EXPECT_EQ(Access::FindStringIndex({YString("")}, nullptr), 0);
}

} // namespace
