/*
 * Generates a large, fully repeatable scene from index arithmetic alone. The constructor builds
 * the node tree and keys every node on each take; AddMeshes is a separate, later step that hangs
 * grids on nodes picked from mNodes. The object owns its manager, so the scene and node pointers
 * it hands out last only as long as it does.
 */
#include "samples/LargeScene.h"

#include <cmath>
#include <string>

#include "animation/YFCurve.h"
#include "geometry/YMoxMesh.h"
#include "kernel/YTime.h"
#include "kernel/YVector.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"

namespace moxsamples {

// The divisor must be at least 1, since it divides the node count here and the mesh count in
// AddMeshes.
LargeScene::LargeScene(int divisor) : mManager(std::make_unique<YMoxObjectManager>()), mDivisor(divisor)
{
    mScene = mManager->CreateScene();
    if (!mScene)
        throw SceneBuildError("cannot make a scene");
    const int count = kNodes / divisor;
    mNodes.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        YMoxNode* node = mManager->CreateNode(("Node" + std::to_string(i)).c_str());
        // Nodes 1 to 4 hang under node 0, nodes 5 to 8 under node 1. The parent's index is always
        // lower, so it is already in mNodes.
        YMoxNode* parent = i == 0 ? mScene->GetRootNode() : mNodes[static_cast<size_t>((i - 1) / 4)];
        if (!node || !parent->AddChild(node))
            throw SceneBuildError("cannot add node " + std::to_string(i));
        node->SetLclTranslation(YVector4(i % 7, i % 11, i % 13, 0));
        mNodes.push_back(node);
    }
    for (int t = 0; t < kTakes; ++t)
        Animate(("Take" + std::to_string(t + 1)).c_str(), t);
}

// Defined here, where YMoxObjectManager is complete, because the header only declares it and
// unique_ptr needs the full type to delete it.
LargeScene::~LargeScene() = default;

void LargeScene::Animate(const char* take, int t)
{
    if (!mScene->CreateTake(take) || !mScene->SetCurrentTake(take))
        throw SceneBuildError(std::string("cannot make the take ") + take);
    for (size_t i = 0; i < mNodes.size(); ++i) {
        YMoxTakeNode* takeNode = mNodes[i]->GetCurrentTakeNode();
        YFCurve* curves[] = {takeNode->GetTranslationX(), takeNode->GetTranslationY(), takeNode->GetTranslationZ(),
                             takeNode->GetRotationX(),    takeNode->GetRotationY(),    takeNode->GetRotationZ(),
                             takeNode->GetScalingX(),     takeNode->GetScalingY(),     takeNode->GetScalingZ()};
        // Keys fall every half second, from 0 to 1.5 s. The first six curves swing within 10 of
        // zero; the scaling curves stay between 0.9 and 1.1, so no node collapses.
        for (int c = 0; c < 9; ++c)
            for (int k = 0; k < kKeys; ++k)
                curves[c]->KeyAppend(YTime(k * YTime::kTicksPerSecond / 2),
                                     static_cast<float>((c < 6 ? 10.0 : 0.1) * std::sin(0.1 * double(i) + k + t) +
                                                        (c < 6 ? 0.0 : 1.0)));
    }
}

void LargeScene::AddMeshes()
{
    // Every hundredth node gets a mesh: divisor 10 gives 10 meshes, on nodes 0 to 900 of 1000. A
    // divisor above 100 gives none.
    for (int m = 0; m < kMeshes / mDivisor; ++m)
        AddMesh(mNodes[static_cast<size_t>(m) * static_cast<size_t>(kNodes / kMeshes)]);
}

void LargeScene::AddMesh(YMoxNode* node)
{
    auto* mesh = static_cast<YMoxMesh*>(mManager->CreateMesh());
    if (!mesh)
        throw SceneBuildError("cannot make a mesh");
    node->SetNodeAttribute(mesh);
    // A grid of 100 quads a side needs 101 points a side, 10201 in all.
    constexpr int side = kGridSide + 1;
    if (!mesh->InitControlPoints(side * side))
        throw SceneBuildError("cannot size a mesh's points");
    YVector4* points = mesh->GetControlPoints();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            points[y * side + x] = YVector4(x, 0.01 * ((x * y) % 17), y, 1.0);
    (void)mesh->ReservePolygons(kPolygons, 4 * kPolygons);
    for (int y = 0; y < kGridSide; ++y)
        for (int x = 0; x < kGridSide; ++x) {
            mesh->BeginPolygon();
            // Corners run around the quad; the first one uses points 0, 1, 102 and 101.
            for (int corner : {y * side + x, y * side + x + 1, (y + 1) * side + x + 1, (y + 1) * side + x})
                mesh->AddPolygon(corner);
            mesh->EndPolygon();
        }
}

} // namespace moxsamples
