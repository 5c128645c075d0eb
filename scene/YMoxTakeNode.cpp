/*
 * Finds the animation curves in one take's channel tree and rotates its translation animation. A
 * fixed getter takes its path from the table and goes through GetCurve or GetCurveByType, which
 * walk down from the root with FindChannel and end in CurveOrError, where a missing curve is
 * recorded. User properties enter by FindPropertyChannel instead and pick a child by position.
 * Renaming is reported to the owning container, when there is one.
 */
#include "scene/YMoxTakeNode.h"

#include <algorithm>
#include <vector>

#include "animation/YFCurve.h"
#include "kernel/YMatrix.h"
#include "object/YDataType.h"
#include "object/YMoxUserProperty.h"
#include "scene/YMoxTakeNodeContainer.h"

namespace {

// Indexed by EError; a new code goes before eErrorCount and needs its text here, or its entry
// stays null.
const char* const kTakeNodeErrors[YMoxTakeNode::eErrorCount] = {"Curve not found"};
const YErrorTable kTakeNodeErrorTable{kTakeNodeErrors, YMoxTakeNode::eErrorCount};

constexpr const char* kRootChannelName = "Defaults";

// Every fixed path, by ETakeChannel.
constexpr YTakeChannelPath kTakeChannelPaths[] = {
    {"Transform", "T", "X", false},
    {"Transform", "T", "Y", false},
    {"Transform", "T", "Z", false},
    {"Transform", "R", "X", false},
    {"Transform", "R", "Y", false},
    {"Transform", "R", "Z", false},
    {"Transform", "S", "X", false},
    {"Transform", "S", "Y", false},
    {"Transform", "S", "Z", false},
    {nullptr, nullptr, "Visibility", true},
    {nullptr, "Color", "X", false},
    {nullptr, "Color", "Y", false},
    {nullptr, "Color", "Z", false},
    {nullptr, nullptr, "Intensity", false},
    {nullptr, nullptr, "Cone angle", false},
    {nullptr, nullptr, "Fog", false},
    {nullptr, nullptr, "FieldOfView", false},
    {nullptr, nullptr, "FieldOfViewX", false},
    {nullptr, nullptr, "FieldOfViewY", false},
    {nullptr, nullptr, "OpticalCenterX", false},
    {nullptr, nullptr, "OpticalCenterY", false},
    {nullptr, nullptr, "Roll", false},
    {nullptr, nullptr, "TurnTable", false},
    {nullptr, "BackgroundColor (Color)", "X", false},
    {nullptr, "BackgroundColor (Color)", "Y", false},
    {nullptr, "BackgroundColor (Color)", "Z", false},
    {nullptr, nullptr, "Camera Index", false},
    {nullptr, nullptr, "Occlusion", true},
    {nullptr, nullptr, "IK Reach Translation", true},
    {nullptr, nullptr, "IK Reach Rotation", true},
    {nullptr, "Translation", "X", false},
    {nullptr, "Translation", "Y", false},
    {nullptr, "Translation", "Z", false},
    {nullptr, "Rotation", "X", false},
    {nullptr, "Rotation", "Y", false},
    {nullptr, "Rotation", "Z", false},
    {nullptr, "Scaling", "X", false},
    {nullptr, "Scaling", "Y", false},
    {nullptr, "Scaling", "Z", false},
    {nullptr, nullptr, "Alpha", false},
    {nullptr, "Emissive", "X", false},
    {nullptr, "Emissive", "Y", false},
    {nullptr, "Emissive", "Z", false},
    {nullptr, "Ambient", "X", false},
    {nullptr, "Ambient", "Y", false},
    {nullptr, "Ambient", "Z", false},
    {nullptr, "Diffuse", "X", false},
    {nullptr, "Diffuse", "Y", false},
    {nullptr, "Diffuse", "Z", false},
    {nullptr, "Specular", "X", false},
    {nullptr, "Specular", "Y", false},
    {nullptr, "Specular", "Z", false},
    {nullptr, nullptr, "Opacity", false},
    {nullptr, nullptr, "Reflectivity", false},
    {nullptr, nullptr, "Shininess", false},
};
// This checks only the number of rows. Their order must follow ETakeChannel by hand, since the
// enum value is the row index.
static_assert(sizeof(kTakeChannelPaths) / sizeof(kTakeChannelPaths[0]) ==
                  static_cast<size_t>(ETakeChannel::eCount),
              "one path per fixed channel");

constexpr const char* kAxisNames[3] = {"X", "Y", "Z"};

// The next merged key time of the three curves: the earliest next key
// among those with keys left; false when every curve is used up.
bool NextMergedTime(YFCurve* const curves[3], const int next[3], YTime& time)
{
    bool any = false;
    for (int axis = 0; axis < 3; ++axis) {
        if (next[axis] >= curves[axis]->KeyGetCount())
            continue;
        const YTime t = curves[axis]->KeyGetTime(next[axis]);
        // The first curve with a key left sets the time whatever it held before; later ones
        // replace it only when earlier. Next keys at 10, 5 and 5 give 5.
        if (!any || t < time)
            time = t;
        any = true;
    }
    return any;
}

} // namespace

const char* GetPropertyChannelName(const char* propertyName)
{
    static const struct {
        const char* property;
        const char* channel;
    } kMapped[] = {{"Lcl Translation", "T"}, {"Lcl Rotation", "R"}, {"Lcl Scaling", "S"}};
    if (!propertyName)
        return propertyName;
    for (const auto& entry : kMapped)
        if (YString(propertyName) == entry.property)
            return entry.channel;
    // The very pointer passed in goes back, which tells FindPropertyChannel that the name was not
    // mapped.
    return propertyName;
}

YFCurveNode* FindRootChannel(YFCurveNode* root, const char* name)
{
    return root && name ? root->GetChild(root->FindChildByName(name)) : nullptr;
}

YFCurveNode* FindPropertyChannel(YFCurveNode* root, const char* propertyName)
{
    const char* channel = GetPropertyChannelName(propertyName);
    // This compares pointers, not text: they differ only when the name was mapped to "T", "R" or
    // "S". Those are searched for in the whole tree, because on a node they lie below "Transform";
    // any other name is looked up among the root's children alone, so that a deeper channel of the
    // same name cannot be taken for the property.
    if (root && channel && channel != propertyName)
        return root->Find(channel);
    return FindRootChannel(root, propertyName);
}

const YTakeChannelPath& GetTakeChannelPath(ETakeChannel channel)
{
    // There is no range check: the channel must be below eCount, which has no row.
    return kTakeChannelPaths[static_cast<int>(channel)];
}

YMoxTakeNode::YMoxTakeNode(const char* name)
    : mName(name), mRoot(YFCurveNode::Create(kRootChannelName, nullptr)), mError(kTakeNodeErrorTable)
{
}

// The owner is not copied: it keeps its null initializer, so renaming the copy reaches no
// container until one takes it in. The error holder starts fresh as well.
YMoxTakeNode::YMoxTakeNode(const YMoxTakeNode& other)
    : mName(other.mName), mRoot(other.mRoot->Clone(false)), mError(kTakeNodeErrorTable)
{
}

YMoxTakeNode::~YMoxTakeNode() = default;

bool YMoxTakeNode::SetName(const char* name)
{
    // The new name is made before the owner hears of the renaming.
    YFCurveNodeName renamed;
    if (!renamed.Assign(name))
        return false;
    // The owner is called on both sides of the change: GetName still answers the old name during
    // the first call and the new one during the second.
    if (mOwner)
        mOwner->TakeNodeRenaming(this);
    mName = renamed;
    if (mOwner)
        mOwner->TakeNodeRenamed(this);
    return true;
}

YError& YMoxTakeNode::GetError() { return mError.Get(); }

int YMoxTakeNode::GetLastErrorID() const { return mError.GetLastErrorID(); }

const char* YMoxTakeNode::GetLastErrorString() const { return mError.GetLastErrorString(); }

bool YMoxTakeNode::GetAnimationInterval(YTime& start, YTime& stop) const
{
    return mRoot->GetAnimationInterval(start, stop);
}

YFCurveNode* YMoxTakeNode::FindChannel(const char* group, const char* channel) const
{
    YFCurveNode* node = mRoot.get();
    // Two null names leave the root itself as the result, which is how the "Visibility" path
    // searches the whole tree by type. Once a Find fails, node stays null and the remaining name
    // is passed over.
    for (const char* name : {group, channel}) {
        if (name && node)
            node = node->Find(name);
    }
    return node;
}

YFCurve* YMoxTakeNode::CurveOrError(const YFCurveNode* channel)
{
    YFCurve* curve = channel ? channel->GetFCurve() : nullptr;
    // A missing channel and a channel that carries no curve record the same code.
    if (!curve)
        GetError().SetLastErrorID(eCurveNotFound);
    return curve;
}

YFCurve* YMoxTakeNode::GetCurve(const char* group, const char* channel, const char* component)
{
    YFCurveNode* node = FindChannel(group, channel);
    if (node && component)
        node = node->Find(component);
    return CurveOrError(node);
}

YFCurve* YMoxTakeNode::GetCurveByType(const char* group, const char* channel, const YDataType* dataType)
{
    YFCurveNode* node = FindChannel(group, channel);
    if (node && dataType)
        node = node->FindByDataType(dataType);
    return CurveOrError(node);
}

bool YMoxTakeNode::IsCurveAnimated(const char* group, const char* channel, const char* component)
{
    // The lookup goes through GetCurve, so asking about a missing curve answers false and also
    // records eCurveNotFound; the by-type variant does the same.
    const YFCurve* curve = GetCurve(group, channel, component);
    return curve && curve->KeyGetCount() > 0;
}

bool YMoxTakeNode::IsCurveAnimatedByType(const char* group, const char* channel, const YDataType* dataType)
{
    const YFCurve* curve = GetCurveByType(group, channel, dataType);
    return curve && curve->KeyGetCount() > 0;
}

YFCurve* YMoxTakeNode::GetChannelCurve(ETakeChannel channel)
{
    const YTakeChannelPath& path = GetTakeChannelPath(channel);
    // The flag decides how the last name is read: "X" under "Transform" and "T" is a channel name,
    // while "Occlusion" is first turned into a data type.
    if (!path.byType)
        return GetCurve(path.group, path.channel, path.component);
    return GetCurveByType(path.group, path.channel, YDataType::Find(path.component));
}

YFCurve* YMoxTakeNode::GetUserPropertyCurve(const YMoxUserProperty* userProperty, int component)
{
    if (!userProperty)
        return CurveOrError(nullptr);
    const YString name = userProperty->GetName();
    const YFCurveNode* channel = FindPropertyChannel(mRoot.get(), name);
    // A channel without children holds its single curve itself, so component 1 or above passes
    // null on and records the code.
    if (channel && channel->GetChildCount() == 0)
        return CurveOrError(component == 0 ? channel : nullptr);
    return CurveOrError(channel ? channel->GetChild(component) : nullptr);
}

bool YMoxTakeNode::TransformTranslationCurves(YVector4 rotation)
{
    YFCurve* curves[3] = {GetTranslationX(), GetTranslationY(), GetTranslationZ()};
    // All three curves must exist before anything is touched, since a rotation mixes the axes; the
    // getter of a missing one has already recorded the code.
    if (!curves[0] || !curves[1] || !curves[2])
        return false;
    YMoxXMatrix matrix;
    matrix.SetR(rotation);

    // The key-less values rotated; each curve takes its component once every
    // key is made, so that a curve without keys evaluates to its original
    // value at every merged time.
    YVector4 last = matrix.MultT(YVector4(curves[0]->GetValue(), curves[1]->GetValue(), curves[2]->GetValue()));

    // The keys of every axis at the merged key times, made before any curve
    // changes so that every time evaluates the original animation.
    std::vector<YFCurveKey> keys[3];
    // The largest key count is only a lower bound for the merged times: three curves with 3 keys
    // each need 3 entries when their times agree, but 9 when all differ, and then the vectors
    // grow.
    const int most = std::max({curves[0]->KeyGetCount(), curves[1]->KeyGetCount(), curves[2]->KeyGetCount()});
    for (std::vector<YFCurveKey>& axisKeys : keys)
        axisKeys.reserve(static_cast<size_t>(most));
    // Position of the first key not yet merged, for each axis.
    int next[3] = {0, 0, 0};
    YTime time;
    while (NextMergedTime(curves, next, time)) {
        // Every curve with a key at this time steps past it, so a shared time is merged once and
        // the loop always advances. X keys at 0 and 10, Y keys at 5 and 10 and no Z key give the
        // times 0, 5 and 10.
        for (int axis = 0; axis < 3; ++axis)
            if (next[axis] < curves[axis]->KeyGetCount() && curves[axis]->KeyGetTime(next[axis]) == time)
                ++next[axis];
        // All three curves are evaluated, even those without a key here, because each rotated
        // component can depend on every axis: a quarter turn about Z moves a value on X over to Y.
        last = matrix.MultT(YVector4(curves[0]->Evaluate(time), curves[1]->Evaluate(time), curves[2]->Evaluate(time)));
        // Each axis gets a key at every merged time, so the three curves end up with the same key
        // times.
        for (int axis = 0; axis < 3; ++axis) {
            YFCurveKey key;
            key.Set(time, static_cast<float>(last[axis]), YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentAuto,
                    0.0f, 0.0f, YFCurveKey::eWeightedNone, 1.0f / 3.0f, 1.0f / 3.0f, 0.0f, 0.0f);
            keys[axis].push_back(key);
        }
    }

    for (int axis = 0; axis < 3; ++axis) {
        YFCurve* curve = curves[axis];
        curve->BeginKeyChanges();
        // The old keys must go first, or unrotated ones would remain among the new.
        curve->KeyClear();
        for (const YFCurveKey& key : keys[axis])
            curve->KeyAdd(key.GetTime(), key);
        curve->EndKeyChanges();
        // With no keys at all, last is still the rotated key-less value; otherwise it is the
        // rotated translation at the latest merged time, and that becomes the curve's own value.
        curve->SetValue(static_cast<float>(last[axis]));
    }
    return true;
}
