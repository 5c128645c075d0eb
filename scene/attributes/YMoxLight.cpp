/*
 * Keeps a light's settings in a property set, and its colour, intensity, cone angle and fog also
 * in curves on each take node. The YMoxLight constructor makes the set and writes the starting
 * values. When a take node arrives, TakeNodeAdded creates its channels from one table and, for the
 * default take, binds them to the matching properties. The default-value accessors then join the
 * two stores: writing goes to the curve and the property, while reading prefers the curve and
 * falls back on the property.
 */
#include "scene/attributes/YMoxLight.h"

#include <initializer_list>
#include <iterator>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "object/YDataType.h"
#include "scene/attributes/YMoxAttributeProperties.h"
#include "scene/node/YMoxNode.h"

Y_CLASS_IMPLEMENT_EXPLICIT(YMoxLightProperties, YObject)

namespace {

constexpr const char* kLightTypeNames[] = {"Point Light", "Infinite Light", "Spot Light"};

// Each of these strings serves as property name, data type name and channel name at once, so
// changing one changes what is looked up in all three places.
constexpr const char* kColor = "Color";
constexpr const char* kIntensity = "Intensity";
constexpr const char* kConeAngle = "Cone angle";
constexpr const char* kFog = "Fog";

// The light's channels on every take node: the group (null: under the
// root), the channel, the key-less value each new take node gets, the curve
// colour, and the property component it is bound to on the default take.
struct LightChannel {
    // With a group the channel sits one level deeper: "X" is a child of "Color", which is itself a
    // child of the root.
    const char* group;
    const char* name;
    float value;
    float color[3];
    const char* property;
    int component;
};
// The row number also indexes the curves array in TakeNodeAdded. The key-less values repeat the
// constructor's defaults (white, 100, 45, 50), so the two have to be changed together; otherwise a
// light's values would shift when its default take node is added.
constexpr LightChannel kLightChannels[] = {
    {kColor, "X", 1.0f, {1.0f, 0.0f, 0.0f}, kColor, 0},
    {kColor, "Y", 1.0f, {0.0f, 1.0f, 0.0f}, kColor, 1},
    {kColor, "Z", 1.0f, {0.0f, 0.0f, 1.0f}, kColor, 2},
    {nullptr, kIntensity, 100.0f, {0.97f, 0.91f, 0.11f}, kIntensity, 0},
    {nullptr, kConeAngle, 45.0f, {0.82f, 0.1f, 0.71f}, kConeAngle, 0},
    {nullptr, kFog, 50.0f, {0.82f, 0.38f, 0.1f}, kFog, 0},
};
// The root's children that the light owns.
constexpr const char* kLightRootChannels[] = {kColor, kIntensity, kConeAngle, kFog};

} // namespace

const char* GetLightTypeName(int value)
{
    return value >= 0 && value < static_cast<int>(std::size(kLightTypeNames)) ? kLightTypeNames[value] : nullptr;
}

// --- YMoxLightProperties ---------------------------------------------------------------

YMoxLightProperties::YMoxLightProperties()
{
    using Set = YMoxLightProperties;
    // The getter and setter are named methods of the set, so a direct call to SetLightType and the
    // property's binding use the same code.
    AddAttributeProperty<&Set::GetLightType, &Set::SetLightType>(this, mLightType, "LightType");
    // The definition stays shared by the same property of every light.
    mLightType.SetLabelFunction(MakePropertyLabelFunction<&Set::LightTypeLabel>());
    AddAttributeProperty<&Set::GetCastLightOnObject, &Set::SetCastLightOnObject>(this, mCastLightOnObject,
                                                                                   "CastLightOnObject");
    AddAttributeProperty<&Set::GetDrawVolumetricLight, &Set::SetDrawVolumetricLight>(this, mDrawVolumetricLight,
                                                                                       "DrawVolumetricLight");
    AddAttributeProperty<&Set::GetDrawGroundProjection, &Set::SetDrawGroundProjection>(this, mDrawGroundProjection,
                                                                                         "DrawGroundProjection");
    AddAttributeProperty<&Set::GetDrawFrontFacingVolumetricLight, &Set::SetDrawFrontFacingVolumetricLight>(
        this, mDrawFrontFacingVolumetricLight, "DrawFrontFacingVolumetricLight");
    // The gobo list goes in after the five bound settings and before the four run-time properties;
    // GetAnimatableProperties later hands them out in this order.
    AddGoboList();
    mColor = CreateAnimatableProperty(kColor);
    mIntensity = CreateAnimatableProperty(kIntensity);
    mConeAngle = CreateAnimatableProperty(kConeAngle);
    mFog = CreateAnimatableProperty(kFog);
}

YMoxLightProperties::~YMoxLightProperties() = default;

bool YMoxLightProperties::OnPropertyListChanged(int change, YProperty* property, bool owned, intptr_t extra)
{
    // The loop runs over the addresses of the four pointers, so the assignment clears the member
    // itself and not a copy. From then on its getter yields null, which the default-value methods
    // test for.
    if (change == kPropertyLeavingList)
        for (YProperty** animated : {&mColor, &mIntensity, &mConeAngle, &mFog})
            if (*animated == property)
                *animated = nullptr;
    return YObject::OnPropertyListChanged(change, property, owned, extra);
}

void YMoxLightProperties::AddGoboList()
{
    mGoboProperty.Bind("GoboProperty", this);
    // A member of the set, which the set's list does not release.
    mGoboProperty.ModifyDefinitionFlag(YPropertyDef::kSeparateObject, false);
    mGoboProperty.SetClass(1, StaticClassId());
    // Other light sets connect to the list as sources.
    constexpr uint32_t kSideBits = YPlug::kAcceptsSources | YPlug::kAcceptsDestinations | YPlug::kOneWayDestination;
    // The three side bits are cleared first and one is set again, so the list ends up accepting
    // sources only, whatever it accepted before, and its other flags are kept.
    mGoboProperty.YPlug::SetFlags((mGoboProperty.YPlug::GetFlags() & ~kSideBits) | YPlug::kAcceptsSources);
    (void)AddProperty(&mGoboProperty);
}

YProperty* YMoxLightProperties::CreateAnimatableProperty(const char* name)
{
    // One name finds the data type and names the property, so this works only for names that are
    // also registered types.
    const YDataType* type = YDataType::Find(name);
    YProperty* property = CreateProperty(name, YDataType::GetPropertyType(type), type, true, false, nullptr);
    if (property)
        property->ModifyFlag(YProperty::kAnimated, true);
    return property;
}

// These setters are the ones bound in the constructor; they write the stored value through
// StoreAttributeProperty.
void YMoxLightProperties::SetLightType(EMoxLightType type) { StoreAttributeProperty(mLightType, type); }
void YMoxLightProperties::SetCastLightOnObject(bool on) { StoreAttributeProperty(mCastLightOnObject, on); }
void YMoxLightProperties::SetDrawVolumetricLight(bool on) { StoreAttributeProperty(mDrawVolumetricLight, on); }
void YMoxLightProperties::SetDrawGroundProjection(bool on) { StoreAttributeProperty(mDrawGroundProjection, on); }
void YMoxLightProperties::SetDrawFrontFacingVolumetricLight(bool on)
{
    StoreAttributeProperty(mDrawFrontFacingVolumetricLight, on);
}

// --- YMoxLight ---------------------------------------------------------------------------

YMoxLight::YMoxLight(YMoxObjectManager* manager) : YMoxNodeAttribute(manager), mProperties(new YMoxLightProperties())
{
    // The setters go through mProperties, which the initialiser list has already made. As long as
    // there is no default take node, the colour, intensity, cone angle and fog calls find no curve
    // and reach only the property.
    SetCastLight(true);
    SetLightType(eMoxLightPoint);
    SetDefaultColor(YMoxColor(1.0, 1.0, 1.0, 1.0));
    SetDefaultIntensity(100.0);
    SetDefaultConeAngle(45.0);
    SetDefaultFog(50.0);
    SetDrawGroundProjection(true);
    SetDrawVolumetricLight(true);
    SetDrawFrontFacingVolumetricLight(false);
    mFileName = YString("");
}

YMoxLight::~YMoxLight() = default;

// Works in three passes over the channel table: create and bind, set values, set colours. Channels
// that already exist are reused, but their key-less values and colours are overwritten like those
// of new ones.
void YMoxLight::TakeNodeAdded(YMoxTakeNode* takeNode)
{
    YMoxNodeAttribute::TakeNodeAdded(takeNode);
    // The default take is recognised by name, ignoring case.
    const bool isDefault = takeNode->GetName().CompareNoCase(YMoxTakeNodeContainer::kDefaultTakeName) == 0;
    YMoxTakeNodeContainer* container = GetNode();
    YFCurveNode* root = takeNode->GetCurveNode();
    YFCurve* curves[std::size(kLightChannels)];
    for (size_t i = 0; i < std::size(kLightChannels); ++i) {
        const LightChannel& row = kLightChannels[i];
        // The group is made without a curve, and only by the first of its rows; "Y" and "Z" find
        // the "Color" node that "X" created.
        YFCurveNode* parent = row.group ? root->FindOrCreate(row.group, false) : root;
        curves[i] = parent->FindOrCreate(row.name, true)->GetFCurve();
        // Only the default take drives the properties. Row 1, for instance, ties component 1 of
        // "Color" to the curve of Color/Y. Without a node there is nothing to bind through, and
        // the channels are still made.
        if (isDefault && container)
            container->BindPropertyToChannel(mProperties->FindProperty(row.property), row.component, curves[i]);
    }
    // On the default take the bindings carry these into the properties.
    for (size_t i = 0; i < std::size(kLightChannels); ++i)
        curves[i]->SetValue(kLightChannels[i].value);
    // Every take node's curves get their colours, bound or not.
    for (size_t i = 0; i < std::size(kLightChannels); ++i)
        curves[i]->SetColor(kLightChannels[i].color);
}

void YMoxLight::TakeNodeRemoved(YMoxTakeNode* takeNode)
{
    YFCurveNode* root = takeNode->GetCurveNode();
    // Four names are enough for six channels, because X, Y and Z hang under "Color" and go with
    // it. The light's channels are deleted before the base runs, the reverse of the order in
    // TakeNodeAdded.
    for (const char* name : kLightRootChannels)
        root->DeleteChild(root->FindChildByName(name)); // a channel already gone is not found
    YMoxNodeAttribute::TakeNodeRemoved(takeNode);
}

void YMoxLight::GetAnimatableProperties(std::vector<YProperty*>& properties)
{
    // Appends every property of the set, the plain settings and the gobo list included, and leaves
    // what the vector already holds.
    for (int i = 0; i < mProperties->GetPropertyCount(); ++i)
        properties.push_back(mProperties->GetProperty(i));
}

YString YMoxLight::GetTypeName() const { return YString("Light"); }

YStringList YMoxLight::GetTypeFlags() const
{
    YStringList flags;
    flags.Add("Light", 0);
    return flags;
}

// The cast does not limit the number; a value outside 0 to 2 has no text in GetLightTypeName.
void YMoxLight::SetLightType(int type) { mProperties->SetLightType(static_cast<EMoxLightType>(type)); }
int YMoxLight::GetLightType() const { return mProperties->GetLightType(); }
void YMoxLight::SetCastLight(bool on) { mProperties->SetCastLightOnObject(on); }
bool YMoxLight::GetCastLight() const { return mProperties->GetCastLightOnObject(); }
void YMoxLight::SetDrawVolumetricLight(bool on) { mProperties->SetDrawVolumetricLight(on); }
bool YMoxLight::GetDrawVolumetricLight() const { return mProperties->GetDrawVolumetricLight(); }
void YMoxLight::SetDrawGroundProjection(bool on) { mProperties->SetDrawGroundProjection(on); }
bool YMoxLight::GetDrawGroundProjection() const { return mProperties->GetDrawGroundProjection(); }
void YMoxLight::SetDrawFrontFacingVolumetricLight(bool on) { mProperties->SetDrawFrontFacingVolumetricLight(on); }
bool YMoxLight::GetDrawFrontFacingVolumetricLight() const { return mProperties->GetDrawFrontFacingVolumetricLight(); }

bool YMoxLight::SetFileName(const char* name)
{
    mFileName = YString(name);
    return true;
}

// The pointer refers to mFileName's own text, so it must not be kept across SetFileName or Copy.
const char* YMoxLight::GetFileName() const { return mFileName.IsEmpty() ? nullptr : mFileName.Buffer(); }

YFCurve* YMoxLight::DefaultCurve(ETakeChannel channel) const
{
    // Looked up on each call, since the node and its default take can change. Null when either is
    // absent, or when the take node has no such curve.
    YMoxNode* node = GetNode();
    YMoxTakeNode* takeNode = node ? node->GetDefaultTakeNode() : nullptr;
    return takeNode ? takeNode->GetChannelCurve(channel) : nullptr;
}

double YMoxLight::GetDefaultValue(ETakeChannel channel, YProperty* property) const
{
    // The curve wins whenever there is one; the property answers for a light without a default
    // take, and 0.0 is left when neither exists.
    if (const YFCurve* curve = DefaultCurve(channel))
        return static_cast<double>(curve->GetValue());
    return property ? property->GetDouble() : 0.0;
}

void YMoxLight::SetDefaultValue(ETakeChannel channel, YProperty* property, double value)
{
    // The curve takes a float and the property the full double, so with a curve present 0.1 reads
    // back as about 0.100000001.
    if (YFCurve* curve = DefaultCurve(channel))
        curve->SetValue(static_cast<float>(value));
    if (property)
        (void)property->SetDouble(value);
}

void YMoxLight::SetDefaultColor(const YMoxColor& color)
{
    const ETakeChannel channels[3] = {ETakeChannel::eColorR, ETakeChannel::eColorG, ETakeChannel::eColorB};
    for (int i = 0; i < 3; ++i)
        if (YFCurve* curve = DefaultCurve(channels[i]))
            curve->SetValue(static_cast<float>(color[i]));
    if (YProperty* property = mProperties->GetColorProperty()) {
        // The caller's alpha is dropped: the property's colour is always written with alpha 1, and
        // GetDefaultColor returns 1 too.
        const YMoxColor value(color.red, color.green, color.blue, 1.0);
        (void)property->SetValue(&value, 0, YTime());
    }
}

YMoxColor YMoxLight::GetDefaultColor() const
{
    YMoxColor value(0.0, 0.0, 0.0, 1.0);
    // The property fills all components first and the curves then replace them one by one. If only
    // the green curve existed, red and blue would still come from the property.
    if (YProperty* property = mProperties->GetColorProperty())
        property->GetValue(&value, 0, YTime());
    const ETakeChannel channels[3] = {ETakeChannel::eColorR, ETakeChannel::eColorG, ETakeChannel::eColorB};
    double rgb[3] = {value.red, value.green, value.blue};
    for (int i = 0; i < 3; ++i)
        if (const YFCurve* curve = DefaultCurve(channels[i]))
            rgb[i] = static_cast<double>(curve->GetValue());
    return YMoxColor(rgb[0], rgb[1], rgb[2], 1.0);
}

void YMoxLight::SetDefaultIntensity(double value)
{
    SetDefaultValue(ETakeChannel::eIntensity, mProperties->GetIntensityProperty(), value);
}

double YMoxLight::GetDefaultIntensity() const
{
    return GetDefaultValue(ETakeChannel::eIntensity, mProperties->GetIntensityProperty());
}

void YMoxLight::SetDefaultConeAngle(double value)
{
    SetDefaultValue(ETakeChannel::eConeAngle, mProperties->GetConeAngleProperty(), value);
}

double YMoxLight::GetDefaultConeAngle() const
{
    return GetDefaultValue(ETakeChannel::eConeAngle, mProperties->GetConeAngleProperty());
}

void YMoxLight::SetDefaultFog(double value) { SetDefaultValue(ETakeChannel::eFog, mProperties->GetFogProperty(), value); }

double YMoxLight::GetDefaultFog() const { return GetDefaultValue(ETakeChannel::eFog, mProperties->GetFogProperty()); }

YMoxLight* YMoxLight::Copy(const YMoxLight& other)
{
    // Colour, intensity, cone angle, fog and the gobo list are not transferred here; this light
    // keeps its own. The file name is taken from the member, since GetFileName turns an empty name
    // into null.
    SetLightType(other.GetLightType());
    SetCastLight(other.GetCastLight());
    mFileName = other.mFileName;
    SetDrawGroundProjection(other.GetDrawGroundProjection());
    SetDrawVolumetricLight(other.GetDrawVolumetricLight());
    SetDrawFrontFacingVolumetricLight(other.GetDrawFrontFacingVolumetricLight());
    return this;
}
