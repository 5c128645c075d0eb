// The node's attachment to a scene registry: a sub-tree joins and leaves a
// registry whole, gathered by a merge collector, and a join whose names
// clash is refused before anything changes.
#include <algorithm>
#include <utility>
#include <vector>

#include "kernel/YInlineFirstArray.h"
#include "scene/YMoxMergeCollector.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/node/YMoxNode.h"

namespace {

// One use more (join) or less of each material, or each texture, of
// [first, last) in the registry.
void CountUses(YMoxSceneRegistry& registry, bool materials, YMoxObject* const* first, YMoxObject* const* last,
               bool join)
{
    for (; first != last; ++first) {
        if (join)
            (void)(materials ? registry.AddMaterial(*first) : registry.AddTexture(*first));
        else
            (void)(materials ? registry.RemoveMaterial(*first) : registry.RemoveTexture(*first));
    }
}

// Whether the collected sub-tree refers to any material, texture or clip.
bool BringsSharedObjects(const YMoxMergeCollector& collector)
{
    return !collector.GetMaterials().empty() || !collector.GetTextures().empty() || !collector.GetVideos().empty();
}

} // namespace

int YMoxNode::GatherForRegistry(YMoxSceneRegistry* registry, YMoxMergeCollector& collector)
{
    (void)collector.Visit(this);
    // Leaving every registry clashes with nothing: a detach is never
    // refused, so that no registry keeps nodes that left its tree.
    if (!registry)
        return -1;
    // The first kind with a clash, in this order, gives the code.
    if (!collector.GetNodeNameClashes().empty())
        return eNodeNameClash;
    if (!collector.GetTextureNameClashes().empty())
        return eTextureNameClash;
    if (!collector.GetVideoNameClashes().empty())
        return eVideoNameClash;
    if (!collector.GetMaterialNameClashes().empty())
        return eMaterialNameClash;
    return -1;
}

bool YMoxNode::SetSceneRegistry(YMoxSceneRegistry* registry, bool asRoot)
{
    if (registry == mSceneRegistry)
        return true;
    // Names are checked against the registry's tree only when the sub-tree
    // replaces it; joining under a node checks the sub-tree's own names.
    YMoxMergeCollector collector(asRoot ? registry : nullptr);
    // Leaving and joining count each node's uses from what it brought.
    collector.SetKeepMetNodes(true);
    if (const int clash = GatherForRegistry(registry, collector); clash >= 0) {
        mError.SetLastErrorID(clash);
        return false;
    }
    if (mSceneRegistry)
        LeaveSceneRegistry(collector);
    if (!registry)
        return true;
    if (asRoot) {
        if (YMoxNode* root = registry->GetRootNode())
            (void)root->SetSceneRegistry(nullptr, true);
        registry->DetachAllNodes();
    }
    JoinSceneRegistry(registry, collector);
    if (asRoot)
        registry->mRoot = this;
    return true;
}

void YMoxNode::LeaveSceneRegistryAlone()
{
    if (!mSceneRegistry)
        return;
    // The node alone, as met by a visit, with what its geometry brought.
    YMoxMergeCollector collector(nullptr);
    collector.SetKeepMetNodes(true);
    (void)collector.Test(this);
    LeaveSceneRegistry(collector);
}

void YMoxNode::CountLayerVideo(YMoxObject* video, bool join)
{
    if (mSceneRegistry && video)
        CountVideoUse(*mSceneRegistry, video, join, mRare ? &mRare->refusedVideos : nullptr);
}

void YMoxNode::GeometryFollowsRegistry()
{
    // The geometry counts its layer edits in the registry whose uses of its
    // layers this node counted, and in no other: a layer container counting
    // on its own beside the node would count a use twice, or take one out
    // twice.
    if (mAttribute)
        if (YMoxNodeAttribute* geometry = GetGeometry())
            geometry->FollowSceneRegistry(mSceneRegistry);
}

void YMoxNode::LeaveSceneRegistry(const YMoxMergeCollector& collector)
{
    // Each node leaves the registry it is in (this node's, unless parts of
    // the sub-tree were attached elsewhere on their own), and its uses of
    // shared objects leave that registry with it.
    const YInlineFirstArray<YMoxMergeCollector::MetNode>& met = collector.GetMetNodes();
    const bool shared = BringsSharedObjects(collector);
    // Mostly one node: held without allocating.
    YInlineFirstArray<RegistryMove> moves;
    for (size_t i = 0; i < met.size(); ++i) {
        YMoxNode* node = met[i].node;
        if (shared)
            moves.push_back(RegistryMove{node->mSceneRegistry, nullptr});
        // Let go first: the registry then leaves the geometry's registry
        // for GeometryFollowsRegistry to take the shapes' uses out of.
        if (YMoxSceneRegistry* from = std::exchange(node->mSceneRegistry, nullptr))
            (void)from->RemoveNode(node);
        node->GeometryFollowsRegistry();
    }
    if (shared)
        MoveSharedObjects(collector, moves.begin(), true, false);
}

void YMoxNode::JoinSceneRegistry(YMoxSceneRegistry* registry, const YMoxMergeCollector& collector)
{
    // A node already in the registry brings nothing new; one attached to
    // another registry on its own leaves it, with its uses.
    const YInlineFirstArray<YMoxMergeCollector::MetNode>& met = collector.GetMetNodes();
    const bool shared = BringsSharedObjects(collector);
    YInlineFirstArray<RegistryMove> moves;
    bool fromOthers = false;
    for (size_t i = 0; i < met.size(); ++i) {
        YMoxNode* node = met[i].node;
        const bool stays = node->mSceneRegistry == registry;
        if (shared)
            moves.push_back(stays ? RegistryMove{} : RegistryMove{node->mSceneRegistry, registry});
        if (stays)
            continue;
        fromOthers = fromOthers || node->mSceneRegistry;
        if (YMoxSceneRegistry* from = std::exchange(node->mSceneRegistry, nullptr))
            (void)from->RemoveNode(node);
        (void)registry->AddNode(node);
        node->mSceneRegistry = registry;
        node->GeometryFollowsRegistry();
    }
    if (shared)
        MoveSharedObjects(collector, moves.begin(), fromOthers, true);
}

void YMoxNode::MoveSharedObjects(const YMoxMergeCollector& collector, const RegistryMove* moves, bool out, bool in)
{
    using Kind = YMoxMergeCollector::ELayerKind;
    const YInlineFirstArray<YMoxMergeCollector::MetNode>& met = collector.GetMetNodes();
    // Every met node's objects of a kind, out of the registry it left
    // (join false) or into the one it entered.
    const auto pass = [&](Kind kind, bool join) {
        const std::vector<YMoxObject*>& listed = collector.GetListed(kind);
        if (listed.empty())
            return;
        YMoxObject* const* objects = listed.data();
        size_t begin = 0;
        for (size_t i = 0; i < met.size(); ++i) {
            const size_t end = met[i].ends[kind];
            YMoxSceneRegistry* registry = join ? moves[i].to : moves[i].from;
            if (registry && kind != Kind::eVideos)
                CountUses(*registry, kind == Kind::eMaterials, objects + begin, objects + end, join);
            else if (registry && begin != end)
                met[i].node->CountVideoUses(*registry, objects + begin, objects + end, join);
            begin = end;
        }
    };
    // One use per reference a node's geometry makes: out of the registry
    // the node left, then into the one it entered; materials, textures,
    // then clips.
    for (const Kind kind : {Kind::eMaterials, Kind::eTextures, Kind::eVideos}) {
        if (out)
            pass(kind, false);
        if (in)
            pass(kind, true);
    }
}

void YMoxNode::CountVideoUses(YMoxSceneRegistry& registry, YMoxObject* const* first, YMoxObject* const* last,
                              bool join)
{
    // The refusals belong to the registry the node's clips were counted in
    // last: taken here, they are spent by leaving it and replaced by
    // joining one.
    std::vector<YMoxObject*> refused;
    if (mRare)
        refused.swap(mRare->refusedVideos);
    for (; first != last; ++first)
        CountVideoUse(registry, *first, join, &refused);
}

void YMoxNode::CountVideoUse(YMoxSceneRegistry& registry, YMoxObject* video, bool join,
                             std::vector<YMoxObject*>* refused)
{
    if (join) {
        // A clip bearing the name of another listed clip stays out.
        if (!registry.AddVideo(video))
            MakeRare().refusedVideos.push_back(video);
        return;
    }
    // A use refused on joining was never counted.
    if (refused) {
        const auto found = std::find(refused->begin(), refused->end(), video);
        if (found != refused->end()) {
            *found = refused->back();
            refused->pop_back();
            return;
        }
    }
    (void)registry.RemoveVideo(video);
}
