/*
 * Keeps a scene's nodes and its use-counted materials, textures, videos, generic nodes and
 * deformers, all borrowed and none owned. Nodes sit in a list of their own, and the shared objects
 * go through common helpers that turn a list's answer into an error code. Nodes, materials,
 * textures and generic nodes also join the take selection when they are first listed, and must
 * leave it when they go; videos and deformers do not take part. Lookups by name use the lists'
 * name indexes. On destruction the selection is left first, while the lists can still name their
 * objects.
 */
#include "scene/YMoxSceneRegistry.h"

#include <iterator>
#include <utility>

#include "scene/YMoxObjectManager.h"
#include "scene/YMoxTakeNodeContainer.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/node/YMoxNode.h"

namespace {

// The registry's error table, by code; codes 11 to 16 have no text.
const char* const kRegistryErrors[] = {
    "Node is null.",
    "Node is already owned by the entity.",
    "Node does not belong to the entity.",
    "Parameter is out of range.",
    "Material still in use.",
    "Material not found.",
    "Texture still in use.",
    "Texture not found.",
    "Video still in use.",
    "Video not found.",
    "Video name clash.",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// The name of the scene's root node, before the node prefix.
constexpr const char* kRootNodeName = "RootNode";

// A deformer's type, read from the type name its class answers.
int DeformerTypeOf(const YMoxObject& deformer)
{
    // The result becomes the deformer's tag when it is first listed. A type name other than these
    // two gives eAnyDeformer, which the queries read as the whole list, so such a deformer cannot
    // be asked for by a type of its own.
    const YString typeName = deformer.GetTypeName();
    if (typeName == "Skin")
        return YMoxSceneRegistry::eSkinDeformer;
    if (typeName == "Cluster")
        return YMoxSceneRegistry::eClusterDeformer;
    return YMoxSceneRegistry::eAnyDeformer;
}

} // namespace

// The take selection is made before the body runs because AddNode joins each node to it. A null
// manager, or one that makes no node, leaves the registry without a root.
YMoxSceneRegistry::YMoxSceneRegistry(YMoxObjectManager* manager)
    : mNodes(nullptr, true), mError(kRegistryErrors, static_cast<int>(std::size(kRegistryErrors))),
      mTakeSelection(std::make_unique<YMoxTakeSelection>())
{
    // A lone new node brings no clash: attaching it as the root succeeds.
    if (YMoxNode* root = manager ? manager->CreateNode(kRootNodeName) : nullptr)
        (void)root->SetSceneRegistry(this, true);
}

YMoxSceneRegistry::~YMoxSceneRegistry()
{
    // This takes nodes, materials and textures out of the selection, so only the generic nodes are
    // left for the loop below.
    DetachAllNodes();
    for (int i = 0; i < mGenericNodes.GetCount(); ++i)
        mTakeSelection->Leave(mGenericNodes.GetAt(i));
    // The record lists let their objects go as they are destroyed.
}

bool YMoxSceneRegistry::Fail(int code)
{
    // The constant false lets callers record a code and return in one statement.
    mError.SetLastErrorID(code);
    return false;
}

// --- nodes ---------------------------------------------------------------------------

bool YMoxSceneRegistry::AddNode(YMoxNode* node)
{
    if (!node)
        return Fail(eNodeIsNull);
    // Null was sorted out above, so a refusal here is reported as a node already listed. The node
    // joins the selection only after it is in the list, so a refused one does not join twice.
    if (!mNodes.Append(node, node))
        return Fail(eNodeAlreadyListed);
    mTakeSelection->Join(node);
    return true;
}

bool YMoxSceneRegistry::RemoveNode(YMoxNode* node)
{
    if (!node)
        return Fail(eNodeIsNull);
    // A list without owner hands back a handle that deletes nothing.
    if (!mNodes.Take(node))
        return Fail(eNodeNotListed);
    mTakeSelection->Leave(node);
    // The node no longer points at a registry that may go before it, and
    // neither does its geometry, which counts its layer edits in the
    // node's registry. A node leaving through SetSceneRegistry has let go
    // of the registry already, so that its geometry can take its uses out.
    if (node->mSceneRegistry == this)
        ForgetRegistry(node);
    // The tree walk of FillNodesByAttributeType starts at mRoot, so the pointer must not outlast
    // the root's place in the list.
    if (node == mRoot)
        mRoot = nullptr;
    return true;
}

YMoxNode* YMoxSceneRegistry::GetNode(int index)
{
    YMoxNode* node = mNodes.GetAt(index);
    if (!node)
        Fail(eIndexOutOfRange);
    return node;
}

// Collects the nodes whose attribute has the given type; earlier content of the vector is lost.
// From the list, nodes come in list order and include those outside the root's tree. From the
// tree, only the root and what hangs below it are seen, parents first.
void YMoxSceneRegistry::FillNodesByAttributeType(std::vector<YMoxNode*>& nodes, int attributeType,
                                                 bool fromTree) const
{
    nodes.clear();
    auto take = [&](YMoxNode* node) {
        // A node without an attribute matches no type.
        const YMoxNodeAttribute* attribute = node->GetNodeAttribute();
        if (attribute && attribute->GetAttributeType() == attributeType)
            nodes.push_back(node);
    };
    if (!fromTree) {
        for (int i = 0; i < mNodes.GetCount(); ++i)
            take(mNodes.GetAt(i));
        return;
    }
    if (!mRoot)
        return;
    // Depth first, each node before its children, on a stack of its own so
    // that any depth is safe: children go on in reverse to come off in order.
    std::vector<YMoxNode*> pending{mRoot};
    while (!pending.empty()) {
        YMoxNode* node = pending.back();
        pending.pop_back();
        take(node);
        // For a root with children A and B, B is pushed first and A second; A comes off next, and
        // its own children are visited before B.
        for (int c = node->GetChildCount(); c-- > 0;)
            pending.push_back(node->GetChild(c));
    }
}

void YMoxSceneRegistry::ForgetRegistry(YMoxNode* node)
{
    node->mSceneRegistry = nullptr;
    if (YMoxNodeAttribute* geometry = node->GetGeometry())
        geometry->ForgetSceneRegistry();
}

void YMoxSceneRegistry::DetachAllNodes()
{
    // Nothing is taken out during this loop, so the indexes stay valid. Each node leaves the
    // selection and forgets the registry while the list can still reach it; the list is emptied
    // afterwards.
    for (int i = 0; i < mNodes.GetCount(); ++i) {
        mTakeSelection->Leave(mNodes.GetAt(i));
        ForgetRegistry(mNodes.GetAt(i));
    }
    mRoot = nullptr;
    while (mNodes.TakeFirst()) {
    }
    // Clearing a record list does not tell the selection, so the materials and textures must leave
    // it before the lists are emptied.
    for (const YMoxSceneRecordList* list : {&mMaterials, &mTextures})
        for (int i = 0; i < list->GetCount(); ++i)
            mTakeSelection->Leave(list->GetAt(i));
    mMaterials.Clear();
    mTextures.Clear();
}

// --- shared objects ------------------------------------------------------------------

YMoxObject* YMoxSceneRegistry::GetIn(const YMoxSceneRecordList& list, int index)
{
    YMoxObject* object = list.GetAt(index);
    if (!object)
        Fail(eIndexOutOfRange);
    return object;
}

// Records the caller's code when no listed object bears the name, which is how each kind of object
// gets its own message.
YMoxObject* YMoxSceneRegistry::FindIn(const YMoxSceneRecordList& list, const YString& name, int notFound)
{
    YMoxObject* object = list.FindFirstNamed(name);
    if (!object)
        Fail(notFound);
    return object;
}

// False with the in-use code does not mean that nothing happened: the count has been lowered by
// one. A material added three times needs three calls, of which the first two answer false and the
// third takes it out.
bool YMoxSceneRegistry::RemoveFrom(YMoxSceneRecordList& list, YMoxObject* object, int inUse, int notFound)
{
    switch (list.Remove(object)) {
    case YMoxSceneRecordList::eRemoved:
        return true;
    case YMoxSceneRecordList::eStillInUse:
        return Fail(inUse);
    case YMoxSceneRecordList::eNotListed:
        break;
    }
    return Fail(notFound);
}

YMoxObject* YMoxSceneRegistry::GetMaterial(int index) { return GetIn(mMaterials, index); }

YMoxObject* YMoxSceneRegistry::FindMaterial(const YString& name) { return FindIn(mMaterials, name, eMaterialNotFound); }

// When several materials share the name, the index is that of the first in the list. For an
// unknown name FindMaterial has already recorded the code before -1 is returned.
int YMoxSceneRegistry::FindMaterialIndex(const YString& name)
{
    YMoxObject* material = FindMaterial(name);
    return material ? mMaterials.IndexOf(material) : -1;
}

bool YMoxSceneRegistry::AddMaterial(YMoxObject* material) { return AddFollowing(mMaterials, material); }

bool YMoxSceneRegistry::RemoveMaterial(YMoxObject* material)
{
    // The material leaves the selection only when its last use is gone; while it is still in use,
    // RemoveFrom answers false and it stays joined.
    return LeaveIfRemoved(material, RemoveFrom(mMaterials, material, eMaterialInUse, eMaterialNotFound));
}

YMoxObject* YMoxSceneRegistry::GetTexture(int index) { return GetIn(mTextures, index); }

YMoxObject* YMoxSceneRegistry::FindTexture(const YString& name) { return FindIn(mTextures, name, eTextureNotFound); }

bool YMoxSceneRegistry::AddTexture(YMoxObject* texture) { return AddFollowing(mTextures, texture); }

bool YMoxSceneRegistry::RemoveTexture(YMoxObject* texture)
{
    return LeaveIfRemoved(texture, RemoveFrom(mTextures, texture, eTextureInUse, eTextureNotFound));
}

YMoxObject* YMoxSceneRegistry::GetVideo(int index) { return GetIn(mVideos, index); }

YMoxObject* YMoxSceneRegistry::FindVideo(const YString& name) { return FindIn(mVideos, name, eVideoNotFound); }

bool YMoxSceneRegistry::AddVideo(YMoxObject* video)
{
    if (!video)
        return false;
    // The clip's own record bears its current name too, so the first clip
    // of that name says whether a clash comes before it.
    YMoxObject* first = mVideos.FindFirstNamed(video->GetName());
    // A clip that is already listed and comes first under its name passes and gains a use. Another
    // clip found first under that name refuses the call, and no count changes.
    if (first && first != video)
        return Fail(eVideoNameClash);
    return mVideos.Add(video);
}

bool YMoxSceneRegistry::RemoveVideo(YMoxObject* video)
{
    return RemoveFrom(mVideos, video, eVideoInUse, eVideoNotFound);
}

YMoxObject* YMoxSceneRegistry::GetGenericNode(int index) { return GetIn(mGenericNodes, index); }

YMoxObject* YMoxSceneRegistry::FindGenericNode(const char* name) const
{
    // Unlike the material, texture and video searches, this one records no error when nothing is
    // found.
    return name ? mGenericNodes.FindFirstNamed(YString(name)) : nullptr;
}

bool YMoxSceneRegistry::AddGenericNode(YMoxObject* genericNode) { return AddFollowing(mGenericNodes, genericNode); }

bool YMoxSceneRegistry::RemoveGenericNode(YMoxObject* genericNode)
{
    return LeaveIfRemoved(genericNode,
                          RemoveFrom(mGenericNodes, genericNode, eGenericNodeInUse, eGenericNodeNotFound));
}

bool YMoxSceneRegistry::DropGenericNode(YMoxObject* genericNode)
{
    // Drop ignores the count, so a generic node with several uses goes at once. Fail runs only
    // when the object was not listed, and its false becomes the answer.
    return LeaveIfRemoved(genericNode, mGenericNodes.Drop(genericNode)) || Fail(eGenericNodeNotFound);
}

bool YMoxSceneRegistry::AddFollowing(YMoxSceneRecordList& list, YMoxObject* object)
{
    // The count must be read before Add raises it, since afterwards a new object could not be told
    // from a known one. Adding the same object twice thus gives count 2 but joins the selection
    // once. Null is refused by Add, with no code recorded.
    const bool first = object && list.GetUseCount(object) == 0;
    if (!list.Add(object))
        return false;
    if (first)
        mTakeSelection->Join(object);
    return true;
}

bool YMoxSceneRegistry::LeaveIfRemoved(YMoxObject* object, bool removed)
{
    if (removed)
        mTakeSelection->Leave(object);
    return removed;
}

int YMoxSceneRegistry::GetDeformerCount(int type) const
{
    // A type outside the list's tags counts 0.
    return type == eAnyDeformer ? mDeformers.GetCount() : mDeformers.GetTaggedCount(type);
}

YMoxObject* YMoxSceneRegistry::GetDeformer(int index, int type)
{
    // With a type given, the index counts only deformers of that type: in a list of Skin, Cluster,
    // Skin, index 1 of eSkinDeformer is the third entry.
    YMoxObject* deformer = type == eAnyDeformer ? mDeformers.GetAt(index) : mDeformers.GetTagged(type, index);
    if (!deformer)
        Fail(eIndexOutOfRange);
    return deformer;
}

YMoxObject* YMoxSceneRegistry::FindDeformer(const char* name) const
{
    return name ? mDeformers.FindFirstNamed(YString(name)) : nullptr;
}

bool YMoxSceneRegistry::AddDeformer(YMoxObject* deformer)
{
    return deformer && mDeformers.Add(deformer, DeformerTypeOf(*deformer));
}

bool YMoxSceneRegistry::RemoveDeformer(YMoxObject* deformer)
{
    return RemoveFrom(mDeformers, deformer, eDeformerInUse, eDeformerNotFound);
}

int YMoxSceneRegistry::GetUseCount(const YMoxObject* object) const
{
    // The first list that knows the object answers; counts from several lists are not added up.
    for (const YMoxSceneRecordList* list : {&mMaterials, &mTextures, &mVideos, &mGenericNodes, &mDeformers})
        if (int count = list->GetUseCount(object))
            return count;
    return 0;
}

uint64_t YMoxSceneRegistry::GetEntriesVisited() const
{
    uint64_t visited = mNodes.GetSlotsVisited();
    for (const YMoxSceneRecordList* list : {&mMaterials, &mTextures, &mVideos, &mGenericNodes, &mDeformers})
        visited += list->GetEntriesVisited();
    return visited;
}

// --- names ---------------------------------------------------------------------------

bool YMoxSceneRegistry::FindByName(const YMoxObject* object, const char* name, int* index) const
{
    // Only the object's kind matters below; its own name is not compared, and the object need not
    // be listed.
    if (!object || !name)
        return false;
    const YString wanted(name);
    // Each consulted list answers from its name index, in list order.
    auto inNodes = [&]() -> int {
        YMoxNode* node = mNodes.FindByName(wanted, 0);
        return node ? mNodes.IndexOf(node) : -1;
    };
    auto inRecords = [&](const YMoxSceneRecordList& list) -> int {
        YMoxObject* found = list.FindFirstNamed(wanted);
        return found ? list.IndexOf(found) : -1;
    };
    auto answer = [index](int position) {
        if (position < 0)
            return false;
        // The caller's index is written only on a match and keeps its old value otherwise; a null
        // index asks just whether the name is taken.
        if (index)
            *index = position;
        return true;
    };
    // The kind picks the lists and their order, and the first match ends the search. For a node, a
    // generic node of that name at position 2 answers 2 even if a node bears the name too, so the
    // index alone does not tell which list it belongs to.
    switch (object->GetObjectKind()) {
    case eMoxKindNode:
        return answer(inRecords(mGenericNodes)) || answer(inNodes());
    case eMoxKindTexture:
        return answer(inRecords(mGenericNodes)) || answer(inRecords(mTextures));
    case eMoxKindMaterial:
        return answer(inRecords(mGenericNodes)) || answer(inRecords(mMaterials));
    case eMoxKindGenericNode:
        return answer(inNodes()) || answer(inRecords(mMaterials)) || answer(inRecords(mTextures)) ||
               answer(inRecords(mGenericNodes));
    // Kinds without a case above, whatever the name, are reported as not found.
    default:
        return false;
    }
}
