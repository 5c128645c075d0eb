/*
 * Keeps a character and its nodes as a copy inside a scene of the pose's own. Copy runs in a fixed
 * order: the pose scene is emptied and given a new character, then the node tree is copied, and
 * then the character, whose node pointers are translated by name into the tree just made.
 * CopyNodeTree works from a list taken beforehand, and CopyCharacter builds one name index that
 * its links and its control set share. The pose scene is reached through a weak reference, so each
 * method asks for it anew and copes with having none.
 */
#include "character/YMoxCharacterPose.h"
#include "scene/node/YMoxNodeNameIndex.h"

#include <vector>

#include "character/YMoxCharacter.h"
#include "character/YMoxControlSet.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

YMoxCharacterPose::YMoxCharacterPose(YMoxObjectManager* manager, const char* name) : YMoxObject(manager, name)
{
    mPoseScene = MakeAnchoredRef(manager ? manager->CreateScene() : nullptr);
    CreateCharacter();
}

YMoxCharacterPose::~YMoxCharacterPose()
{
    // The weak reference answers null when the manager has already destroyed the scene, so the
    // scene is not destroyed twice.
    if (YMoxScene* scene = mPoseScene.Get(); scene && GetManager())
        (void)GetManager()->DestroyScene(scene, true);
    mPoseScene.Clear();
}

void YMoxCharacterPose::CreateCharacter()
{
    YMoxScene* scene = mPoseScene.Get();
    if (!scene)
        return;
    scene->Clear();
    (void)scene->CreateCharacter(kPoseCharacterName);
}

YMoxNode* YMoxCharacterPose::GetRootNode() const
{
    const YMoxScene* scene = mPoseScene.Get();
    return scene ? scene->GetRootNode() : nullptr;
}

YMoxCharacter* YMoxCharacterPose::GetCharacter() const
{
    const YMoxScene* scene = mPoseScene.Get();
    return scene ? scene->GetCharacter(0) : nullptr;
}

YMoxCharacterPose& YMoxCharacterPose::Copy(const YMoxCharacterPose& other)
{
    if (&other == this)
        return *this;
    CopyNames(&other);
    // The copy replaces the scene's content; it never piles up on it.
    CreateCharacter();
    YMoxNode* root = GetRootNode();
    if (!root || !other.GetRootNode())
        return *this;
    // Nodes come before the character: CopyCharacter looks its nodes up by name below root and
    // would find none in a tree still empty.
    CopyNodeTree(other.GetRootNode(), root);
    YMoxCharacter* source = other.GetCharacter();
    YMoxCharacter* target = GetCharacter();
    if (source && target)
        CopyCharacter(*source, *target, root);
    return *this;
}

void YMoxCharacterPose::CopyNodeTree(const YMoxNode* sourceParent, YMoxNode* targetParent)
{
    YMoxObjectManager* manager = GetManager();
    if (!manager || !sourceParent || !targetParent)
        return;
    // The source sub-tree is listed before any node is made: a target inside
    // it (a sub-tree copied below one of its own descendants) then gets one
    // copy of the tree as it was, instead of a walk that meets its own copies
    // without end.
    const std::vector<SubTreeEntry> entries = ListSubTree(sourceParent);
    std::vector<YMoxNode*> copies(entries.size(), nullptr);
    // A parent is listed before its children, so its slot in copies is settled when they are
    // reached. A null slot there means that the parent failed, and the failure passes down to the
    // whole branch.
    for (size_t i = 0; i < entries.size(); ++i) {
        const SubTreeEntry& entry = entries[i];
        YMoxNode* parent = entry.parent < 0 ? targetParent : copies[static_cast<size_t>(entry.parent)];
        if (!parent)
            continue; // its parent could not be made: the sub-tree stays out
        YMoxNode* copy = manager->CreateNode(entry.source->GetName().Buffer());
        if (!copy)
            continue;
        (void)copy->CopyNode(const_cast<YMoxNode*>(entry.source));
        // A copy the parent refuses belongs to no tree, so it is destroyed here; its slot stays
        // null and its descendants are left out.
        if (!parent->AddChild(copy)) {
            (void)manager->DestroyNode(copy, true);
            continue;
        }
        copies[i] = copy;
    }
}

std::vector<YMoxCharacterPose::SubTreeEntry> YMoxCharacterPose::ListSubTree(const YMoxNode* parent)
{
    // Depth first with a stack of its own: a deep tree read from a file
    // must not exhaust the call stack. Children are pushed last first, so
    // that they are listed in order.
    std::vector<SubTreeEntry> entries;
    std::vector<SubTreeEntry> pending;
    auto pushChildren = [&pending](const YMoxNode* node, int entry) {
        for (int i = node->GetChildCount() - 1; i >= 0; --i) {
            if (const YMoxNode* child = node->GetChild(i))
                pending.push_back({child, entry});
        }
    };
    pushChildren(parent, -1);
    while (!pending.empty()) {
        entries.push_back(pending.back());
        pending.pop_back();
        // The entry just listed is the parent of the children pushed now. With top nodes A and B,
        // and C below A, the list becomes A (-1), C (0), B (-1).
        pushChildren(entries.back().source, static_cast<int>(entries.size()) - 1);
    }
    return entries;
}

YMoxNode* YMoxCharacterPose::Namesake(const NodesByName& nodes, const YMoxNode* node)
{
    if (!node)
        return nullptr;
    const YString& name = node->GetName();
    // The view takes the name's stored length and builds no string for the lookup.
    const auto found = nodes.find(std::string_view(name.Buffer(), static_cast<size_t>(name.GetLen())));
    return found == nodes.end() ? nullptr : found->second;
}

YMoxObject* YMoxCharacterPose::FindInputInPoseScene(const YMoxObject* input) const
{
    const YMoxScene* scene = mPoseScene.Get();
    if (!input || !scene)
        return nullptr;
    for (int i = 0; i < scene->GetCharacterCount(); ++i) {
        YMoxCharacter* character = scene->GetCharacter(i);
        if (character && character->GetName() == input->GetName())
            return character;
    }
    return nullptr;
}

void YMoxCharacterPose::CopyCharacter(const YMoxCharacter& source, YMoxCharacter& target, const YMoxNode* root)
{
    if (&source == &target)
        return;
    // The source's input lives in the source's scene: only a namesake in
    // this pose's scene may stand for it.
    target.SetInputObject(source.GetInputType(), FindInputInPoseScene(source.GetInputObject()));
    // The index covers the tree below root as it is now, so nodes added or renamed later are not
    // seen by the two copies below.
    const NodesByName nodes = IndexSubTreeByName(root);
    CopyLinks(source, target, nodes);
    target.CopyParameters(*source.GetParameters());
    CopyControlSet(source, target, nodes);
}

void YMoxCharacterPose::CopyLinks(const YMoxCharacter& source, YMoxCharacter& target, const NodesByName& nodes)
{
    YMoxCharacterLink link;
    for (int id = 0; id < ycharacter::kLinkCount; ++id) {
        // A link that has only a name is passed over; the target's slot is left as it was.
        if (!source.GetCharacterLink(id, &link) || !link.node)
            continue;
        YMoxNode* namesake = Namesake(nodes, link.node);
        if (!namesake)
            continue;
        link.node = namesake;
        // The name came from the source's record; the target's slot is set by its node alone.
        link.name.Clear();
        (void)target.SetCharacterLink(id, link, true);
    }
}

void YMoxCharacterPose::CopyControlSet(const YMoxCharacter& source, YMoxCharacter& target, const NodesByName& nodes)
{
    const YMoxControlSet& from = *source.GetControlSet();
    YMoxControlSet& to = *target.GetControlSet();
    to.SetType(from.GetType());
    to.SetLockTransform(from.GetLockTransform());
    to.SetLockPick(from.GetLockPick());
    YMoxControlSetLink link;
    for (int id = 0; id < ycharacter::kLinkCount; ++id) {
        if (!from.GetControlSetLink(id, &link))
            continue;
        // Unlike CopyLinks, a link without a namesake is still set, with a null node, so that its
        // other fields reach the target.
        link.node = Namesake(nodes, link.node);
        (void)to.SetControlSetLink(id, link);
    }
    YMoxControlSetEffector effector;
    for (int id = 0; id < ycharacter::kEffectorCount; ++id) {
        if (from.GetEffector(id, &effector)) {
            if (YMoxNode* namesake = Namesake(nodes, effector.node)) {
                effector.node = namesake;
                (void)to.SetEffector(id, effector);
            }
        }
        // The auxiliary is looked up apart from the effector's node: either may be copied when the
        // other has no namesake.
        YMoxNode* auxiliary = nullptr;
        if (from.GetEffectorAux(id, auxiliary, 1)) {
            if (YMoxNode* namesake = Namesake(nodes, auxiliary))
                (void)to.SetEffectorAux(id, namesake, 1);
        }
    }
}
