// The node's attachment to a scene registry: a sub-tree joins and leaves a
// registry whole, gathered by a merge collector, and a join whose names
// clash is refused before anything changes.
#include "scene/YMoxMergeCollector.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/node/YMoxNode.h"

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

void YMoxNode::LeaveSceneRegistry(const YMoxMergeCollector& collector)
{
    YMoxSceneRegistry* registry = mSceneRegistry;
    // Each node leaves the registry it is in (this node's, unless parts of
    // the sub-tree were attached elsewhere on their own).
    for (YMoxNode* node : collector.GetNodes()) {
        if (node->mSceneRegistry)
            (void)node->mSceneRegistry->RemoveNode(node);
        node->mSceneRegistry = nullptr;
    }
    // One use less for each time the sub-tree refers to an object.
    for (YMoxObject* material : collector.GetMaterials())
        (void)registry->RemoveMaterial(material);
    for (YMoxObject* texture : collector.GetTextures())
        (void)registry->RemoveTexture(texture);
    for (YMoxObject* video : collector.GetVideos())
        (void)registry->RemoveVideo(video);
}

void YMoxNode::JoinSceneRegistry(YMoxSceneRegistry* registry, const YMoxMergeCollector& collector)
{
    for (YMoxNode* node : collector.GetNodes()) {
        if (node->mSceneRegistry == registry)
            continue;
        if (node->mSceneRegistry)
            (void)node->mSceneRegistry->RemoveNode(node);
        (void)registry->AddNode(node);
        node->mSceneRegistry = registry;
    }
    for (YMoxObject* material : collector.GetMaterials())
        (void)registry->AddMaterial(material);
    for (YMoxObject* texture : collector.GetTextures())
        (void)registry->AddTexture(texture);
    // A clip bearing the name of another listed clip stays out.
    for (YMoxObject* video : collector.GetVideos())
        (void)registry->AddVideo(video);
}
