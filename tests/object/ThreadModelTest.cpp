// One object manager per thread: threads that each build, write and destroy
// their own scene at the same time share nothing but the process-wide
// registries, tables and pools, which lock themselves. Run under
// ThreadSanitizer (scripts/test builds it with MOX_TSAN), where any race
// between the threads fails the run; elsewhere it checks that every file
// written holds the whole scene.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxTexture.h"
#include "object/YHandleTable.h"
#include "object/YMoxUserProperty.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"
#include "support/FieldTree.h"
#include "support/TempDir.h"

namespace {

constexpr int kThreads = 3;
constexpr int kRounds = 4;
constexpr int kNodes = 12;

// What one round of one thread saw; checked on the main thread.
struct RoundResult {
    bool built = false;
    bool written = false;
    bool read = false;
    int models = 0;
    std::string error;
};

// A mesh of one quad with per-polygon materials.
void AddMesh(YMoxObjectManager& manager, YMoxNode* node, YMoxMaterial* material)
{
    auto* mesh = static_cast<YMoxMesh*>(manager.CreateMesh());
    const YVector4 points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    EXPECT_TRUE(mesh->SetControlPoints(points, 4));
    mesh->BeginPolygon();
    for (int index = 0; index < 4; ++index)
        mesh->AddPolygon(index);
    mesh->EndPolygon();
    auto materials = std::make_unique<YMoxLayerElementMaterial>();
    materials->SetMappingMode(YMoxLayerElement::eAllSame);
    materials->SetReferenceMode(YMoxLayerElement::eIndexToDirect);
    materials->AddDirect(material);
    const int indices[] = {0};
    EXPECT_TRUE(materials->SetIndexArray(indices, 1));
    mesh->GetLayer(0)->SetMaterials(std::move(materials));
    EXPECT_EQ(node->SetNodeAttribute(mesh), nullptr);
}

// Keys on the node's translation in the take.
void AddKeys(YMoxNode* node, const char* take, int seed)
{
    ASSERT_TRUE(node->SetCurrentTakeNodeByName(take));
    YFCurveNode* transform = node->GetCurrentTakeNode()->GetCurveNode()->Find("T");
    ASSERT_NE(transform, nullptr);
    for (int axis = 0; axis < transform->GetChildCount(); ++axis) {
        YFCurve* curve = transform->GetChild(axis)->GetFCurve();
        ASSERT_NE(curve, nullptr);
        for (int key = 0; key < 4; ++key) {
            const int index = curve->KeyInsert(YTime(key * YTime::kTicksPerSecond / 4));
            ASSERT_GE(index, 0);
            curve->KeySetValue(index, static_cast<float>(seed + axis + key));
        }
    }
}

// Builds a scene of nodes with user properties, a material and a texture
// connected to them, mesh geometry and keyed translations.
void BuildScene(YMoxObjectManager& manager, YMoxScene* scene, int seed)
{
    YMoxMaterial* material = manager.CreateMaterial(("Paint" + std::to_string(seed)).c_str());
    YMoxTexture* texture = manager.CreateTexture("Grain");
    ASSERT_TRUE(material->GetProperties()->ConnectSrc(texture->GetProperties()));
    YMoxNode* parent = scene->GetRootNode();
    std::vector<YMoxNode*> nodes;
    for (int i = 0; i < kNodes; ++i) {
        YMoxNode* node = manager.CreateNode(("N" + std::to_string(i)).c_str());
        ASSERT_TRUE(parent->AddChild(node));
        ASSERT_TRUE(node->GetProperties()->ConnectSrc(material->GetProperties()));
        node->SetLclTranslation(YVector4(i, seed, 0));
        YMoxUserProperty* gain = manager.CreateUserPropertyByName("Gain", "Real", "gain");
        ASSERT_NE(gain, nullptr);
        node->AddUserProperty(gain);
        if (i % 3 == 0)
            AddMesh(manager, node, material);
        nodes.push_back(node);
        if (i % 4 == 3)
            parent = node;
    }
    ASSERT_TRUE(scene->CreateTake("Move"));
    for (int i = 0; i < kNodes; ++i)
        AddKeys(nodes[i], "Move", seed + i);
}

// One round: a manager of its own, a scene, a file of its own, all gone at
// the end.
void RunRound(const moxtest::TempDir& dir, int thread, int round, RoundResult& result)
{
    auto manager = std::make_unique<YMoxObjectManager>();
    YMoxScene* scene = manager->CreateScene();
    if (!scene)
        return;
    BuildScene(*manager, scene, thread * 100 + round);
    result.built = true;
    std::unique_ptr<YStreamOptionsMox> options = YStreamOptionsMox::Create();
    const std::string path = dir.File("t" + std::to_string(thread) + "r" + std::to_string(round) + ".mox");
    {
        YMoxWriterMox6 writer(manager.get(), nullptr);
        writer.SetFileFormat(YMoxWriterMox6::eFormatBinary);
        result.written = writer.Open(path.c_str()) && writer.Write(scene, options.get()) && writer.Close();
        if (!result.written)
            result.error = writer.GetLastErrorString();
    }
    moxtest::FieldNode doc, summary;
    result.read = moxtest::ReadFieldFile(path, &doc, &summary);
    if (const moxtest::FieldNode* objects = doc.Find("Objects"))
        result.models = objects->Count("Model");
}

TEST(ThreadModelTest, ManagersOnTheirOwnThreadsBuildWriteAndDestroyTheirScenes)
{
    moxtest::TempDir dir;
    std::vector<std::vector<RoundResult>> results(kThreads, std::vector<RoundResult>(kRounds));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &dir, &results] {
            for (int round = 0; round < kRounds; ++round)
                RunRound(dir, t, round, results[t][round]);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        for (int round = 0; round < kRounds; ++round) {
            const RoundResult& r = results[t][round];
            SCOPED_TRACE("thread " + std::to_string(t) + " round " + std::to_string(round));
            EXPECT_TRUE(r.built);
            EXPECT_TRUE(r.written) << r.error;
            EXPECT_TRUE(r.read);
            EXPECT_GE(r.models, kNodes);
        }
    }
}

} // namespace
