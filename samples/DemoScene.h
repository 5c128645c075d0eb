// The demo's scene: a walking, skinned and textured character, built in
// memory through the library's public interface. The demo writes it, the
// round-trip tests read it back, the benchmarks time it.
//
// It holds a skeleton of 21 joints (also the character's slots), a camera
// aimed at a target, a light, a body mesh of 12 x 18 points with UVs, one
// cluster per moving joint, a material, a texture whose video clip shows
// an image written beside the scene, a bind pose, a character and two
// takes ("Walk", "Run") keying the joints' swings.
#pragma once

#include <filesystem>
#include <vector>

#include "samples/SceneBuildError.h"

class YMoxMesh;
class YMoxNode;
class YMoxObjectManager;
class YMoxScene;
class YVector4;

namespace moxsamples {

// The texture's image, written into the folder the scene is built for.
constexpr const char kDemoImageName[] = "skin.tif";

struct TakeSpec;

class DemoScene {
public:
    // The image goes into folder, which must exist.
    DemoScene(YMoxObjectManager& manager, const std::filesystem::path& folder) : mManager(manager), mFolder(folder) {}

    // Builds the scene into a new scene of the manager; throws
    // SceneBuildError.
    void Build();

    // The manager's; null before Build.
    YMoxScene* GetScene() const { return mScene; }

private:
    YMoxNode* AddNode(const char* name, YMoxNode* parent, const YVector4& translation);
    void BuildSkeleton();
    void AddCameraAndLight();
    int JointAt(double height, double x) const;
    void AddSkinnedMesh();
    void BuildBody(YMoxMesh& mesh);
    void SkinBody(YMoxMesh& mesh);
    void AddMaterialAndTexture(YMoxMesh& mesh);
    void AddBindPose();
    void AddCharacter();
    void Animate();
    void KeyTake(const TakeSpec& take);

    static constexpr int kSegments = 12; // points around the body
    static constexpr int kRings = 18;    // rings from the feet to the head

    YMoxObjectManager& mManager;
    std::filesystem::path mFolder;
    YMoxScene* mScene = nullptr;    // the manager's
    std::vector<YMoxNode*> mJoints; // the manager's, in joint table order
    YMoxNode* mBody = nullptr;
};

} // namespace moxsamples
