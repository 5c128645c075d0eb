/*
 * Keeps a marker's type, passes its display settings on to the property set, and makes or deletes
 * the channels that the type calls for in a take node. One table, kMarkerChannels, drives both
 * directions, filtered by the current mType, so mType has to keep the old type until the old
 * channels are gone. The display settings can be stored with or without a node, while the
 * default-take values live only in the curves and need both an attached node and the matching
 * type.
 */
#include "scene/attributes/YMoxMarker.h"

#include <iterator>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "object/YDataType.h"
#include "scene/attributes/YMoxAttributeProperties.h"
#include "scene/node/YMoxNode.h"

Y_CLASS_IMPLEMENT_EXPLICIT(YMoxMarkerProperties, YObject)

namespace {

// Indexed by the look value, so the order has to follow EMoxMarkerLook: 2 gives "Light Cross".
constexpr const char* kLookNames[] = {"Cube", "Hard Cross", "Light Cross", "Sphere"};

// The channels of the marker types, in the order they are made.
struct MarkerChannel {
    int markerType;
    const char* name; // also the name of its data type
    int layerKind;
};
// Standard markers and FK effectors have no row, so the hooks make and delete nothing for them. A
// row added here is handled by both hooks without further code.
constexpr MarkerChannel kMarkerChannels[] = {
    {eMoxMarkerOptical, "Occlusion", 0},
    {eMoxMarkerIKEffector, "IK Reach Translation", 1},
    {eMoxMarkerIKEffector, "IK Reach Rotation", 1},
};
constexpr float kMarkerChannelColor[3] = {0.75f, 0.0f, 0.0f};

} // namespace

const char* GetMarkerLookName(int value)
{
    // The lower bound keeps a negative value from indexing the array; 4 equals the array's size
    // and gives null.
    return value >= 0 && value < static_cast<int>(std::size(kLookNames)) ? kLookNames[value] : nullptr;
}

// --- YMoxMarkerProperties ------------------------------------------------------------

YMoxMarkerProperties::YMoxMarkerProperties()
{
    using Set = YMoxMarkerProperties;
    // The order of these calls sets the list order, in which GetAnimatableProperties later hands
    // the properties out.
    AddAttributeProperty<&Set::GetLook, &Set::SetLook>(this, mLook, "Look");
    // The definition stays shared by the same property of every marker.
    mLook.SetLabelFunction(MakePropertyLabelFunction<&Set::LookLabel>());
    AddAttributeProperty<&Set::GetSize, &Set::SetSize>(this, mSize, "Size");
    AddAttributeProperty<&Set::GetColor, &Set::SetColor>(this, mColor, "Color");
    AddAttributeProperty<&Set::GetShowLabel, &Set::SetShowLabel>(this, mShowLabel, "ShowLabel");
    AddAttributeProperty<&Set::GetIKPivot, &Set::SetIKPivot>(this, mIKPivot, "IKPivot");
}

YMoxMarkerProperties::~YMoxMarkerProperties() = default;

void YMoxMarkerProperties::SetLook(EMoxMarkerLook look) { StoreAttributeProperty(mLook, look); }
void YMoxMarkerProperties::SetSize(double size) { StoreAttributeProperty(mSize, size); }
void YMoxMarkerProperties::SetColor(const YMoxColor& color) { StoreAttributeProperty(mColor, color); }
void YMoxMarkerProperties::SetShowLabel(bool show) { StoreAttributeProperty(mShowLabel, show); }
void YMoxMarkerProperties::SetIKPivot(const YVector4& pivot) { StoreAttributeProperty(mIKPivot, pivot); }

// --- YMoxMarker ------------------------------------------------------------------------

YMoxMarker::YMoxMarker(YMoxObjectManager* manager) : YMoxNodeAttribute(manager), mProperties(new YMoxMarkerProperties())
{
    Reset();
}

YMoxMarker::~YMoxMarker() = default;

void YMoxMarker::Reset()
{
    // Stored without SetMarkerType, so no channel is touched here; in the constructor there is no
    // node yet anyway.
    mType = eMoxMarkerStandard;
    mProperties->SetLook(eMoxMarkerLookCube);
    mProperties->SetSize(100.0);
    mProperties->SetColor(YMoxColor(1.0, 0.0, 0.0, 1.0));
    mProperties->SetShowLabel(false);
    mProperties->SetIKPivot(YVector4(0.0, 0.0, 0.0, 1.0));
}

// Makes new channels on each call without looking for existing ones, so it should run once per
// take node between removals. For an IK effector the first row is skipped and the other two each
// give a channel.
void YMoxMarker::TakeNodeAdded(YMoxTakeNode* takeNode)
{
    YMoxNodeAttribute::TakeNodeAdded(takeNode);
    YFCurveNode* root = takeNode->GetCurveNode();
    for (const MarkerChannel& row : kMarkerChannels) {
        if (row.markerType != mType)
            continue;
        // The name serves twice: as the channel's own name and as the key to its data type, by
        // which TakeNodeRemoved finds the channel again.
        YFCurveNode* channel = YFCurveNode::Create(row.name, YDataType::Find(row.name), row.layerKind);
        YFCurve* curve = YFCurve::Create();
        channel->SetFCurve(curve, false);
        curve->SetValue(0.0f);
        curve->SetColor(kMarkerChannelColor);
        // Added last, so the root receives a channel that already has its curve, value and colour.
        root->AddChild(channel);
    }
}

void YMoxMarker::TakeNodeRemoved(YMoxTakeNode* takeNode)
{
    YFCurveNode* root = takeNode->GetCurveNode();
    // Only rows of the current type are looked up, which is why SetMarkerType changes mType after
    // this has run.
    for (const MarkerChannel& row : kMarkerChannels)
        if (row.markerType == mType) // a channel already gone is not found
            (void)root->DeleteChildNode(root->GetChildByDataType(YDataType::Find(row.name)));
    YMoxNodeAttribute::TakeNodeRemoved(takeNode);
}

// Appends to what the caller's vector already holds; nothing is cleared first.
void YMoxMarker::GetAnimatableProperties(std::vector<YProperty*>& properties)
{
    for (int i = 0; i < mProperties->GetPropertyCount(); ++i)
        properties.push_back(mProperties->GetProperty(i));
}

YString YMoxMarker::GetTypeName() const
{
    switch (mType) {
    case eMoxMarkerOptical:
        return YString("OpticalMarker");
    case eMoxMarkerIKEffector:
        return YString("IKEffector");
    case eMoxMarkerFKEffector:
        return YString("FKEffector");
    default:
        return YString("Marker");
    }
}

YStringList YMoxMarker::GetTypeFlags() const
{
    YStringList flags;
    flags.Add("Marker", 0);
    return flags;
}

void YMoxMarker::SetMarkerType(int type)
{
    // Without this return, setting the same type on an attached marker would replace its channels
    // with new ones at 0 and lose their values.
    if (type == mType)
        return;
    // Fetched before disconnecting, because DisconnectFromNode sets the attribute's node to null
    // and the reconnect below still needs it.
    YMoxNode* node = GetNode();
    if (!node) {
        mType = type;
        return;
    }
    DisconnectFromNode();
    // Has to stand between the two calls. Going from optical to IK effector, the disconnect
    // deletes "Occlusion" while the type is still 1, then the connect makes the two reach channels
    // under type 2.
    mType = type;
    ConnectToNode(node);
}

void YMoxMarker::SetLook(int look) { mProperties->SetLook(static_cast<EMoxMarkerLook>(look)); }
int YMoxMarker::GetLook() const { return mProperties->GetLook(); }
void YMoxMarker::SetSize(double size) { mProperties->SetSize(size); }
double YMoxMarker::GetSize() const { return mProperties->GetSize(); }
void YMoxMarker::SetColor(const YMoxColor& color) { mProperties->SetColor(color); }

YMoxColor YMoxMarker::GetColor() const
{
    const YMoxColor stored = mProperties->GetColor();
    return YMoxColor(stored.red, stored.green, stored.blue, 1.0);
}

void YMoxMarker::SetShowLabel(bool show) { mProperties->SetShowLabel(show); }
bool YMoxMarker::GetShowLabel() const { return mProperties->GetShowLabel(); }
void YMoxMarker::SetIKPivot(const YVector4& pivot) { mProperties->SetIKPivot(pivot); }
YVector4 YMoxMarker::GetIKPivot() const { return mProperties->GetIKPivot(); }

// Testing the type first keeps an accessor of one marker type away from the channels of another. A
// node without a default take node also gives null.
YFCurve* YMoxMarker::DefaultCurve(int type, ETakeChannel channel) const
{
    YMoxNode* node = GetNode();
    if (mType != type || !node)
        return nullptr;
    YMoxTakeNode* takeNode = node->GetDefaultTakeNode();
    return takeNode ? takeNode->GetChannelCurve(channel) : nullptr;
}

double YMoxMarker::GetDefaultValue(int type, ETakeChannel channel) const
{
    const YFCurve* curve = DefaultCurve(type, channel);
    // A missing curve and a curve whose value is 0 give the same answer, so callers can't tell
    // them apart from the result.
    return curve ? static_cast<double>(curve->GetValue()) : 0.0;
}

void YMoxMarker::SetDefaultValue(int type, ETakeChannel channel, double value)
{
    // The curve takes a float, so a double may lose precision: 0.1 becomes about 0.10000000149.
    if (YFCurve* curve = DefaultCurve(type, channel))
        curve->SetValue(static_cast<float>(value));
}

double YMoxMarker::GetDefaultOcclusion() const { return GetDefaultValue(eMoxMarkerOptical, ETakeChannel::eOcclusion); }

void YMoxMarker::SetDefaultOcclusion(double value)
{
    SetDefaultValue(eMoxMarkerOptical, ETakeChannel::eOcclusion, value);
}

double YMoxMarker::GetDefaultIKReachTranslation() const
{
    return GetDefaultValue(eMoxMarkerIKEffector, ETakeChannel::eIKReachTranslation);
}

void YMoxMarker::SetDefaultIKReachTranslation(double value)
{
    SetDefaultValue(eMoxMarkerIKEffector, ETakeChannel::eIKReachTranslation, value);
}

double YMoxMarker::GetDefaultIKReachRotation() const
{
    return GetDefaultValue(eMoxMarkerIKEffector, ETakeChannel::eIKReachRotation);
}

void YMoxMarker::SetDefaultIKReachRotation(double value)
{
    SetDefaultValue(eMoxMarkerIKEffector, ETakeChannel::eIKReachRotation, value);
}

// An attached marker that already has the other's type keeps its channels and their values, since
// SetMarkerType returns early; with a different type it gets new channels at 0, not the other's
// values.
YMoxMarker* YMoxMarker::Copy(const YMoxMarker& other)
{
    // Through the type change while attached, so that the channels of every
    // take node follow the copied type.
    if (GetNode())
        SetMarkerType(other.mType);
    else
        mType = other.mType;
    mProperties->SetLook(other.mProperties->GetLook());
    mProperties->SetSize(other.mProperties->GetSize());
    mProperties->SetColor(other.mProperties->GetColor());
    mProperties->SetShowLabel(other.mProperties->GetShowLabel());
    return this;
}
