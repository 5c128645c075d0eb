/*
 * Keeps a material's colours and numbers in two places, as typed properties and as curves in its
 * take nodes, and moves values between them. The property set is built first with its starting
 * values; the channels of a take then copy those values, and on the default take their curves are
 * bound to the properties. From then on the setters write the curves and then the property, while
 * the getters read the curves and fall back on the property. Connecting the set as a source also
 * enters the material in the scene of the node at the other end.
 */
#include "geometry/YMoxMaterial.h"

#include <cmath>
#include <iterator>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "geometry/YGeometrySceneLinks.h"
#include "object/YDataType.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/attributes/YMoxAttributeProperties.h"

Y_CLASS_IMPLEMENT_EXPLICIT(YMoxMaterialProperties, YMoxPropertyHandler)

namespace {

const char* const kMaterialErrors[] = {"Take node error"};

// The material's channels, in the order a take node gets them; colours
// have the children X, Y and Z.
struct MaterialChannel {
    // Used both to look up the property and to name its channel, so it must equal a name
    // registered in the property set's constructor; a row whose property is not found gets no
    // channel.
    const char* name;
    bool color;
};
constexpr MaterialChannel kMaterialChannels[] = {
    {"Emissive", true}, {"Ambient", true},      {"Diffuse", true},   {"Specular", true},
    {"Opacity", false}, {"Reflectivity", false}, {"Shininess", false},
};
// Entry i names the child channel of colour component i, with red, green and blue in that order.
constexpr const char* kAxisNames[] = {"X", "Y", "Z"};

// 0..1; a value that is not at least 0 (NaN too) becomes 0.
double ClampUnit(double value) { return value >= 0.0 ? (value > 1.0 ? 1.0 : value) : 0.0; }

// Alpha takes no part in the comparison.
bool ColorsMatch(const YMoxColor& a, const YMoxColor& b)
{
    return NumbersMatch(a.red, b.red) && NumbersMatch(a.green, b.green) && NumbersMatch(a.blue, b.blue);
}

} // namespace

// --- YMoxMaterialProperties ---------------------------------------------------------------

YMoxMaterialProperties::YMoxMaterialProperties(YMoxMaterial* owner) : mOwner(owner)
{
    using Set = YMoxMaterialProperties;
    AddAttributeProperty<&Set::GetEmissive, &Set::SetEmissive>(this, mEmissive, "Emissive");
    AddAttributeProperty<&Set::GetAmbient, &Set::SetAmbient>(this, mAmbient, "Ambient");
    AddAttributeProperty<&Set::GetDiffuse, &Set::SetDiffuse>(this, mDiffuse, "Diffuse");
    AddAttributeProperty<&Set::GetSpecular, &Set::SetSpecular>(this, mSpecular, "Specular");
    AddAttributeProperty<&Set::GetOpacity, &Set::SetOpacity>(this, mOpacity, "Opacity");
    AddAttributeProperty<&Set::GetReflectivity, &Set::SetReflectivity>(this, mReflectivity, "Reflectivity");
    // This one is held on the 0..128 scale: its starting value below is 0.05 * 128 = 6.4, which
    // the material's getter divides back to about 0.05.
    AddAttributeProperty<&Set::GetShininess, &Set::SetShininess>(this, mShininess, "Shininess");
    (void)mEmissive.Set(YMoxColor(0.0, 0.0, 0.0));
    (void)mAmbient.Set(YMoxColor(0.2, 0.2, 0.2));
    (void)mDiffuse.Set(YMoxColor(0.8, 0.8, 0.8));
    (void)mSpecular.Set(YMoxColor(0.2, 0.2, 0.2));
    (void)mOpacity.Set(1.0);
    (void)mReflectivity.Set(0.3);
    (void)mShininess.Set(0.05 * YMoxMaterial::kShininessScale);
}

YMoxMaterialProperties::~YMoxMaterialProperties() = default;

// A set made without an owner has no channel defaults to update, so the change stops here.
void YMoxMaterialProperties::UserPropertyChanged(YMoxUserProperty* userProperty)
{
    if (mOwner)
        mOwner->UpdateChannelDefaults(userProperty);
}

// Requests about other plugs pass straight through, as the plug == this test shows. The scene is
// searched by name, so when it already has a material of this name, this one is not added. The
// result of adding is dropped: it does not affect the connection's own answer.
bool YMoxMaterialProperties::ForwardConnectRequest(const YPlugChain* chain, int event, YPlug* plug, int index,
                                                   YPlug* peer, int connectionType, YPlug* extra)
{
    // The source of a connection hears it made as the destination's side.
    if (event == kEventAfterConnectDestination && plug == this && mOwner)
        if (YMoxSceneRegistry* registry = GetNodeSceneRegistry(peer))
            if (!registry->FindMaterial(mOwner->GetName()))
                (void)registry->AddMaterial(mOwner);
    // Runs for every event, whether or not a material was registered, and its answer is the one
    // returned.
    return YMoxPropertyHandler::ForwardConnectRequest(chain, event, plug, index, peer, connectionType, extra);
}

// --- YMoxMaterial ------------------------------------------------------------------------------

YMoxMaterial::YMoxMaterial(YMoxObjectManager* manager, const char* name)
    : YMoxTakeNodeContainer(manager, name, &mError),
      mProperties(new YMoxMaterialProperties(this)),
      mError(kMaterialErrors, static_cast<int>(std::size(kMaterialErrors)))
{
    // Must come after the initializer list has made the property set, since the channels take
    // their starting values from it. In this body the object is already a YMoxMaterial, so a
    // virtual call to CreateTakeNodeChannels reaches the version below.
    InitDefaultTakeNode();
    InitDefaults();
}

YMoxMaterial::~YMoxMaterial() = default;

YMoxMaterial* YMoxMaterial::FromPlug(YPlug* plug)
{
    if (!plug || !plug->IsA(YMoxMaterialProperties::StaticClassId()))
        return nullptr;
    // The class check above is what makes this downcast valid. The answer can still be null, for a
    // set that has no owner.
    return static_cast<YMoxMaterialProperties*>(plug)->GetOwner();
}

void YMoxMaterial::Destroy()
{
    // Only this method tests for a missing set; the channel builder, the copy and the default-take
    // accessors use mProperties directly and need it in place.
    if (mProperties)
        mProperties->Destroy();
}

void YMoxMaterial::InitDefaults()
{
    mShadingModel = YString("phong");
    mMultiLayer = false;
}

void YMoxMaterial::Reset()
{
    // Colours, opacity, reflectivity and shininess keep their current values through a reset,
    // because channels are built from the properties and InitDefaults touches only the shading
    // model and the multi-layer flag.
    ResetTakeNodes();
    InitDefaults();
}

void YMoxMaterial::CreateTakeNodeChannels(YMoxTakeNode* takeNode)
{
    // Only the default take, matched without regard to case, may drive the properties. Other takes
    // get channels with the same starting values but no binding, so building one leaves the
    // default take's bindings as they are.
    const bool bind = takeNode->GetName().CompareNoCase(kDefaultTakeName) == 0;
    YFCurveNode* root = takeNode->GetCurveNode();
    for (const MaterialChannel& row : kMaterialChannels) {
        YProperty* property = mProperties->FindProperty(row.name);
        if (!property)
            continue;
        // Done for every take built, not just the default one; setting the flags again changes
        // nothing.
        property->ModifyDefinitionFlag(YPropertyDef::kAnimatable, true);
        property->ModifyFlag(YProperty::kAnimated, true);
        if (!row.color) {
            YFCurveNode* channel = MakeValueChannel(row.name, YDataType::Find("Number"), YFCurveNode::eLayerAdditive,
                                                    property->GetDouble(), kNumberChannelColor);
            if (bind)
                BindPropertyToChannel(property, 0, channel->GetFCurve());
            root->AddChild(channel);
            continue;
        }
        YMoxColor color(0.0, 0.0, 0.0);
        property->GetValue(&color, 0, YTime());
        // The colour node only groups its axes: the values sit in the X, Y and Z children, and
        // binding goes component by component. A diffuse colour of (0.8, 0.8, 0.8) gives three
        // child channels that each start at 0.8.
        YFCurveNode* channel = YFCurveNode::Create(row.name, YDataType::Find("Color"), YFCurveNode::eLayerAdditive);
        for (int i = 0; i < 3; ++i) {
            YFCurveNode* axis = MakeValueChannel(kAxisNames[i], nullptr, 0, color[i], kAxisChannelColors[i]);
            if (bind)
                BindPropertyToChannel(property, i, axis->GetFCurve());
            channel->AddChild(axis);
        }
        root->AddChild(channel);
    }
}

YMoxMaterial& YMoxMaterial::Copy(const YMoxMaterial& other)
{
    if (&other == this)
        return *this;
    // The container moves the default take's bindings to the copied curves;
    // the properties take the other's values, so that they match the curves
    // they are now bound to.
    CopyTakeNodes(&other);
    // Values go from property to property in the form they are held, without the clamping and
    // scaling of the public setters: a shininess of 6.4 is copied as 6.4.
    YMoxMaterialProperties& to = *mProperties;
    YMoxMaterialProperties& from = *other.mProperties;
    (void)to.mEmissive.Set(from.mEmissive.Get());
    (void)to.mAmbient.Set(from.mAmbient.Get());
    (void)to.mDiffuse.Set(from.mDiffuse.Get());
    (void)to.mSpecular.Set(from.mSpecular.Get());
    (void)to.mOpacity.Set(from.mOpacity.Get());
    (void)to.mReflectivity.Set(from.mReflectivity.Get());
    (void)to.mShininess.Set(from.mShininess.Get());
    mShadingModel = other.mShadingModel;
    mMultiLayer = other.mMultiLayer;
    return *this;
}

bool YMoxMaterial::IsSameAs(const YMoxMaterial& other) const
{
    // Shininess is compared as its getter answers it, after clamping, so channel values of 128 and
    // 200 both read as 1 and match.
    return GetName() == other.GetName() && ColorsMatch(GetDefaultAmbient(), other.GetDefaultAmbient()) &&
           ColorsMatch(GetDefaultDiffuse(), other.GetDefaultDiffuse()) &&
           ColorsMatch(GetDefaultSpecular(), other.GetDefaultSpecular()) &&
           ColorsMatch(GetDefaultEmissive(), other.GetDefaultEmissive()) &&
           NumbersMatch(GetOpacity(), other.GetOpacity()) && NumbersMatch(GetShininess(), other.GetShininess()) &&
           NumbersMatch(GetReflectivity(), other.GetReflectivity()) &&
           mShadingModel.CompareNoCase(other.mShadingModel.Buffer()) == 0;
}

// --- default-take values -----------------------------------------------------------------

void YMoxMaterial::SetDefaultValues(ETakeChannel first, int count, const double* values, YProperty& property)
{
    // Channel i is found by adding i to the first enumerator, so the three enumerators of a colour
    // must stay consecutive and in red, green, blue order.
    YMoxTakeNode* take = GetDefaultTakeNode();
    // All or nothing: if one curve of the run is missing, none is written and only the property
    // takes the value.
    bool throughCurves = take != nullptr;
    for (int i = 0; i < count && throughCurves; ++i)
        throughCurves = take->GetChannelCurve(static_cast<ETakeChannel>(static_cast<int>(first) + i)) != nullptr;
    if (throughCurves) {
        // A bound curve passes the value on to the property as a float; the
        // property then takes it as given, so that it keeps what a file
        // stored in full.
        for (int i = 0; i < count; ++i)
            take->GetChannelCurve(static_cast<ETakeChannel>(static_cast<int>(first) + i))
                ->SetValue(static_cast<float>(values[i]));
    }
    if (count == 1) {
        (void)property.SetDouble(values[0]);
        return;
    }
    // Reads three values, so any count other than 1 has to be 3.
    const YMoxColor color(values[0], values[1], values[2]);
    (void)property.SetValue(&color, 0, YTime());
}

void YMoxMaterial::GetDefaultValues(ETakeChannel first, int count, double* values, YProperty& property) const
{
    if (count == 1) {
        values[0] = property.GetDouble();
    } else {
        YMoxColor color(0.0, 0.0, 0.0);
        property.GetValue(&color, 0, YTime());
        for (int i = 0; i < count; ++i)
            values[i] = color[i];
    }
    // Each curve found replaces its own component, and a missing one leaves the property's value
    // there. Curve values are floats, so 0.3 stored through a setter comes back as about
    // 0.30000001, although the property holds 0.3.
    if (YMoxTakeNode* take = GetDefaultTakeNode())
        for (int i = 0; i < count; ++i)
            if (const YFCurve* curve = take->GetChannelCurve(static_cast<ETakeChannel>(static_cast<int>(first) + i)))
                values[i] = static_cast<double>(curve->GetValue());
}

void YMoxMaterial::SetDefaultColor(ETakeChannel first, YProperty& property, double red, double green, double blue)
{
    const double values[3] = {red, green, blue};
    SetDefaultValues(first, 3, values, property);
}

YMoxColor YMoxMaterial::GetDefaultColor(ETakeChannel first, YProperty& property) const
{
    // Needs no starting values, because GetDefaultValues fills all three from the property before
    // it looks at the curves.
    double values[3];
    GetDefaultValues(first, 3, values, property);
    return YMoxColor(values[0], values[1], values[2]);
}

void YMoxMaterial::SetDefaultNumber(ETakeChannel channel, YProperty& property, double value)
{
    SetDefaultValues(channel, 1, &value, property);
}

double YMoxMaterial::GetDefaultNumber(ETakeChannel channel, YProperty& property) const
{
    double value = 0.0;
    GetDefaultValues(channel, 1, &value, property);
    return value;
}

// Colour components are stored as given, here and in the three setters below; only opacity,
// shininess and reflectivity are clamped.
void YMoxMaterial::SetDefaultEmissive(double red, double green, double blue)
{
    SetDefaultColor(ETakeChannel::eMaterialEmissiveR, mProperties->mEmissive, red, green, blue);
}

void YMoxMaterial::SetDefaultAmbient(double red, double green, double blue)
{
    SetDefaultColor(ETakeChannel::eMaterialAmbientR, mProperties->mAmbient, red, green, blue);
}

void YMoxMaterial::SetDefaultDiffuse(double red, double green, double blue)
{
    SetDefaultColor(ETakeChannel::eMaterialDiffuseR, mProperties->mDiffuse, red, green, blue);
}

void YMoxMaterial::SetDefaultSpecular(double red, double green, double blue)
{
    SetDefaultColor(ETakeChannel::eMaterialSpecularR, mProperties->mSpecular, red, green, blue);
}

YMoxColor YMoxMaterial::GetDefaultEmissive() const
{
    return GetDefaultColor(ETakeChannel::eMaterialEmissiveR, mProperties->mEmissive);
}

YMoxColor YMoxMaterial::GetDefaultAmbient() const
{
    return GetDefaultColor(ETakeChannel::eMaterialAmbientR, mProperties->mAmbient);
}

YMoxColor YMoxMaterial::GetDefaultDiffuse() const
{
    return GetDefaultColor(ETakeChannel::eMaterialDiffuseR, mProperties->mDiffuse);
}

YMoxColor YMoxMaterial::GetDefaultSpecular() const
{
    return GetDefaultColor(ETakeChannel::eMaterialSpecularR, mProperties->mSpecular);
}

void YMoxMaterial::SetDefaultOpacity(double opacity)
{
    SetDefaultNumber(ETakeChannel::eMaterialOpacity, mProperties->mOpacity, ClampUnit(opacity));
}

double YMoxMaterial::GetOpacity() const
{
    // Not clamped on the way out: a curve set directly to 1.5 is answered as 1.5.
    return GetDefaultNumber(ETakeChannel::eMaterialOpacity, mProperties->mOpacity);
}

void YMoxMaterial::SetDefaultShininess(double shininess)
{
    // Clamping comes before scaling, so the stored value stays within 0..128: 0.5 is stored as 64,
    // and 2 as 128.
    SetDefaultNumber(ETakeChannel::eMaterialShininess, mProperties->mShininess,
                     ClampUnit(shininess) * kShininessScale);
}

double YMoxMaterial::GetShininess() const
{
    // Undoes the scale before clamping, so 64 reads as 0.5, and a curve holding 200 gives 1.5625
    // and reads as 1.
    return ClampUnit(GetDefaultNumber(ETakeChannel::eMaterialShininess, mProperties->mShininess) / kShininessScale);
}

void YMoxMaterial::SetDefaultReflectivity(double reflectivity)
{
    SetDefaultNumber(ETakeChannel::eMaterialReflectivity, mProperties->mReflectivity, ClampUnit(reflectivity));
}

double YMoxMaterial::GetReflectivity() const
{
    // Like opacity, answers the curve's value without clamping it.
    return GetDefaultNumber(ETakeChannel::eMaterialReflectivity, mProperties->mReflectivity);
}
