/*
 * Holds a geometry's clusters and shapes, keeps an animation channel per shape in the takes of its
 * node, and applies the pivot to points and normals. Shapes and their names sit in two parallel
 * arrays, with a count of uses by case-folded name beside them; a shape's channel is the child of
 * the take's root curve node that bears the shape's name. The mHolder of a cluster or shape points
 * to the geometry holding it, and an add refuses an item that has one. Channels are looked up by
 * name, so they must be removed or renamed while the old name is still known.
 */
#include "geometry/YMoxGeometry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <unordered_map>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "geometry/YMoxCluster.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxShape.h"
#include "kernel/YAscii.h"
#include "object/YDataType.h"
#include "object/YProperty.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"

namespace {

// Fixed texts of the geometry's error codes.
constexpr const char* kErrorTexts[] = {
    "Parameter out of range.",
    "Parameter is NULL.",
    "Material not found.",
    "Material already added.",
    "Texture not found.",
    "Texture already added.",
    "Shape already added.",
    "Shape name is invalid.",
    "Shape name is already used.",
    "No shape curve found.",
    "Cluster already added.",
};

constexpr const char kShapeDataType[] = "Shape";
constexpr const char kShapeSuffix[] = " (Shape)";

// "Shape %02d" (channel false) or "Shape %02d (Shape)" with index + 1,
// counted wide so that the largest index does not overflow.
YString NumberedName(int index, bool channel)
{
    // The largest index prints as 2147483648, which with both texts around it takes 24 characters,
    // well within the buffer. Index 0 gives "Shape 01" and index 99 gives "Shape 100", as the
    // width of two is a minimum.
    char text[48];
    const long long number = static_cast<long long>(index) + 1;
    std::snprintf(text, sizeof text, channel ? "Shape %02lld (Shape)" : "Shape %02lld", number);
    return YString(text);
}

// A name as shape names and channels are compared: ASCII letters folded.
std::string NameKey(const char* name)
{
    // A null name gets the same key as an empty one. The use counts and the child map of
    // TakeNodeAdded both rely on this key, so a change to the folding affects duplicate checks and
    // channel lookup together.
    std::string key(name ? name : "");
    for (char& c : key)
        c = LowerAscii(c);
    return key;
}

} // namespace

const float YMoxGeometry::kShapeChannelColors[kShapePaletteSize][3] = {
    {1.0f, 0.0f, 0.0f},    {0.0f, 1.0f, 0.0f},    {0.0f, 0.0f, 1.0f},    {1.0f, 1.0f, 0.0f},
    {0.0f, 1.0f, 1.0f},    {1.0f, 0.0f, 1.0f},    {0.47f, 0.0f, 0.0f},   {0.3f, 0.61f, 0.0f},
    {0.51f, 0.75f, 1.0f},  {1.0f, 0.49f, 0.0f},   {0.57f, 0.0f, 1.0f},   {1.0f, 0.78f, 1.0f},
    {0.0f, 0.35f, 0.0f},   {1.0f, 0.98f, 0.61f},  {0.65f, 0.49f, 0.31f}, {0.8f, 0.8f, 0.8f},
    {0.78f, 1.0f, 0.61f},  {1.0f, 0.86f, 0.73f},  {0.37f, 0.0f, 0.37f},  {0.65f, 0.65f, 0.0f},
};

YMoxGeometry::YMoxGeometry(YMoxObjectManager* manager)
    : YMoxGeometryBase(manager), mError(kErrorTexts, static_cast<int>(std::size(kErrorTexts)))
{
    InitPivot();
}

void YMoxGeometry::RecordSizeFailure(const char* text) { mError.SetLastError(eParameterOutOfRange, text); }

YMoxGeometry::~YMoxGeometry()
{
    // The lists are emptied into locals and the holders cleared before the manager destroys
    // anything. A call back into ReleaseCluster or ReleaseShape would then find no entry to erase,
    // and the loops do not run over a list that is changing.
    DestroyClusters();
    std::vector<YMoxShape*> shapes;
    shapes.swap(mShapes);
    mShapeNames.clear();
    mShapeNameUses.clear();
    DestroyShapes(shapes);
}

// Clears the back pointers alone; the caller empties the list itself. An item let go this way can
// be added to a geometry again.
template <class T>
void YMoxGeometry::LetGoOf(const std::vector<T*>& items)
{
    for (T* item : items)
        item->mHolder = nullptr;
}

// --- clusters ------------------------------------------------------------------------

YMoxCluster* YMoxGeometry::GetCluster(int index)
{
    if (index < 0 || index >= GetClusterCount())
        return Fail<YMoxCluster>(eParameterOutOfRange);
    return mClusters[index];
}

// Stores the pointer, not a copy, and returns its index, or -1 with an error recorded and the list
// unchanged.
int YMoxGeometry::AddCluster(YMoxCluster* cluster)
{
    if (!cluster) {
        mError.SetLastErrorID(eParameterNull);
        return -1;
    }
    // Held here or by another geometry: the holder destroys its clusters
    // when copied over or destroyed, which would leave a second entry dangling.
    if (cluster->mHolder) {
        mError.SetLastErrorID(eClusterAlreadyAdded);
        return -1;
    }
    mClusters.push_back(cluster);
    cluster->mHolder = this;
    return GetClusterCount() - 1;
}

// Hands the cluster back alive and free to be added elsewhere. Clusters behind it move down by one
// index. A bad index gives null, with the error recorded by GetCluster.
YMoxCluster* YMoxGeometry::RemoveCluster(int index)
{
    YMoxCluster* cluster = GetCluster(index);
    if (cluster) {
        mClusters.erase(mClusters.begin() + index);
        cluster->mHolder = nullptr;
    }
    return cluster;
}

// Lets the clusters go without destroying them, unlike DestroyClusters.
void YMoxGeometry::RemoveAllClusters()
{
    LetGoOf(mClusters);
    mClusters.clear();
}

// Drops the entry without touching the cluster's mHolder; a cluster that is not listed is ignored.
void YMoxGeometry::ReleaseCluster(YMoxCluster* cluster)
{
    const auto found = std::find(mClusters.begin(), mClusters.end(), cluster);
    if (found != mClusters.end())
        mClusters.erase(found);
}

// Destruction goes through the manager; without one the clusters are let go and nothing more.
void YMoxGeometry::DestroyClusters()
{
    std::vector<YMoxCluster*> clusters;
    clusters.swap(mClusters);
    LetGoOf(clusters);
    if (YMoxObjectManager* manager = GetManager())
        for (YMoxCluster* cluster : clusters)
            (void)manager->DestroyCluster(cluster);
}

// Empties the list it is given but knows nothing of names or channels, so callers pass a separate
// list and clear mShapes, mShapeNames and mShapeNameUses themselves.
void YMoxGeometry::DestroyShapes(std::vector<YMoxShape*>& shapes)
{
    LetGoOf(shapes);
    if (YMoxObjectManager* manager = GetManager())
        for (YMoxShape* shape : shapes)
            (void)manager->DestroyShape(shape);
    shapes.clear();
}

// --- shapes ------------------------------------------------------------------------------

YMoxShape* YMoxGeometry::GetShape(int index)
{
    if (!IsShapeIndex(index))
        return Fail<YMoxShape>(eParameterOutOfRange);
    return mShapes[index];
}

// The pointer leads into the stored name, so it must not be kept across a rename, an add or a
// removal.
const char* YMoxGeometry::GetShapeName(int index)
{
    if (!IsShapeIndex(index))
        return Fail<const char>(eParameterOutOfRange);
    return mShapeNames[index].Buffer();
}

bool YMoxGeometry::IsShapeNameUsed(const char* name) const
{
    return mShapeNameUses.count(NameKey(name)) != 0;
}

// Reads the key from mShapeNames, so it has to run before that entry is changed or erased. A count
// is needed rather than a set because names can overlap for a moment: when shape 1 is called
// "Shape 01" and the version 5 conversion renames shape 0 to "Shape 01", the count is 2, and it
// drops back to 1 when shape 1 becomes "Shape 02".
void YMoxGeometry::ForgetShapeName(int index)
{
    const auto used = mShapeNameUses.find(NameKey(mShapeNames[index].Buffer()));
    if (used != mShapeNameUses.end() && --used->second == 0)
        mShapeNameUses.erase(used);
}

// Changes the name and its count but no channel, and does not check for duplicates. The
// conversions call it together with RenameChannel.
void YMoxGeometry::SetShapeName(int index, const YString& name)
{
    ForgetShapeName(index);
    mShapeNames[index] = name;
    ++mShapeNameUses[NameKey(name.Buffer())];
}

// Tests run from null to duplicate name, and the first that fails decides the error code. A
// refusal changes neither the lists nor the shape, which then stays with the caller.
int YMoxGeometry::AddShape(YMoxShape* shape, const char* name)
{
    EError refusal = eParameterOutOfRange;
    if (!shape)
        refusal = eParameterNull;
    // Held here or by another geometry: the holder destroys its shapes when
    // copied over or destroyed, which would leave a second list dangling.
    else if (shape->mHolder)
        refusal = eShapeAlreadyAdded;
    else if (!name || !*name)
        refusal = eShapeNameInvalid;
    // Channels are found ignoring case: two names that differ only in case
    // would share one channel.
    else if (IsShapeNameUsed(name))
        refusal = eShapeNameUsed;
    else {
        // The shape, its name and the count go in before any channel is made, as
        // CreateShapeChannel checks the index and reads the name from these lists.
        mShapes.push_back(shape);
        mShapeNames.emplace_back(name);
        ++mShapeNameUses[NameKey(name)];
        shape->mHolder = this;
        const int index = GetShapeCount() - 1;
        // With no node yet, property and channels are left out here: ConnectToNode adds the
        // property later and TakeNodeAdded the channels.
        if (YMoxNode* node = GetNode()) {
            AddShapeProperty(name);
            for (int t = 0; t < node->GetTakeNodeCount(); ++t)
                (void)CreateShapeChannel(node->GetTakeNode(t), index);
        }
        if (GetSceneRegistry())
            shape->ConnectToScene(GetSceneRegistry());
        return index;
    }
    mError.SetLastErrorID(refusal);
    return -1;
}

void YMoxGeometry::RemoveShapeChannelsFromTakes()
{
    if (YMoxNode* node = GetNode())
        for (int t = 0; t < node->GetTakeNodeCount(); ++t)
            TakeNodeRemoved(node->GetTakeNode(t));
}

// Lets the shapes go without destroying them. The channels come first because they are found
// through mShapeNames, which is cleared below.
void YMoxGeometry::RemoveAllShapes()
{
    RemoveShapeChannelsFromTakes();
    for (YMoxShape* shape : mShapes) {
        (void)shape->DisconnectFromScene();
        shape->mHolder = nullptr;
    }
    mShapes.clear();
    mShapeNames.clear();
    mShapeNameUses.clear();
}

void YMoxGeometry::ReleaseShape(YMoxShape* shape)
{
    // Cleared even when the shape turns out not to be in the list.
    shape->mHolder = nullptr;
    const auto found = std::find(mShapes.begin(), mShapes.end(), shape);
    if (found == mShapes.end())
        return;
    // The index is taken once and serves the channels, the name count and the parallel arrays.
    // Channels and count go while the name is still stored; the arrays shrink last.
    const int index = static_cast<int>(found - mShapes.begin());
    if (YMoxNode* node = GetNode())
        for (int t = 0; t < node->GetTakeNodeCount(); ++t)
            (void)RemoveShapeChannel(node->GetTakeNode(t), index);
    (void)shape->DisconnectFromScene();
    ForgetShapeName(index);
    mShapes.erase(found);
    mShapeNames.erase(mShapeNames.begin() + index);
    // The older layout's names are kept by shape index.
    if (index < static_cast<int>(mNameBackups.size()))
        mNameBackups.erase(mNameBackups.begin() + index);
}

// --- shape channels ------------------------------------------------------------------------

YFCurveNode* YMoxGeometry::ChannelRoot(YMoxTakeNode* takeNode)
{
    return takeNode ? takeNode->GetCurveNode() : nullptr;
}

YMoxTakeNode* YMoxGeometry::DefaultTakeNode() const
{
    YMoxNode* node = GetNode();
    return node ? node->GetDefaultTakeNode() : nullptr;
}

// Records an error for a negative index or a null take node. An index past the last shape, or a
// take without a root, gives null with no error from here.
YFCurveNode* YMoxGeometry::GetShapeChannelNode(YMoxTakeNode* takeNode, int index)
{
    if (index < 0)
        return Fail<YFCurveNode>(eParameterOutOfRange);
    if (!takeNode)
        return Fail<YFCurveNode>(eParameterNull);
    YFCurveNode* root = ChannelRoot(takeNode);
    if (!root || index >= GetShapeCount())
        return nullptr;
    return root->GetChild(root->FindChildByName(mShapeNames[index].Buffer()));
}

YFCurve* YMoxGeometry::GetShapeChannel(YMoxTakeNode* takeNode, int index)
{
    YFCurveNode* channel = GetShapeChannelNode(takeNode, index);
    YFCurve* curve = channel ? channel->GetFCurve() : nullptr;
    // For a negative index or a null take node the lookup has already recorded a more exact code,
    // which this one must not replace. An index past the last shape does end here.
    if (!curve && index >= 0 && takeNode)
        mError.SetLastErrorID(eNoShapeCurve);
    return curve;
}

// Gives 0.0 when there is no node, no default take or no curve, so a result of 0.0 does not prove
// that the channel exists.
double YMoxGeometry::GetDefaultShapeChannelValue(int index)
{
    YMoxTakeNode* takeNode = DefaultTakeNode();
    YFCurve* curve = takeNode ? GetShapeChannel(takeNode, index) : nullptr;
    return curve ? curve->GetValue() : 0.0;
}

// The value is narrowed to float. Where no channel is found nothing is stored.
void YMoxGeometry::SetDefaultShapeChannelValue(int index, double value)
{
    YMoxTakeNode* takeNode = DefaultTakeNode();
    if (YFCurve* curve = takeNode ? GetShapeChannel(takeNode, index) : nullptr)
        curve->SetValue(static_cast<float>(value));
}

bool YMoxGeometry::CreateShapeChannel(YMoxTakeNode* takeNode, int index)
{
    YFCurveNode* root = ChannelRoot(takeNode);
    if (!root || !IsShapeIndex(index))
        return false;
    YFCurveNode* channel = root->FindOrCreate(mShapeNames[index].Buffer(), true);
    // Colors go by shape index and wrap round: the shape at index kShapePaletteSize gets the first
    // color again.
    channel->GetFCurve()->SetColor(kShapeChannelColors[index % kShapePaletteSize]);
    return true;
}

// False also when the take has no channel of that name, which the callers here ignore.
bool YMoxGeometry::RemoveShapeChannel(YMoxTakeNode* takeNode, int index)
{
    YFCurveNode* root = ChannelRoot(takeNode);
    if (!root || !IsShapeIndex(index))
        return false;
    const int child = root->FindChildByName(mShapeNames[index].Buffer());
    if (child < 0)
        return false;
    root->DeleteChild(child);
    return true;
}

void YMoxGeometry::AddShapeProperty(const char* name)
{
    YMoxNode* node = GetNode();
    YMoxNodeProperties* properties = node ? node->GetNodeProperties() : nullptr;
    // A property already there under this name is left with its value. AddShape and ConnectToNode
    // can therefore both ask for it without making a second one or resetting it to 0.
    if (!properties || !name || properties->FindProperty(name))
        return;
    const YDataType* type = YDataType::Find(kShapeDataType);
    YProperty* property = properties->CreateProperty(name, YDataType::GetPropertyType(type), type, true, false, nullptr);
    if (!property)
        return;
    property->ModifyFlag(YProperty::kAnimated, true);
    (void)property->SetDouble(0.0);
}

// --- older file layout ---------------------------------------------------------------------------

YString YMoxGeometry::GetShapeChannelOldName(int index)
{
    return index < 0 ? YString("") : NumberedName(index, true);
}

YString YMoxGeometry::GetShapeChannelSuffixedName(const char* name)
{
    const char* text = name ? name : "";
    size_t length = std::strlen(text);
    // Trailing blanks go before the suffix is looked for: "Smile  " becomes "Smile (Shape)", and
    // "Smile (Shape) " loses its blank and gets no second suffix. The cast is needed because
    // isspace is undefined for negative char values. The suffix comparison is case-sensitive.
    while (length > 0 && std::isspace(static_cast<unsigned char>(text[length - 1])))
        --length;
    YString result(text, static_cast<int>(length));
    const size_t suffix = sizeof kShapeSuffix - 1;
    if (length < suffix || std::memcmp(text + length - suffix, kShapeSuffix, suffix) != 0)
        result += kShapeSuffix;
    return result;
}

// Converts the channels of one take node. The shape names belong to the geometry, so the first
// take of a pass already changes them, and the later ones depend on mNameBackups.
void YMoxGeometry::ConvertShapeChannelsToVersion5(YMoxTakeNode* takeNode)
{
    if (GetNode())
        for (int i = 0; i < GetShapeCount(); ++i)
            ConvertShapeChannelToVersion5(takeNode, i);
}

void YMoxGeometry::ConvertShapeChannelsFromVersion5(YMoxTakeNode* takeNode)
{
    if (GetNode())
        for (int i = 0; i < GetShapeCount(); ++i)
            ConvertShapeChannelFromVersion5(takeNode, i);
}

// Builds a new node under the new name, copies the old channel into it and deletes the old one.
// Pointers to the old node are invalid afterwards. False, with nothing changed, when no child has
// the old name.
bool YMoxGeometry::RenameChannel(YFCurveNode* root, const char* from, const char* to)
{
    const int child = root->FindChildByName(from);
    if (child < 0)
        return false;
    YFCurveNode* renamed = YFCurveNode::Create(to, nullptr);
    renamed->CopyFrom(root->GetChild(child), true);
    root->DeleteChild(child);
    root->AddChild(renamed);
    return true;
}

void YMoxGeometry::ConvertShapeChannelToVersion5(YMoxTakeNode* takeNode, int index)
{
    YFCurveNode* root = ChannelRoot(takeNode);
    if (!root || !IsShapeIndex(index))
        return;
    // A shape renamed by an earlier take node of the same pass keeps the
    // current name it had then, so that every take renames the same channel.
    const bool renamed = index < static_cast<int>(mNameBackups.size()) &&
                         mNameBackups[index].shapeVersion5.Compare(mShapeNames[index].Buffer()) == 0;
    NameBackup names;
    names.current = renamed ? mNameBackups[index].current : mShapeNames[index];
    // A mesh keeps the shape name and adds the suffix to the channel: "Smile" and "Smile (Shape)".
    // Other geometries number both: index 1 gives "Shape 02" and "Shape 02 (Shape)".
    if (GetAttributeType() == eMoxAttributeMesh) {
        names.shapeVersion5 = names.current;
        names.channelVersion5 = GetShapeChannelSuffixedName(names.current.Buffer());
    } else {
        names.shapeVersion5 = NumberedName(index, false);
        names.channelVersion5 = NumberedName(index, true);
    }
    if (index >= static_cast<int>(mNameBackups.size()))
        mNameBackups.resize(static_cast<size_t>(index) + 1);
    // The local copy is stored before the rename, which works from the local names, so neither the
    // resize nor this assignment can disturb them.
    mNameBackups[index] = names;
    SetShapeName(index, names.shapeVersion5);
    (void)RenameChannel(root, names.current.Buffer(), names.channelVersion5.Buffer());
}

void YMoxGeometry::ConvertShapeChannelFromVersion5(YMoxTakeNode* takeNode, int index)
{
    YFCurveNode* root = ChannelRoot(takeNode);
    // A shape added after the conversion has no backup and keeps its name and channel.
    if (!root || !IsShapeIndex(index) || index >= static_cast<int>(mNameBackups.size()))
        return;
    // The reference stays valid, as SetShapeName does not touch mNameBackups. The backup is kept
    // afterwards, since the next take of the pass needs the same names to turn "Shape 02 (Shape)"
    // back into "Smile".
    const NameBackup& names = mNameBackups[index];
    SetShapeName(index, names.current);
    (void)RenameChannel(root, names.channelVersion5.Buffer(), names.current.Buffer());
}

void YMoxGeometry::UpdateShapeChannels(YMoxTakeNode* takeNode)
{
    if (GetNode())
        for (int i = 0; i < GetShapeCount(); ++i)
            UpdateShapeChannel(takeNode, i);
}

void YMoxGeometry::UpdateShapeChannel(YMoxTakeNode* takeNode, int index)
{
    YFCurveNode* root = ChannelRoot(takeNode);
    if (!root || !IsShapeIndex(index))
        return;
    const char* name = mShapeNames[index].Buffer();
    // The name with the suffix is tried first and the numbered one second, so for "Smile" at index
    // 1 the channel "Smile (Shape)" wins over "Shape 02 (Shape)".
    int old = root->FindChildByName(GetShapeChannelSuffixedName(name).Buffer());
    if (old < 0)
        old = root->FindChildByName(NumberedName(index, true).Buffer());
    const int current = root->FindChildByName(name);
    // Both channels must exist for anything to move. They are the same child when the shape itself
    // is called "Smile (Shape)", as no suffix is added then; going on would delete its only
    // channel.
    if (old < 0 || current < 0 || current == old)
        return;
    // The copy comes before the delete, because deleting a child can shift the indices that both
    // variables hold.
    root->GetChild(current)->CopyFrom(root->GetChild(old), true);
    root->DeleteChild(old);
}

// --- node and take hooks -----------------------------------------------------------------------------

void YMoxGeometry::ConnectToNode(YMoxNode* node)
{
    // The base runs first so that GetNode answers the new node, which AddShapeProperty asks for.
    // Channels are not made here but in TakeNodeAdded. A null node gives a null registry, which is
    // passed on to the shapes.
    YMoxGeometryBase::ConnectToNode(node);
    YMoxSceneRegistry* registry = node ? node->GetSceneRegistry() : nullptr;
    for (int i = 0; i < GetShapeCount(); ++i) {
        mShapes[i]->ConnectToScene(registry);
        AddShapeProperty(mShapeNames[i].Buffer());
    }
    ConnectToScene(registry);
}

void YMoxGeometry::DisconnectFromNode()
{
    (void)DisconnectFromScene();
    for (YMoxShape* shape : mShapes)
        (void)shape->DisconnectFromScene();
    // The base comes last, mirroring ConnectToNode: scene links of the geometry and its shapes are
    // undone while the node is still attached.
    YMoxGeometryBase::DisconnectFromNode();
}

void YMoxGeometry::TakeNodeAdded(YMoxTakeNode* takeNode)
{
    // All shapes at once: the root's children are listed by name once, so
    // that a geometry of many shapes joins a node in one pass over them
    // rather than one per shape.
    YFCurveNode* root = ChannelRoot(takeNode);
    if (!root || mShapes.empty())
        return;
    std::unordered_map<std::string, YFCurveNode*> children;
    children.reserve(static_cast<size_t>(root->GetChildCount() + GetShapeCount()));
    // The first child of a name is the one a lookup by name finds.
    for (int c = 0; c < root->GetChildCount(); ++c)
        if (YFCurveNode* child = root->GetChild(c))
            children.emplace(NameKey(child->GetName()), child);
    for (int i = 0; i < GetShapeCount(); ++i) {
        const char* name = mShapeNames[i].Buffer();
        // A missing name inserts a null entry, which marks the channel as still to be made. The
        // reference writes the new node back into the map, so a later shape with the same key
        // would reuse it.
        YFCurveNode*& channel = children[NameKey(name)];
        if (!channel) {
            // Held until added: the children's room may run out.
            YFCurveNodePtr made(YFCurveNode::Create(name, nullptr));
            root->AddChild(made.get());
            channel = made.release();
        }
        // Serves a channel just made and a child found without a curve alike; a curve already
        // there keeps its keys and gets the color alone.
        if (!channel->GetFCurve())
            channel->SetFCurve(YFCurve::Create(), false);
        channel->GetFCurve()->SetColor(kShapeChannelColors[i % kShapePaletteSize]);
    }
}

void YMoxGeometry::TakeNodeRemoved(YMoxTakeNode* takeNode)
{
    for (int i = 0; i < GetShapeCount(); ++i)
        (void)RemoveShapeChannel(takeNode, i);
}

// Passes the registry on to the shapes, so that they stay in the same scene as the geometry.
void YMoxGeometry::FollowSceneRegistry(YMoxSceneRegistry* registry)
{
    YMoxGeometryBase::FollowSceneRegistry(registry);
    for (YMoxShape* shape : mShapes)
        shape->ConnectToScene(registry);
}

void YMoxGeometry::ForgetSceneRegistry()
{
    YMoxGeometryBase::ForgetSceneRegistry();
    for (YMoxShape* shape : mShapes)
        shape->ForgetSceneRegistry();
}

// --- pivot ---------------------------------------------------------------------------------------------

void YMoxGeometry::ApplyPivot()
{
    ApplyPivotTo(*this);
    // A shape holds whole positions and normals of the same points: it
    // moves with the geometry, or blending would pull towards the old space.
    for (YMoxShape* shape : mShapes)
        ApplyPivotTo(*shape);
}

void YMoxGeometry::ApplyPivotTo(YMoxGeometryBase& target) const
{
    if (YVector4* points = target.GetControlPoints()) {
        const int count = target.GetControlPointsCount();
        for (int i = 0; i < count; ++i) {
            // The fourth component is put back after the product, so the pivot moves x, y and z
            // and leaves that value as it was.
            const double w = points[i][3];
            points[i] = mPivot.MultT(points[i]);
            points[i][3] = w;
        }
    }
    ApplyPivotToNormals(target);
}

void YMoxGeometry::ApplyPivotToNormals(YMoxGeometryBase& target) const
{
    // Works on layer 0 and on the direct array, so a normal shared by several corners is turned
    // once, not once per use.
    YMoxLayer* layer = target.GetLayer(0);
    YMoxLayerElementNormal* element = layer ? layer->GetNormals() : nullptr;
    YVector4* normals = element ? element->GetDirectData() : nullptr;
    if (!normals)
        return;
    // Row vectors: a point p becomes p*A, so a normal n becomes
    // n*(A^-1)^T, which is the cofactor matrix of A divided by det(A).
    // Only its direction matters, as each normal keeps its length: the
    // cofactors times the sign of the determinant.
    const auto a = [this](int r, int c) { return mPivot.Get(r, c); };
    double cof[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Cyclic indices bring the cofactor's sign with them. For r 0 and c 1 this gives
            // a(1,2)*a(2,0) - a(1,0)*a(2,2), already the negated minor.
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cof[r][c] = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
        }
    const double det = a(0, 0) * cof[0][0] + a(0, 1) * cof[0][1] + a(0, 2) * cof[0][2];
    // A matrix that flattens space has no inverse to take normals through, so they stay as they
    // are. Not-a-number and infinite values stop here too.
    if (det == 0.0 || !std::isfinite(det))
        return;
    // Mirroring x gives cofactors 1, -1, -1 on the diagonal and a determinant of -1. Without the
    // sign the normal (1,0,0) would stay put; with it, it becomes (-1,0,0) and follows the
    // surface.
    const double sign = det < 0.0 ? -1.0 : 1.0;
    const int count = element->GetDirectCount();
    for (int i = 0; i < count; ++i) {
        YVector4& n = normals[i];
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        double out[3];
        for (int j = 0; j < 3; ++j)
            out[j] = sign * (n[0] * cof[0][j] + n[1] * cof[1][j] + n[2] * cof[2][j]);
        const double outLength = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
        // Stretching x by 2 has the diagonal cofactors 1, 2, 2: (0.6, 0.8, 0) goes to (0.6, 1.6,
        // 0) and is scaled back to length 1 as about (0.351, 0.936, 0). A zero normal has no
        // length to divide by and stays zero.
        const double scale = outLength > 0.0 ? length / outLength : 0.0;
        for (int j = 0; j < 3; ++j)
            n[j] = out[j] * scale;
    }
}

// --- copies --------------------------------------------------------------------------------------------

void YMoxGeometry::CopyGeometry(const YMoxGeometry& other)
{
    // The steps below destroy this geometry's clusters and shapes before copying, so copying from
    // itself would lose them.
    if (&other == this)
        return;
    CopyControlPoints(other);
    CopyLayers(other);
    CopyClusters(other);
    CopyShapes(other);
    CopyPivot(other);
}

void YMoxGeometry::CopyClusters(const YMoxGeometry& other)
{
    if (&other == this)
        return;
    // The old clusters go before the manager is looked for; with no manager the list stays empty.
    DestroyClusters();
    YMoxObjectManager* manager = GetManager();
    if (!manager)
        return;
    mClusters.reserve(other.mClusters.size());
    for (const YMoxCluster* source : other.mClusters)
        if (YMoxCluster* cluster = manager->CreateCluster()) {
            *cluster = *source;
            // A new cluster is neither null nor held yet: always taken.
            (void)AddCluster(cluster);
        }
}

void YMoxGeometry::CopyShapes(const YMoxGeometry& other)
{
    if (&other == this)
        return;
    // RemoveAllShapes needs the list intact to take down channels and scene links, and then clears
    // it. This copy keeps the pointers for DestroyShapes.
    std::vector<YMoxShape*> old = mShapes;
    RemoveAllShapes();
    DestroyShapes(old);
    YMoxObjectManager* manager = GetManager();
    if (!manager)
        return;
    for (int i = 0; i < other.GetShapeCount(); ++i) {
        YMoxShape* shape = manager->CreateShape();
        if (!shape)
            continue;
        // Filled before it is added, so the shape already has its data when AddShape connects it
        // to the scene.
        shape->Copy(*other.mShapes[i]);
        // A refused shape has no holder, so it is destroyed here. That happens when the source's
        // name is empty or already taken in this geometry, and the copy then has fewer shapes than
        // the source.
        if (AddShape(shape, other.mShapeNames[i].Buffer()) < 0)
            (void)manager->DestroyShape(shape);
    }
}
