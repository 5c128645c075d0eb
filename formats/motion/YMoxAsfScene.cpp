#include "formats/motion/YMoxAsfScene.h"

#include "animation/YFCurveNode.h"
#include "scene/node/YMoxNode.h"

Y_CLASS_IMPLEMENT(YMoxAsfScene, YObject)

YAsfBone::YAsfBone() = default;

YAsfBone::YAsfBone(const char* name)
    : mName(name ? name : "")
{
}

YAsfBone::~YAsfBone() = default;

YAsfBone* YAsfBone::FindByName(const char*) { return nullptr; }
bool YAsfBone::IsSelfOrAncestorOf(const YAsfBone*) const { return false; }
YAsfBone* YAsfBone::AddChild(std::unique_ptr<YAsfBone>) { return nullptr; }
std::unique_ptr<YAsfBone> YAsfBone::RemoveChild(YAsfBone*) { return nullptr; }
bool YAsfBone::AddDof(int) { return false; }
bool YAsfBone::HasTranslationDof() const { return false; }
bool YAsfBone::HasRotationDof() const { return false; }
void YAsfBone::ComputeAxisMatrix() {}
void YAsfBone::ComputeBindPose() {}
void YAsfBone::RemoveDoflessBones() {}
void YAsfBone::PruneStaticLeaves() {}
void YAsfBone::CreateCurves() {}
void YAsfBone::BeginCurves() {}
void YAsfBone::AddFrame(const double*, YTime, double, double) {}
void YAsfBone::FinishCurves() {}
YMoxNode* YAsfBone::CreateNodes(YMoxObjectManager*, const char*, bool) { return nullptr; }
void YAsfBone::UpdateNodes(YMoxObjectManager*, YMoxNode*, const char*, bool) {}
void YAsfBone::ApplyToNode(YMoxNode*, const char*) {}
void YAsfBone::SetNodeLimits(YMoxNode*) {}
void YAsfBone::FindTransformNodes(YMoxNode*) {}

YMoxAsfScene::YMoxAsfScene() = default;
YMoxAsfScene::~YMoxAsfScene() = default;
const char* YMoxAsfScene::GetName() const { return mName.GetBuffer(); }
YMoxNode* YMoxAsfScene::BuildNodes(YMoxObjectManager*, const char*, bool) { return nullptr; }
void YMoxAsfScene::ApplyToScene(YMoxObjectManager*, YMoxNode*, const char*, bool) {}
bool YMoxAsfScene::FromScene(YMoxNode*, bool, const YVector4&) { return true; }
std::unique_ptr<YAsfBone> YMoxAsfScene::MakeRootBone(YMoxNode*) { return nullptr; }
void YMoxAsfScene::AddNodeBones(YMoxNode*, YAsfBone*, bool, const YVector4&) {}
void YMoxAsfScene::SetBoneFromTransform(YAsfBone*, const YVector4&, const YVector4&, const YVector4&) {}
bool YMoxAsfScene::MatchNodes(YMoxNode*) { return true; }
bool YMoxAsfScene::MatchNodeChildren(YMoxNode*, YAsfBone*, YAsfBone*) { return true; }

int RotationOrderFromDof(const int*, int) { return 0; }
YMathMatrix AxisPermutationMatrix(int) { return YMathMatrix(); }
YVector4 EulerToAxes(const YVector4& angles, int) { return angles; }
