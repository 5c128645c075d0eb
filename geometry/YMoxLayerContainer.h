// The node attribute that owns a geometry's layers.
//
// YMoxLayerContainer keeps an ordered list of layers (YMoxLayer), layer 0
// first, answers questions about them by element kind, and manages the
// materials and textures of each layer: adding them, finding them by name,
// counting and fetching them either from the layer's own element or, for
// an element with reference "Index", from the materials and textures
// connected to the owner node. While attached to a scene registry, the
// materials and textures that its elements hold directly are registered
// there, one use per element entry; the clip feeding such a texture counts
// through the owner node, as the node's joining and leaving count it.
//
// The container owns its layers; materials and textures belong to the
// object manager and are only pointed to. The connected ones are the
// sources of the node's property set that are material or texture property
// sets, in connection order. It is abstract: meshes, nurbs,
// patches and shapes derive from it through YMoxGeometryBase.
//
// Layer indices may come from files: reads out of range answer null, -1 or
// 0, and adding to a layer index far past the layer count is refused with
// eLayerIndexTooLarge in the container's error holder, so that one bad
// number cannot make billions of layers.
#pragma once

#include <memory>
#include <vector>

#include "kernel/YError.h"
#include "scene/attributes/YMoxNodeAttribute.h"

class YMoxLayer;
class YMoxMaterial;
class YMoxObject;
class YMoxSceneRegistry;
class YMoxTexture;

class YMoxLayerContainer : public YMoxNodeAttribute {
public:
    // Codes of the container's error holder.
    enum EError : int {
        eLayerIndexTooLarge = 0,
        // A control-point or normal count refused (YMoxGeometryBase);
        // geometries with a holder of their own record it there.
        eCountOutOfRange = 1,
    };
    // How far past the layer count an added material or texture may name
    // a layer; the layers in between are made empty.
    static constexpr int kMaxLayersAddedAtOnce = 64;

    // No registry, no layers.
    explicit YMoxLayerContainer(YMoxObjectManager* manager);
    // Destroys the layers; unregisters nothing.
    ~YMoxLayerContainer() override;

    // --- layers --------------------------------------------------------------------
    // Appends an empty layer; returns its index.
    int CreateLayer();
    // Destroys every layer, last first; while connected, first unregisters
    // the materials and textures their elements hold directly.
    void ClearLayers();
    int GetLayerCount() const { return static_cast<int>(mLayers.size()); }
    // Null when index is out of range.
    YMoxLayer* GetLayer(int index) const;
    // How many layers hold an element of the kind (0 for a kind outside 1..6).
    int GetLayerCountByType(int kind) const;
    // The index of the n-th layer (from 0) holding an element of the kind, or -1.
    int GetLayerIndexByType(int n, int kind) const;
    YMoxLayer* GetLayerByType(int n, int kind) const { return GetLayer(GetLayerIndexByType(n, kind)); }
    // -1 when layerIndex is out of range; otherwise how many layers up to
    // and including it hold an element of the kind, minus 1.
    int GetLayerTypedIndex(int layerIndex, int kind) const;
    // Every layer replaced by a copy of the other's (ClearLayers first);
    // materials and textures are shared. Only a container connected to a
    // registry registers the ones it now holds, so that its counts stay
    // balanced. Control points are not part of this copy. Copying a
    // container onto itself changes nothing.
    void CopyLayers(const YMoxLayerContainer& other);
    void Copy(const YMoxLayerContainer& other) { CopyLayers(other); }

    // --- materials and textures of a layer ----------------------------------------
    // Count: 0 without the layer or element. With reference "Direct" or
    // "IndexToDirect" the direct count; otherwise the number of distinct
    // index entries, at most the number of objects connected to the node.
    int GetMaterialCount(int layer) const;
    int GetTextureCount(int layer) const;
    // Fetch: from the direct array, or the index-th connected object for
    // reference "Index"; null out of range.
    YMoxMaterial* GetMaterial(int index, int layer) const;
    YMoxTexture* GetTexture(int index, int layer) const;
    // Add: makes the missing layers and the element as needed, registers a
    // new entry with the connected registry, and returns its index in the
    // direct array. A material already there answers -1, a texture already
    // there its index. -1 for null, a negative layer, or a layer more than
    // kMaxLayersAddedAtOnce past the count (eLayerIndexTooLarge).
    int AddMaterial(YMoxMaterial* material, int layer);
    int AddTexture(YMoxTexture* texture, int layer);
    // An object appended straight to the direct array of an element holding
    // its objects directly (the scene's bake passes do so after a read)
    // counts with the connected registry, with a texture's clip, as Add
    // counts it. Nothing without a registry or for null.
    void CountAppended(YMoxMaterial* material);
    void CountAppended(YMoxTexture* texture);
    // Index by name: the first direct entry whose current name equals
    // BuildPrefixedName("Material::" or "Texture::", name); -1 for none,
    // a null name, or a missing layer or element.
    int GetMaterialIndex(const char* name, int layer) const;
    int GetTextureIndex(const char* name, int layer) const;

    // --- scene registration ---------------------------------------------------------
    // Nothing for the registry already connected; otherwise disconnects,
    // then (for a registry) registers the direct materials and textures of
    // each layer whose element has reference "Direct" or "IndexToDirect".
    void ConnectToScene(YMoxSceneRegistry* registry);
    // Unregisters what ConnectToScene registered and forgets the registry;
    // returns the layer count, or 0 when not connected.
    int DisconnectFromScene();
    YMoxSceneRegistry* GetSceneRegistry() const { return mSceneRegistry; }
    // The registry let go of everything at once: forget it, unregister nothing.
    void ForgetSceneRegistry() override;
    // The owner node joined the registry (or left it: null) and counted
    // the layers' objects itself: keep it, register nothing. The shapes of
    // a geometry keep their own registration.
    void FollowSceneRegistry(YMoxSceneRegistry* registry) override;

    // --- errors -----------------------------------------------------------------------
    YError& GetError() { return mError; }
    int GetLastErrorID() const { return mError.GetLastErrorID(); }
    const char* GetLastErrorString() const { return mError.GetLastErrorString(); }

protected:
    // The layer to add to, made with the layers before it when missing;
    // null for a negative index or one too far past the count.
    YMoxLayer* LayerForAdding(int layer);

private:
    // The steps shared by materials and textures; K describes the kind
    // (YMoxLayerContainer.cpp).
    template <class K>
    int CountOf(int layer) const;
    template <class K>
    typename K::Object* FetchOf(int index, int layer) const;
    template <class K>
    int AddOf(typename K::Object* object, int layer);
    // One use more of the object (and a texture's clip) in the connected
    // registry: the counting step of every append.
    template <class K>
    void CountAppendedOf(typename K::Object* object);
    template <class K>
    int IndexByNameOf(const char* name, int layer) const;
    // The objects of the kind connected to the owner node, in connection
    // order: how many, and the k-th (null out of range or when stale).
    template <class K>
    int ConnectedCountOf() const;
    template <class K>
    typename K::Object* ConnectedAtOf(int k) const;
    // Registers (add) or unregisters the direct objects of every layer.
    void RegisterAll(bool add);
    // One use more (add) or less of the clip feeding a texture this
    // container registers, counted as the owner node's: the node's own
    // gathering counts one per texture reference, and keeps the clips the
    // registry refused, which are never uncounted.
    void CountClip(YMoxObject* clip, bool add);
    // Destroys every layer, last first, registering nothing.
    void DestroyLayers();

    YMoxSceneRegistry* mSceneRegistry = nullptr; // borrowed; null when not connected
    std::vector<std::unique_ptr<YMoxLayer>> mLayers;
    YError mError;
};

// Fills the layer fields of the scene's geometry access record
// (scene/YMoxGeometryAccess.h: layer count, material and texture elements,
// their objects) for every attribute that is a layer container.
void RegisterLayerAccess();
