#include "geometry/YSceneConnectionPasses.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "geometry/YMoxCluster.h"
#include "geometry/YMoxDeformer.h"
#include "geometry/YMoxGeometry.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxTexture.h"
#include "geometry/YMoxVideo.h"
#include "kernel/YKeyedHash.h"
#include "kernel/YPath.h"
#include "object/YMoxPropertyHandler.h"
#include "object/YProperty.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneConnections.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"

namespace {

constexpr const char* kSkinTypeName = "Skin";
constexpr const char* kClusterTypeName = "Cluster";
constexpr const char* kClusterDeformerPrefix = "SubDeformer::";
constexpr const char* kAssociateModelProperty = "SrcModelReference";

// --- nodes and their geometry ------------------------------------------------------------

// The node's attribute when it is a mesh, nurb or patch; null otherwise.
YMoxNodeAttribute* GeometryAttribute(const YMoxNode* node)
{
    YMoxNodeAttribute* attribute = node ? node->GetNodeAttribute() : nullptr;
    if (!attribute)
        return nullptr;
    switch (attribute->GetAttributeType()) {
    case eMoxAttributeMesh:
    case eMoxAttributeNurb:
    case eMoxAttributePatch:
        return attribute;
    default:
        return nullptr;
    }
}

YMoxLayerContainer* LayersOf(const YMoxNode* node)
{
    return dynamic_cast<YMoxLayerContainer*>(GeometryAttribute(node));
}

YMoxGeometry* GeometryOf(const YMoxNode* node) { return dynamic_cast<YMoxGeometry*>(GeometryAttribute(node)); }

// The registered nodes, in registry order.
std::vector<YMoxNode*> RegisteredNodes(YMoxScene& scene)
{
    YMoxSceneRegistry* registry = scene.GetSceneRegistry();
    std::vector<YMoxNode*> nodes;
    nodes.reserve(static_cast<size_t>(registry->GetNodeCount()));
    for (int i = 0; i < registry->GetNodeCount(); ++i)
        nodes.push_back(registry->GetNode(i));
    return nodes;
}

// The name after its first "::" ("Name" when nothing follows).
std::string NameRest(const YMoxObject& object) { return GetPrefixedNameRest(object.GetName().Buffer()); }

// --- materials and textures -----------------------------------------------------------------

// What the material and texture passes differ in.
struct MaterialKind {
    using Object = YMoxMaterial;
    using Element = YMoxLayerElementMaterial;
    static constexpr int kLayerKind = YMoxLayerElement::eMaterial;
    static Element* ElementOf(const YMoxLayer& layer) { return layer.GetMaterials(); }
    static Object* FromPlug(YPlug* plug) { return YMoxMaterial::FromPlug(plug); }
};

struct TextureKind {
    using Object = YMoxTexture;
    using Element = YMoxLayerElementTexture;
    static constexpr int kLayerKind = YMoxLayerElement::eTexture;
    static Element* ElementOf(const YMoxLayer& layer) { return layer.GetTextures(); }
    static Object* FromPlug(YPlug* plug) { return YMoxTexture::FromPlug(plug); }
};

// Calls visit(element) for the kind's element of every layer that has one.
template <class Kind, class Visit>
void ForEachElement(YMoxLayerContainer& layers, Visit visit)
{
    const int count = layers.GetLayerCountByType(Kind::kLayerKind);
    for (int k = 0; k < count; ++k) {
        YMoxLayer* layer = layers.GetLayerByType(k, Kind::kLayerKind);
        if (typename Kind::Element* element = layer ? Kind::ElementOf(*layer) : nullptr)
            visit(*element);
    }
}

// The element's objects become sources of the node's set; index entries
// outside the direct array become -1.
template <class Kind>
void ConnectElement(typename Kind::Element& element, YMoxNodeProperties& nodeSet,
                    std::unordered_set<const YPlug*>& sources)
{
    const int reference = element.GetReferenceMode();
    if (reference == YMoxLayerElement::eIndex)
        return;
    for (const auto& ref : element.GetDirectArray()) {
        typename Kind::Object* object = ref.Get();
        YPlug* set = object ? object->GetProperties() : nullptr;
        if (!set || sources.count(set))
            continue;
        if (nodeSet.ConnectSrc(set))
            sources.insert(set);
    }
    if (reference != YMoxLayerElement::eIndexToDirect)
        return;
    for (int i = 0; i < element.GetIndexCount(); ++i)
        if (!element.IsValidDirectIndex(element.GetIndexAt(i)))
            (void)element.SetIndexAt(i, -1);
}

template <class Kind>
int ConnectObjects(YMoxScene& scene)
{
    const std::vector<YMoxNode*> nodes = RegisteredNodes(scene);
    for (YMoxNode* node : nodes) {
        YMoxLayerContainer* layers = LayersOf(node);
        if (!layers)
            continue;
        YMoxNodeProperties& nodeSet = *node->GetNodeProperties();
        // The node's sources, looked up once per object instead of scanned.
        std::unordered_set<const YPlug*> sources;
        for (int i = 0; i < nodeSet.GetSrcCount(); ++i)
            sources.insert(nodeSet.GetSrc(i));
        ForEachElement<Kind>(*layers,
                             [&](typename Kind::Element& element) { ConnectElement<Kind>(element, nodeSet, sources); });
    }
    return static_cast<int>(nodes.size());
}

// The objects of the kind whose sets are sources of the node's set, in
// connection order.
template <class Kind>
std::vector<typename Kind::Object*> ConnectedObjects(YMoxNode& node)
{
    YMoxNodeProperties& nodeSet = *node.GetNodeProperties();
    std::vector<typename Kind::Object*> objects;
    for (int i = 0; i < nodeSet.GetSrcCount(); ++i)
        if (typename Kind::Object* object = Kind::FromPlug(nodeSet.GetSrc(i)))
            objects.push_back(object);
    return objects;
}

// Appends the object to the element of the node's layers, counted as an
// edit through the layers is: in the registry the layers follow (the
// node's while it is attached, so that its leave takes out what its layers
// hold), and nowhere when they follow none.
template <class Kind>
int Append(YMoxLayerContainer& layers, typename Kind::Element& element, typename Kind::Object* object)
{
    layers.CountAppended(object);
    return element.AddDirect(object);
}

// "IndexToDirect": each connection that an index entry refers to is
// appended to the direct array once, and every entry referring to it is
// renumbered to where it landed. The whole map is built before any entry
// is rewritten, so that a new number is never taken for an old one.
template <class Kind>
void BakeIndexToDirect(YMoxLayerContainer& layers, typename Kind::Element& element,
                       const std::vector<typename Kind::Object*>& connected)
{
    const int connections = static_cast<int>(connected.size());
    std::vector<char> referred(connected.size(), 0);
    for (int index : element.GetIndexArray())
        if (index >= 0 && index < connections)
            referred[static_cast<size_t>(index)] = 1;
    std::vector<int> renumbered(connected.size(), -1);
    for (int i = 0; i < connections; ++i)
        if (referred[static_cast<size_t>(i)])
            renumbered[static_cast<size_t>(i)] = Append<Kind>(layers, element, connected[static_cast<size_t>(i)]);
    for (int position = 0; position < element.GetIndexCount(); ++position) {
        const int index = element.GetIndexAt(position);
        if (index >= 0 && index < connections && renumbered[static_cast<size_t>(index)] != index)
            (void)element.SetIndexAt(position, renumbered[static_cast<size_t>(index)]);
    }
}

template <class Kind>
void BakeElement(YMoxLayerContainer& layers, typename Kind::Element& element,
                 const std::vector<typename Kind::Object*>& connected)
{
    switch (element.GetReferenceMode()) {
    case YMoxLayerElement::eDirect:
        while (element.GetDirectCount() < static_cast<int>(connected.size()))
            (void)Append<Kind>(layers, element, connected[static_cast<size_t>(element.GetDirectCount())]);
        break;
    case YMoxLayerElement::eIndexToDirect:
        BakeIndexToDirect<Kind>(layers, element, connected);
        break;
    default:
        break;
    }
}

template <class Kind>
int BakeObjects(YMoxScene& scene)
{
    const std::vector<YMoxNode*> nodes = RegisteredNodes(scene);
    for (YMoxNode* node : nodes) {
        YMoxLayerContainer* layers = LayersOf(node);
        if (!layers)
            continue;
        const std::vector<typename Kind::Object*> connected = ConnectedObjects<Kind>(*node);
        ForEachElement<Kind>(*layers,
                             [&](typename Kind::Element& element) { BakeElement<Kind>(*layers, element, connected); });
    }
    return static_cast<int>(nodes.size());
}

// --- video clips ------------------------------------------------------------------------------

bool HasVideoSource(YPlug& set)
{
    for (int i = 0; i < set.GetSrcCount(); ++i) {
        YPlug* source = set.GetSrc(i);
        if (source && source->IsA(YMoxVideo::GetClassId()))
            return true;
    }
    return false;
}

// --- deformers --------------------------------------------------------------------------------

// Names of cluster deformers made unique within one pass: per base name,
// the next number to try, so that many clusters of one link do not try
// every taken number again.
class ClusterDeformerNames {
public:
    explicit ClusterDeformerNames(YMoxScene& scene) : mScene(scene) {}

    // "SubDeformer::" + base, or the first of base + " 1", " 2" ... that
    // no registered deformer has.
    std::string Next(const std::string& base)
    {
        const std::string plain = kClusterDeformerPrefix + base;
        int& number = mNextNumber[base];
        if (number == 0) {
            if (!mScene.FindDeformer(plain.c_str()))
                return plain;
            number = 1;
        }
        for (;; ++number) {
            std::string numbered = plain + " " + std::to_string(number);
            if (!mScene.FindDeformer(numbered.c_str())) {
                ++number;
                return numbered;
            }
        }
    }

private:
    YMoxScene& mScene;
    std::unordered_map<std::string, int, YKeyedNameHash> mNextNumber;
};

// One cluster deformer for a linked cluster, connected to its link, its
// associate model and the skin.
void ConnectClusterDeformer(YMoxScene& scene, YMoxCluster& cluster, YMoxDeformer& skin, ClusterDeformerNames& names)
{
    YMoxObjectManager* manager = scene.GetManager();
    const std::string name = names.Next("Cluster " + NameRest(*cluster.GetLink()));
    YMoxDeformer* deformer = manager->CreateDeformer(name.c_str(), kClusterTypeName);
    if (!deformer)
        return;
    (void)scene.AddDeformer(deformer);
    deformer->CopyFromCluster(&cluster);
    YMoxPropertyHandler* set = deformer->GetProperties();
    (void)set->ConnectSrc(cluster.GetLink()->GetNodeProperties());
    YMoxNode* associate = cluster.GetAssociateModel();
    if (YProperty* reference = associate ? set->FindProperty(kAssociateModelProperty) : nullptr)
        (void)reference->ConnectSrc(associate->GetNodeProperties());
    (void)skin.GetProperties()->ConnectSrc(set);
}

void ConnectSkin(YMoxScene& scene, YMoxNode& node, YMoxGeometry& geometry, ClusterDeformerNames& names)
{
    const std::string skinName = "Skin " + NameRest(node);
    YMoxDeformer* skin = scene.GetManager()->CreateDeformer(skinName.c_str(), kSkinTypeName);
    if (!skin)
        return;
    (void)scene.AddDeformer(skin);
    (void)node.GetNodeProperties()->ConnectSrc(skin->GetProperties());
    for (int i = 0; i < geometry.GetClusterCount(); ++i) {
        YMoxCluster* cluster = geometry.GetCluster(i);
        if (cluster && cluster->GetLink())
            ConnectClusterDeformer(scene, *cluster, *skin, names);
    }
}

// The node owning the first source of the plug that is a node's set.
YMoxNode* FirstSourceNode(YPlug& plug)
{
    for (int i = 0; i < plug.GetSrcCount(); ++i)
        if (YMoxNode* node = YMoxNode::FromPlug(plug.GetSrc(i)))
            return node;
    return nullptr;
}

// A new cluster of the manager from a cluster deformer, with the link and
// associate model its connections name, appended to the geometry.
void BakeCluster(YMoxObjectManager& manager, YMoxDeformer& deformer, YMoxGeometry& geometry)
{
    YMoxCluster* cluster = manager.CreateCluster();
    if (!cluster)
        return;
    cluster->CopyFromDeformer(&deformer);
    YMoxPropertyHandler* set = deformer.GetProperties();
    if (YMoxNode* link = FirstSourceNode(*set))
        cluster->SetLink(link);
    if (YProperty* reference = set->FindProperty(kAssociateModelProperty))
        if (YMoxNode* associate = FirstSourceNode(*reference))
            cluster->SetAssociateModel(associate);
    // A new cluster is neither null nor held yet: always taken.
    (void)geometry.AddCluster(cluster);
}

void BakeSkin(YMoxObjectManager& manager, YMoxDeformer& skin)
{
    YMoxPropertyHandler* set = skin.GetProperties();
    std::vector<YMoxDeformer*> clusterDeformers;
    for (int i = 0; i < set->GetSrcCount(); ++i) {
        YMoxDeformer* deformer = YMoxDeformer::FromPlug(set->GetSrc(i));
        if (deformer && deformer->GetDeformerType() == YMoxDeformer::eCluster)
            clusterDeformers.push_back(deformer);
    }
    for (int i = 0; i < set->GetDstCount(); ++i) {
        YMoxGeometry* geometry = GeometryOf(YMoxNode::FromPlug(set->GetDst(i)));
        if (!geometry)
            continue;
        for (YMoxDeformer* deformer : clusterDeformers)
            BakeCluster(manager, *deformer, *geometry);
    }
}

// Takes every registered deformer of the type out of the registry, each
// with all its uses at once, and destroys it through the manager.
void ClearDeformersOfType(YMoxScene& scene, int type)
{
    YMoxSceneRegistry* registry = scene.GetSceneRegistry();
    while (scene.GetDeformerCount(type) > 0) {
        YMoxObject* listed = scene.GetDeformer(0, type);
        // A Remove counts one use off and answers true with the last: the
        // record leaves whole before the deformer goes.
        bool gone = false;
        while (!gone && registry->GetUseCount(listed) > 0)
            gone = scene.RemoveDeformer(listed);
        if (auto* deformer = dynamic_cast<YMoxDeformer*>(listed))
            (void)scene.GetManager()->DestroyDeformer(deformer);
    }
}

} // namespace

int ConnectSceneMaterials(YMoxScene& scene) { return ConnectObjects<MaterialKind>(scene); }

int ConnectSceneTextures(YMoxScene& scene) { return ConnectObjects<TextureKind>(scene); }

int BakeSceneMaterialConnections(YMoxScene& scene) { return BakeObjects<MaterialKind>(scene); }

int BakeSceneTextureConnections(YMoxScene& scene) { return BakeObjects<TextureKind>(scene); }

YMoxVideo* CreateAndConnectVideo(YMoxObject* object, const char* fileName, const char* relativeFileName,
                                 const char* mediaName, const char* fallbackName, YMoxObjectManager* manager)
{
    YPlug* set = object ? object->GetProperties() : nullptr;
    if (!fileName || !*fileName || !set || !manager || HasVideoSource(*set))
        return nullptr;
    const char* name = mediaName && *mediaName ? mediaName : fallbackName;
    YMoxVideo* video = manager->CreateVideo(name);
    if (!video)
        return nullptr;
    (void)video->SetFileName(fileName);
    if (relativeFileName)
        (void)video->SetRelativeFileName(relativeFileName);
    (void)set->ConnectSrc(video->GetVideoProperties());
    return video;
}

namespace {

// A texture feeding a listed material (its set or one of its properties)
// is listed too: the file's "Connect" lines name it, and it brings its clip.
void RegisterMaterialTextures(YMoxSceneRegistry& registry, YMoxMaterial& material)
{
    const auto take = [&registry](YPlug* source) {
        YMoxTexture* texture = YMoxTexture::FromPlug(source);
        // Asked by the object, not its name: a name search that finds
        // nothing leaves an error, and another texture may share the name.
        if (texture && registry.GetUseCount(texture) == 0)
            (void)registry.AddTexture(texture);
    };
    YMoxPropertyHandler* set = material.GetProperties();
    for (int i = 0; i < set->GetSrcCount(); ++i)
        take(set->GetSrc(i));
    for (int p = 0; p < set->GetPropertyCount(); ++p) {
        if (YProperty* property = set->GetProperty(p)) {
            for (int i = 0; i < property->GetSrcCount(); ++i)
                take(property->GetSrc(i));
        }
    }
}

} // namespace

void ConnectSceneVideos(YMoxScene& scene)
{
    YMoxObjectManager* manager = scene.GetManager();
    YMoxSceneRegistry* registry = scene.GetSceneRegistry();
    for (int i = 0; i < registry->GetMaterialCount(); ++i) {
        if (auto* material = dynamic_cast<YMoxMaterial*>(registry->GetMaterial(i)))
            RegisterMaterialTextures(*registry, *material);
    }
    for (int i = 0; i < registry->GetTextureCount(); ++i) {
        auto* texture = dynamic_cast<YMoxTexture*>(registry->GetTexture(i));
        if (!texture)
            continue;
        (void)CreateAndConnectVideo(texture, texture->GetFileName(), texture->GetRelativeFileName(),
                                    texture->GetMediaName().Buffer(), texture->GetNameWithoutPrefix().Buffer(),
                                    manager);
        // A clip set before the texture joined the scene, or made just now
        // for its file, is listed as the scene's: the file holds it.
        texture->RegisterVideoIn(*registry);
    }
    // The scene's own lights only; a light's clip keeps no relative name,
    // as nothing says which folder it would be relative to.
    for (YMoxNode* node : RegisteredNodes(scene)) {
        auto* light = dynamic_cast<YMoxLight*>(node->GetNodeAttribute());
        const char* fileName = light ? light->GetFileName() : nullptr;
        if (fileName && *fileName)
            (void)CreateAndConnectVideo(node, fileName, nullptr, "", GetFileName(fileName, true).Buffer(), manager);
    }
}

void ConnectSceneDeformers(YMoxScene& scene)
{
    ClusterDeformerNames names(scene);
    for (YMoxNode* node : RegisteredNodes(scene)) {
        YMoxGeometry* geometry = GeometryOf(node);
        if (geometry && geometry->GetClusterCount() > 0)
            ConnectSkin(scene, *node, *geometry, names);
    }
}

int BakeSceneDeformerConnections(YMoxScene& scene)
{
    const int skins = scene.GetDeformerCount(YMoxSceneRegistry::eSkinDeformer);
    for (int i = 0; i < skins; ++i)
        if (auto* skin = dynamic_cast<YMoxDeformer*>(scene.GetDeformer(i, YMoxSceneRegistry::eSkinDeformer)))
            BakeSkin(*scene.GetManager(), *skin);
    return skins;
}

void ClearSceneDeformers(YMoxScene& scene)
{
    ClearDeformersOfType(scene, YMoxSceneRegistry::eClusterDeformer);
    ClearDeformersOfType(scene, YMoxSceneRegistry::eAnyDeformer);
}

void ForgetSceneRegistryInDeformers(YMoxScene& scene)
{
    YMoxObjectManager* manager = scene.GetManager();
    if (!manager)
        return;
    for (int i = 0; i < manager->GetDeformerCount(); ++i) {
        YMoxDeformer* deformer = manager->GetDeformer(i);
        if (deformer && deformer->GetSceneRegistry() == scene.GetSceneRegistry())
            (void)deformer->SetSceneRegistry(nullptr);
    }
}

void RegisterSceneConnectionPasses()
{
    YMoxSceneConnectionPasses& passes = GetSceneConnectionPasses();
    passes.connectMaterials = &ConnectSceneMaterials;
    passes.connectTextures = &ConnectSceneTextures;
    passes.connectVideos = &ConnectSceneVideos;
    passes.connectDeformers = &ConnectSceneDeformers;
    passes.bakeMaterialConnections = &BakeSceneMaterialConnections;
    passes.bakeTextureConnections = &BakeSceneTextureConnections;
    passes.bakeDeformerConnections = &BakeSceneDeformerConnections;
    passes.clearDeformers = &ClearSceneDeformers;
    passes.forgetRegistry = &ForgetSceneRegistryInDeformers;
}
