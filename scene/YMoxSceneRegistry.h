// The index of everything that belongs to one scene.
//
// YMoxSceneRegistry lists a scene's root node, every node attached under it,
// and the materials, textures, video clips, generic nodes and deformers that
// those nodes or the scene use. Nodes enter and leave it as sub-trees are
// attached to and detached from the scene (YMoxNode::SetSceneRegistry); the
// shared objects register themselves while they are connected, each Add
// counting one more use and each Remove one less, so that an object used
// twice stays listed until both uses are gone. Writers enumerate the lists
// in registration order; readers and the objects look names up.
//
// Every list keeps its order and an index of current names that follows
// renames (the name records' watchers), so that adding, removing and finding
// by object or by name cost no scan, and a name lookup never reorders a list;
// 100,000 nodes are ordinary. The shared objects live in higher layers: the
// registry holds them as their scene-object base and tells them apart only
// by what that base answers (a deformer's type from its type name, "Skin" or
// "Cluster").
//
// The registry owns none of the objects it lists (the object manager does),
// only its lists and use counts. A node or object destroyed while listed
// leaves its list; a registry destroyed first detaches its nodes and stops
// watching every name. Each scene makes one registry and keeps it for its
// whole life. Not copyable.
//
// The registry also keeps the scene's take selection (YMoxTakeSelection in
// YMoxTakeNodeContainer.h): the nodes, materials, textures and generic
// nodes that carry takes join it as they are listed and leave it as they
// go.
//
// Failures: an operation that fails answers false, null or -1 and leaves
// its code in the registry's error holder (EError); it changes nothing,
// except that a Remove answering "still in use" has counted one use less.
#pragma once

#include <memory>
#include <vector>

#include "kernel/YError.h"
#include "kernel/YString.h"
#include "scene/YMoxOwnedList.h"
#include "scene/YMoxSceneRecordList.h"

class YMoxNode;
class YMoxObject;
class YMoxObjectManager;
class YMoxTakeSelection;

class YMoxSceneRegistry {
public:
    // Codes of the registry's error holder.
    enum EError : int {
        eNodeIsNull = 0,
        eNodeAlreadyListed = 1,
        eNodeNotListed = 2,
        eIndexOutOfRange = 3,
        eMaterialInUse = 4,
        eMaterialNotFound = 5,
        eTextureInUse = 6,
        eTextureNotFound = 7,
        eVideoInUse = 8,
        eVideoNotFound = 9,
        eVideoNameClash = 10,
        eGenericNodeInUse = 11,
        eGenericNodeNotFound = 12,
        eDeformerInUse = 14,
        eDeformerNotFound = 15,
    };
    // Deformer types; GetDeformerCount and GetDeformer take eAnyDeformer
    // for all of them.
    enum EDeformerType : int { eAnyDeformer = 0, eSkinDeformer = 1, eClusterDeformer = 2 };

    // Asks the manager for the root node "Model::RootNode" and attaches it
    // to this registry as its root. Without a manager, or when the node
    // cannot be made, the registry has no root.
    explicit YMoxSceneRegistry(YMoxObjectManager* manager);
    // DetachAllNodes, then lets every shared object go.
    ~YMoxSceneRegistry();
    YMoxSceneRegistry(const YMoxSceneRegistry&) = delete;
    YMoxSceneRegistry& operator=(const YMoxSceneRegistry&) = delete;

    // --- nodes -----------------------------------------------------------------------
    // Lists the node (its own registry member is the caller's business).
    // False with eNodeIsNull or eNodeAlreadyListed.
    [[nodiscard]] bool AddNode(YMoxNode* node);
    // Takes the node out; the root leaves its place empty, and a node whose
    // registry member is this registry forgets it, its geometry too. False
    // with eNodeIsNull or eNodeNotListed.
    [[nodiscard]] bool RemoveNode(YMoxNode* node);
    YMoxNode* GetRootNode() const { return mRoot; }
    int GetNodeCount() const { return mNodes.GetCount(); }
    // The node at index in registration order; null with eIndexOutOfRange.
    YMoxNode* GetNode(int index);
    bool ContainsNode(const YMoxNode* node) const { return mNodes.Contains(node); }
    // Empties nodes, then appends every node whose attribute has the type:
    // the registered nodes in registration order, or with fromTree the tree
    // from the root, depth first, each node before its children.
    void FillNodesByAttributeType(std::vector<YMoxNode*>& nodes, int attributeType, bool fromTree) const;
    // Every node forgets this registry (a geometry attribute forgets it
    // too, for itself and its shapes), the root and the node list go, and
    // so do the material and texture lists; video clips, generic nodes and
    // deformers stay with their counts.
    void DetachAllNodes();

    // --- shared objects: counted uses ----------------------------------------------
    // Add counts one more use (listing the object with one use the first
    // time) and answers true; false only for null. Remove counts one less
    // and answers true when that was the last use and the object left the
    // list; false with the list's "still in use" code while uses remain, or
    // its "not found" code when it is not listed. Get by index answers null
    // with eIndexOutOfRange out of range. Find answers the first object, in
    // list order, whose current name (prefix included) is the name.
    int GetMaterialCount() const { return mMaterials.GetCount(); }
    YMoxObject* GetMaterial(int index);
    // Null with eMaterialNotFound.
    YMoxObject* FindMaterial(const YString& name);
    // The material's index; -1 with eMaterialNotFound.
    int FindMaterialIndex(const YString& name);
    bool AddMaterial(YMoxObject* material);
    [[nodiscard]] bool RemoveMaterial(YMoxObject* material);

    int GetTextureCount() const { return mTextures.GetCount(); }
    YMoxObject* GetTexture(int index);
    // Null with eTextureNotFound.
    YMoxObject* FindTexture(const YString& name);
    bool AddTexture(YMoxObject* texture);
    [[nodiscard]] bool RemoveTexture(YMoxObject* texture);

    int GetVideoCount() const { return mVideos.GetCount(); }
    YMoxObject* GetVideo(int index);
    // Null with eVideoNotFound.
    YMoxObject* FindVideo(const YString& name);
    // A listed clip counts one more use; a clip whose current name another
    // listed clip bears ahead of it is refused (false, eVideoNameClash).
    [[nodiscard]] bool AddVideo(YMoxObject* video);
    [[nodiscard]] bool RemoveVideo(YMoxObject* video);

    int GetGenericNodeCount() const { return mGenericNodes.GetCount(); }
    YMoxObject* GetGenericNode(int index);
    // Null for none; records nothing.
    YMoxObject* FindGenericNode(const char* name) const;
    bool AddGenericNode(YMoxObject* genericNode);
    [[nodiscard]] bool RemoveGenericNode(YMoxObject* genericNode);
    // Takes the generic node out whatever its use count: the node is
    // leaving this registry. False with eGenericNodeNotFound when it is not
    // listed.
    [[nodiscard]] bool DropGenericNode(YMoxObject* genericNode);

    // The deformers of a type (EDeformerType); 0 for other types.
    int GetDeformerCount(int type) const;
    // The index-th deformer of the type in list order; null with
    // eIndexOutOfRange outside the type's deformers.
    YMoxObject* GetDeformer(int index, int type);
    // Null for none; records nothing.
    YMoxObject* FindDeformer(const char* name) const;
    // The deformer's type comes from its type name, once, when it is first
    // listed.
    bool AddDeformer(YMoxObject* deformer);
    [[nodiscard]] bool RemoveDeformer(YMoxObject* deformer);

    // The uses counted for a shared object (the first list holding it);
    // 0 when none does.
    int GetUseCount(const YMoxObject* object) const;

    // --- names -------------------------------------------------------------------------
    // Whether a listed object that shares the object's name space bears the
    // name: nodes with generic nodes, textures with generic nodes,
    // materials with generic nodes, and generic nodes and deformers with
    // nodes, materials, textures and generic nodes, in that order; other
    // kinds share no name. index (when given) receives the found object's
    // index in its list. Records nothing.
    bool FindByName(const YMoxObject* object, const char* name, int* index = nullptr) const;
    bool IsNameUnique(const YMoxObject* object, const char* name) const { return !FindByName(object, name); }

    // The entries the lists have visited so far to close gaps and gather
    // deformers by type, beyond the entry each operation touches: it stays
    // within a small multiple of the operations made unless a step walks a
    // whole list.
    uint64_t GetEntriesVisited() const;

    // The take the scene selected last, followed by the listed objects.
    YMoxTakeSelection& GetTakeSelection() { return *mTakeSelection; }

    // --- errors --------------------------------------------------------------------------
    YError& GetError() { return mError; }
    int GetLastErrorID() const { return mError.GetLastErrorID(); }
    const char* GetLastErrorString() const { return mError.GetLastErrorString(); }

private:
    // A node replacing the root sets it.
    friend class YMoxNode;

    // Records the code and answers false.
    bool Fail(int code);
    // Get by index of a shared-object list.
    YMoxObject* GetIn(const YMoxSceneRecordList& list, int index);
    // Find by name of a shared-object list; null with the code.
    YMoxObject* FindIn(const YMoxSceneRecordList& list, const YString& name, int notFound);
    // Remove from a shared-object list with its two codes.
    bool RemoveFrom(YMoxSceneRecordList& list, YMoxObject* object, int inUse, int notFound);
    // Add of a list whose objects follow the take selection: the object
    // joins it when first listed.
    bool AddFollowing(YMoxSceneRecordList& list, YMoxObject* object);
    // The object leaves the take selection when it left its list.
    bool LeaveIfRemoved(YMoxObject* object, bool removed);
    // Lets the node forget this registry, and its geometry too.
    static void ForgetRegistry(YMoxNode* node);

    YMoxNode* mRoot = nullptr; // borrowed; null after the root was removed
    YMoxOwnedList<YMoxNode, YMoxObject> mNodes;
    YMoxSceneRecordList mMaterials;
    YMoxSceneRecordList mTextures;
    YMoxSceneRecordList mVideos;
    YMoxSceneRecordList mGenericNodes;
    YMoxSceneRecordList mDeformers;
    YError mError;
    std::unique_ptr<YMoxTakeSelection> mTakeSelection;
};
