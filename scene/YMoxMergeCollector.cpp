#include "scene/YMoxMergeCollector.h"

#include "kernel/YCompiler.h"
#include "scene/YMoxGeometryAccess.h"
#include "scene/YMoxObject.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/node/YMoxNode.h"

namespace {

constexpr const char* kNodePrefix = "Model::";

std::string Key(const YString& name) { return std::string(name.Buffer(), static_cast<size_t>(name.GetLen())); }

// Gathers the nodes below a root, the root left out; nothing for a null
// root (a registry whose root was removed).
class BelowRoot : public YNodeVisitor {
public:
    void Reset() override { ClearNodes(); }
    bool Test(YMoxNode* node) override { return node != GetRoot(); }
};

} // namespace

// --- name index ---------------------------------------------------------------------

void YMoxMergeCollector::NameIndex::Add(const YString& name, const void* object)
{
    auto [entry, added] = mEntries.try_emplace(Key(name), Entry{object, false});
    if (!added && entry->second.first != object)
        entry->second.several = true;
}

bool YMoxMergeCollector::NameIndex::HasOther(const YString& name, const void* object) const
{
    const auto entry = mEntries.find(Key(name));
    return entry != mEntries.end() && (entry->second.several || entry->second.first != object);
}

template <class T>
void YMoxMergeCollector::Kind<T>::Clear()
{
    objects.clear();
    clashes.clear();
    listed.clear();
    names.Clear();
    registered.Clear();
    registeredKnown = false;
}

template <class T>
void YMoxMergeCollector::Kind<T>::Append(T* object, bool once)
{
    const bool isNew = listed.insert(object).second;
    if (once && !isNew)
        return;
    objects.push_back(object);
    if (isNew)
        names.Add(object->GetName(), object);
}

template <class T>
void YMoxMergeCollector::Kind<T>::Reindex()
{
    names.Clear();
    for (const T* object : objects)
        names.Add(object->GetName(), object);
    registered.Clear();
    registeredKnown = false;
}

// --- collector --------------------------------------------------------------------------

YMoxMergeCollector::YMoxMergeCollector(YMoxSceneRegistry* registry) : mRegistry(registry) {}

YMoxMergeCollector::~YMoxMergeCollector() = default;

void YMoxMergeCollector::SetCollectFlag(int index, bool flag)
{
    if (index >= 0 && index < eCollectFlagCount)
        mFlags[index] = flag;
}

bool YMoxMergeCollector::GetCollectFlag(int index) const
{
    return index >= 0 && index < eCollectFlagCount && mFlags[index];
}

void YMoxMergeCollector::Reset()
{
    mNodes.Clear();
    mMaterials.Clear();
    mTextures.Clear();
    mVideos.Clear();
    YInlineFirstArray<MetNode>().swap(mMet);
    mGenericNodes.clear();
    mGenericNodeClashes.clear();
    ClearNodes();
}

void YMoxMergeCollector::Traverse(YMoxNode* node)
{
    // Names may have changed since an earlier visit, and so may the
    // registry: the indexes are brought up to date once, at the visit's top.
    if (node == GetRoot()) {
        mNodes.Reindex();
        mMaterials.Reindex();
        mTextures.Reindex();
        mVideos.Reindex();
    }
    YNodeVisitor::Traverse(node);
}

// Inlined into Test, which runs for every node met.
Y_ALWAYS_INLINE void YMoxMergeCollector::KeepMet(YMoxNode* node)
{
    // Held inline while the visit has met one node, which most attachments
    // move: a heap block made up front would cost them more than the
    // doubling costs larger sub-trees.
    mMet.push_back(MetNode{node,
                           {static_cast<uint32_t>(mMaterials.objects.size()),
                            static_cast<uint32_t>(mTextures.objects.size()),
                            static_cast<uint32_t>(mVideos.objects.size())}});
}

bool YMoxMergeCollector::Test(YMoxNode* node)
{
    bool nodeClash = false;
    bool materialClash = false;
    bool textureClash = false;
    // A null node collects nothing. The check wraps the work instead of
    // returning early, which keeps the node's collection inlined here.
    if (Y_LIKELY(node)) {
        nodeClash = CollectNode(node);
        if (const YMoxNodeAttribute* geometry = node->GetGeometry()) {
            materialClash = CollectLayerObjects(geometry, eMaterials);
            textureClash = CollectLayerObjects(geometry, eTextures);
            CollectVideos(geometry);
        }
        if (mKeepMet)
            KeepMet(node);
    }
    return nodeClash || materialClash || textureClash;
}

// Inlined into Test, which runs for every node met.
Y_ALWAYS_INLINE bool YMoxMergeCollector::CollectNode(YMoxNode* node)
{
    if (!mFlags[eCheckNodeNames]) {
        mNodes.Append(node, false);
        return false;
    }
    const YString& name = node->GetName();
    // Below the registry's root the node is looked for as a node name is
    // looked up in a tree: with the node prefix.
    bool clash = mRegistry && RegisteredNodeNames().HasOther(BuildPrefixedName(kNodePrefix, name.Buffer()), node);
    clash = clash || mNodes.names.HasOther(name, node);
    if (clash)
        mNodes.clashes.push_back(node);
    mNodes.Append(node, true);
    return clash;
}

bool YMoxMergeCollector::CollectLayerObjects(const YMoxNodeAttribute* geometry, ELayerKind kind)
{
    const YMoxGeometryAccess& access = GetGeometryAccess();
    if (!access.IsSet())
        return false;
    const int element = kind == eMaterials ? eMoxLayerMaterials : eMoxLayerTextures;
    bool walkClash = false;
    const int layers = access.layerCount(geometry);
    for (int layer = 0; layer < layers; ++layer) {
        int mode = 0;
        int count = 0;
        if (!access.element(geometry, layer, element, &mode, &count) || mode == kMoxLayerReferenceIndex)
            continue;
        for (int i = 0; i < count; ++i)
            if (YMoxObject* object = access.elementObject(geometry, layer, element, i))
                CollectObject(kind, object, walkClash);
    }
    return walkClash;
}

void YMoxMergeCollector::CollectVideos(const YMoxNodeAttribute* geometry)
{
    const YMoxGeometryAccess& access = GetGeometryAccess();
    if (!access.IsSet())
        return;
    bool walkClash = false;
    const int layers = access.layerCount(geometry);
    for (int layer = 0; layer < layers; ++layer) {
        int mode = 0;
        int count = 0;
        if (!access.element(geometry, layer, eMoxLayerTextures, &mode, &count) || mode == kMoxLayerReferenceIndex)
            continue;
        for (int i = 0; i < count; ++i) {
            YMoxObject* texture = access.elementObject(geometry, layer, eMoxLayerTextures, i);
            if (YMoxObject* video = texture ? access.textureVideo(texture) : nullptr)
                CollectObject(eVideos, video, walkClash);
        }
    }
}

bool YMoxMergeCollector::CollectObject(ELayerKind kind, YMoxObject* object, bool& walkClash)
{
    static constexpr int kFlags[] = {eCheckMaterialNames, eCheckTextureNames, eCheckVideoNames};
    ObjectKind& lists = KindOf(kind);
    if (!mFlags[kFlags[kind]]) {
        lists.Append(object, false);
        return false;
    }
    const YString& name = object->GetName();
    bool clash = mRegistry && RegisteredNames(kind).HasOther(name, object);
    // Within the sub-tree only until this geometry's first clash.
    clash = clash || (!walkClash && lists.names.HasOther(name, object));
    if (clash) {
        lists.clashes.push_back(object);
        walkClash = true;
    }
    lists.Append(object, true);
    return clash;
}

bool YMoxMergeCollector::CheckGenericNodeName(const char* name)
{
    // The generic-node list is never filled, so only the registry can hold
    // the name; it finds nothing for a null name.
    if (!mFlags[eCheckGenericNodeNames] || !mRegistry)
        return false;
    YMoxObject* found = mRegistry->FindGenericNode(name);
    if (!found)
        return false;
    mGenericNodeClashes.push_back(found);
    return true;
}

YMoxMergeCollector::ObjectKind& YMoxMergeCollector::KindOf(ELayerKind kind)
{
    return kind == eMaterials ? mMaterials : kind == eTextures ? mTextures : mVideos;
}

const YMoxMergeCollector::NameIndex& YMoxMergeCollector::RegisteredNames(ELayerKind kind)
{
    ObjectKind& lists = KindOf(kind);
    if (lists.registeredKnown)
        return lists.registered;
    lists.registeredKnown = true;
    auto add = [&lists](int count, auto get) {
        for (int i = 0; i < count; ++i)
            if (const YMoxObject* object = get(i))
                lists.registered.Add(object->GetName(), object);
    };
    YMoxSceneRegistry& r = *mRegistry;
    switch (kind) {
    case eMaterials:
        add(r.GetMaterialCount(), [&r](int i) { return r.GetMaterial(i); });
        break;
    case eTextures:
        add(r.GetTextureCount(), [&r](int i) { return r.GetTexture(i); });
        break;
    case eVideos:
        add(r.GetVideoCount(), [&r](int i) { return r.GetVideo(i); });
        break;
    }
    return lists.registered;
}

const YMoxMergeCollector::NameIndex& YMoxMergeCollector::RegisteredNodeNames()
{
    if (mNodes.registeredKnown)
        return mNodes.registered;
    mNodes.registeredKnown = true;
    BelowRoot below;
    for (const YMoxNode* node : below.Visit(mRegistry->GetRootNode()))
        mNodes.registered.Add(node->GetName(), node);
    return mNodes.registered;
}
