// The native reader: scene objects: "Definitions", "Objects", version-5
// models, the camera switcher, pending references, the merging of identical
// textures and materials and the switcher's camera indices.
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "character/YMoxCharacter.h"
#include "character/YMoxControlSetPlug.h"
#include "fileio/YMoxIO.h"
#include "fileio/YIONotifier.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxReaderMox.h"
#include "geometry/YMoxCluster.h"
#include "geometry/YMoxDeformer.h"
#include "geometry/YMoxGeometry.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxPose.h"
#include "geometry/YMoxTexture.h"
#include "geometry/YMoxVideo.h"
#include "object/YMoxPropertyHandler.h"
#include "scene/YMoxGenericNode.h"
#include "scene/YMoxNameClash.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxObjectName.h"
#include "scene/YMoxObjectRef.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneInfo.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxCameraSwitcher.h"
#include "scene/node/YMoxNode.h"
#include "animation/YFCurve.h"

using namespace moxschema;

namespace {

constexpr char kModelPrefix[] = "Model::";

// A group of merge candidates compares a newcomer with at most this many
// kept objects; beyond that the newcomer is kept as it is, so that a file
// of many differing objects under one name costs a bounded number of
// comparisons per object.
constexpr size_t kMergeComparisonsPerObject = 16;

} // namespace

// --- "Definitions" -----------------------------------------------------------------------

bool YMoxReaderMox::ReadDefinitions(std::vector<YString>& types)
{
    YMoxObjectStore& file = *mFile;
    if (IsVersion5() || !file.FieldReadBegin(section::kDefinitions))
        return true;
    if (file.FieldReadBlockBegin()) {
        std::unordered_set<std::string, YKeyedNameHash> seen;
        const int n = file.FieldReadGetInstanceCount(definitions::kObjectType);
        for (int i = 0; i < n; ++i) {
            if (!file.FieldReadBeginInstance(definitions::kObjectType, i))
                continue;
            const char* type = file.FieldReadString();
            if (type && seen.insert(type).second)
                types.emplace_back(type);
            file.FieldReadEnd();
        }
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
    return true;
}

// --- the camera switcher -------------------------------------------------------------------

void YMoxReaderMox::ReadSwitcher(YMoxScene& scene)
{
    YMoxCameraSwitcher* switcher = scene.GetCameraSwitcher();
    if (!switcher || !mFile->FieldReadBegin(readorder::kSwitcher))
        return;
    if (mFile->FieldReadBlockBegin()) {
        static_cast<void>(ReadCameraSwitcher(*switcher));
        mFile->FieldReadBlockEnd();
    }
    mFile->FieldReadEnd();
}

bool YMoxReaderMox::ReadCameraSwitcher(YMoxCameraSwitcher& switcher)
{
    YMoxObjectStore& file = *mFile;
    switcher.SetDefaultCameraIndex(file.FieldReadNamedInt(cameraswitcher::kCameraId, 0));
    switcher.ClearCameraNames();
    if (file.FieldReadBegin(cameraswitcher::kCameraIndexName)) {
        // The values there, whatever count the file states elsewhere; a
        // value of another kind reads as an empty name.
        const int n = file.FieldReadGetValueCount();
        for (int i = 0; i < n; ++i)
            switcher.AddCameraName(file.FieldReadString());
        file.FieldReadEnd();
    }
    return true;
}

// --- "Objects" -----------------------------------------------------------------------------

bool YMoxReaderMox::ReadObjects(YMoxScene& scene, const std::vector<YString>& types)
{
    YMoxObjectStore& file = *mFile;
    if (!file.FieldReadBegin(section::kObjects))
        return true;
    if (file.FieldReadBlockBegin()) {
        int refusedCharacters = 0;
        for (const YString& type : types) {
            const int n = file.FieldReadGetInstanceCount(type);
            for (int i = 0; i < n; ++i) {
                if (!file.FieldReadBeginInstance(type, i))
                    continue;
                const YString name(file.FieldReadString());
                const YString subtype(file.FieldReadString());
                // Characters are large and their objects can be tiny: what
                // a file makes of them stays in proportion to its size,
                // measured here at the level of "Objects".
                if (type.Compare(kind::kConstraint) == 0 && subtype.Compare(character::kCharacterType) == 0 &&
                    !CharacterFits(scene.GetCharacterCount())) {
                    ++refusedCharacters;
                } else if (file.FieldReadIsBlock() && file.FieldReadBlockBegin()) {
                    static_cast<void>(ReadObject(scene, type, subtype, name));
                    file.FieldReadBlockEnd();
                }
                file.FieldReadEnd();
            }
        }
        NoteSkippedCharacters(0, refusedCharacters);
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
    return true;
}

bool YMoxReaderMox::ReadObject(YMoxScene& scene, const char* type, const char* subtype, const char* name)
{
    YMoxObjectManager& manager = *GetManager();
    const auto is = [](const char* a, const char* b) { return std::strcmp(a, b) == 0; };
    if (is(type, kind::kSceneInfo)) {
        if (YMoxSceneInfo* info = ReadSceneInfoBody(subtype))
            scene.SetSceneInfo(info);
    } else if (is(type, kind::kModel)) {
        if (YMoxNode* node = CreateModel(name)) {
            static_cast<void>(ReadModel(*node));
            RegisterWithStore(*node, node->GetName());
        }
    } else if (is(type, kind::kMaterial)) {
        if (YMoxMaterial* material = manager.CreateMaterial(name)) {
            static_cast<void>(ReadMaterial(*material));
            RegisterWithStore(*material, material->GetName());
            mReadMaterialsAndTextures.push_back(MakeObjectRef<YMoxObject>(material));
        }
    } else if (is(type, kind::kTexture)) {
        if (YMoxTexture* texture = manager.CreateTexture(name)) {
            static_cast<void>(ReadTexture(*texture));
            RegisterWithStore(*texture, texture->GetName());
            mReadMaterialsAndTextures.push_back(MakeObjectRef<YMoxObject>(texture));
        }
    } else if (is(type, kind::kVideo)) {
        if (YMoxVideo* video = manager.CreateVideo(name)) {
            static_cast<void>(ReadVideo(*video));
            RegisterWithStore(*video, video->GetName());
            mReadClips.push_back(MakeObjectRef(video));
        }
    } else if (is(type, kind::kDeformer)) {
        if (!is(subtype, readorder::kSkinType) && !is(subtype, readorder::kClusterType))
            return true;
        if (YMoxDeformer* deformer = manager.CreateDeformer(name, subtype)) {
            static_cast<void>(ReadDeformer(*deformer));
            scene.AddDeformer(deformer);
            RegisterWithStore(*deformer, deformer->GetName());
        }
    } else if (is(type, kind::kPose)) {
        ReadPoseObject(scene, subtype, name);
    } else if (is(type, kind::kGenericNode)) {
        if (YMoxGenericNode* node = manager.CreateGenericNode(name)) {
            static_cast<void>(ReadGenericNode(*node));
            static_cast<void>(scene.AddGenericNode(node));
            RegisterWithStore(*node, node->GetName());
        }
    } else if (is(type, kind::kConstraint)) {
        if (!is(subtype, character::kCharacterType))
            return true;
        const int index = scene.CreateCharacter(name);
        if (YMoxCharacter* character = index < 0 ? nullptr : scene.GetCharacter(index)) {
            int inputIndex = -1;
            static_cast<void>(ReadCharacterBody(*character, inputIndex));
            RegisterWithStore(*character, nullptr);
        }
    } else if (is(type, kind::kControlSetPlug)) {
        if (is(subtype, kind::kControlSetPlug))
            ReadControlSetPlug(scene, name);
    }
    return true;
}

YMoxNode* YMoxReaderMox::CreateModel(const char* name)
{
    YMoxObjectName names(BuildPrefixedName(kModelPrefix, name));
    if (!mModelRenamer) {
        mModelRenamer = std::make_unique<YMoxNameClash>(YMoxNameClash::eEncode, false);
        // Scene names are case-sensitive: only exact repeats clash.
        mModelRenamer->SetClashKinds(YMoxNameClash::eRepeatsOnly);
    }
    const YString asRead = names.GetCurrentNameString();
    if (mModelRenamer->EncodeName(names)) {
        YString text("Model name repeated: \"");
        text += asRead;
        text += "\" read again as \"";
        text += names.GetCurrentNameString();
        text += "\"";
        Note(text);
    }
    YMoxNode* node = GetManager()->CreateNode(names.GetCurrentName());
    if (node) {
        mModels.Add(node->GetName(), node);
        if (IsVersion5())
            mModelOrder.push_back(node);
    }
    return node;
}

void YMoxReaderMox::RegisterWithStore(YMoxObject& object, const char* fullName)
{
    if (YMoxPropertyHandler* set = object.GetProperties())
        mFile->RegisterObject(fullName ? fullName : object.GetName().Buffer(), set);
}

void YMoxReaderMox::ReadPoseObject(YMoxScene& scene, const char* subtype, const char* name)
{
    if (std::strcmp(subtype, pose::kCharacterPose) == 0) {
        const int index = scene.CreateCharacterPose(name);
        YMoxCharacterPose* pose = index < 0 ? nullptr : scene.GetCharacterPose(index);
        if (pose && !ReadCharacterPose(*pose))
            scene.DestroyCharacterPose(index);
        return;
    }
    const bool bind = std::strcmp(subtype, pose::kBindPose) == 0;
    if (!bind && std::strcmp(subtype, pose::kRestPose) != 0)
        return;
    YMoxObjectManager& manager = *GetManager();
    YMoxPose* pose = manager.CreatePose(name, bind ? 1 : 0);
    if (!pose)
        return;
    if (!ReadPoseNodes(pose, bind) || !scene.AddPose(pose))
        static_cast<void>(manager.DestroyPose(pose));
}

void YMoxReaderMox::ReadControlSetPlug(YMoxScene& scene, const char* name)
{
    const int index = scene.CreateControlSetPlug(name);
    YMoxControlSetPlug* plug = index < 0 ? nullptr : scene.GetControlSetPlug(index);
    if (!plug)
        return;
    static_cast<void>(mFile->FieldReadNamedInt(common::kVersion, 100));
    static_cast<void>(mFile->ReadObjectProperties(plug->GetProperties()));
    RegisterDynamicUserProperties(*plug);
    RegisterWithStore(*plug, name);
}

// --- version-5 models ----------------------------------------------------------------------

bool YMoxReaderMox::ReadModels(YMoxScene& scene)
{
    (void)scene;
    YMoxObjectStore& file = *mFile;
    const int n = file.FieldReadGetInstanceCount(kind::kModel);
    Status("Retrieving models", 0.0f);
    for (int i = 0; i < n; ++i) {
        Status("Retrieving models", static_cast<float>(100.0 * i / n));
        if (!file.FieldReadBeginInstance(kind::kModel, i))
            continue;
        const YString name(file.FieldReadString());
        YMoxNode* node = CreateModel(name);
        if (node && file.FieldReadIsBlock() && file.FieldReadBlockBegin()) {
            static_cast<void>(ReadModel(*node));
            file.FieldReadBlockEnd();
            RegisterWithStore(*node, node->GetName());
        }
        file.FieldReadEnd();
    }
    GetDefaultIONotifier()->Step(0, 0);
    return true;
}

// --- pending references of the version-5 layout ---------------------------------------------

bool YMoxReaderMox::ResolvePendingReferences(YMoxNode* root)
{
    if (!IsVersion5() || !root)
        return true;
    ResolveChildren(*root);
    if (Option(YStreamOptionsMox::eDeformers))
        ResolveClusterLinks(*root, *root);
    ResolveLookAtNodes(*root);
    ResolveUpVectorNodes(*root);
    return true;
}

namespace {

// The trees the children links build, as sets of nodes: a link from a node
// to a child whose set is the node's own would close a cycle. Each child is
// linked once (a node has one parent), so it is always the top of its set
// when linked, and joining sets keeps the test exact.
class LinkForest {
public:
    explicit LinkForest(size_t count) : mUp(count)
    {
        for (size_t i = 0; i < count; ++i)
            mUp[i] = i;
    }
    size_t Top(size_t i)
    {
        while (mUp[i] != i) {
            mUp[i] = mUp[mUp[i]];
            i = mUp[i];
        }
        return i;
    }
    // The child's set joins the parent's; false when they are one set.
    bool Link(size_t parent, size_t child)
    {
        const size_t top = Top(parent);
        if (top == Top(child))
            return false;
        mUp[Top(child)] = top;
        return true;
    }

private:
    std::vector<size_t> mUp;
};

} // namespace

void YMoxReaderMox::ResolveChildren(YMoxNode& root)
{
    // In file order, so that the nodes no record names as a child come
    // under the root in the order they were written.
    const std::vector<YMoxNode*>& nodes = mModelOrder;
    std::unordered_map<const YMoxNode*, size_t> indexOf;
    indexOf.reserve(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        indexOf.emplace(nodes[i], i);
    LinkForest forest(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        YMoxNode* node = nodes[i];
        if (!node)
            continue;
        for (int c = 0; c < node->GetChildNameCount(); ++c) {
            YMoxNode* child = FindModel(BuildPrefixedName(kModelPrefix, node->GetChildName(c)));
            if (!child || child->GetParent() == node)
                continue;
            const auto at = indexOf.find(child);
            // The first parent read stays, and a link that would make a node
            // its own ancestor is refused.
            if (at == indexOf.end() || child->GetParent() || !forest.Link(i, at->second)) {
                YString text("Child \"");
                text += child->GetName();
                text += "\" of \"";
                text += node->GetName();
                text += child->GetParent() ? "\" skipped: it has a parent already" : "\" skipped: it would be its own ancestor";
                Note(text);
                continue;
            }
            static_cast<void>(node->AddChild(child));
        }
    }
    for (YMoxNode* node : nodes)
        if (node && !node->GetParent())
            static_cast<void>(root.AddChild(node));
    // Only this step needs the order, and nodes it names may go after it
    // (a camera switcher replaced by a later one).
    mModelOrder.clear();
}

void YMoxReaderMox::ResolveClusterLinks(YMoxNode& root, YMoxNode& node)
{
    // Depth first with a stack of its own: a deep chain of nodes must not
    // exhaust the call stack. Names are found through the model map, which
    // holds every node below the root once the children are resolved.
    (void)root;
    std::vector<YMoxNode*> pending{&node};
    while (!pending.empty()) {
        YMoxNode* current = pending.back();
        pending.pop_back();
        if (auto* geometry = dynamic_cast<YMoxGeometry*>(current->GetGeometry())) {
            for (int i = 0; i < geometry->GetClusterCount(); ++i) {
                YMoxCluster* cluster = geometry->GetCluster(i);
                if (!cluster)
                    continue;
                if (YMoxNode* link = FindModel(BuildPrefixedName(kModelPrefix, cluster->GetLinkName())))
                    cluster->SetLink(link);
                const YString associate = cluster->GetAssociateModelName();
                if (!associate.IsEmpty())
                    if (YMoxNode* model = FindModel(BuildPrefixedName(kModelPrefix, associate)))
                        cluster->SetAssociateModel(model);
            }
        }
        for (int c = current->GetChildCount() - 1; c >= 0; --c)
            if (YMoxNode* child = current->GetChild(c))
                pending.push_back(child);
    }
}

YMoxNode* YMoxReaderMox::AcceptedTarget(const YMoxNode* node, const char* name, const char* what)
{
    YMoxNode* target = FindModel(BuildPrefixedName(kModelPrefix, name));
    if (!node || !target || target == node)
        return nullptr;
    // The targets read first stay; the one that would close a cycle goes.
    if (const char* refusal = TargetRefusal(WalkTargets(target, *node))) {
        YString text(node->GetName());
        text += ": ";
        text += what;
        text += " target \"";
        text += name;
        text += "\" refused: ";
        text += refusal;
        Note(text);
        return nullptr;
    }
    return target;
}

void YMoxReaderMox::ResolveLookAtNodes(YMoxNode& root)
{
    (void)root;
    for (int i = 0; i < mLookAtTargets.GetCount(); ++i) {
        const char* name = nullptr;
        auto* node = static_cast<YMoxNode*>(mLookAtTargets.GetFromIndex(i, &name));
        YMoxNode* target = AcceptedTarget(node, name, "look-at");
        if (node)
            static_cast<void>(node->SetLookAtNode(target));
    }
}

void YMoxReaderMox::ResolveUpVectorNodes(YMoxNode& root)
{
    (void)root;
    for (int i = 0; i < mUpVectorTargets.GetCount(); ++i) {
        const char* name = nullptr;
        auto* node = static_cast<YMoxNode*>(mUpVectorTargets.GetFromIndex(i, &name));
        YMoxNode* target = AcceptedTarget(node, name, "up-vector");
        if (node)
            static_cast<void>(node->SetUpVectorNode(target));
    }
}

bool YMoxReaderMox::ResolveCameraBackgroundTextures(YMoxScene& scene)
{
    if (mCameraBackgrounds.GetCount() == 0)
        return true;
    // The first texture of each name: the one a merge keeps.
    YMoxSceneRegistry& registry = *scene.GetSceneRegistry();
    std::unordered_map<std::string, YMoxObject*, YKeyedNameHash> byName;
    for (int i = 0; i < registry.GetTextureCount(); ++i)
        if (YMoxObject* texture = registry.GetTexture(i))
            byName.emplace(texture->GetName().Buffer(), texture);
    for (int i = 0; i < mCameraBackgrounds.GetCount(); ++i) {
        const char* name = nullptr;
        auto* camera = static_cast<YMoxCamera*>(mCameraBackgrounds.GetFromIndex(i, &name));
        const auto found = name ? byName.find(name) : byName.end();
        if (camera && found != byName.end())
            camera->SetBackgroundTexture(found->second);
    }
    return true;
}

// --- merging --------------------------------------------------------------------------------

namespace {

// The duplicates a merge found: each removed object with the one it keeps.
template <class T>
using MergePairs = std::unordered_map<const T*, T*>;

// Groups the objects by key (objects written under different names never
// merge) and compares each with the earlier kept objects of its group
// only; the earliest of identical objects is kept.
template <class T, class Key, class Same>
MergePairs<T> FindDuplicates(const std::vector<T*>& objects, Key key, Same same)
{
    MergePairs<T> pairs;
    std::unordered_map<std::string, std::vector<T*>, YKeyedNameHash> groups;
    for (T* object : objects) {
        std::vector<T*>& kept = groups[key(*object)];
        T* match = nullptr;
        const size_t n = std::min(kept.size(), kMergeComparisonsPerObject);
        for (size_t k = 0; k < n && !match; ++k)
            if (same(*object, *kept[k]))
                match = kept[k];
        if (match)
            pairs.emplace(object, match);
        else
            kept.push_back(object);
    }
    return pairs;
}

// Every texture (material) element of every geometry of the registry names
// the kept object where it named a removed one. The scene counts one use
// per slot of a geometry it holds: each slot changed moves its use to the
// kept object (count adds or takes out one use, with the clip's), so that
// the scene lists no destroyed object and a mesh leaving it later takes out
// what it brought.
template <class T, class GetElement, class CountUse>
void ReplaceInLayerElements(YMoxSceneRegistry& registry, const MergePairs<T>& pairs, GetElement element,
                            CountUse count)
{
    for (int i = 0; i < registry.GetNodeCount(); ++i) {
        YMoxNode* node = registry.GetNode(i);
        auto* geometry = node ? dynamic_cast<YMoxGeometry*>(node->GetGeometry()) : nullptr;
        if (!geometry)
            continue;
        const bool counted = geometry->GetSceneRegistry() == &registry;
        for (int l = 0; l < geometry->GetLayerCount(); ++l) {
            YMoxLayer* layer = geometry->GetLayer(l);
            auto* objects = layer ? element(*layer) : nullptr;
            if (!objects)
                continue;
            const bool holdsUses = counted && (objects->GetReferenceMode() == YMoxLayerElement::eDirect ||
                                               objects->GetReferenceMode() == YMoxLayerElement::eIndexToDirect);
            const int n = static_cast<int>(objects->GetDirectArray().size());
            for (int k = 0; k < n; ++k) {
                const auto found = pairs.find(objects->GetDirectAt(k));
                if (found == pairs.end())
                    continue;
                if (holdsUses) {
                    count(*node, *found->second, true);
                    count(*node, *const_cast<T*>(found->first), false);
                }
                static_cast<void>(objects->SetDirectAt(k, found->second));
            }
        }
    }
}

} // namespace

void YMoxReaderMox::MergeIdenticalTextures(YMoxScene& scene)
{
    YMoxSceneRegistry& registry = *scene.GetSceneRegistry();
    std::vector<YMoxTexture*> textures;
    for (int i = 0; i < registry.GetTextureCount(); ++i)
        if (auto* texture = dynamic_cast<YMoxTexture*>(registry.GetTexture(i)))
            textures.push_back(texture);
    const auto key = [](const YMoxTexture& t) {
        std::string k = t.GetName().Buffer();
        (k += '\0') += t.GetFileName();
        (k += '\0') += t.GetRelativeFileName();
        return k;
    };
    const auto same = [](const YMoxTexture& a, const YMoxTexture& b) { return a.IsSameAs(b); };
    const MergePairs<YMoxTexture> pairs = FindDuplicates(textures, key, same);
    if (pairs.empty())
        return;
    const auto count = [&registry](YMoxNode& node, YMoxTexture& texture, bool add) {
        if (add)
            static_cast<void>(registry.AddTexture(&texture));
        else
            static_cast<void>(registry.RemoveTexture(&texture));
        node.CountLayerVideo(texture.GetVideo(), add);
    };
    ReplaceInLayerElements(registry, pairs, [](YMoxLayer& layer) { return layer.GetTextures(); }, count);
    for (YMoxTexture* texture : textures) {
        const auto found = pairs.find(texture);
        if (found == pairs.end())
            continue;
        RedirectReferences(*texture, *found->second);
        // Uses counted other than through layers go with the object.
        for (int uses = registry.GetUseCount(texture); uses > 0; --uses)
            if (registry.RemoveTexture(texture))
                break;
        static_cast<void>(GetManager()->DestroyTexture(texture));
    }
}

void YMoxReaderMox::MergeIdenticalMaterials(YMoxScene& scene)
{
    YMoxSceneRegistry& registry = *scene.GetSceneRegistry();
    std::vector<YMoxMaterial*> materials;
    for (int i = 0; i < registry.GetMaterialCount(); ++i)
        if (auto* material = dynamic_cast<YMoxMaterial*>(registry.GetMaterial(i)))
            materials.push_back(material);
    const auto key = [](const YMoxMaterial& m) { return std::string(m.GetName().Buffer()); };
    const auto same = [](const YMoxMaterial& a, const YMoxMaterial& b) { return a.IsSameAs(b); };
    const MergePairs<YMoxMaterial> pairs = FindDuplicates(materials, key, same);
    if (pairs.empty())
        return;
    const auto count = [&registry](YMoxNode&, YMoxMaterial& material, bool add) {
        if (add)
            static_cast<void>(registry.AddMaterial(&material));
        else
            static_cast<void>(registry.RemoveMaterial(&material));
    };
    ReplaceInLayerElements(registry, pairs, [](YMoxLayer& layer) { return layer.GetMaterials(); }, count);
    for (YMoxMaterial* material : materials) {
        const auto found = pairs.find(material);
        if (found == pairs.end())
            continue;
        RedirectReferences(*material, *found->second);
        // Uses counted other than through layers go with the object.
        for (int uses = registry.GetUseCount(material); uses > 0; --uses)
            if (registry.RemoveMaterial(material))
                break;
        static_cast<void>(GetManager()->DestroyMaterial(material));
    }
}

void YMoxReaderMox::ListReadMaterialsAndTextures(YMoxScene& scene)
{
    YMoxSceneRegistry& registry = *scene.GetSceneRegistry();
    for (const YWeakRef<YMoxObject>& held : mReadMaterialsAndTextures) {
        YMoxObject* object = held.Get();
        if (!object || registry.GetUseCount(object) > 0)
            continue;
        if (auto* texture = dynamic_cast<YMoxTexture*>(object)) {
            static_cast<void>(registry.AddTexture(texture));
            texture->RegisterVideoIn(registry);
        } else {
            static_cast<void>(registry.AddMaterial(object));
        }
    }
}

void YMoxReaderMox::ListReadClips(YMoxScene& scene)
{
    YMoxSceneRegistry& registry = *scene.GetSceneRegistry();
    for (const YWeakRef<YMoxVideo>& held : mReadClips) {
        YMoxVideo* video = held.Get();
        if (!video || registry.GetUseCount(video) > 0 || registry.AddVideo(video))
            continue;
        const std::string note =
            std::string("Clip not listed in the scene: another bears its name: ") + video->GetName().Buffer();
        Note(note.c_str());
    }
}

void YMoxReaderMox::RedirectReferences(YMoxObject& removed, YMoxObject& kept)
{
    // Connections read later find the kept object under the name, never
    // the one about to be destroyed.
    YMoxPropertyHandler* removedSet = removed.GetProperties();
    if (!removedSet)
        return;
    mFile->UnregisterObject(removedSet);
    if (!mFile->FindObject(removed.GetName()))
        RegisterWithStore(kept, removed.GetName());
}

// --- the switcher's camera indices ------------------------------------------------------------

void YMoxReaderMox::RemapCameraSwitcherIndices(YMoxScene& scene)
{
    YMoxNode* node = scene.GetCameraSwitcherNode();
    YMoxCameraSwitcher* switcher = scene.GetCameraSwitcher();
    const int n = switcher ? switcher->GetCameraNameCount() : 0;
    if (!node || n == 0)
        return;
    std::vector<YMoxNode*> cameras;
    scene.GetSceneRegistry()->FillNodesByAttributeType(cameras, eMoxAttributeCamera, true);
    std::unordered_map<std::string, int, YKeyedNameHash> positionOf;
    for (size_t i = 0; i < cameras.size(); ++i)
        if (cameras[i])
            positionOf.emplace(cameras[i]->GetName().Buffer(), static_cast<int>(i) + 1);
    // mapped[k - 1]: the scene position of the switcher's camera k, or -1.
    std::vector<int> mapped(static_cast<size_t>(n), -1);
    bool anyMapped = false;
    for (int k = 0; k < n; ++k) {
        const char* name = switcher->GetCameraName(k);
        const auto found = name ? positionOf.find(name) : positionOf.end();
        if (found != positionOf.end()) {
            mapped[static_cast<size_t>(k)] = found->second;
            anyMapped = true;
        }
    }
    const auto remap = [&](float value, float& out) {
        // Tested as a float first: a value past the integers has no index.
        if (!(value >= 1.0f && value < static_cast<float>(n) + 1.0f))
            return false;
        const int position = mapped[static_cast<size_t>(static_cast<int>(value)) - 1];
        if (position < 0)
            return false;
        out = static_cast<float>(position);
        return true;
    };
    for (int t = 0; t < node->GetTakeNodeCount(); ++t) {
        YMoxTakeNode* take = node->GetTakeNode(t);
        YFCurve* curve = take ? take->GetCameraIndex() : nullptr;
        if (!curve)
            continue;
        float out = 0.0f;
        if (remap(curve->GetValue(), out))
            curve->SetValue(out);
        for (int k = 0; k < curve->KeyGetCount(); ++k)
            if (remap(curve->KeyGetValue(k), out))
                curve->KeySetValue(k, out);
    }
    // The indices now count the scene's cameras, and the list names what
    // they count: kept in the file's order, a scene written again and read
    // back would map its indices a second time (1 became 2, then 1 again).
    if (!anyMapped)
        return;
    switcher->ClearCameraNames();
    for (YMoxNode* camera : cameras)
        switcher->AddCameraName(camera ? camera->GetName().Buffer() : "");
}
