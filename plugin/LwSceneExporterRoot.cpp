// The root fix-up before writing: "Mox_Root" turns the host's axes into the
// library's; where the scene allows, the turn goes into the top-level node
// itself, or cancels against a wrapper node of an earlier import, and the
// root leaves the scene.
//
// A node keeps the root whenever removing it would change what is written:
// a node with keys in any take but the default one, or with active pivots,
// is never baked; only an empty wrapper (no attribute, translation 0,
// scaling 1, no keys, no active pivots) is unwrapped; a node is moved unchanged only when its
// translation is 0.
#include "plugin/LwSceneExporter.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/YMatrix.h"
#include "kernel/YRotation.h"
#include "kernel/YTime.h"
#include "plugin/LwAxisConversion.h"
#include "plugin/LwObjectManager.h"
#include "scene/YMoxNameClash.h"
#include "scene/YMoxObjectName.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxPivotSet.h"

namespace {

// The rotation of a wrapper node that an import made: the root's inverse.
const YMathVector3 kCancellingRotation(90.0, 0.0, -90.0);
constexpr double kCancelTolerance = 1.0;
constexpr double kTransformTolerance = 1e-9;

// A name holding both marks is a root node that an earlier export wrote.
bool IsFormerRoot(const YMoxNode* node)
{
    const char* name = node->GetName().Buffer();
    return strstr(name, "Mox_Root") && strstr(name, "_MOX_Root_");
}

// Each angle within the tolerance modulo 360, or the flipped triple.
bool CancelsRoot(const YMoxNode* node)
{
    YVector4 rotation;
    node->GetLclRotation(rotation);
    const YMathVector3 angles(rotation);
    bool direct = true;
    for (int i = 0; i < 3; ++i)
        direct = direct && std::fabs(std::remainder(angles[i] - kCancellingRotation[i], 360.0)) <= kCancelTolerance;
    return direct || EulerCompare(angles, kCancellingRotation, kCancelTolerance) == 0;
}

bool HasZeroTranslation(const YMoxNode* node)
{
    YVector4 t;
    node->GetLclTranslation(t);
    return std::fabs(t.x) <= kTransformTolerance && std::fabs(t.y) <= kTransformTolerance &&
           std::fabs(t.z) <= kTransformTolerance;
}

bool HasUnitScaling(const YMoxNode* node)
{
    YVector4 s;
    node->GetLclScaling(s);
    return std::fabs(s.x - 1.0) <= kTransformTolerance && std::fabs(s.y - 1.0) <= kTransformTolerance &&
           std::fabs(s.z - 1.0) <= kTransformTolerance;
}

// Keys on any take node but the default one.
bool HasKeys(YMoxNode* node)
{
    for (int i = 1; i < node->GetTakeNodeCount(); ++i) {
        YTime start;
        YTime stop;
        if (YMoxTakeNode* take = node->GetTakeNode(i); take && take->GetAnimationInterval(start, stop))
            return true;
    }
    return false;
}

bool HasActivePivots(const YMoxNode* node)
{
    int state = 0;
    node->GetPivotSetState(ePivotSetPackage, state);
    return state == ePivotActive;
}

// Active pivots turn or move the children as well.
bool IsEmptyWrapper(YMoxNode* node)
{
    return !node->GetNodeAttribute() && HasZeroTranslation(node) && HasUnitScaling(node) && !HasKeys(node) &&
           !HasActivePivots(node);
}

// The root's turn goes into the node's own transform; its takes but the
// default one go.
void BakeRootRotation(YMoxNode* node)
{
    YVector4 t;
    YVector4 r;
    YVector4 s;
    node->GetLclTranslation(t);
    node->GetLclRotation(r);
    node->GetLclScaling(s);
    const YMoxXMatrix root(YVector4(0.0, 0.0, 0.0, 1.0),
                           YVector4(kLwRootRotation[0], kLwRootRotation[1], kLwRootRotation[2], 1.0),
                           YVector4(1.0, 1.0, 1.0, 1.0));
    YMoxXMatrix baked;
    YMoxNode::LocalToGlobal(baked, root, YMoxXMatrix(t, r, s));
    YVector4 bakedT = baked.GetT();
    YVector4 bakedR = baked.GetR();
    YVector4 bakedS = baked.GetS();
    bakedT.w = bakedR.w = bakedS.w = 1.0;
    node->SetLclTranslation(bakedT);
    node->SetLclRotation(bakedR);
    node->SetLclScaling(bakedS);
    for (int i = node->GetTakeNodeCount() - 1; i > 0; --i)
        static_cast<void>(node->RemoveTakeNode(i));
}

} // namespace

void LwSceneExporter::FixRootNode()
{
    if (!mRootNode || !mScene)
        return;
    std::vector<YMoxNode*> moved;
    if (mRootNode->GetChildCount() == 1)
        FixSingleTopNode(mRootNode->GetChild(0));
    else
        UnwrapCancellingNodes(moved);
    if (mRootNode->GetChildCount() != 0)
        return;
    mScene->GetRootNode()->RemoveChild(mRootNode);
    // Names an earlier import made unique get their own back.
    YMoxNameClash decoder(YMoxNameClash::eDecode, false);
    for (YMoxNode* node : moved) {
        YMoxObjectName name(node->GetNameWithoutPrefix().Buffer());
        if (decoder.Resolve(name))
            node->SetName(name.GetCurrentName());
    }
}

// A node that would carry keys or pivots out from under the root keeps it.
void LwSceneExporter::FixSingleTopNode(YMoxNode* child)
{
    if (IsFormerRoot(child) || HasKeys(child) || HasActivePivots(child))
        return;
    // Baked only once it has left the root, so that a refused move does not
    // turn it twice.
    if (mScene->GetRootNode()->AddChild(child) && !(CancelsRoot(child) && HasZeroTranslation(child)))
        BakeRootRotation(child);
}

// Empty wrappers that cancel the root give their children to the scene's
// root node; every other child stays.
void LwSceneExporter::UnwrapCancellingNodes(std::vector<YMoxNode*>& moved)
{
    YMoxNode* sceneRoot = mScene->GetRootNode();
    for (int i = mRootNode->GetChildCount() - 1; i >= 0; --i) {
        YMoxNode* child = mRootNode->GetChild(i);
        if (IsFormerRoot(child) || !CancelsRoot(child) || !IsEmptyWrapper(child))
            continue;
        // A child the scene root refuses keeps its wrapper, and the wrapper
        // its place.
        while (YMoxNode* grandchild = child->GetChild(0)) {
            if (!sceneRoot->AddChild(grandchild))
                break;
            if (!IsFormerRoot(grandchild))
                moved.push_back(grandchild);
        }
        if (child->GetChildCount() == 0)
            mRootNode->RemoveChild(child);
    }
}
