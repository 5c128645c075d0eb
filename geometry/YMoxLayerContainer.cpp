/*
 * Keeps a geometry's list of layers and holds the scene registry's use counts in step with what
 * the layers' elements contain. Materials and textures run through the same templates, and
 * MaterialKind or TextureKind supplies what differs between them. An added object passes from
 * LayerForAdding to its element and is counted on the way by CountAppendedOf, while connecting,
 * disconnecting, clearing and copying count whole layers through RegisterAll. All counting depends
 * on mSceneRegistry, which is null while not connected, and covers only elements that hold their
 * objects directly. The last part lets scene code read the layers through a record of functions,
 * filled by RegisterLayerAccess.
 */
#include "geometry/YMoxLayerContainer.h"

#include <algorithm>

#include "geometry/YMoxLayer.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxTexture.h"
#include "geometry/YMoxVideo.h"
#include "object/YClassId.h"
#include "object/YPlugFilter.h"
#include "scene/YMoxGeometryAccess.h"
#include "scene/YMoxObject.h"
#include "scene/YMoxObjectFactories.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"

namespace {

// Indexed by the container's EError codes, so the order must follow that enum: 0 is
// eLayerIndexTooLarge, 1 is eCountOutOfRange.
constexpr const char* kErrorTexts[] = {
    "Layer index too far past the layer count",
    "Count out of range",
};

// Materials of a layer: the element of kind 2, made with reference
// "Direct"; one already held is not added again and answers -1.
struct MaterialKind {
    using Object = YMoxMaterial;
    using Element = YMoxLayerElementMaterial;
    using Properties = YMoxMaterialProperties;
    static constexpr const char* kPrefix = "Material::";
    // Read by AddOf when the object is already in the direct array: false gives -1, true gives the
    // existing index.
    static constexpr bool kExistingAnswersIndex = false;

    static Element* Get(const YMoxLayer& layer) { return layer.GetMaterials(); }
    static Element* Make(YMoxLayer& layer) { return layer.SetMaterials(std::make_unique<Element>()); }
    static YMoxObject* AsObject(Object* object)
    {
        // The conversion comes from the factories' record and may not be set. The null answered
        // then makes the shared code pass over the object: it is neither registered nor matched by
        // name.
        const auto& record = GetObjectFactories().material;
        return object && record.asObject ? record.asObject(object) : nullptr;
    }
    static void Register(YMoxSceneRegistry& registry, YMoxObject* object) { (void)registry.AddMaterial(object); }
    static void Unregister(YMoxSceneRegistry& registry, YMoxObject* object)
    {
        (void)registry.RemoveMaterial(object);
    }
    // Materials have no clip; the null lets the shared code call CountClip for both kinds, which
    // then does nothing.
    static YMoxObject* Clip(YMoxObject*) { return nullptr; }
};

// Textures of a layer: the element of kind 3, made with reference
// "IndexToDirect", blend mode "Translucent" and alpha 1; one already held
// answers its index.
struct TextureKind {
    using Object = YMoxTexture;
    using Element = YMoxLayerElementTexture;
    using Properties = YMoxTextureProperties;
    static constexpr const char* kPrefix = "Texture::";
    static constexpr bool kExistingAnswersIndex = true;

    static Element* Get(const YMoxLayer& layer) { return layer.GetTextures(); }
    static Element* Make(YMoxLayer& layer) { return layer.SetTextures(std::make_unique<Element>()); }
    static YMoxObject* AsObject(Object* object)
    {
        const auto& record = GetObjectFactories().texture;
        return object && record.asObject ? record.asObject(object) : nullptr;
    }
    static void Register(YMoxSceneRegistry& registry, YMoxObject* object) { (void)registry.AddTexture(object); }
    static void Unregister(YMoxSceneRegistry& registry, YMoxObject* object)
    {
        (void)registry.RemoveTexture(object);
    }
    // The clip whose set feeds the texture's, or null: found from the
    // scene object as the node's gathering finds it.
    static YMoxObject* Clip(YMoxObject* object)
    {
        const auto* texture = dynamic_cast<const YMoxTexture*>(object);
        return texture ? texture->GetVideo() : nullptr;
    }
};

// True for the two modes whose objects sit in the element's own direct array; with the remaining
// mode they come from the node's connections. Adding, RegisterAll, counting and fetching all ask
// this same question, so what is registered on the way in is also unregistered on the way out.
bool HoldsDirectObjects(const YMoxLayerElement& element)
{
    return element.GetReferenceMode() == YMoxLayerElement::eDirect ||
           element.GetReferenceMode() == YMoxLayerElement::eIndexToDirect;
}

// The number of distinct values among the indices.
int CountDistinct(const std::vector<int>& indices)
{
    // Sorts a copy, because the order of the element's indices carries meaning, and because
    // std::unique only drops neighbouring duplicates. Indices 2, 0, 2, 1 sort to 0, 1, 2, 2 and
    // answer 3. A negative index counts as a value like any other.
    std::vector<int> sorted(indices);
    std::sort(sorted.begin(), sorted.end());
    return static_cast<int>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
}

} // namespace

YMoxLayerContainer::YMoxLayerContainer(YMoxObjectManager* manager)
    : YMoxNodeAttribute(manager), mError(kErrorTexts, static_cast<int>(std::size(kErrorTexts)))
{
}

// DestroyLayers rather than ClearLayers, so the registry is not touched here. Uses still counted
// at this point stay counted, so a container whose counts must balance is disconnected first.
YMoxLayerContainer::~YMoxLayerContainer() { DestroyLayers(); }

// --- layers ---------------------------------------------------------------------------

int YMoxLayerContainer::CreateLayer()
{
    mLayers.push_back(std::make_unique<YMoxLayer>());
    return GetLayerCount() - 1;
}

void YMoxLayerContainer::ClearLayers()
{
    // What the layers held stops counting as this container's use.
    if (mSceneRegistry)
        RegisterAll(false);
    // Must follow RegisterAll, which reads the objects out of the elements destroyed here. The
    // registry stays connected, so objects added afterwards are counted again.
    DestroyLayers();
}

void YMoxLayerContainer::DestroyLayers()
{
    // Popping one at a time fixes the order as last to first, which clearing the vector would not
    // promise.
    while (!mLayers.empty())
        mLayers.pop_back();
}

YMoxLayer* YMoxLayerContainer::GetLayer(int index) const
{
    return index >= 0 && index < GetLayerCount() ? mLayers[index].get() : nullptr;
}

int YMoxLayerContainer::GetLayerCountByType(int kind) const
{
    int count = 0;
    for (const auto& layer : mLayers)
        if (layer->GetLayerElementOfType(kind))
            ++count;
    return count;
}

int YMoxLayerContainer::GetLayerIndexByType(int n, int kind) const
{
    // n goes down only at layers that hold the kind, as the && skips the decrement elsewhere. With
    // the kind in layers 1 and 3 and n = 1, layer 1 lowers n to 0 and layer 3 is answered. A
    // negative n never meets 0 and ends in -1.
    for (int i = 0; i < GetLayerCount(); ++i)
        if (mLayers[i]->GetLayerElementOfType(kind) && n-- == 0)
            return i;
    return -1;
}

int YMoxLayerContainer::GetLayerTypedIndex(int layerIndex, int kind) const
{
    if (!GetLayer(layerIndex))
        return -1;
    // For a layer that holds the kind this is the inverse of GetLayerIndexByType. With the kind in
    // layers 0 and 2, layer 2 answers 1, and layer 1 answers 0, the number of the nearest holder
    // before it. With no holder so far the answer is -1, the same as for a bad index.
    int count = 0;
    for (int i = 0; i <= layerIndex; ++i)
        if (mLayers[i]->GetLayerElementOfType(kind))
            ++count;
    return count - 1;
}

void YMoxLayerContainer::CopyLayers(const YMoxLayerContainer& other)
{
    // Has to come before ClearLayers, which would destroy the very layers about to be copied.
    if (&other == this)
        return;
    ClearLayers();
    mLayers.reserve(other.mLayers.size());
    // Empty layers are copied as well, so layer indices mean the same in both containers.
    for (const auto& layer : other.mLayers)
        mLayers[CreateLayer()]->Copy(*layer);
    // A connected container counts the shared objects it now holds, as
    // DisconnectFromScene will uncount them.
    if (mSceneRegistry)
        RegisterAll(true);
}

YMoxLayer* YMoxLayerContainer::LayerForAdding(int layer)
{
    if (layer < 0)
        return nullptr;
    // Both numbers are non-negative here, so the subtraction cannot overflow. With 2 layers, index
    // 66 is 64 past the count and passes, making layers 2 to 66; index 67 is refused and no layer
    // is made.
    if (layer - GetLayerCount() > kMaxLayersAddedAtOnce) {
        mError.SetLastErrorID(eLayerIndexTooLarge);
        return nullptr;
    }
    while (layer >= GetLayerCount())
        CreateLayer();
    return mLayers[layer].get();
}

// --- materials and textures ----------------------------------------------------------

template <class K>
int YMoxLayerContainer::CountOf(int layer) const
{
    const YMoxLayer* owner = GetLayer(layer);
    const typename K::Element* element = owner ? K::Get(*owner) : nullptr;
    if (!element)
        return 0;
    if (HoldsDirectObjects(*element))
        return element->GetDirectCount();
    // The connected count is the upper limit, so stray indices cannot promise more objects than
    // the node has. Indices 0, 0, 5, 5 give 2 distinct values: with three connected objects the
    // answer is 2, with one it is 1.
    return std::min(CountDistinct(element->GetIndexArray()), ConnectedCountOf<K>());
}

template <class K>
typename K::Object* YMoxLayerContainer::FetchOf(int index, int layer) const
{
    const YMoxLayer* owner = GetLayer(layer);
    const typename K::Element* element = owner ? K::Get(*owner) : nullptr;
    if (!element)
        return nullptr;
    if (HoldsDirectObjects(*element))
        return element->GetDirectAt(index);
    // Here index is a position among the connected objects; the element's index array is not
    // consulted.
    return ConnectedAtOf<K>(index);
}

template <class K>
int YMoxLayerContainer::AddOf(typename K::Object* object, int layer)
{
    if (!object)
        return -1;
    // Asked for only after the null check, since this call may create layers and a refused object
    // should leave none behind.
    YMoxLayer* owner = LayerForAdding(layer);
    if (!owner)
        return -1;
    typename K::Element* element = K::Get(*owner);
    if (!element)
        element = K::Make(*owner);
    // Looked up before anything is counted, so adding an object twice does not take a second use
    // in the registry.
    const int found = element->FindDirect(object);
    if (found >= 0)
        return K::kExistingAnswersIndex ? found : -1;
    // Registered as DisconnectFromScene will unregister it: only while the
    // element holds its objects directly.
    if (HoldsDirectObjects(*element))
        CountAppendedOf<K>(object);
    // Runs for every reference mode: an element with reference "Index" also gets the object in its
    // direct array, only without a registered use.
    return element->AddDirect(object);
}

template <class K>
void YMoxLayerContainer::CountAppendedOf(typename K::Object* object)
{
    if (!mSceneRegistry)
        return;
    // Without a scene object nothing is counted, the clip included; RegisterAll passes over the
    // same entries, which keeps both sides equal.
    if (YMoxObject* base = K::AsObject(object)) {
        K::Register(*mSceneRegistry, base);
        CountClip(K::Clip(base), true);
    }
}

template <class K>
int YMoxLayerContainer::IndexByNameOf(const char* name, int layer) const
{
    const YMoxLayer* owner = GetLayer(layer);
    const typename K::Element* element = owner ? K::Get(*owner) : nullptr;
    if (!element || !name)
        return -1;
    const YString searched = BuildPrefixedName(K::kPrefix, name);
    // The direct array is searched whatever the reference mode, so objects that are only connected
    // to the node are not found by name.
    const auto& direct = element->GetDirectArray();
    for (size_t i = 0; i < direct.size(); ++i) {
        const YMoxObject* object = K::AsObject(direct[i].Get());
        if (object && object->GetName() == searched)
            return static_cast<int>(i);
    }
    return -1;
}

// The sources of the node's property set whose class is the kind's
// property set, through the set's typed child for that class.
template <class K>
int YMoxLayerContainer::ConnectedCountOf() const
{
    YMoxNode* node = GetNode();
    YPlugFilter* filter = YClassId::GetFilter(K::Properties::StaticClassId());
    // The typed child is made on first request, so this const method can still add a child to the
    // node's property set. Without a node or a filter the count is 0.
    YPlug* typed = node && filter ? node->GetNodeProperties()->GetOrCreateChild(filter) : nullptr;
    return typed ? typed->GetSrcCount() : 0;
}

// Null for a stale connection (GetSrc answers none) and for a source that
// is not the kind's property set.
template <class K>
typename K::Object* YMoxLayerContainer::ConnectedAtOf(int k) const
{
    YMoxNode* node = GetNode();
    if (!node)
        return nullptr;
    YPlug* source = node->GetNodeProperties()->GetSrc(k, K::Properties::StaticClassId());
    auto* set = dynamic_cast<typename K::Properties*>(source);
    return set ? set->GetOwner() : nullptr;
}

int YMoxLayerContainer::GetMaterialCount(int layer) const { return CountOf<MaterialKind>(layer); }

int YMoxLayerContainer::GetTextureCount(int layer) const { return CountOf<TextureKind>(layer); }

YMoxMaterial* YMoxLayerContainer::GetMaterial(int index, int layer) const
{
    return FetchOf<MaterialKind>(index, layer);
}

YMoxTexture* YMoxLayerContainer::GetTexture(int index, int layer) const
{
    return FetchOf<TextureKind>(index, layer);
}

int YMoxLayerContainer::AddMaterial(YMoxMaterial* material, int layer)
{
    return AddOf<MaterialKind>(material, layer);
}

int YMoxLayerContainer::AddTexture(YMoxTexture* texture, int layer) { return AddOf<TextureKind>(texture, layer); }

void YMoxLayerContainer::CountAppended(YMoxMaterial* material) { CountAppendedOf<MaterialKind>(material); }

void YMoxLayerContainer::CountAppended(YMoxTexture* texture) { CountAppendedOf<TextureKind>(texture); }

int YMoxLayerContainer::GetMaterialIndex(const char* name, int layer) const
{
    return IndexByNameOf<MaterialKind>(name, layer);
}

int YMoxLayerContainer::GetTextureIndex(const char* name, int layer) const
{
    return IndexByNameOf<TextureKind>(name, layer);
}

// --- scene registration ----------------------------------------------------------------

void YMoxLayerContainer::RegisterAll(bool add)
{
    // Needs a connected registry, as it dereferences mSceneRegistry unchecked; callers test or set
    // it first. The second argument is an empty tag whose type selects the kind.
    const auto each = [this, add](const auto* element, auto kind) {
        using K = decltype(kind);
        if (!element || !HoldsDirectObjects(*element))
            return;
        // One use per entry, not per object: a material held directly in two layers is registered
        // twice, and unregistered twice later.
        for (const auto& ref : element->GetDirectArray()) {
            YMoxObject* base = K::AsObject(ref.Get());
            if (!base)
                continue;
            if (add)
                K::Register(*mSceneRegistry, base);
            else
                K::Unregister(*mSceneRegistry, base);
            CountClip(K::Clip(base), add);
        }
    };
    for (const auto& layer : mLayers) {
        each(layer->GetMaterials(), MaterialKind());
        each(layer->GetTextures(), TextureKind());
    }
}

void YMoxLayerContainer::CountClip(YMoxObject* clip, bool add)
{
    // Shapes have no node, and their clips no count; a container connected
    // by hand to a registry other than its node's counts none either.
    YMoxNode* node = GetNode();
    if (clip && node && node->GetSceneRegistry() == mSceneRegistry)
        node->CountLayerVideo(clip, add);
}

void YMoxLayerContainer::ConnectToScene(YMoxSceneRegistry* registry)
{
    // Connecting to the same registry again would count every object a second time. A null
    // registry only disconnects.
    if (registry == mSceneRegistry)
        return;
    (void)DisconnectFromScene();
    if (!registry)
        return;
    // Set before RegisterAll, which registers through this member and compares it with the node's
    // registry for clips.
    mSceneRegistry = registry;
    RegisterAll(true);
}

int YMoxLayerContainer::DisconnectFromScene()
{
    if (!mSceneRegistry)
        return 0;
    // Runs while the pointer is still set, for RegisterAll needs the registry it is leaving.
    RegisterAll(false);
    mSceneRegistry = nullptr;
    return GetLayerCount();
}

void YMoxLayerContainer::ForgetSceneRegistry() { mSceneRegistry = nullptr; }

// The old pointer is replaced without uncounting. Later clearing or disconnecting will unregister
// from the new registry, so the uses of the directly held objects must already be counted there.
void YMoxLayerContainer::FollowSceneRegistry(YMoxSceneRegistry* registry) { mSceneRegistry = registry; }

// --- the scene's view of the layers ----------------------------------------------------

namespace {

// A material or texture element as the scene sees it: its reference mode,
// its direct count and the entry at one index as a scene object.
struct ElementView {
    bool found = false;
    int reference = 0;
    int count = 0;
    YMoxObject* object = nullptr;
};

template <class K>
ElementView ViewOf(const YMoxLayer& layer, int index)
{
    const typename K::Element* element = K::Get(layer);
    if (!element)
        return ElementView();
    // The count is that of the direct array even with reference "Index", unlike GetMaterialCount
    // and GetTextureCount, which then look at the node's connections.
    return ElementView{true, element->GetReferenceMode(), element->GetDirectCount(),
                       K::AsObject(element->GetDirectAt(index))};
}

ElementView View(const YMoxNodeAttribute* geometry, int layer, int kind, int index)
{
    // A null attribute, one that is no layer container, a missing layer and any other kind all end
    // in the default view, with found false.
    const auto* container = dynamic_cast<const YMoxLayerContainer*>(geometry);
    const YMoxLayer* owner = container ? container->GetLayer(layer) : nullptr;
    if (owner && kind == eMoxLayerMaterials)
        return ViewOf<MaterialKind>(*owner, index);
    if (owner && kind == eMoxLayerTextures)
        return ViewOf<TextureKind>(*owner, index);
    return ElementView();
}

} // namespace

void RegisterLayerAccess()
{
    YMoxGeometryAccess& access = GetGeometryAccess();
    access.layerCount = [](const YMoxNodeAttribute* geometry) {
        const auto* container = dynamic_cast<const YMoxLayerContainer*>(geometry);
        return container ? container->GetLayerCount() : 0;
    };
    access.element = [](const YMoxNodeAttribute* geometry, int layer, int kind, int* referenceMode, int* count) {
        // Index -1 names no entry, as only the mode and the count are wanted. When no element is
        // found, the caller's two outputs keep their values.
        const ElementView view = View(geometry, layer, kind, -1);
        if (view.found) {
            *referenceMode = view.reference;
            *count = view.count;
        }
        return view.found;
    };
    // Null stands both for a missing element and for an index outside its direct array.
    access.elementObject = [](const YMoxNodeAttribute* geometry, int layer, int kind, int index) {
        return View(geometry, layer, kind, index).object;
    };
}
