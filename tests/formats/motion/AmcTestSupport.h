// A small ASF skeleton and a scene whose nodes carry its motion, shared by
// the AMC tests.
//
// The skeleton: "root" (tx ty tz rx ry rz) with the child "hips" (no
// channels, 10 units up from the root), whose child "lfemur" (rx ry rz)
// starts 10 units further up; every axis is the identity. The scene holds
// one node per moving bone ("root" and "lfemur", the second a child of the
// first), keyed on the take "Take" at the frames given.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "formats/motion/YMoxAsfScene.h"
#include "kernel/YTime.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"

namespace amctest {

constexpr int kRate = 30;
constexpr char kTake[] = "Take";

inline YTime FrameTime(int frame)
{
    return YTime(YTime::kTicksPerSecond / kRate * frame);
}

// Appends a bone of those channels under parent; borrowed.
inline YAsfBone* AddBone(YAsfBone& parent, const char* name, std::initializer_list<int> dof)
{
    auto bone = std::make_unique<YAsfBone>(name);
    for (int code : dof)
        bone->mDof[bone->mDofCount++] = code;
    bone->mParent = &parent;
    parent.mChildren.push_back(std::move(bone));
    return parent.mChildren.back().get();
}

// The skeleton described above, with its rest offsets as an ASF read
// leaves them (positions 10 units up, offsets the parent's position).
inline std::unique_ptr<YMoxAsfScene> MakeSkeleton()
{
    auto scene = std::make_unique<YMoxAsfScene>();
    scene->mName = "test";
    scene->mRoot = std::make_unique<YAsfBone>("root");
    YAsfBone& root = *scene->mRoot;
    for (int code : {YAsfBone::eTx, YAsfBone::eTy, YAsfBone::eTz, YAsfBone::eRx, YAsfBone::eRy, YAsfBone::eRz})
        root.mDof[root.mDofCount++] = code;
    YAsfBone* hips = AddBone(root, "hips", {});
    hips->mPosition = YVector4(0, 10, 0, 1);
    YAsfBone* femur = AddBone(*hips, "lfemur", {YAsfBone::eRx, YAsfBone::eRy, YAsfBone::eRz});
    femur->mOffset = hips->mPosition;
    femur->mPosition = YVector4(0, 10, 0, 1);
    return scene;
}

inline YAsfBone* Bone(YMoxAsfScene& skeleton, const char* name)
{
    std::vector<YAsfBone*> open{skeleton.mRoot.get()};
    while (!open.empty()) {
        YAsfBone* bone = open.back();
        open.pop_back();
        if (bone->mName == name)
            return bone;
        for (auto& child : bone->mChildren)
            open.push_back(child.get());
    }
    return nullptr;
}

// Links a bone to the "T", "R" and "S" channel nodes of the node's current
// take, as the writer's matching does.
inline void Link(YAsfBone& bone, YMoxNode& node)
{
    YFCurveNode* transform = node.GetCurrentTakeNode()->GetCurveNode()->Find("Transform");
    bone.mTranslationNode = transform ? transform->Find("T") : nullptr;
    bone.mRotationNode = transform ? transform->Find("R") : nullptr;
    bone.mScalingNode = transform ? transform->Find("S") : nullptr;
}

// One key per frame on a node's take curves.
struct NodeKeys {
    std::vector<YVector4> translation; // empty: not keyed
    std::vector<YVector4> rotation;
};

inline void KeyNode(YMoxNode& node, const NodeKeys& keys)
{
    YMoxTakeNode* take = node.GetCurrentTakeNode();
    YFCurve* t[3] = {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ()};
    YFCurve* r[3] = {take->GetRotationX(), take->GetRotationY(), take->GetRotationZ()};
    for (size_t f = 0; f < keys.translation.size(); ++f) {
        const YVector4& v = keys.translation[f];
        for (int a = 0; a < 3; ++a)
            t[a]->KeyAppend(FrameTime(static_cast<int>(f)), static_cast<float>(a == 0 ? v.x : a == 1 ? v.y : v.z));
    }
    for (size_t f = 0; f < keys.rotation.size(); ++f) {
        const YVector4& v = keys.rotation[f];
        for (int a = 0; a < 3; ++a)
            r[a]->KeyAppend(FrameTime(static_cast<int>(f)), static_cast<float>(a == 0 ? v.x : a == 1 ? v.y : v.z));
    }
}

// A scene of the nodes "root" and "lfemur" below it, on the take "Take".
struct MotionScene {
    explicit MotionScene(YMoxObjectManager& manager) : scene(manager.CreateScene())
    {
        root = manager.CreateNode("root");
        femur = manager.CreateNode("lfemur");
        if (!scene->GetRootNode()->AddChild(root) || !root->AddChild(femur) || !scene->CreateTake(kTake) ||
            !scene->SetCurrentTake(kTake))
            root = femur = nullptr;
    }

    YMoxScene* scene;
    YMoxNode* root = nullptr;
    YMoxNode* femur = nullptr;
};

} // namespace amctest
