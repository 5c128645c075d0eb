#include "scene/YMoxObjectManager.h"

#include <atomic>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/YCompiler.h"
#include "kernel/YImageReaderRegistry.h"
#include "object/YMoxUserProperty.h"
#include "scene/YMoxGenericNode.h"
#include "scene/YMoxInitialize.h"
#include "scene/YMoxObjectFactories.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneInfo.h"
#include "scene/YMoxSdkGlobals.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxCameraSwitcher.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxMarker.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/attributes/YMoxNull.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"

namespace {

// Message table of the manager, by error code.
const char* const kManagerMessages[] = {"Object not found", "Kind not registered"};
constexpr int kNotRegistered = 1;

// Name prefixes of the kinds found by name (the native file's prefixes).
constexpr const char* kNodePrefix = "Model::";
constexpr const char* kMaterialPrefix = "Material::";
constexpr const char* kTexturePrefix = "Texture::";
constexpr const char* kVideoPrefix = "Video::";
constexpr const char* kPosePrefix = "Pose::";

// Managers live on any threads, each on its own: the count is atomic, and
// the process-wide state it starts and ends locks itself.
std::atomic<int>& ManagerCount()
{
    static std::atomic<int> count{0};
    return count;
}

// The library's own use of the process-wide state: taken with the first
// manager and given back when the library is unloaded, so that managers
// made one after another never shut the class-id registry down between
// them. It stands in for a use taken at load, which would leave no process
// in which the registry can be seen unused.
class LibraryUse {
public:
    LibraryUse()
    {
        InitializeSdkGlobals();
        ++ManagerCount();
    }
    ~LibraryUse()
    {
        --ManagerCount();
        TerminateSdkGlobals();
    }
};

void HoldSdkGlobalsWhileLoaded()
{
    static LibraryUse use;
}

// Deleters of the lists.
template <class T>
void DeleteSceneObject(T*, YMoxObject* base)
{
    // Every scene object is released before it is deleted, whatever its kind.
    base->Destroy();
    delete base;
}

template <class T>
void DeleteAttribute(T*, YMoxNodeAttribute* base)
{
    delete base;
}

template <class T>
void DeleteRecord(T* object, T*)
{
    delete object;
}

template <class T, YMoxRecordFactory<T> YMoxObjectFactories::*kRecord>
void DeleteThroughFactory(T* object, T*)
{
    if (auto destroy = (GetObjectFactories().*kRecord).destroy)
        destroy(object);
}

// The object numbered occurrence among those named BuildPrefixedName(prefix,
// name); the name is put together on the stack when it is short, so that a
// lookup allocates nothing.
template <class List>
auto FindPrefixed(const List& list, const char* prefix, const char* name, int occurrence)
{
    const char* rest = GetPrefixedNameRest(name);
    const size_t prefixLength = std::strlen(prefix);
    const size_t restLength = std::strlen(rest);
    char text[256];
    if (prefixLength + restLength > sizeof text)
        return list.FindByName(BuildPrefixedName(prefix, name), occurrence);
    std::memcpy(text, prefix, prefixLength);
    std::memcpy(text + prefixLength, rest, restLength);
    return list.FindByName(std::string_view(text, prefixLength + restLength), occurrence);
}

// Lets the node holding the attribute go of it, so that no node keeps a
// destroyed attribute.
void DetachFromNode(YMoxNodeAttribute* attribute)
{
    if (YMoxNode* node = attribute->GetNode())
        (void)node->SetNodeAttribute(nullptr);
}

// A node listed for teardown and the manager's sequence of it when listed
// (kNotListed: not held then).
constexpr uint64_t kNotListed = YMoxOwnedList<YMoxNode, YMoxObject>::kNotListed;
struct ListedNode {
    YMoxNode* node;
    uint64_t sequence;
};

// The sub-tree of a node, breadth first and then reversed, so that every
// node comes after all of its descendants; gathered without recursion. Each
// node is listed with sequenceOf(node); one not held (kNotListed) is listed
// but not entered: its destruction fails and leaves its own sub-tree alone.
template <class SequenceOf>
std::vector<ListedNode> SubTreeDeepestFirst(YMoxNode* root, SequenceOf sequenceOf)
{
    std::vector<ListedNode> preOrder{{root, kNotListed}};
    for (size_t i = 0; i < preOrder.size(); ++i) {
        YMoxNode* node = preOrder[i].node;
        preOrder[i].sequence = sequenceOf(node);
        if (preOrder[i].sequence == kNotListed)
            continue;
        // Reversed below, each parent's children go from its last one,
        // whose connection sits at the end of the parent's list: cheap.
        // Read from the set's own list, so that no node about to go gets a
        // filtered view of its connections made only for this walk.
        YPlug* set = node->GetNodeProperties();
        for (int c = 0, count = set ? set->GetSrcCount() : 0; c < count; ++c)
            if (YMoxNode* child = YMoxNode::FromPlug(set->GetSrc(c)))
                preOrder.push_back({child, kNotListed});
    }
    // Breadth-first order reversed puts every node after its descendants.
    return std::vector<ListedNode>(preOrder.rbegin(), preOrder.rend());
}

// Asks the processor to fetch the bytes of an object it will soon read.
void PrefetchBytes(const void* object, size_t bytes)
{
    const char* at = static_cast<const char*>(object);
    for (size_t offset = 0; offset < bytes; offset += 64)
        Y_PREFETCH(at + offset);
}

// The blocks a node's teardown reads first: its property set and its
// attribute.
void PrefetchParts(const YMoxNode* node)
{
    if (const YMoxNodeProperties* set = node->GetNodeProperties())
        PrefetchBytes(set, sizeof(YMoxNodeProperties));
    if (const YMoxNodeAttribute* attribute = node->GetNodeAttribute())
        PrefetchBytes(attribute, 64);
}

template <class T>
T* MakeAttribute(const YMoxAttributeFactory<T>& record, YMoxObjectManager* manager)
{
    return record.IsSet() ? record.make(manager) : nullptr;
}

template <class T>
T* MakeRecord(const YMoxRecordFactory<T>& record, YMoxObjectManager* manager)
{
    return record.IsSet() ? record.make(manager) : nullptr;
}

template <class T, class... Args>
T* MakeSceneObject(const YMoxSceneObjectFactory<T, Args...>& record, YMoxObjectManager* manager, Args... args)
{
    return record.IsSet() ? record.make(manager, args...) : nullptr;
}

template <class T, class... Args>
YMoxObject* AsObject(const YMoxSceneObjectFactory<T, Args...>& record, T* object)
{
    return object && record.asObject ? record.asObject(object) : nullptr;
}

// Whether the manager could keep an object of the record's kind: without
// the conversion to its scene-object base, an object a factory made (a
// subclass's own factory too) could be neither listed nor deleted, so the
// creation operations call no factory then.
template <class T, class... Args>
bool CanKeep(const YMoxSceneObjectFactory<T, Args...>& record)
{
    return record.asObject != nullptr;
}

template <class T>
YMoxNodeAttribute* AsAttribute(const YMoxAttributeFactory<T>& record, T* object)
{
    return object && record.asAttribute ? record.asAttribute(object) : nullptr;
}

// Records that the kind cannot be made because the geometry layer, which
// makes it, has not filled its record: a creation that answers null must
// not look like a plain allocation failure when the library was never
// initialised. Answers null.
template <class T>
T* Unregistered(YError& error, const char* kinds)
{
    std::string text = "No maker of ";
    text += kinds;
    text += " is registered: the geometry layer's registration (RegisterGeometryLayer, run by YMoxInitialize) "
            "has not run";
    error.SetLastError(kNotRegistered, text.c_str());
    return nullptr;
}

// What a factory made; when it made nothing because the kind's record is
// empty, the error of Unregistered as well.
template <class T, class Record>
T* MadeOrUnregistered(T* made, const Record& record, YError& error, const char* kinds)
{
    return made || record.IsSet() ? made : Unregistered<T>(error, kinds);
}

} // namespace

YMoxObjectFactories& GetObjectFactories()
{
    static YMoxObjectFactories factories;
    return factories;
}

YMoxObjectManager* YMoxObjectManager::Create() { return new (std::nothrow) YMoxObjectManager(); }

YMoxObjectManager::YMoxObjectManager()
    : mScenes(&DeleteRecord<YMoxScene>, false),
      mNodeAttributes(&DeleteAttribute<YMoxNodeAttribute>, false),
      mNodes(&DeleteSceneObject<YMoxNode>, true),
      mClusters(&DeleteThroughFactory<YMoxCluster, &YMoxObjectFactories::cluster>, false),
      mMaterials(&DeleteSceneObject<YMoxMaterial>, true),
      mShapes(&DeleteAttribute<YMoxShape>, false),
      mTextures(&DeleteSceneObject<YMoxTexture>, true),
      mVideos(&DeleteSceneObject<YMoxVideo>, true),
      mPoses(&DeleteSceneObject<YMoxPose>, true),
      mUserProperties(&DeleteRecord<YMoxUserProperty>, false),
      mGenericNodes(&DeleteSceneObject<YMoxGenericNode>, true),
      mDeformers(&DeleteSceneObject<YMoxDeformer>, false),
      mThumbnails(&DeleteRecord<YMoxThumbnail>, false),
      mSceneInfos(&DeleteRecord<YMoxSceneInfo>, false),
      mGeometryConverters(&DeleteThroughFactory<YMoxGeometryConverter, &YMoxObjectFactories::geometryConverter>,
                          false),
      mImageFormatRegistries(&DeleteRecord<YImageReaderRegistry>, false),
      mExporters(&DeleteThroughFactory<YMoxExporter, &YMoxObjectFactories::exporter>, false),
      mImporters(&DeleteThroughFactory<YMoxImporter, &YMoxObjectFactories::importer>, false),
      mError(kManagerMessages, static_cast<int>(std::size(kManagerMessages)))
{
    // The library registers its layers when it loads; a static link may
    // have left out the unit that does, but never this call's target.
    YMoxInitialize();
    HoldSdkGlobalsWhileLoaded();
    if (ManagerCount().fetch_add(1) == 0)
        InitializeSdkGlobals();
}

YMoxObjectManager::~YMoxObjectManager()
{
    DestroyAllObjects();
    if (ManagerCount().fetch_sub(1) == 1)
        TerminateSdkGlobals();
}

int YMoxObjectManager::GetManagerCount() { return ManagerCount(); }

// --- factories -----------------------------------------------------------

YMoxScene* YMoxObjectManager::NewScene() { return new (std::nothrow) YMoxScene(this); }

YMoxNode* YMoxObjectManager::NewNode(const char* name) { return new (std::nothrow) YMoxNode(this, name); }

YMoxNull* YMoxObjectManager::NewNull() { return new (std::nothrow) YMoxNull(this); }

YMoxMarker* YMoxObjectManager::NewMarker() { return new (std::nothrow) YMoxMarker(this); }

YMoxLight* YMoxObjectManager::NewLight() { return new (std::nothrow) YMoxLight(this); }

YMoxCamera* YMoxObjectManager::NewCamera() { return new (std::nothrow) YMoxCamera(this); }

YMoxSkeleton* YMoxObjectManager::NewSkeleton() { return new (std::nothrow) YMoxSkeleton(this); }

YMoxOptical* YMoxObjectManager::NewOptical() { return new (std::nothrow) YMoxOptical(this); }

YMoxNodeAttribute* YMoxObjectManager::NewMesh() { return MakeAttribute(GetObjectFactories().mesh, this); }

YMoxNodeAttribute* YMoxObjectManager::NewPatch() { return MakeAttribute(GetObjectFactories().patch, this); }

YMoxNodeAttribute* YMoxObjectManager::NewNurb() { return MakeAttribute(GetObjectFactories().nurb, this); }

YMoxCluster* YMoxObjectManager::NewCluster() { return MakeRecord(GetObjectFactories().cluster, this); }

YMoxMaterial* YMoxObjectManager::NewMaterial(const char* name)
{
    return MakeSceneObject(GetObjectFactories().material, this, name);
}

YMoxShape* YMoxObjectManager::NewShape() { return MakeAttribute(GetObjectFactories().shape, this); }

YMoxTexture* YMoxObjectManager::NewTexture(const char* name)
{
    return MakeSceneObject(GetObjectFactories().texture, this, name);
}

YMoxVideo* YMoxObjectManager::NewVideo(const char* name)
{
    return MakeSceneObject(GetObjectFactories().video, this, name);
}

YMoxPose* YMoxObjectManager::NewPose(const char* name, int poseType)
{
    return MakeSceneObject(GetObjectFactories().pose, this, name, poseType);
}

YMoxGenericNode* YMoxObjectManager::NewGenericNode(const char* name)
{
    if (!name)
        return nullptr;
    return new (std::nothrow) YMoxGenericNode(this, name);
}

YMoxUserProperty* YMoxObjectManager::NewUserProperty(YProperty* property)
{
    if (!property)
        return nullptr;
    return new (std::nothrow) YMoxUserProperty(0, property);
}

YMoxUserProperty* YMoxObjectManager::NewUserPropertyByName(const char* name, const char* typeName, const char* label)
{
    if (!name || !label)
        return nullptr;
    return new (std::nothrow) YMoxUserProperty(0, name, typeName, label);
}

YMoxDeformer* YMoxObjectManager::NewDeformer(const char* name, const char* typeName)
{
    if (!name || !typeName)
        return nullptr;
    return MakeSceneObject(GetObjectFactories().deformer, this, name, typeName);
}

YMoxThumbnail* YMoxObjectManager::NewThumbnail() { return new (std::nothrow) YMoxThumbnail(); }

YMoxSceneInfo* YMoxObjectManager::NewSceneInfo() { return new (std::nothrow) YMoxSceneInfo(); }

YMoxGeometryConverter* YMoxObjectManager::NewGeometryConverter()
{
    return MakeRecord(GetObjectFactories().geometryConverter, this);
}

YImageReaderRegistry* YMoxObjectManager::NewImageFormatRegistry()
{
    return new (std::nothrow) YImageReaderRegistry(this);
}

YMoxExporter* YMoxObjectManager::NewExporter() { return MakeRecord(GetObjectFactories().exporter, this); }

YMoxImporter* YMoxObjectManager::NewImporter() { return MakeRecord(GetObjectFactories().importer, this); }

// --- creation ------------------------------------------------------------

template <class T, class Base>
T* YMoxObjectManager::Keep(List<T, Base>& list, T* object, Base* base)
{
    if (!object)
        return nullptr;
    if (!list.Append(object, base))
        return nullptr;
    return object;
}

YMoxScene* YMoxObjectManager::CreateScene()
{
    YMoxScene* scene = NewScene();
    return Keep(mScenes, scene, scene);
}

YMoxNode* YMoxObjectManager::CreateNode(const char* name)
{
    YMoxNode* node = NewNode(BuildPrefixedName(kNodePrefix, name));
    return Keep(mNodes, node, static_cast<YMoxObject*>(node));
}

template <class T>
T* YMoxObjectManager::KeepAttribute(T* attribute)
{
    YMoxNodeAttribute* base = attribute;
    return Keep(mNodeAttributes, base, base) ? attribute : nullptr;
}

YMoxNull* YMoxObjectManager::CreateNull() { return KeepAttribute(NewNull()); }

YMoxMarker* YMoxObjectManager::CreateMarker() { return KeepAttribute(NewMarker()); }

YMoxLight* YMoxObjectManager::CreateLight() { return KeepAttribute(NewLight()); }

YMoxCamera* YMoxObjectManager::CreateCamera() { return KeepAttribute(NewCamera()); }

YMoxSkeleton* YMoxObjectManager::CreateSkeleton() { return KeepAttribute(NewSkeleton()); }

YMoxOptical* YMoxObjectManager::CreateOptical() { return KeepAttribute(NewOptical()); }

YMoxCameraSwitcher* YMoxObjectManager::CreateCameraSwitcher()
{
    return KeepAttribute(new (std::nothrow) YMoxCameraSwitcher(this));
}

YMoxNodeAttribute* YMoxObjectManager::CreateMesh()
{
    YMoxNodeAttribute* mesh = MadeOrUnregistered(NewMesh(), GetObjectFactories().mesh, mError, "meshes");
    return Keep(mNodeAttributes, mesh, mesh);
}

YMoxNodeAttribute* YMoxObjectManager::CreatePatch()
{
    YMoxNodeAttribute* patch = MadeOrUnregistered(NewPatch(), GetObjectFactories().patch, mError, "patches");
    return Keep(mNodeAttributes, patch, patch);
}

YMoxNodeAttribute* YMoxObjectManager::CreateNurb()
{
    YMoxNodeAttribute* nurb = MadeOrUnregistered(NewNurb(), GetObjectFactories().nurb, mError, "nurbs");
    return Keep(mNodeAttributes, nurb, nurb);
}

YMoxCluster* YMoxObjectManager::CreateCluster()
{
    YMoxCluster* cluster = MadeOrUnregistered(NewCluster(), GetObjectFactories().cluster, mError, "clusters");
    return Keep(mClusters, cluster, cluster);
}

YMoxMaterial* YMoxObjectManager::CreateMaterial(const char* name)
{
    if (!CanKeep(GetObjectFactories().material))
        return Unregistered<YMoxMaterial>(mError, "materials");
    YMoxMaterial* material = NewMaterial(BuildPrefixedName(kMaterialPrefix, name));
    return Keep(mMaterials, material, AsObject(GetObjectFactories().material, material));
}

YMoxShape* YMoxObjectManager::CreateShape()
{
    const auto& record = GetObjectFactories().shape;
    YMoxShape* shape = MadeOrUnregistered(MakeAttribute(record, this), record, mError, "shapes");
    return Keep(mShapes, shape, AsAttribute(record, shape));
}

YMoxTexture* YMoxObjectManager::CreateTexture(const char* name)
{
    if (!CanKeep(GetObjectFactories().texture))
        return Unregistered<YMoxTexture>(mError, "textures");
    YMoxTexture* texture = NewTexture(BuildPrefixedName(kTexturePrefix, name));
    return Keep(mTextures, texture, AsObject(GetObjectFactories().texture, texture));
}

YMoxVideo* YMoxObjectManager::CreateVideo(const char* name)
{
    if (!CanKeep(GetObjectFactories().video))
        return Unregistered<YMoxVideo>(mError, "video clips");
    YMoxVideo* video = NewVideo(BuildPrefixedName(kVideoPrefix, name));
    return Keep(mVideos, video, AsObject(GetObjectFactories().video, video));
}

YMoxPose* YMoxObjectManager::CreatePose(const char* name, int poseType)
{
    if (!CanKeep(GetObjectFactories().pose))
        return Unregistered<YMoxPose>(mError, "poses");
    YMoxPose* pose = NewPose(BuildPrefixedName(kPosePrefix, name), poseType);
    return Keep(mPoses, pose, AsObject(GetObjectFactories().pose, pose));
}

YMoxGenericNode* YMoxObjectManager::CreateGenericNode(const char* name)
{
    YMoxGenericNode* genericNode = NewGenericNode(name);
    return Keep(mGenericNodes, genericNode, static_cast<YMoxObject*>(genericNode));
}

YMoxUserProperty* YMoxObjectManager::CreateUserProperty(YProperty* property)
{
    YMoxUserProperty* userProperty = NewUserProperty(property);
    if (userProperty)
        userProperty->SetOrder(NextUserPropertyOrder());
    return Keep(mUserProperties, userProperty, userProperty);
}

YMoxUserProperty* YMoxObjectManager::CreateUserPropertyByName(const char* name, const char* typeName,
                                                              const char* label)
{
    YMoxUserProperty* userProperty = NewUserPropertyByName(name, typeName, label);
    if (userProperty)
        userProperty->SetOrder(NextUserPropertyOrder());
    return Keep(mUserProperties, userProperty, userProperty);
}

// --- user properties made on demand --------------------------------------------

uint32_t YMoxObjectManager::NextUserPropertyOrder()
{
    const uint32_t order = mNextUserPropertyOrder;
    if (order != UINT32_MAX)
        ++mNextUserPropertyOrder;
    return order;
}

bool YMoxObjectManager::ReserveUserPropertyOrders(const YMoxObject* object, int count, uint32_t& first)
{
    if (!object || count <= 0 || UINT32_MAX - mNextUserPropertyOrder <= static_cast<uint32_t>(count))
        return false;
    first = mNextUserPropertyOrder;
    mNextUserPropertyOrder += static_cast<uint32_t>(count);
    mPendingRanges.push_back({object, first, mNextUserPropertyOrder, mNextUserPropertyOrder, {}});
    return true;
}

YMoxUserProperty* YMoxObjectManager::KeepPendingUserProperty(YProperty* property, uint32_t order)
{
    YMoxUserProperty* userProperty =
        property ? NewUserProperty(property) : new (std::nothrow) YMoxUserProperty(0, static_cast<YProperty*>(nullptr));
    if (userProperty)
        userProperty->SetOrder(order);
    return Keep(mUserProperties, userProperty, userProperty);
}

YMoxObjectManager::PendingRange* YMoxObjectManager::FindPendingRange(uint32_t order)
{
    const size_t count = mPendingRanges.size();
    if (count == 0 || order < mPendingRanges.front().first || order >= mPendingRanges.back().end)
        return nullptr;
    // Ranges are reserved one after another, most of them alike (a node's
    // entries each), so the number's share of the span they cover puts the
    // search at or next to its range: it widens from there in doubling
    // steps and ends with a binary search inside the last step, reading a
    // few neighbouring entries instead of a search's scattered ones.
    const uint64_t low = mPendingRanges.front().first;
    const uint64_t span = mPendingRanges.back().end - low;
    const size_t guess = static_cast<size_t>((order - low) * count / span);
    const auto starts = [&](size_t i) { return mPendingRanges[i].first <= order; };
    // The last range starting at or before the number lies in [from, to).
    size_t from = guess, to = guess + 1;
    for (size_t step = 1; to < count && starts(to); step *= 2) {
        from = to;
        to = std::min(count, to + step);
    }
    for (size_t step = 1; !starts(from); step *= 2) {
        to = from;
        from = from > step ? from - step : 0;
    }
    auto after = std::upper_bound(mPendingRanges.begin() + static_cast<std::ptrdiff_t>(from) + 1,
                                  mPendingRanges.begin() + static_cast<std::ptrdiff_t>(to), order,
                                  [](uint32_t value, const PendingRange& range) { return value < range.first; });
    PendingRange& range = *(after - 1);
    return order < range.end ? &range : nullptr;
}

void YMoxObjectManager::EndPendingUserProperties(uint32_t order, const std::vector<uint32_t>& orders)
{
    PendingRange* range = FindPendingRange(order);
    if (!range || !range->object)
        return;
    range->object = nullptr;
    if (orders.size() == range->end - range->first) {
        range->next = range->first; // every entry left pending
        return;
    }
    range->gone = orders;
    if (orders.empty())
        RangeFinished();
}

void YMoxObjectManager::RangeFinished()
{
    // Dropped in bulk, so that finishing many ranges costs no shifting each.
    if (++mFinishedRanges <= mPendingRanges.size() / 2)
        return;
    mPendingRanges.erase(std::remove_if(mPendingRanges.begin(), mPendingRanges.end(),
                                        [](const PendingRange& range) { return range.IsFinished(); }),
                         mPendingRanges.end());
    mFinishedRanges = 0;
}

bool YMoxObjectManager::FindInRange(const PendingRange& range, const char* name, uint32_t& order)
{
    if (range.object)
        return range.object->FindPendingUserPropertyOrder(name, order);
    // Entries of a gone object answer as detached handles without record.
    if (name[0] != '\0' || range.IsFinished())
        return false;
    order = range.gone.empty() ? range.next : range.gone.front();
    return true;
}

YMoxUserProperty* YMoxObjectManager::MakeFromRange(PendingRange& range, uint32_t order)
{
    if (range.object)
        return range.object->MakePendingUserProperty(order);
    YMoxUserProperty* userProperty = KeepPendingUserProperty(nullptr, order);
    if (!userProperty)
        return nullptr;
    if (range.gone.empty())
        ++range.next;
    else
        range.gone.erase(range.gone.begin());
    if (range.IsFinished())
        RangeFinished();
    return userProperty;
}

YMoxDeformer* YMoxObjectManager::CreateDeformer(const char* name, const char* typeName)
{
    if (!CanKeep(GetObjectFactories().deformer))
        return Unregistered<YMoxDeformer>(mError, "deformers");
    YMoxDeformer* deformer = NewDeformer(BuildPrefixedName(GetDeformerNamePrefix(typeName), name), typeName);
    return Keep(mDeformers, deformer, AsObject(GetObjectFactories().deformer, deformer));
}

YMoxThumbnail* YMoxObjectManager::CreateThumbnail()
{
    YMoxThumbnail* thumbnail = NewThumbnail();
    return Keep(mThumbnails, thumbnail, thumbnail);
}

YMoxSceneInfo* YMoxObjectManager::CreateSceneInfo()
{
    YMoxSceneInfo* sceneInfo = NewSceneInfo();
    return Keep(mSceneInfos, sceneInfo, sceneInfo);
}

YMoxGeometryConverter* YMoxObjectManager::CreateGeometryConverter()
{
    YMoxGeometryConverter* converter =
        MadeOrUnregistered(NewGeometryConverter(), GetObjectFactories().geometryConverter, mError, "geometry converters");
    return Keep(mGeometryConverters, converter, converter);
}

YImageReaderRegistry* YMoxObjectManager::CreateImageFormatRegistry()
{
    YImageReaderRegistry* registry = NewImageFormatRegistry();
    return Keep(mImageFormatRegistries, registry, registry);
}

YMoxExporter* YMoxObjectManager::CreateExporter()
{
    YMoxExporter* exporter = NewExporter();
    return Keep(mExporters, exporter, exporter);
}

YMoxImporter* YMoxObjectManager::CreateImporter()
{
    YMoxImporter* importer = NewImporter();
    return Keep(mImporters, importer, importer);
}

bool YMoxObjectManager::AdoptNode(YMoxNode* node) { return mNodes.Append(node, node); }

bool YMoxObjectManager::AdoptTexture(YMoxTexture* texture)
{
    YMoxObject* base = AsObject(GetObjectFactories().texture, texture);
    return base && mTextures.Append(texture, base);
}

// --- destroyers ----------------------------------------------------------

bool YMoxObjectManager::NotFound()
{
    mError.SetLastErrorID(eObjectNotFound);
    return false;
}

template <class T>
T* YMoxObjectManager::FoundOrError(T* object)
{
    if (!object)
        NotFound();
    return object;
}

template <class T, class Base>
bool YMoxObjectManager::DestroyIn(List<T, Base>& list, const T* object)
{
    auto owned = list.Take(object);
    if (!owned)
        return NotFound();
    owned.Reset();
    return true;
}

template <class T>
bool YMoxObjectManager::DestroyAttributeIn(List<T, YMoxNodeAttribute>& list, const T* attribute)
{
    auto owned = list.Take(attribute);
    if (!owned)
        return NotFound();
    DetachFromNode(owned.GetBase());
    owned.Reset();
    return true;
}

bool YMoxObjectManager::DestroyNodeAttribute(YMoxNodeAttribute* attribute)
{
    return DestroyAttributeIn(mNodeAttributes, attribute);
}

bool YMoxObjectManager::DestroyOneNode(YMoxNode* node, bool withAttribute)
{
    auto owned = mNodes.Take(node);
    if (!owned)
        return NotFound();
    bool result = true;
    // The node takes its uses out of its registry while its geometry still
    // shows them; without withAttribute its destructor does that.
    if (withAttribute) {
        node->LeaveSceneRegistryAlone();
        if (YMoxNodeAttribute* attribute = node->SetNodeAttribute(nullptr))
            result = DestroyNodeAttribute(attribute);
    }
    owned.Reset();
    return result;
}

bool YMoxObjectManager::DestroyNode(YMoxNode* node, bool recursive)
{
    if (!mNodes.Contains(node))
        return NotFound();
    if (!recursive)
        return DestroyOneNode(node, false);
    bool result = true;
    // A listener may destroy a node not reached yet and make a new one at
    // its address, which is not ours to destroy: the manager's sequence of
    // each node, taken when listed, tells the node listed from a newcomer.
    // An entry whose node is gone counts as not found; the check reads only
    // the manager's list, never the node.
    const std::vector<ListedNode> order =
        SubTreeDeepestFirst(node, [this](const YMoxNode* each) { return mNodes.SequenceOf(each); });
    const auto stillListed = [&](size_t i) {
        return order[i].sequence != kNotListed && mNodes.SequenceOf(order[i].node) == order[i].sequence;
    };
    for (size_t i = 0; i < order.size(); ++i) {
        // A node's teardown is long and the next ones lie anywhere in a
        // large scene: while this one goes, the object of the one after next
        // is fetched, and the blocks the next one points to (read only while
        // it is still the one listed).
        if (i + 2 < order.size())
            PrefetchBytes(order[i + 2].node, sizeof(YMoxNode));
        if (i + 1 < order.size() && stillListed(i + 1))
            PrefetchParts(order[i + 1].node);
        if (!(stillListed(i) ? DestroyOneNode(order[i].node, true) : NotFound()))
            result = false;
    }
    return result;
}

bool YMoxObjectManager::DestroyScene(YMoxScene* scene, bool recursive)
{
    if (!mScenes.Contains(scene))
        return NotFound();
    YMoxNode* root = recursive ? scene->GetRootNode() : nullptr;
    (void)DestroyIn(mScenes, scene);
    // A scene without root leaves no tree behind.
    return !root || DestroyNode(root, true);
}

bool YMoxObjectManager::DestroyGenericNode(YMoxGenericNode* genericNode)
{
    return DestroyIn(mGenericNodes, genericNode);
}

bool YMoxObjectManager::DestroyCluster(YMoxCluster* cluster) { return DestroyIn(mClusters, cluster); }

bool YMoxObjectManager::DestroyMaterial(YMoxMaterial* material) { return DestroyIn(mMaterials, material); }

bool YMoxObjectManager::DestroyShape(YMoxShape* shape) { return DestroyAttributeIn(mShapes, shape); }

bool YMoxObjectManager::DestroyTexture(YMoxTexture* texture) { return DestroyIn(mTextures, texture); }

bool YMoxObjectManager::DestroyVideo(YMoxVideo* video) { return DestroyIn(mVideos, video); }

bool YMoxObjectManager::DestroyPose(YMoxPose* pose) { return DestroyIn(mPoses, pose); }

bool YMoxObjectManager::DestroyUserProperty(YMoxUserProperty* userProperty)
{
    return DestroyIn(mUserProperties, userProperty);
}

bool YMoxObjectManager::DestroyDeformer(YMoxDeformer* deformer) { return DestroyIn(mDeformers, deformer); }

bool YMoxObjectManager::DestroyThumbnail(YMoxThumbnail* thumbnail) { return DestroyIn(mThumbnails, thumbnail); }

bool YMoxObjectManager::DestroySceneInfo(YMoxSceneInfo* sceneInfo) { return DestroyIn(mSceneInfos, sceneInfo); }

bool YMoxObjectManager::DestroyGeometryConverter(YMoxGeometryConverter* converter)
{
    return DestroyIn(mGeometryConverters, converter);
}

bool YMoxObjectManager::DestroyImageFormatRegistry(YImageReaderRegistry* registry)
{
    return DestroyIn(mImageFormatRegistries, registry);
}

bool YMoxObjectManager::DestroyExporter(YMoxExporter* exporter) { return DestroyIn(mExporters, exporter); }

bool YMoxObjectManager::DestroyImporter(YMoxImporter* importer) { return DestroyIn(mImporters, importer); }

template <class T, class Base>
void YMoxObjectManager::DestroyEvery(List<T, Base>& list)
{
    while (auto owned = list.TakeFirst()) {
        // Node attributes go before the nodes and are detached on the way;
        // shapes go after them, detached beforehand.
        if constexpr (std::is_same_v<T, YMoxNodeAttribute>)
            DetachFromNode(owned.GetBase());
        owned.Reset();
    }
}

void YMoxObjectManager::DestroyAllObjects()
{
    DestroyEvery(mScenes);
    DestroyEvery(mNodeAttributes);
    // Shapes go after the nodes; a shape a node still holds lets go of it
    // now, while the node is alive.
    for (int i = 0; i < mShapes.GetCount(); ++i)
        DetachFromNode(mShapes.GetBaseAt(i));
    DestroyEvery(mNodes);
    DestroyEvery(mClusters);
    DestroyEvery(mMaterials);
    DestroyEvery(mShapes);
    DestroyEvery(mTextures);
    DestroyEvery(mVideos);
    DestroyEvery(mPoses);
    DestroyEvery(mUserProperties);
    // The objects that reserved went with their lists above.
    mPendingRanges.clear();
    mFinishedRanges = 0;
    DestroyEvery(mGenericNodes);
    DestroyEvery(mDeformers);
    DestroyEvery(mThumbnails);
    DestroyEvery(mSceneInfos);
    DestroyEvery(mGeometryConverters);
    DestroyEvery(mImageFormatRegistries);
    DestroyEvery(mExporters);
    DestroyEvery(mImporters);
}

// --- lookups -------------------------------------------------------------

YMoxNode* YMoxObjectManager::FindNode(const char* name, int occurrence)
{
    return FoundOrError(FindPrefixed(mNodes, kNodePrefix, name, occurrence));
}

YMoxMaterial* YMoxObjectManager::FindMaterial(const char* name, int occurrence)
{
    return FoundOrError(FindPrefixed(mMaterials, kMaterialPrefix, name, occurrence));
}

YMoxTexture* YMoxObjectManager::FindTexture(const char* name, int occurrence)
{
    return FoundOrError(FindPrefixed(mTextures, kTexturePrefix, name, occurrence));
}

YMoxVideo* YMoxObjectManager::FindVideo(const char* name, int occurrence)
{
    return FoundOrError(FindPrefixed(mVideos, kVideoPrefix, name, occurrence));
}

YMoxPose* YMoxObjectManager::FindPose(const char* name)
{
    return FoundOrError(name ? mPoses.FindByName(YString(name), 0) : nullptr);
}

YMoxGenericNode* YMoxObjectManager::FindGenericNode(const char* name)
{
    return FoundOrError(name ? mGenericNodes.FindByName(YString(name), 0) : nullptr);
}

YMoxUserProperty* YMoxObjectManager::FindUserProperty(const char* name)
{
    if (!name)
        return nullptr;
    // User-property names follow their live properties, which rename
    // without telling the manager; the handles made and the ranges of
    // pending ones are walked, and the first of the name in order of
    // creation answers (the handles that share the last number keep their
    // list order).
    YMoxUserProperty* best = nullptr;
    uint64_t bestOrder = UINT64_MAX;
    for (int i = 0; i < mUserProperties.GetCount(); ++i) {
        YMoxUserProperty* userProperty = mUserProperties.GetAt(i);
        if (userProperty->GetOrder() < bestOrder && userProperty->GetName() == name) {
            best = userProperty;
            bestOrder = userProperty->GetOrder();
        }
    }
    // Ranges hold ascending numbers apart from each other.
    for (PendingRange& range : mPendingRanges) {
        if (range.first >= bestOrder)
            break;
        uint32_t order = 0;
        if (!FindInRange(range, name, order))
            continue;
        return order < bestOrder ? MakeFromRange(range, order) : best;
    }
    return best;
}
