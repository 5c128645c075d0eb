// The writer's and reader's benchmark scene: kNodes nodes in a four-way
// tree, each with translation, rotation and scaling keyed on kTakes takes
// (kKeys keys per curve), and kMeshes of them carrying a grid mesh of
// kPolygons quads. A divisor builds a fraction of it (a tenth of the nodes
// and of the meshes with divisor 10) for growth figures.
#pragma once

#include <memory>
#include <vector>

#include "samples/SceneBuildError.h"

class YMoxNode;
class YMoxObjectManager;
class YMoxScene;

namespace moxsamples {

class LargeScene {
public:
    static constexpr int kNodes = 10000;
    static constexpr int kMeshes = 100;
    static constexpr int kGridSide = 100; // kGridSide^2 quads per mesh
    static constexpr int kPolygons = kGridSide * kGridSide;
    static constexpr int kTakes = 3;
    static constexpr int kKeys = 4;

    // The animated nodes, kNodes / divisor of them, in a new manager's
    // scene; throws SceneBuildError.
    explicit LargeScene(int divisor);
    ~LargeScene();

    // Gives kMeshes / divisor evenly spread nodes their grid mesh; throws
    // SceneBuildError.
    void AddMeshes();

    YMoxObjectManager& Manager() const { return *mManager; }
    YMoxScene* Scene() const { return mScene; }
    const std::vector<YMoxNode*>& Nodes() const { return mNodes; }

private:
    void Animate(const char* take, int t);
    void AddMesh(YMoxNode* node);

    std::unique_ptr<YMoxObjectManager> mManager;
    YMoxScene* mScene = nullptr;    // the manager's
    std::vector<YMoxNode*> mNodes; // the manager's
    int mDivisor = 1;
};

} // namespace moxsamples
