// The visitor that gathers what a node sub-tree brings into a scene.
//
// YMoxMergeCollector walks a sub-tree before it is attached to (or detached
// from) a scene registry and lists what the registry will have to hold: the
// nodes, and for every node whose attribute is a geometry, the materials,
// textures and video clips its layers refer to directly (layers whose
// element counts the node's connected objects contribute nothing; the clips
// are those feeding the textures, read through YMoxGeometryAccess.h). While
// it gathers, it tests names for clashes, against the target registry and
// within the sub-tree, and keeps the clashing objects in lists of their
// own. The visit's collected nodes are those that brought a node, material
// or texture clash. When asked (SetKeepMetNodes), every node met is also
// kept with the ends of what it added to the material, texture and clip
// lists, so that a caller can tell which node brought which object; the
// other users (a clash check, the reader) do not pay for that record.
//
// Switches, by index (ECollectFlag): node names are checked unless turned
// off, material, texture and video names only when turned on; the generic
// node check serves CheckGenericNodeName. An object never clashes with
// itself: met twice in the sub-tree, or already registered or below the
// registry's root under its own name, it is listed once and reported by
// nobody. With a check off, every object met is listed, a shared material
// as often as it is met. Name tests compare current names byte for byte
// through indexes, so a visit costs time in proportion to what it meets
// (and, when a registry is checked, once to what the registry holds).
//
// The lists borrow every object; the registry is borrowed. A visit appends
// to the lists; Reset empties them and keeps the switches and the registry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kernel/YInlineFirstArray.h"
#include "kernel/YKeyedHash.h"
#include "scene/YNodeVisitor.h"

class YMoxNodeAttribute;
class YMoxObject;
class YMoxSceneRegistry;
class YString;

class YMoxMergeCollector : public YNodeVisitor {
public:
    // Indices of the switches.
    enum ECollectFlag : int {
        eCheckNodeNames = 0,
        eCheckMaterialNames = 1,
        eCheckTextureNames = 2,
        eCheckVideoNames = 3,
        eCheckGenericNodeNames = 4,
        eCollectFlagCount = 5,
    };

    // Checks node names against registry (null: none) and within the
    // sub-tree; every list empty.
    explicit YMoxMergeCollector(YMoxSceneRegistry* registry);
    ~YMoxMergeCollector() override;

    // A switch by index; an index outside ECollectFlag changes nothing and
    // reads false.
    void SetCollectFlag(int index, bool flag);
    bool GetCollectFlag(int index) const;
    // Whether visits keep the met nodes (GetMetNodes); off unless turned
    // on. Reset leaves it as it is.
    void SetKeepMetNodes(bool keep) { mKeepMet = keep; }
    bool GetKeepMetNodes() const { return mKeepMet; }

    // Empties the ten lists and the met nodes, then the collected nodes.
    void Reset() override;
    // At the visit's top node, brings the name indexes up to the current
    // names of what is already listed; then as every visitor does.
    void Traverse(YMoxNode* node) override;
    // Collects the node, then a geometry's materials, textures and clips;
    // true when the node, a material or a texture clashed. False for null,
    // collecting nothing.
    bool Test(YMoxNode* node) override;

    // With the generic-node check on: whether a generic node of the
    // registry bears the name (null: none does); the one found is appended
    // to the generic-node clashes. The generic-node list stays empty:
    // nothing fills it.
    bool CheckGenericNodeName(const char* name);

    YMoxSceneRegistry* GetRegistry() const { return mRegistry; }
    const std::vector<YMoxNode*>& GetNodes() const { return mNodes.objects; }
    const std::vector<YMoxNode*>& GetNodeNameClashes() const { return mNodes.clashes; }
    const std::vector<YMoxObject*>& GetMaterials() const { return mMaterials.objects; }
    const std::vector<YMoxObject*>& GetMaterialNameClashes() const { return mMaterials.clashes; }
    const std::vector<YMoxObject*>& GetTextures() const { return mTextures.objects; }
    const std::vector<YMoxObject*>& GetTextureNameClashes() const { return mTextures.clashes; }
    const std::vector<YMoxObject*>& GetVideos() const { return mVideos.objects; }
    const std::vector<YMoxObject*>& GetVideoNameClashes() const { return mVideos.clashes; }
    const std::vector<YMoxObject*>& GetGenericNodes() const { return mGenericNodes; }
    const std::vector<YMoxObject*>& GetGenericNodeNameClashes() const { return mGenericNodeClashes; }

    // The object kinds a geometry brings.
    enum ELayerKind : int { eMaterials, eTextures, eVideos };
    static constexpr int kLayerKindCount = 3;
    // The materials, textures or clips list.
    const std::vector<YMoxObject*>& GetListed(ELayerKind kind) const
    {
        return kind == eMaterials ? mMaterials.objects : kind == eTextures ? mTextures.objects : mVideos.objects;
    }

    // A node met by the visit and what it brought: its objects of a kind
    // are those of the kind's list from the previous met node's end up to
    // its own (from the start for the first). With a kind's check off,
    // they are every object of that kind its geometry refers to, once per
    // reference; with it on, only those not listed before. The ends are
    // 32-bit: a list of 2^32 objects would take 32 GiB of pointers alone.
    struct MetNode {
        YMoxNode* node; // borrowed
        uint32_t ends[kLayerKindCount];
    };
    // With SetKeepMetNodes on, every node met, in meeting order (a node
    // reached through two parents is there twice, each time with what it
    // brought); empty otherwise. Reset empties it. Most attachments move
    // one node: it is held without allocating.
    const YInlineFirstArray<MetNode>& GetMetNodes() const { return mMet; }

private:
    // Names of a set of objects, telling whether an object other than a
    // given one bears a name.
    class NameIndex {
    public:
        void Add(const YString& name, const void* object);
        bool HasOther(const YString& name, const void* object) const;
        void Clear() { mEntries.clear(); }

    private:
        struct Entry {
            const void* first; // the first object added under the name
            bool several;      // another object bears it too
        };
        std::unordered_map<std::string, Entry, YKeyedNameHash> mEntries; // names from files: keyed hash
    };

    // One kind of object: its list, its clashes and what the tests need.
    template <class T>
    struct Kind {
        std::vector<T*> objects;            // borrowed
        std::vector<T*> clashes;            // borrowed
        std::unordered_set<const T*> listed; // the distinct entries of objects
        NameIndex names;                     // of objects
        NameIndex registered;                // of the registry's objects of the kind
        bool registeredKnown = false;        // registered is filled for this visit

        void Clear();
        // Appends the object (with once, only when it is not listed yet),
        // indexing it when it is new to the list.
        void Append(T* object, bool once);
        // Indexes the current names of the listed objects afresh and forgets
        // the registry's.
        void Reindex();
    };
    using ObjectKind = Kind<YMoxObject>;

    bool CollectNode(YMoxNode* node);
    // The materials or textures of the geometry's layers; true on a clash.
    bool CollectLayerObjects(const YMoxNodeAttribute* geometry, ELayerKind kind);
    // The clips feeding the textures of the geometry's layers.
    void CollectVideos(const YMoxNodeAttribute* geometry);
    // Lists one object met in a geometry's layers; walkClash says whether
    // this geometry's walk has found a clash already. True on a clash.
    bool CollectObject(ELayerKind kind, YMoxObject* object, bool& walkClash);
    // The names of the registry's objects of the kind, or of the nodes
    // below its root, indexed on first use in a visit.
    const NameIndex& RegisteredNames(ELayerKind kind);
    const NameIndex& RegisteredNodeNames();
    ObjectKind& KindOf(ELayerKind kind);

    // Records the node met last with the ends of the lists.
    void KeepMet(YMoxNode* node);

    bool mFlags[eCollectFlagCount] = {true, false, false, false, true};
    bool mKeepMet = false;
    Kind<YMoxNode> mNodes;
    ObjectKind mMaterials;
    ObjectKind mTextures;
    ObjectKind mVideos;
    YInlineFirstArray<MetNode> mMet;
    std::vector<YMoxObject*> mGenericNodes;       // borrowed
    std::vector<YMoxObject*> mGenericNodeClashes; // borrowed
    YMoxSceneRegistry* mRegistry;                 // borrowed
};
