// The library's initialisation: every layer registered once, a second call
// (or many at once) changing nothing, and a reset followed by a new
// initialisation giving back the same library, down to the bytes of a file.
// Between the two, a missing registration is an error, never a silent gap.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fileio/YMoxLibrary.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "kernel/YProcessState.h"
#include "scene/YMoxGeometryAccess.h"
#include "scene/YMoxObjectFactories.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneConnections.h"
#include "scene/node/YMoxNode.h"
#include "support/TempDir.h"

namespace {

// What the layers fill, as seen by the scene.
struct Records {
    YMoxObjectFactories factories;
    YMoxGeometryAccess access;
    YMoxSceneConnectionPasses passes;
};

Records Current() { return {GetObjectFactories(), GetGeometryAccess(), GetSceneConnectionPasses()}; }

void ExpectSame(const Records& a, const Records& b)
{
    EXPECT_EQ(a.factories.material.make, b.factories.material.make);
    EXPECT_EQ(a.factories.mesh.make, b.factories.mesh.make);
    EXPECT_EQ(a.factories.character.make, b.factories.character.make);
    EXPECT_EQ(a.access.layerCount, b.access.layerCount);
    EXPECT_EQ(a.access.copyGeometry, b.access.copyGeometry);
    EXPECT_EQ(a.passes.connectMaterials, b.passes.connectMaterials);
    EXPECT_EQ(a.passes.forgetRegistry, b.passes.forgetRegistry);
}

void ExpectFilled(const Records& r)
{
    EXPECT_TRUE(r.factories.material.IsSet());
    EXPECT_TRUE(r.factories.mesh.IsSet());
    EXPECT_TRUE(r.factories.cluster.IsSet());
    EXPECT_TRUE(r.factories.character.IsSet());
    EXPECT_TRUE(r.access.IsSet());
    EXPECT_NE(r.access.copyGeometry, nullptr);
    EXPECT_TRUE(r.passes.IsSet());
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file's text without the lines that hold the time of writing.
std::string WithoutTimeOfWriting(const std::string& text)
{
    static const char* const kTimeFields[] = {"Year:",   "Month:", "Day:",         "Hour:",
                                              "Minute:", "Second:", "Millisecond:", "CreationTime:"};
    std::istringstream in(text);
    std::string kept, line;
    while (std::getline(in, line)) {
        bool time = false;
        for (const char* field : kTimeFields)
            time = time || line.find(field) != std::string::npos;
        if (!time)
            kept += line + "\n";
    }
    return kept;
}

// A scene whose mesh holds its material in a layer element, so that only
// the geometry layer's passes connect the two in the file. Answers the
// writer's error text, empty when it wrote.
std::string WriteSceneWithMaterial(const std::string& path, bool* wrote = nullptr)
{
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    YMoxNode* node = manager.CreateNode("Box");
    if (!scene || !node || !scene->GetRootNode()->AddChild(node))
        return "no scene";
    auto* mesh = dynamic_cast<YMoxMesh*>(manager.CreateMesh());
    YMoxMaterial* material = manager.CreateMaterial("Red");
    if (!mesh || !material)
        return manager.GetLastErrorString();
    (void)node->SetNodeAttribute(mesh);
    mesh->CreateLayer();
    auto materials = std::make_unique<YMoxLayerElementMaterial>();
    materials->AddDirect(material);
    mesh->GetLayer(0)->SetMaterials(std::move(materials));

    YMoxWriterMox6 writer(&manager, nullptr);
    writer.SetFileFormat(YMoxWriterMox6::eFormatAscii);
    std::unique_ptr<YStreamOptionsMox> options = YStreamOptionsMox::Create();
    if (!writer.Open(path.c_str()))
        return writer.GetLastErrorString();
    const bool written = writer.Write(scene, options.get());
    if (wrote)
        *wrote = written;
    const bool closed = writer.Close();
    return written && closed ? std::string() : std::string(writer.GetLastErrorString());
}

class YMoxLibraryTest : public ::testing::Test {
protected:
    // Whatever a test took back is registered again for the next one.
    void TearDown() override { YMoxInitialize(); }
    moxtest::TempDir dir;
};

TEST_F(YMoxLibraryTest, TheLibraryIsInitialisedWhenItLoads)
{
    EXPECT_TRUE(YMoxIsInitialized());
    ExpectFilled(Current());
}

TEST_F(YMoxLibraryTest, InitialisingAgainChangesNothing)
{
    const Records before = Current();
    const int classId = YMoxMaterial::GetClassId();
    YMoxInitialize();
    YMoxInitialize();
    ExpectSame(Current(), before);
    EXPECT_EQ(YMoxMaterial::GetClassId(), classId);
}

TEST_F(YMoxLibraryTest, ManyThreadsInitialisingAtOnceRegisterOnce)
{
    const Records before = Current();
    YMoxResetForTests();
    ASSERT_FALSE(YMoxIsInitialized());
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([] {
            YMoxInitialize();
            // No caller returns before the records are filled.
            EXPECT_TRUE(GetSceneConnectionPasses().IsSet());
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_TRUE(YMoxIsInitialized());
    ExpectSame(Current(), before);
}

TEST_F(YMoxLibraryTest, AResetEmptiesTheRecordsAndAManagerRegistersAgain)
{
    YMoxResetForTests();
    EXPECT_FALSE(YMoxIsInitialized());
    EXPECT_FALSE(GetObjectFactories().material.IsSet());
    EXPECT_FALSE(GetObjectFactories().character.IsSet());
    EXPECT_FALSE(GetGeometryAccess().IsSet());
    EXPECT_FALSE(GetSceneConnectionPasses().IsSet());
    // A manager made now runs the initialisation itself.
    YMoxObjectManager manager;
    EXPECT_TRUE(YMoxIsInitialized());
    ExpectFilled(Current());
    EXPECT_NE(manager.CreateMaterial("M"), nullptr);
}

TEST_F(YMoxLibraryTest, TheProcessResetTakesTheRegistrationsBack)
{
    ASSERT_TRUE(ResetProcessStateOf("library registrations"));
    EXPECT_FALSE(YMoxIsInitialized());
    EXPECT_FALSE(GetObjectFactories().mesh.IsSet());
}

// Each creation of a kind of the geometry layer names the registration
// it misses instead of answering a bare null.
TEST_F(YMoxLibraryTest, CreatingAnUnregisteredKindFailsNamingTheRegistration)
{
    YMoxObjectManager manager;
    YMoxResetForTests();
    struct Case {
        const char* kinds;
        bool (*create)(YMoxObjectManager&);
    } cases[] = {
        {"materials", [](YMoxObjectManager& m) { return m.CreateMaterial("M") != nullptr; }},
        {"textures", [](YMoxObjectManager& m) { return m.CreateTexture("T") != nullptr; }},
        {"video clips", [](YMoxObjectManager& m) { return m.CreateVideo("V") != nullptr; }},
        {"poses", [](YMoxObjectManager& m) { return m.CreatePose("P", 0) != nullptr; }},
        {"deformers", [](YMoxObjectManager& m) { return m.CreateDeformer("D", "Skin") != nullptr; }},
        {"meshes", [](YMoxObjectManager& m) { return m.CreateMesh() != nullptr; }},
        {"patches", [](YMoxObjectManager& m) { return m.CreatePatch() != nullptr; }},
        {"nurbs", [](YMoxObjectManager& m) { return m.CreateNurb() != nullptr; }},
        {"shapes", [](YMoxObjectManager& m) { return m.CreateShape() != nullptr; }},
        {"clusters", [](YMoxObjectManager& m) { return m.CreateCluster() != nullptr; }},
        {"geometry converters", [](YMoxObjectManager& m) { return m.CreateGeometryConverter() != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kinds);
        manager.GetError().ClearLastError();
        EXPECT_FALSE(c.create(manager));
        EXPECT_EQ(manager.GetLastErrorID(), 1);
        const std::string text = manager.GetLastErrorString();
        EXPECT_NE(text.find(std::string("No maker of ") + c.kinds + " is registered"), std::string::npos) << text;
        EXPECT_NE(text.find("RegisterGeometryLayer"), std::string::npos) << text;
    }
    // Registered again, the same manager makes them.
    YMoxInitialize();
    manager.GetError().ClearLastError();
    EXPECT_NE(manager.CreateMaterial("M"), nullptr);
    EXPECT_EQ(manager.GetLastErrorID(), -1);
}

// The scene makes the character layer's kinds through its records: with
// them empty, each creation fails naming the missing registration.
TEST_F(YMoxLibraryTest, CreatingAnUnregisteredCharacterKindFailsNamingTheRegistration)
{
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    ASSERT_NE(scene, nullptr);
    YMoxResetForTests();
    int (YMoxScene::*const creations[])(const char*) = {&YMoxScene::CreateCharacter, &YMoxScene::CreateControlSetPlug,
                                                        &YMoxScene::CreateCharacterPose};
    for (auto create : creations) {
        scene->GetError().ClearLastError();
        EXPECT_EQ((scene->*create)("C"), -1);
        EXPECT_EQ(scene->GetLastErrorID(), YMoxScene::eKindNotRegistered);
        EXPECT_NE(std::string(scene->GetLastErrorString()).find("RegisterCharacterLayer"), std::string::npos);
    }
    YMoxInitialize();
    EXPECT_EQ(scene->CreateCharacter("C"), 0);
}

// Without the geometry layer a scene would be written without its
// materials: the writer refuses, and the previous file stays.
TEST_F(YMoxLibraryTest, WritingWithoutTheGeometryLayerFailsAndKeepsThePreviousFile)
{
    const std::string path = dir.File("kept.mox");
    {
        std::ofstream previous(path, std::ios::binary);
        previous << "previous bytes";
    }
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    ASSERT_NE(scene, nullptr);
    YMoxResetForTests();
    YMoxWriterMox6 writer(&manager, nullptr);
    std::unique_ptr<YStreamOptionsMox> options = YStreamOptionsMox::Create();
    ASSERT_TRUE(writer.Open(path.c_str()));
    EXPECT_FALSE(writer.Write(scene, options.get()));
    const std::string text = writer.GetLastErrorString();
    EXPECT_NE(text.find("geometry layer is not registered"), std::string::npos) << text;
    EXPECT_FALSE(writer.Close());
    EXPECT_EQ(ReadBytes(path), "previous bytes");
}

TEST_F(YMoxLibraryTest, AResetAndANewInitialisationWriteTheSameFile)
{
    const std::string first = dir.File("first.mox");
    const std::string second = dir.File("second.mox");
    ASSERT_EQ(WriteSceneWithMaterial(first), "");
    const std::string before = ReadBytes(first);
    ASSERT_NE(before.find("Material::Red"), std::string::npos);

    YMoxResetForTests();
    YMoxInitialize();
    ASSERT_EQ(WriteSceneWithMaterial(second), "");
    EXPECT_EQ(WithoutTimeOfWriting(ReadBytes(second)), WithoutTimeOfWriting(before));
}

} // namespace
