// The version-6000 writer, checked by reading each file back with the field
// file's own reader (binary, ASCII and enciphered) and walking the tree:
// the document's records by name, order and value, the Summary, takes,
// connections written once per object, deep chains, and failures that
// leave the error in the writer and the previous file untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <pthread.h>
#include <unistd.h>

#include "character/YCharacterParameters.h"
#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "character/YMoxCharacter.h"
#include "fileio/YIONotifier.h"
#include "fileio/YMoxIO.h"
#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsGeometry.h"
#include "fileio/YStreamOptionsMotion.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "kernel/YAllocationGuard.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxTexture.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneInfo.h"
#include "scene/YMoxSceneLightSettings.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/YMoxTakeNode.h"
#include "scene/YTakeInfo.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxCameraSwitcher.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxNull.h"
#include "scene/node/YMoxNode.h"
#include "support/FieldTree.h"
#include "support/TempDir.h"
#include "support/WriterSceneTest.h"

namespace {

using moxtest::FieldNode;

// Scenes are built through Node, saved through WriteAndRead and then checked as FieldNode trees,
// where a test looks fields up by name, index or slash-separated path. Tests about errors,
// notifiers or file replacement drive a YMoxWriterMox6 directly through Open, Write and Close,
// because they need the result of each step. The fixture's manager, scene and options live through
// a whole test, so nodes and option changes made for one save still count in the next. The
// constructor also asks the base fixture for a round trip at the end, and tests whose scene cannot
// pass it in full skip it or list the expected losses.
const char* const kProducerNames[] = {
    "Model::Producer Perspective", "Model::Producer Top",   "Model::Producer Bottom", "Model::Producer Front",
    "Model::Producer Back",        "Model::Producer Right", "Model::Producer Left",
};

// Collects the first value of each record with the given field name, in file order. A null block
// gives an empty list, so a block absent from the file shows up as a failed comparison and not as
// a crash.
std::vector<std::string> Names(const FieldNode* block, const char* field)
{
    std::vector<std::string> out;
    if (block) {
        for (const FieldNode* f : block->All(field))
            out.push_back(f->S(0));
    }
    return out;
}

// A file that cannot be opened reads as an empty string, so comparing the result with "previous
// bytes" also proves that the file is still there.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a progress callback heard.
std::vector<float>& Percentages()
{
    // The progress callback is a plain function with no object of its own, so what it hears goes
    // into this process-wide list. It outlives a single test and must be cleared before a
    // recording starts.
    static std::vector<float> heard;
    return heard;
}
void RecordProgress(int, const char*, float percentage) { Percentages().push_back(percentage); }

class YMoxWriterMox6Test : public moxtest::WriterSceneTest {
public:
    // Each test of this fixture is thereby also a round-trip test, unless it calls SkipRoundTrip
    // or announces its losses with ExpectVersion5Losses.
    YMoxWriterMox6Test() { RoundTripAtEnd(); }

    // Without a parent the node goes directly under the root. Creation order matters to the
    // callers: they find models in the file by index, with the nodes made here ahead of the
    // producer cameras. The node gets no attribute, so it is written as a "Null" model.
    YMoxNode* Node(const char* name, YMoxNode* parent = nullptr)
    {
        YMoxNode* node = manager->CreateNode(name);
        EXPECT_TRUE((parent ? parent : scene->GetRootNode())->AddChild(node));
        return node;
    }

    // Writes the scene in the format into a new file and reads it back;
    // false when the writer reported an error.
    bool WriteAndRead(int format, FieldNode* first, FieldNode* summary = nullptr, YMoxIO* io = nullptr)
    {
        // A new writer for each call keeps an error of one save out of the next; only the scene,
        // the manager and the options carry over.
        YMoxWriterMox6 writer(manager.get(), io);
        writer.SetFileFormat(format);
        const std::string path = NextFile();
        // On this early return the caller's trees are left as they were, so callers assert the
        // result before they look into them.
        if (!writer.Open(path.c_str()))
            return false;
        // A failed Write is recorded but does not return here, so Close still runs and finishes
        // with the file.
        EXPECT_TRUE(writer.Write(scene, options.get()));
        EXPECT_EQ(writer.GetLastErrorID(), -1) << writer.GetLastErrorString();
        // The file has to be closed before it is read: until then the writer's bytes sit in a
        // temporary file and the final path does not hold them.
        if (!writer.Close())
            return false;
        FieldNode ignored;
        // The options' password is handed over for every format, so enciphered files need no
        // special handling in the tests. Tests that save twice into the same tree rely on the read
        // replacing what the tree held before.
        EXPECT_TRUE(moxtest::ReadFieldFile(path, first, summary ? summary : &ignored, options->GetPassword()));
        return writer.GetLastErrorID() == -1;
    }
};

// --- the document ----------------------------------------------------------------------------

TEST_F(YMoxWriterMox6Test, RootOnlySceneHoldsTheProducerCamerasAndTheSwitcher)
{
    // Seven producer cameras and the switcher make the 8 objects that the counts below expect,
    // even though the scene has no node of its own.
    std::vector<std::string> models(std::begin(kProducerNames), std::end(kProducerNames));
    models.push_back("Model::Camera Switcher");
    for (int format : moxtest::kNativeFormats) {
        SCOPED_TRACE(format);
        FieldNode doc, summary;
        ASSERT_TRUE(WriteAndRead(format, &doc, &summary));
        const FieldNode* definitions = doc.Find("Definitions");
        ASSERT_NE(definitions, nullptr);
        EXPECT_EQ(definitions->At("Version")->I(), 100);
        EXPECT_EQ(definitions->At("Count")->I(), 8);
        // "Definitions" holds one "ObjectType" record per kind of object. Here all 8 objects are
        // models, so there is a single record and its count equals the total.
        ASSERT_EQ(Names(definitions, "ObjectType"), std::vector<std::string>{"Model"});
        EXPECT_EQ(definitions->At("ObjectType/Count")->I(), 8);
        EXPECT_EQ(Names(doc.Find("Objects"), "Model"), models);
        EXPECT_EQ(Names(doc.Find("Relations"), "Model"), models);
        // The name check above sees only "Model" records; the number of children shows that
        // "Relations" holds nothing besides those 8.
        EXPECT_EQ(doc.Find("Relations")->children.size(), 8u);
        EXPECT_EQ(doc.Find("NodeId"), nullptr);
        ASSERT_NE(doc.Find("Takes"), nullptr);
        EXPECT_EQ(doc.Find("Takes")->Count("Take"), 0);
        EXPECT_NE(doc.Find("Version5"), nullptr);
        // An ASCII file carries no Summary section, so the summary checks below apply to the other
        // formats only.
        if (format == YMoxWriterMox6::eFormatAscii) {
            EXPECT_TRUE(summary.children.empty());
            continue;
        }
        const FieldNode* s = summary.Find("Summary");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->At("Version")->I(), 101);
        EXPECT_EQ(s->At("Template")->I(), 0);
        EXPECT_EQ(s->At("PasswordProtection")->I(), 0);
        EXPECT_EQ(s->At("Takes/Version")->I(), 101);
        EXPECT_EQ(s->At("Takes/Current")->S(), doc.At("Takes/Current")->S());
        EXPECT_EQ(s->Find("Takes")->Count("Take"), 0);
    }
}

// Checks the fields each model record must have and those written only for some values: "Hidden"
// appears only on the invisible node, and shading mode 0 leaves "Shading" out altogether.
TEST_F(YMoxWriterMox6Test, ModelObjectsCarryVersionPropertiesAndFlags)
{
    YMoxNode* plain = Node("Plain");
    YMoxNode* hidden = Node("Hidden", plain);
    hidden->SetVisibility(false);
    hidden->SetShadingMode(2);
    hidden->SetCullingMode(2);
    // Odd is a sibling of Plain but comes after Plain's child in the file: the walk goes down into
    // a node's children before it moves on to the next sibling.
    YMoxNode* odd = Node("Odd");
    odd->SetShadingMode(0);
    odd->SetCullingMode(3);
    FieldNode doc;
    ASSERT_TRUE(WriteAndRead(YMoxWriterMox6::eFormatBinary, &doc));
    const FieldNode* objects = doc.Find("Objects");
    ASSERT_EQ(Names(objects, "Model")[0], "Model::Plain");
    ASSERT_EQ(Names(objects, "Model")[1], "Model::Hidden");
    ASSERT_EQ(Names(objects, "Model")[2], "Model::Odd");
    // A null string stands for a field that must be absent, not for an empty one. The index is the
    // model's position in "Objects".
    struct Case {
        int index;
        const char* hidden;
        const char* shading;
        const char* culling;
    } cases[] = {
        {0, nullptr, "Y", "CullingOff"}, // a new node's shading mode is 3
        {1, "True", "F", "CullingOnCW"},
        {2, nullptr, nullptr, "CullingOff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const FieldNode* model = objects->Find("Model", c.index);
        EXPECT_EQ(model->S(1), "Null");
        EXPECT_EQ(model->At("Version")->I(), 231);
        EXPECT_NE(model->Find("Properties60"), nullptr);
        EXPECT_EQ(model->At("MultiLayer")->I(), 0);
        EXPECT_EQ(model->At("Type")->S(), "Null");
        EXPECT_EQ(model->At("TypeFlags")->values, std::vector<std::string>{"Null"});
        // An absent field and a null expectation both turn into "", so one comparison covers
        // presence and value.
        EXPECT_EQ(model->Find("Hidden") ? model->Find("Hidden")->S() : "", c.hidden ? c.hidden : "");
        EXPECT_EQ(model->Find("Shading") ? model->Find("Shading")->S() : "", c.shading ? c.shading : "");
        EXPECT_EQ(model->At("Culling")->S(), c.culling);
    }
    // Mode 3 has no form in the file: the round trip checks the rest.
    odd->SetCullingMode(0);
}

// Covers the attribute-specific parts of a model record. The switcher belongs to the scene from
// the start, so the test only adds a camera name to it.
TEST_F(YMoxWriterMox6Test, CameraLightAndSwitcherBodies)
{
    YMoxNode* cameraNode = Node("Cam");
    YMoxCamera* camera = manager->CreateCamera();
    cameraNode->SetNodeAttribute(camera);
    YMoxNode* lightNode = Node("Lamp");
    lightNode->SetNodeAttribute(manager->CreateLight());
    YMoxCameraSwitcher* switcher = scene->GetCameraSwitcher();
    ASSERT_NE(switcher, nullptr);
    switcher->AddCameraName("Model::Cam");
    FieldNode doc;
    ASSERT_TRUE(WriteAndRead(YMoxWriterMox6::eFormatAscii, &doc));
    const FieldNode* objects = doc.Find("Objects");
    // Models are found by position: Cam is 0 and Lamp is 1, in the order in which the nodes were
    // added.
    const FieldNode* cam = objects->Find("Model", 0);
    EXPECT_EQ(cam->S(1), "Camera");
    EXPECT_EQ(cam->At("GeometryVersion")->I(), 124);
    EXPECT_EQ(cam->At("Position")->values.size(), 3u);
    EXPECT_EQ(cam->At("Up")->values.size(), 3u);
    EXPECT_EQ(cam->At("LookAt")->values.size(), 3u);
    EXPECT_EQ(cam->At("AudioColor")->values.size(), 3u);
    EXPECT_NE(cam->Find("ShowInfoOnMoving"), nullptr);
    const FieldNode* lamp = objects->Find("Model", 1);
    EXPECT_EQ(lamp->At("Type")->S(), "Light");
    EXPECT_EQ(lamp->At("TypeFlags")->values, std::vector<std::string>{"Light"});
    EXPECT_EQ(lamp->At("GeometryVersion")->I(), 124);
    // Two nodes of the test (0 and 1) and seven producer cameras (2 to 8) come first, which puts
    // the switcher at index 9. Adding a node above shifts this index and the one used for
    // "Relations".
    const FieldNode* sw = objects->Find("Model", 9);
    ASSERT_EQ(sw->S(0), "Model::Camera Switcher");
    // The switcher's attribute has no type name of its own: the header and
    // the body name it, in "Relations" too.
    EXPECT_EQ(sw->S(1), "CameraSwitcher");
    EXPECT_EQ(sw->At("Type")->S(), "CameraSwitcher");
    EXPECT_EQ(sw->At("TypeFlags")->values, std::vector<std::string>{"CameraSwitcher"});
    EXPECT_EQ(doc.Find("Relations")->Find("Model", 9)->S(1), "CameraSwitcher");
    // The record holds two "Version" fields: index 0 is the model's own, index 1 belongs to the
    // switcher's body.
    EXPECT_EQ(sw->Find("Version", 1)->I(), 101);
    EXPECT_EQ(sw->At("Name")->S(), "Model::Camera Switcher");
    EXPECT_EQ(sw->At("CameraName")->I(), 100);
    EXPECT_EQ(sw->At("CameraIndexName")->values, std::vector<std::string>{"Model::Cam"});
}

// Boolean option 9 decides whether the global settings block "Version5" is written. The first save
// checks its contents with the option left as the fixture has it, the second that the whole block
// goes away.
TEST_F(YMoxWriterMox6Test, GlobalSettingsFollowOptionNine)
{
    // One default-made plane is enough to get a "Plane" record and a count of 1.
    scene->GetGlobalLightSettings()->AddShadowPlane(YMoxShadowPlane());
    FieldNode doc;
    ASSERT_TRUE(WriteAndRead(YMoxWriterMox6::eFormatBinary, &doc));
    const FieldNode* v5 = doc.Find("Version5");
    ASSERT_NE(v5, nullptr);
    EXPECT_EQ(v5->At("AmbientRenderSettings/Version")->I(), 101);
    EXPECT_EQ(v5->At("AmbientRenderSettings/AmbientLightColor")->values.size(), 4u);
    // The colour component is compared with a tolerance of a few units in the last place, since
    // 0.4 has no exact binary form; the 1.0 in the fog colour has one and is compared exactly.
    EXPECT_DOUBLE_EQ(v5->At("AmbientRenderSettings/AmbientLightColor")->D(0), 0.4);
    EXPECT_EQ(v5->At("FogOptions/FogColor")->D(3), 1.0);
    EXPECT_EQ(v5->At("ShadowPlanes/Version")->I(), 108);
    EXPECT_EQ(v5->At("ShadowPlanes/Count")->I(), 1);
    EXPECT_EQ(v5->At("ShadowPlanes/Plane")->values.size(), 7u);
    EXPECT_EQ(v5->At("ShadowPlanes/Plane")->I(6), 1);
    EXPECT_NE(v5->At("Settings/FrameRate"), nullptr);
    EXPECT_EQ(v5->At("RendererSetting/DefaultCamera")->S(), "Producer Perspective");

    options->SetBoolOption(9, false);
    // The scene still has its light settings and shadow plane, so only the option can account for
    // the block being gone.
    ASSERT_TRUE(WriteAndRead(YMoxWriterMox6::eFormatBinary, &doc));
    EXPECT_EQ(doc.Find("Version5"), nullptr);
}

// A "NodeId" record marks a protected document. The first three cases each lack one of the
// conditions and must not have it; only the last, with protection on, a non-empty password and the
// binary format, does.
TEST_F(YMoxWriterMox6Test, PasswordNeedsProtectionAndTextAndABinaryFile)
{
    struct Case {
        bool protect;
        const char* password;
        int format;
        bool nodeId;
    } cases[] = {
        {true, "", YMoxWriterMox6::eFormatBinary, false},
        {false, "secret", YMoxWriterMox6::eFormatBinary, false},
        {true, "secret", YMoxWriterMox6::eFormatAscii, false},
        {true, "secret", YMoxWriterMox6::eFormatBinary, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        options->SetPasswordProtection(c.protect);
        // WriteAndRead passes this same password to the reader, which is how the protected file of
        // the last case can be read back.
        options->SetPassword(c.password);
        FieldNode doc, summary;
        ASSERT_TRUE(WriteAndRead(c.format, &doc, &summary));
        EXPECT_EQ(doc.Find("NodeId") != nullptr, c.nodeId);
        if (c.format != YMoxWriterMox6::eFormatAscii) {
            // The test on *c.password is false for the empty string, so the three binary cases
            // expect 0, 0 and 1. The ASCII case is skipped because it has no Summary to look into.
            EXPECT_EQ(summary.At("Summary/PasswordProtection")->I(), c.protect && *c.password ? 1 : 0);
        }
    }
}

// --- connections -----------------------------------------------------------------------------

TEST_F(YMoxWriterMox6Test, FirstConnectionLinksTheNodeToTheSceneAndTheRootKeepsItsName)
{
    // The name is copied before the save, so that the comparison at the end would notice if the
    // writer left the root renamed to the "Scene" it has in the file.
    const std::string rootName = scene->GetRootNode()->GetName().Buffer();
    Node("Arm");
    FieldNode doc;
    ASSERT_TRUE(WriteAndRead(YMoxWriterMox6::eFormatBinary, &doc));
    const FieldNode* first = doc.At("Connections/Connect");
    ASSERT_NE(first, nullptr);
    // The values are the connection type, then the child, then the parent it hangs under. The root
    // is not written under its own name but as "Model::Scene".
    EXPECT_EQ(first->values, (std::vector<std::string>{"OO", "Model::Arm", "Model::Scene"}));
    EXPECT_EQ(scene->GetRootNode()->GetName().Buffer(), rootName);
}

// Three nodes share one material, which in turn has one texture. The material needs a connection
// to each node, but its own inputs must be written only on the first visit.
TEST_F(YMoxWriterMox6Test, AnObjectReachedThroughManyNodesIsConnectedOnce)
{
    YMoxMaterial* material = manager->CreateMaterial("Shared");
    YMoxTexture* texture = manager->CreateTexture("Wood");
    // The texture becomes a source of the material, so the walk reaches it only by way of the
    // material.
    ASSERT_TRUE(material->GetProperties()->ConnectSrc(texture->GetProperties()));
    for (const char* name : {"A", "B", "C"})
        ASSERT_TRUE(Node(name)->GetProperties()->ConnectSrc(material->GetProperties()));
    // The version-5 layout holds materials and textures only in the records
    // of the geometries using them: these feed null nodes.
    ExpectVersion5Losses({"materials: material \"Material::Shared\" missing",
                          "textures: texture \"Texture::Wood\" missing"});
    FieldNode doc;
    ASSERT_TRUE(WriteAndRead(YMoxWriterMox6::eFormatBinary, &doc));
    int materialToNode = 0;
    int textureToMaterial = 0;
    for (const FieldNode* c : doc.Find("Connections")->All("Connect")) {
        // Each comparison adds 0 or 1 to its counter. Searching backwards from position 0 can
        // match only at the very start, which makes it a prefix test.
        materialToNode += c->S(1) == "Material::Shared" && c->S(2).rfind("Model::", 0) == 0;
        textureToMaterial += c->S(1) == "Texture::Wood" && c->S(2) == "Material::Shared";
    }
    EXPECT_EQ(materialToNode, 3);
    // The material is reached three times, so a walk that expanded it on every visit would write
    // this connection three times.
    EXPECT_EQ(textureToMaterial, 1);
}

TEST_F(YMoxWriterMox6Test, ADeepChainIsWrittenOnASmallStack)
{
    // The walks keep their own stacks: a chain of 2000 nodes is written by
    // a thread with 64 KiB of stack, which a walk recursing once per level
    // would overflow.
    SkipRoundTrip("2000 models read back in three encodings take minutes under the sanitizers");
    constexpr int kDepth = 2000;
    YMoxNode* parent = scene->GetRootNode();
    // Each new node becomes the parent of the next, so N1999 lies 2000 levels below the root.
    for (int i = 0; i < kDepth; ++i)
        parent = Node(("N" + std::to_string(i)).c_str(), parent);
    // With a take in the scene, the walk that writes the per-node take records has to cope with
    // the same depth.
    ASSERT_TRUE(scene->CreateTake("Take"));
    // A thread function receives a single pointer, so this carries the fixture in and the result
    // out. It lives on the test's stack, which is why the thread must be joined before the test
    // returns.
    struct Job {
        YMoxWriterMox6Test* test;
        bool written;
        FieldNode doc;
    } job{this, false, {}};
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    // The size has to be set before the thread is created, and the call refuses sizes below the
    // system's minimum thread stack.
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 64 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* data) -> void* {
                      auto* j = static_cast<Job*>(data);
                      // WriteAndRead also reads the file back on this thread, so the reader has to
                      // manage with the 64 KiB as well. The lambda captures nothing, which is what
                      // lets it convert to the function pointer pthread_create wants.
                      j->written = j->test->WriteAndRead(YMoxWriterMox6::eFormatBinary, &j->doc);
                      return nullptr;
                  },
                  &job),
              0);
    // Joining also makes the thread's writes to the job visible here; nothing in it may be read
    // earlier.
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attributes);
    ASSERT_TRUE(job.written);
    const std::vector<std::string> models = Names(job.doc.Find("Objects"), "Model");
    // The 2000 chain nodes plus the seven producer cameras and the switcher: 2008 models.
    ASSERT_EQ(models.size(), kDepth + 8u);
    EXPECT_EQ(models[0], "Model::N0");
    EXPECT_EQ(models[kDepth - 1], "Model::N" + std::to_string(kDepth - 1));
    // Each chain node has exactly one connection, to its parent. The producer cameras and the
    // switcher add none.
    EXPECT_EQ(job.doc.Find("Connections")->Count("Connect"), kDepth);
    // One block for each of the 2000 nodes and one for the camera switcher.
    EXPECT_EQ(job.doc.At("Takes/Take")->Count("Model"), kDepth + 1);
}

// --- takes and the Summary -------------------------------------------------------------------

TEST_F(YMoxWriterMox6Test, KeylessTakesAreStoredAsOneSecondAndTheCurrentTakeStays)
{
    Node("Hip");
    ASSERT_TRUE(scene->CreateTake("Walk Cycle"));
    // The tab has to survive in the take's name, while in the file name derived from it the tab,
    // like the space in the other name, becomes an underscore.
    ASSERT_TRUE(scene->CreateTake("Run\tFast"));
    const std::string current = scene->GetCurrentTakeName().Buffer();
    FieldNode doc, summary;
    ASSERT_TRUE(WriteAndRead(YMoxWriterMox6::eFormatBinary, &doc, &summary));
    const FieldNode* takes = doc.Find("Takes");
    // Takes are written in the order of their creation, with their names unaltered.
    ASSERT_EQ(Names(takes, "Take"), (std::vector<std::string>{"Walk Cycle", "Run\tFast"}));
    EXPECT_EQ(takes->Find("Take", 0)->At("FileName")->S(), "Walk_Cycle.tak");
    EXPECT_EQ(takes->Find("Take", 1)->At("FileName")->S(), "Run_Fast.tak");
    const std::string second = std::to_string(YTime::kTicksPerSecond);
    for (const char* span : {"LocalTime", "ReferenceTime"})
        EXPECT_EQ(takes->Find("Take", 0)->At(span)->values, (std::vector<std::string>{"0", second}));
    // The switcher block comes first, then the node's.
    EXPECT_EQ(Names(takes->Find("Take", 0), "Model"),
              (std::vector<std::string>{"Model::Camera Switcher", "Model::Hip"}));
    // Information was made, selected and filled.
    const YTakeInfo* info = scene->GetTakeInfo("Walk Cycle");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->mSelected);
    EXPECT_EQ(info->mLocalTimeStop, YTime(YTime::kTicksPerSecond));
    // Computing the spans did not leave the scene on another take.
    EXPECT_EQ(scene->GetCurrentTakeName().Buffer(), current);
    // The Summary must name the same current take as the document and list the same takes in the
    // same order.
    EXPECT_EQ(summary.At("Summary/Takes/Current")->S(), takes->At("Current")->S());
    EXPECT_EQ(Names(summary.At("Summary/Takes"), "Take"), (std::vector<std::string>{"Walk Cycle", "Run\tFast"}));
}

// The writer selects takes while it computes their spans and afterwards restores the earlier
// choice. When no take was current, restoring means going back to an empty name, which must not
// count as a failed selection.
TEST_F(YMoxWriterMox6Test, PuttingBackTheEmptyCurrentTakeRecordsNoError)
{
    Node("Hip");
    ASSERT_TRUE(scene->CreateTake("Walk"));
    // The case depends on CreateTake not selecting the new take; the check makes sure the test
    // still starts from an empty name.
    ASSERT_TRUE(scene->GetCurrentTakeName().IsEmpty());
    FieldNode doc;
    ASSERT_TRUE(WriteAndRead(YMoxWriterMox6::eFormatBinary, &doc));
    EXPECT_TRUE(scene->GetCurrentTakeName().IsEmpty());
    // This is the scene's own error record, apart from the writer's, which WriteAndRead has
    // already checked.
    EXPECT_FALSE(scene->GetError().HasError()) << scene->GetError().GetLastErrorString();
}

TEST_F(YMoxWriterMox6Test, ComputedTakeSpansIncludeMaterialAndTextureKeys)
{
    YMoxMaterial* material = manager->CreateMaterial("Glow");
    YMoxTexture* texture = manager->CreateTexture("Fade");
    // Neither object is connected to a node, so their keys can enter the span only if the writer
    // also goes through the materials and textures the scene lists.
    ASSERT_TRUE(scene->GetSceneRegistry()->AddMaterial(material));
    ASSERT_TRUE(scene->GetSceneRegistry()->AddTexture(texture));
    Node("Idle");
    // The version-5 layout holds materials and textures only in the records
    // of the geometries using them: these are only listed by the scene.
    ExpectVersion5Losses({"materials: material \"Material::Glow\" missing",
                          "textures: texture \"Texture::Fade\" missing"});
    ASSERT_TRUE(scene->CreateTake("Pulse"));
    // The ASSERT macros return from the function they stand in, so a failure here leaves only this
    // lambda and not the test. The curve is looked up in the object's current take node, so the
    // take has to be selected first.
    const auto key = [](YMoxTakeNodeContainer* object, const char* channel, long long seconds) {
        ASSERT_TRUE(object->SetCurrentTakeNodeByName("Pulse"));
        YFCurveNode* node = object->GetCurrentTakeNode()->GetCurveNode()->Find(channel);
        ASSERT_NE(node, nullptr);
        ASSERT_GE(node->GetFCurve()->KeyInsert(YTime(seconds * YTime::kTicksPerSecond)), 0);
    };
    // The material's keys start the span, the texture's end it.
    key(material, "Opacity", 2);
    // A second material key gives the material a span of its own, 2 to 3 seconds, that differs
    // from the expected result.
    key(material, "Opacity", 3);
    key(texture, "Alpha", 5);
    FieldNode doc;
    ASSERT_TRUE(WriteAndRead(YMoxWriterMox6::eFormatBinary, &doc));
    // The span joins the material's 2 to 3 seconds with the texture's single key at 5. Without the
    // texture it would end at 3, and without the material it would start at 5.
    const std::vector<std::string> span{std::to_string(2 * YTime::kTicksPerSecond),
                                        std::to_string(5 * YTime::kTicksPerSecond)};
    for (const char* field : {"LocalTime", "ReferenceTime"})
        EXPECT_EQ(doc.At("Takes/Take")->At(field)->values, span) << field;
}

// The selected flag of a take's information decides whether the take is written, and it must act
// on the document and the Summary alike.
TEST_F(YMoxWriterMox6Test, UnselectedTakesAreLeftOutAndTheirSpansKept)
{
    SkipRoundTrip("the unselected take is left out of the file on purpose");
    ASSERT_TRUE(scene->CreateTake("Kept"));
    ASSERT_TRUE(scene->CreateTake("Skipped"));
    YTakeInfo info;
    info.mName = "Skipped";
    info.mSelected = false;
    ASSERT_TRUE(scene->SetTakeInfo(info));
    info.mName = "Kept";
    info.mSelected = true;
    // Times are stored as whole ticks, so these two tiny values must come back as the plain
    // numbers 5 and 9.
    info.mLocalTimeStart = YTime(5);
    info.mLocalTimeStop = YTime(9);
    ASSERT_TRUE(scene->SetTakeInfo(info));
    FieldNode doc, summary;
    ASSERT_TRUE(WriteAndRead(YMoxWriterMox6::eFormatBinary, &doc, &summary));
    EXPECT_EQ(Names(doc.Find("Takes"), "Take"), std::vector<std::string>{"Kept"});
    EXPECT_EQ(Names(summary.At("Summary/Takes"), "Take"), std::vector<std::string>{"Kept"});
    const FieldNode* kept = doc.At("Takes/Take");
    EXPECT_EQ(kept->At("LocalTime")->values, (std::vector<std::string>{"5", "9"}));
    // Only the local span was given. The reference span is filled in separately and gets the one
    // second of a take without keys.
    EXPECT_EQ(kept->At("ReferenceTime")->values,
              (std::vector<std::string>{"0", std::to_string(YTime::kTicksPerSecond)}));
}

// The scene has a take but no node of the test's own, so there may be nothing to divide the
// progress by. A division by zero would surface here as a percentage that is not a finite number
// in 0 to 100.
TEST_F(YMoxWriterMox6Test, ATakeWithNothingToCountReportsNoBrokenPercentage)
{
    ASSERT_TRUE(scene->CreateTake("Empty"));
    YMoxIO io(manager.get());
    auto progress = YStreamOptionsMox::Create();
    progress->SetProgressCallback(&RecordProgress);
    // The callback is set on the front end's current options, not on the options passed to Write;
    // the writer reports through the YMoxIO it is given.
    io.SetCurrentOptions(progress.get());
    Percentages().clear();
    FieldNode doc;
    ASSERT_TRUE(WriteAndRead(YMoxWriterMox6::eFormatBinary, &doc, nullptr, &io));
    // Without this check the loop below would pass even if no progress had been reported at all.
    ASSERT_FALSE(Percentages().empty());
    for (float p : Percentages())
        EXPECT_TRUE(std::isfinite(p) && p >= 0.0f && p <= 100.0f) << p;
}

TEST_F(YMoxWriterMox6Test, SummaryCountsAndTemplateDetection)
{
    // A scene counts as a template when a node is named exactly "~moxexport~", with or without a
    // namespace such as "Rig:" in front. An added character or absent tildes spoil the match.
    struct Case {
        const char* name;
        int templateFlag;
    } cases[] = {{"~moxexport~", 1}, {"Rig:~moxexport~", 1}, {"~moxexport~x", 0}, {"moxexport", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YMoxNode* node = Node(c.name);
        FieldNode doc, summary;
        ASSERT_TRUE(WriteAndRead(YMoxWriterMox6::eFormatBinary, &doc, &summary));
        EXPECT_EQ(summary.At("Summary/Template")->I(), c.templateFlag);
        // Writing also sets the flag in the caller's options. These are shared by all cases, so
        // the third one shows that a flag set by the second is cleared again.
        EXPECT_EQ(options->GetTemplate(), c.templateFlag == 1);
        // The Summary counts only the test's own node, unlike "Definitions", which includes the
        // producer cameras and the switcher.
        EXPECT_EQ(summary.At("Summary/ContentCount/Model")->I(), 1);
        // The node must go before the next case, or the model count would grow and an earlier
        // template name would still be found.
        manager->DestroyNode(node, true);
    }
    ASSERT_EQ(scene->CreateCharacter("One"), 0);
    ASSERT_EQ(scene->CreateCharacter("Two"), 1);
    scene->SetSceneInfo(manager->CreateSceneInfo());
    scene->GetSceneInfo()->mTitle = "Title text";
    FieldNode doc, summary;
    ASSERT_TRUE(WriteAndRead(YMoxWriterMox6::eFormatEncrypted, &doc, &summary));
    const FieldNode* counts = summary.At("Summary/ContentCount");
    EXPECT_EQ(counts->At("Version")->S(), "100");
    EXPECT_EQ(counts->At("Character")->I(), 2);
    // The two characters are counted twice over, as characters and as constraints, because they
    // are stored as "Constraint" records.
    EXPECT_EQ(counts->At("Constraint")->I(), 2);
    EXPECT_EQ(counts->At("Media")->I(), 0);
    EXPECT_EQ(summary.At("Summary/SceneInfo/MetaData/Title")->S(), "Title text");
    // The title is stored in both sections, so the Summary and the document must agree on it.
    EXPECT_EQ(doc.At("Objects/SceneInfo/MetaData/Title")->S(), "Title text");
    EXPECT_EQ(Names(doc.Find("Objects"), "Constraint"),
              (std::vector<std::string>{"Constraint::One", "Constraint::Two"}));
    // The 8 built-in models, the scene information and the two characters: 11 objects.
    EXPECT_EQ(doc.At("Definitions/Count")->I(), 8 + 1 + 2);
}

// --- characters and character poses -------------------------------------------------------

// The value of the named property of a "Properties60" block, "" when absent.
std::string PropertyValue(const FieldNode* object, const char* name)
{
    // A null object is accepted, so the result of a failed lookup can be passed in directly.
    const FieldNode* block = object ? object->Find("Properties60") : nullptr;
    if (!block)
        return "";
    for (const FieldNode* p : block->All("Property")) {
        // In a "Property" record value 0 is the name, and the property's value starts at 3. Only
        // that first component is returned, and the first record with the name wins.
        if (p->S(0) == name)
            return p->S(3);
    }
    return "";
}

TEST_F(YMoxWriterMox6Test, ANodeWithoutAttributeIsWrittenAsANullOfTheDefaultSize)
{
    // A reader makes a null of every "Null" model: the node without
    // attribute is written as that null would be, so that the scene read
    // back writes the same file.
    Node("Bare");
    YMoxNode* withNull = Node("WithNull");
    ASSERT_EQ(withNull->SetNodeAttribute(manager->CreateNull()), nullptr);
    FieldNode doc;
    ASSERT_TRUE(WriteAndRead(YMoxWriterMox6::eFormatAscii, &doc));
    const FieldNode* bare = doc.Find("Objects")->Find("Model", 0);
    const FieldNode* null = doc.Find("Objects")->Find("Model", 1);
    ASSERT_EQ(bare->S(0), "Model::Bare");
    ASSERT_EQ(null->S(0), "Model::WithNull");
    EXPECT_EQ(PropertyValue(bare, "Size"), "100");
    // Only the number of properties is compared, so both records must list equally many, while
    // "Size" stands for the values.
    EXPECT_EQ(bare->Get("Properties60").children.size(), null->Get("Properties60").children.size());
    EXPECT_EQ(bare->At("Type")->S(), null->At("Type")->S());
}

TEST_F(YMoxWriterMox6Test, CharactersStoreParametersSetAfterConstruction)
{
    // CreateCharacter returns the new character's index, which is what GetCharacter takes.
    YMoxCharacter* character = scene->GetCharacter(scene->CreateCharacter("Body"));
    ASSERT_NE(character, nullptr);
    FieldNode doc;
    ASSERT_TRUE(WriteAndRead(YMoxWriterMox6::eFormatBinary, &doc));
    EXPECT_EQ(PropertyValue(doc.At("Objects/Constraint"), "Posture"), "0");
    character->GetParameters()->SetParameterValue(1, 1.0); // "Posture"
    // Saving the same character a second time shows that its parameters are read at each save, not
    // fixed when it was made.
    ASSERT_TRUE(WriteAndRead(YMoxWriterMox6::eFormatBinary, &doc));
    const FieldNode* object = doc.At("Objects/Constraint");
    EXPECT_EQ(object->S(1), "Character");
    EXPECT_EQ(PropertyValue(object, "Posture"), "1");
    EXPECT_EQ(object->At("CHARACTERIZE")->I(), 1);
    EXPECT_NE(object->Find("REFERENCE"), nullptr);
    EXPECT_NE(object->Find("PROPS"), nullptr);
}

// What a save announced to its notifier.
class CountingNotifier : public YDefaultIONotifier {
public:
    void BeginOperation() override { ++begun; }
    void EndOperation() override { ++ended; }
    void SetStepCount(int count) override
    {
        // The number of calls is kept beside the announced total because each call replaces that
        // total; comparing it with the steps heard makes sense only if there was a single call.
        ++counts;
        steps = count;
    }
    void Step(int, int) override { ++stepped; }
    void EndSteps() override { ++stepsEnded; }
    // Plain public counters that the test reads once the save is over.
    int begun = 0, ended = 0, counts = 0, steps = 0, stepped = 0, stepsEnded = 0;
};

// Each pose holds a scene that is written as a document inside the outer one. If the two inner
// documents announced themselves as saves, the notifier would hear three operations and not one.
TEST_F(YMoxWriterMox6Test, CharacterPoseScenesAreWrittenWithinTheOneSaveTheNotifierHears)
{
    ASSERT_EQ(scene->CreateCharacterPose("Stance"), 0);
    ASSERT_EQ(scene->CreateCharacterPose("Sit"), 1);
    // Declared before the writer so that it is destroyed after it; the writer keeps using it until
    // Close.
    CountingNotifier notifier;
    YMoxWriterMox6 writer(manager.get(), nullptr);
    writer.SetIONotifier(&notifier);
    ASSERT_TRUE(writer.Open(NextFile().c_str()));
    EXPECT_TRUE(writer.Write(scene, options.get()));
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(notifier.begun, 1);
    EXPECT_EQ(notifier.ended, 1);
    EXPECT_EQ(notifier.counts, 1);
    EXPECT_EQ(notifier.stepsEnded, 1);
    // The total announced at the start must match the steps that follow, with the two pose scenes
    // in the file as well.
    EXPECT_EQ(notifier.stepped, notifier.steps);
}

// A pose appears in "Relations" and in "Objects", and its object record contains a complete
// document for the pose's scene. Boolean option 8 turns both records off.
TEST_F(YMoxWriterMox6Test, CharacterPosesAreStoredWithTheirScenes)
{
    ASSERT_EQ(scene->CreateCharacterPose("Stance"), 0);
    FieldNode doc;
    ASSERT_TRUE(WriteAndRead(YMoxWriterMox6::eFormatBinary, &doc));
    EXPECT_EQ(Names(doc.Find("Relations"), "Pose"), std::vector<std::string>{"Pose::Stance"});
    const FieldNode* pose = doc.At("Objects/Pose");
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(pose->values, (std::vector<std::string>{"Pose::Stance", "CharacterPose"}));
    EXPECT_EQ(pose->At("Type")->S(), "CharacterPose");
    // The pose scene's own document: its models and its one character.
    const FieldNode* poseScene = pose->Find("PoseScene");
    ASSERT_NE(poseScene, nullptr);
    EXPECT_EQ(poseScene->At("Definitions/Count")->I(), 8 + 1);
    EXPECT_EQ(Names(poseScene->Find("Objects"), "Constraint"),
              std::vector<std::string>{"Constraint::PoseCharacter"});
    // The inner document goes without global settings, although the same options give an ordinary
    // scene its "Version5" block.
    EXPECT_EQ(poseScene->Find("Version5"), nullptr);
    EXPECT_EQ(poseScene->At("Takes")->Count("Take"), 0);

    options->SetBoolOption(8, false);
    ASSERT_TRUE(WriteAndRead(YMoxWriterMox6::eFormatBinary, &doc));
    EXPECT_EQ(doc.At("Objects/Pose"), nullptr);
    // The pose is still in the scene; the option must take it out of "Relations" too, or that list
    // would name an object the file does not hold.
    EXPECT_EQ(doc.At("Relations/Pose"), nullptr);
}

// --- options, files and failures --------------------------------------------------------------

TEST_F(YMoxWriterMox6Test, BadOptionsAndMissingFilesAreErrors)
{
    YMoxWriterMox6 writer(manager.get(), nullptr);
    // Writing before Open is an error with a code of its own, different from that for unusable
    // options below.
    EXPECT_FALSE(writer.Write(scene, options.get()));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotCreated);
    ASSERT_TRUE(writer.Open(dir.File("x.mox").c_str()));
    EXPECT_FALSE(writer.Write(scene, nullptr));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eOptionsNotSet);
    // Nothing was written: the file does not replace anything.
    EXPECT_FALSE(writer.Close());
    // Close reports failure because the Write failed, and it leaves that first error in place.
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eOptionsNotSet);
    EXPECT_FALSE(std::ifstream(dir.File("x.mox")).good());
    // The failed Close did end the file, so a second one finds nothing open and now reports a
    // different error.
    EXPECT_FALSE(writer.Close());
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotOpened);
}

// Motion options are accepted and limit the file to what animation needs; options of a kind this
// writer does not know are refused like a null pointer.
TEST_F(YMoxWriterMox6Test, MotionOptionsWriteAnimationOnlyAndOtherOptionsAreRefused)
{
    ASSERT_EQ(scene->CreateCharacter("Body"), 0);
    auto motion = YStreamOptionsMotion::Create();
    YMoxWriterMox6 writer(manager.get(), nullptr);
    const std::string path = dir.File("motion.mox");
    ASSERT_TRUE(writer.Open(path.c_str()));
    EXPECT_TRUE(writer.Write(scene, motion.get()));
    EXPECT_EQ(writer.GetLastErrorID(), -1) << writer.GetLastErrorString();
    ASSERT_TRUE(writer.Close());
    FieldNode doc, summary;
    ASSERT_TRUE(moxtest::ReadFieldFile(path, &doc, &summary));
    // No geometry (the switcher is a null), no characters, no global settings.
    const FieldNode* objects = doc.Find("Objects");
    ASSERT_NE(objects, nullptr);
    // The scene has no node of the test's own, so the seven producer cameras take indices 0 to 6
    // and the switcher 7.
    const FieldNode* switcher = objects->Find("Model", 7);
    ASSERT_NE(switcher, nullptr);
    EXPECT_EQ(switcher->At("Type")->S(), "Null");
    EXPECT_EQ(objects->Find("Constraint"), nullptr);
    EXPECT_EQ(doc.Find("Version5"), nullptr);
    EXPECT_NE(doc.Find("Takes"), nullptr);

    auto other = YStreamOptionsObj::Create();
    // The same writer is opened again for a second file, so the earlier success must not hide the
    // refusal.
    ASSERT_TRUE(writer.Open(path.c_str()));
    EXPECT_FALSE(writer.Write(scene, other.get()));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eOptionsNotSet);
    EXPECT_FALSE(writer.Close());
}

// The folder does not exist, so Open fails. Afterwards the writer must behave as if it had never
// been opened, down to the error that Write reports.
TEST_F(YMoxWriterMox6Test, AFailedOpenLeavesTheWriterClosed)
{
    YMoxWriterMox6 writer(manager.get(), nullptr);
    EXPECT_FALSE(writer.Open(dir.File("missing/folder/x.mox").c_str()));
    EXPECT_FALSE(writer.IsOpen());
    // An ID of -1 means that no error is recorded.
    EXPECT_NE(writer.GetLastErrorID(), -1);
    EXPECT_FALSE(writer.Write(scene, options.get()));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotCreated);
}

TEST_F(YMoxWriterMox6Test, AFullDiskLeavesTheErrorAndThePreviousFile)
{
    // The temporary twin of the file is a link to a device that refuses
    // every byte, as a full disk does. A large scene fails while its models
    // are written, a small one when the section end is flushed.
    struct Case {
        int nodes;
    } cases[] = {{200}, {0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nodes);
        const std::string path = dir.File("full" + std::to_string(c.nodes) + ".mox");
        {
            // The inner scope closes the stream, so the old contents are on disk before the writer
            // opens the path.
            std::ofstream previous(path, std::ios::binary);
            previous << "previous bytes";
        }
        // The link has to be in place before Open, at exactly the name the writer will use for its
        // temporary file. On Linux, writes to /dev/full fail with "no space left on device".
        ASSERT_EQ(symlink("/dev/full", YMoxFieldFile::GetTempFileName(path.c_str())), 0);
        for (int i = 0; i < c.nodes; ++i)
            Node(("Node" + std::to_string(i)).c_str());
        YMoxWriterMox6 writer(manager.get(), nullptr);
        ASSERT_TRUE(writer.Open(path.c_str()));
        EXPECT_FALSE(writer.Write(scene, options.get()));
        EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eOutOfDiskSpace);
        EXPECT_FALSE(writer.Close());
        // Close fails as well but must not replace the cause that Write recorded.
        EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eOutOfDiskSpace);
        EXPECT_EQ(ReadBytes(path), "previous bytes");
    }
}

// A front end whose progress report runs out of memory at the n-th report
// (counting from 1): memory running out anywhere in the walk.
class RunsOutOfMemory : public YMoxIO {
public:
    // Reports are counted from 1, so passing 0 gives an object that never throws and only counts.
    RunsOutOfMemory(YMoxObjectManager* manager, int at) : YMoxIO(manager), mAt(at) {}
    void Status(int, const char*, const char*, float) override
    {
        // The count goes up before the comparison, and equality holds for one report only. Once it
        // has thrown, the object lets every later report through, so the same front end can serve
        // the retry.
        if (++mHeard == mAt)
            throw std::bad_alloc();
    }
    int Heard() const { return mHeard; }

private:
    int mAt;
    int mHeard = 0;
};

TEST_F(YMoxWriterMox6Test, RunningOutOfMemoryFailsTheWriteAndKeepsThePreviousFile)
{
    for (int i = 0; i < 20; ++i)
        Node(("Node" + std::to_string(i)).c_str());
    // A trial save counts the reports, so the failure points below follow the writer's real
    // behaviour and not a fixed number. The lambda returns a value, which rules out ASSERT and
    // leaves EXPECT.
    const int reports = [&] {
        RunsOutOfMemory counting(manager.get(), 0);
        YMoxWriterMox6 writer(manager.get(), &counting);
        EXPECT_TRUE(writer.Open(NextFile().c_str()));
        EXPECT_TRUE(writer.Write(scene, options.get()));
        EXPECT_TRUE(writer.Close());
        return counting.Heard();
    }();
    // With more than two reports, reports / 2 is at least 1. A result of 0 would never throw, and
    // that case would test nothing.
    ASSERT_GT(reports, 2);
    // The first report, one in the middle of the walk and the last.
    for (int at : {1, reports / 2, reports}) {
        SCOPED_TRACE(at);
        const std::string path = dir.File("memory" + std::to_string(at) + ".mox");
        {
            std::ofstream previous(path, std::ios::binary);
            previous << "previous bytes";
        }
        RunsOutOfMemory io(manager.get(), at);
        YMoxWriterMox6 writer(manager.get(), &io);
        ASSERT_TRUE(writer.Open(path.c_str()));
        // The trial count covers the whole save, so the case that throws at the last report also
        // requires that this report comes during Write and not during Close.
        EXPECT_FALSE(writer.Write(scene, options.get()));
        // Running out of memory has no ID of its own here; only the text checked next tells it
        // from other unidentified errors.
        EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eUnidentifiedError);
        EXPECT_STREQ(writer.GetLastErrorString(), kOutOfMemoryText);
        EXPECT_FALSE(writer.Close());
        EXPECT_EQ(ReadBytes(path), "previous bytes");
        // The temporary file must be gone too, not only the final one left alone.
        EXPECT_FALSE(std::ifstream(YMoxFieldFile::GetTempFileName(path.c_str())).good());
        // The writer and the scene are whole: with memory again they save.
        ASSERT_TRUE(writer.Open(path.c_str()));
        // The writer and the front end are the same as before. The front end has already passed
        // its failing report, so this save runs to the end.
        EXPECT_TRUE(writer.Write(scene, options.get()));
        EXPECT_TRUE(writer.Close());
        // Only now, after a successful Close, may the old contents be replaced.
        EXPECT_NE(ReadBytes(path), "previous bytes");
    }
}

TEST_F(YMoxWriterMox6Test, ASuccessfulSaveReplacesThePreviousFile)
{
    const std::string path = dir.File("replaced.mox");
    {
        std::ofstream previous(path, std::ios::binary);
        previous << "previous bytes";
    }
    YMoxWriterMox6 writer(manager.get(), nullptr);
    ASSERT_TRUE(writer.Open(path.c_str()));
    EXPECT_NE(ReadBytes(path), "");
    // Open alone leaves the existing file as it is; the new contents take its place when Close
    // succeeds.
    EXPECT_EQ(ReadBytes(path), "previous bytes");
    EXPECT_TRUE(writer.Write(scene, options.get()));
    ASSERT_TRUE(writer.Close());
    FieldNode doc;
    ASSERT_TRUE(moxtest::ReadFieldFile(path, &doc, nullptr));
    EXPECT_NE(doc.Find("Definitions"), nullptr);
    // Nothing may be left under the temporary name after a good save.
    EXPECT_FALSE(std::ifstream(YMoxFieldFile::GetTempFileName(path.c_str())).good());
}

// Here the caller owns the file and hands Write an open store, so the writer is never opened and
// must not close or finish anything it did not begin.
TEST_F(YMoxWriterMox6Test, WritingIntoACallersFileFillsItsBlockOnly)
{
    YMoxObjectStore::Ptr store = YMoxObjectStore::Create();
    const std::string path = dir.File("outer.mox");
    ASSERT_TRUE(store->ProjectCreate(path.c_str(), true));
    store->FieldWriteBegin("Outer");
    // The field and its block must be open before Write, since the writer's records go wherever
    // the store currently stands.
    store->FieldWriteBlockBegin();
    YMoxWriterMox6 writer(manager.get(), nullptr);
    EXPECT_TRUE(writer.Write(scene, options.get(), store.get()));
    EXPECT_EQ(writer.GetLastErrorID(), -1);
    // Using the caller's store does not make the writer count as open.
    EXPECT_FALSE(writer.IsOpen());
    // The block, the field and the file are closed in the reverse order of their opening, which
    // works only if Write left the store inside the caller's block.
    store->FieldWriteBlockEnd();
    store->FieldWriteEnd();
    ASSERT_TRUE(store->ProjectClose());
    FieldNode doc, summary;
    ASSERT_TRUE(moxtest::ReadFieldFile(path, &doc, &summary));
    // The records went into the caller's block (beside the section's own
    // identity fields), and no Summary section followed.
    EXPECT_EQ(doc.Find("Definitions"), nullptr);
    EXPECT_NE(doc.At("Outer/Definitions"), nullptr);
    EXPECT_NE(doc.At("Outer/Takes"), nullptr);
    EXPECT_TRUE(summary.children.empty());
}

TEST_F(YMoxWriterMox6Test, FileFormatsOutsideTheThreeAreRefused)
{
    YMoxWriterMox6 writer(manager.get(), nullptr);
    EXPECT_EQ(writer.GetFileFormat(), YMoxWriterMox6::eFormatBinary);
    // The values -1 and 3 lie just outside the accepted range and 100 far beyond it. A refused
    // value is ignored and the format stays binary.
    for (int format : {-1, 3, 100}) {
        writer.SetFileFormat(format);
        EXPECT_EQ(writer.GetFileFormat(), YMoxWriterMox6::eFormatBinary) << format;
    }
    writer.SetFileFormat(YMoxWriterMox6::eFormatEncrypted);
    EXPECT_EQ(writer.GetFileFormat(), YMoxWriterMox6::eFormatEncrypted);
    // A null path is reported as an error, and the writer stays closed.
    EXPECT_FALSE(writer.Open(nullptr));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotCreated);
    EXPECT_FALSE(writer.IsOpen());
}

// The search is a static function, so it needs neither the fixture nor a scene. With duplicates
// the first position wins, upper and lower case differ, and -1 means not found.
TEST(YMoxWriterMox6Strings, FindStringIndexIsExact)
{
    const std::vector<YString> list = {YString("a"), YString("B"), YString("a")};
    EXPECT_EQ(YMoxWriterMox6::FindStringIndex(list, "a"), 0);
    EXPECT_EQ(YMoxWriterMox6::FindStringIndex(list, "B"), 1);
    EXPECT_EQ(YMoxWriterMox6::FindStringIndex(list, "b"), -1);
}

} // namespace
