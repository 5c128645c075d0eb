// The character pose: a snapshot of a character with the nodes it links.
//
// YMoxCharacterPose is a scene object of kind 9 (name prefix "Pose::")
// that owns a private scene of the same object manager, holding one
// character, "Constraint::PoseCharacter", and copies of the nodes that
// character links. The native files store a pose as a whole scene; the
// reader reads it into the pose scene.
//
// The scene makes poses (YMoxScene::CreateCharacterPose, through the
// factory record the character layer fills), owns and deletes them; the
// pose destroys its scene, with the scene's tree, through the manager. The
// manager may destroy the pose scene first: the pose then has none.
//
// Copying a pose replaces this pose's scene content by a copy of the
// other's tree and character, in which every node the other character
// points at is replaced by the node of the same name in the copied tree.
// The character's input keeps its type; its object is the character of the
// same name in this pose's scene, or none (an input from another scene
// would outlive its target). Copying a pose onto itself changes nothing.
#pragma once

#include <string_view>
#include <unordered_map>
#include <vector>

#include "kernel/YKeyedHash.h"
#include "object/YWeakAnchor.h"
#include "scene/node/YMoxNodeNameIndex.h"
#include "scene/YMoxObject.h"

class YMoxCharacter;
class YMoxNode;
class YMoxScene;

class YMoxCharacterPose : public YMoxObject {
public:
    static constexpr const char* kPoseCharacterName = "PoseCharacter";

    // The name unchanged (the scene puts the prefix in); a new pose scene
    // made through the manager, holding the pose character. Without a
    // manager there is no pose scene.
    YMoxCharacterPose(YMoxObjectManager* manager, const char* name);
    // The pose scene and its tree go through the manager.
    ~YMoxCharacterPose() override;

    int GetObjectKind() const override { return eMoxKindCharacterPose; }

    // Empties the pose scene and makes in it the character "PoseCharacter".
    void CreateCharacter();
    // The pose scene's root node; null without a pose scene.
    YMoxNode* GetRootNode() const;
    // Character 0 of the pose scene, or null.
    YMoxCharacter* GetCharacter() const;
    // Null without a pose scene, also once the manager destroyed it.
    YMoxScene* GetPoseScene() const { return mPoseScene.Get(); }

    // Names of the other pose, then a copy of its tree and its character
    // replace this pose's scene content. Answers this pose.
    YMoxCharacterPose& Copy(const YMoxCharacterPose& other);
    // Copies, depth first, the children of the source parent (and their
    // sub-trees) below the target parent: new nodes of the same names with
    // the node settings copied. The sub-tree is copied as it was when the
    // copy began, also when the target parent lies inside it.
    void CopyNodeTree(const YMoxNode* sourceParent, YMoxNode* targetParent);
    // Copies the source character into the target, replacing each node by
    // the node of the same current name below root; nodes without a
    // namesake are not copied (control-set links keep their names).
    void CopyCharacter(const YMoxCharacter& source, YMoxCharacter& target, const YMoxNode* root);

private:
    // A node of a listed sub-tree and the position of its parent's entry
    // (-1: the sub-tree's top).
    struct SubTreeEntry {
        const YMoxNode* source;
        int parent;
    };
    // The descendants of parent in depth-first pre-order.
    static std::vector<SubTreeEntry> ListSubTree(const YMoxNode* parent);
    // Descendants of a root by current name; the first in depth-first
    // pre-order wins, as with YMoxNode::FindChild.
    using NodesByName = YMoxNodesByName;
    static YMoxNode* Namesake(const NodesByName& nodes, const YMoxNode* node);
    // The character of the object's name in the pose scene, or null.
    YMoxObject* FindInputInPoseScene(const YMoxObject* input) const;
    void CopyLinks(const YMoxCharacter& source, YMoxCharacter& target, const NodesByName& nodes);
    void CopyControlSet(const YMoxCharacter& source, YMoxCharacter& target, const NodesByName& nodes);

    // Made and destroyed through the manager, which may destroy it first
    // (DestroyScene, DestroyAllObjects): held weakly, so that the pose then
    // sees none instead of a scene that is gone.
    YWeakRef<YMoxScene> mPoseScene;
};
