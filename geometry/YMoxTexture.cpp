/*
 * Implements a texture whose state is split between its own members, a property set and the curves
 * of its default take. Construction makes the property set, then the default take, then writes the
 * defaults; the setters for translation, rotation, scaling and alpha write both a curve and a
 * property. Connections drive the rest: the set's first source supplies the clip that file names
 * are passed on to, and connecting the set to a scene node registers texture and clip there.
 * Lookup tables translate between the texture's own codes and the values shown as properties.
 */
#include "geometry/YMoxTexture.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "geometry/YGeometrySceneLinks.h"
#include "geometry/YMoxVideo.h"
#include "object/YDataType.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/attributes/YMoxAttributeProperties.h"

Y_CLASS_IMPLEMENT_EXPLICIT(YMoxTextureProperties, YMoxPropertyHandler)

namespace {

const char* const kTextureErrors[] = {"Take node error"};

// The position in each list is the stored enum value, so reordering or inserting a text changes
// the meaning of stored values and breaks the mapping tables below.
constexpr const char* kTypeUseTexts[] = {"Color",     "Spherical Reflection Map", "Sphere Map",
                                         "Shadow Map", "Light Map",                "Bump Map (NormalMap)"};
constexpr const char* kBlendModeTexts[] = {"Translucent", "Additive", "Modulate", "Modulate2"};
constexpr const char* kMappingTypeTexts[] = {"UV",          "Z",          "X",         "Y",   "Spherical", "Cylindrical",
                                             "Environment", "Projection", "Box",       "Face", "None"};
constexpr const char* kWrapModeTexts[] = {"Repeat", "Clamp"};

// One row ties a property name to its texts; count is the exclusive upper bound for a value.
struct EnumTexts {
    const char* property;
    const char* const* texts;
    int count;
};
// The names must equal those given in AddPlainProperties and in the set's label functions, because
// rows are found by comparing strings. Both wrap directions share one list.
constexpr EnumTexts kEnumTexts[] = {
    {"TextureTypeUse", kTypeUseTexts, static_cast<int>(std::size(kTypeUseTexts))},
    {"CurrentTextureBlendMode", kBlendModeTexts, static_cast<int>(std::size(kBlendModeTexts))},
    {"CurrentMappingType", kMappingTypeTexts, static_cast<int>(std::size(kMappingTypeTexts))},
    {"WrapModeU", kWrapModeTexts, static_cast<int>(std::size(kWrapModeTexts))},
    {"WrapModeV", kWrapModeTexts, static_cast<int>(std::size(kWrapModeTexts))},
};

// Mapping type (index) to "CurrentMappingType"; -1: by the planar normal.
constexpr int kShownMappingTypes[] = {10, -1, 4, 5, 8, 9, 0, 6};
// Planar normal (X, Y, Z) to "CurrentMappingType".
constexpr int kShownPlanarMappingTypes[] = {2, 3, 1};
// Texture use to "TextureTypeUse"; the table is its own inverse.
constexpr int kTypeUseOfUse[] = {0, 3, 4, 1, 2, 5};

// N is deduced from the table, so the range check follows the table when an entry is added. For
// kShownMappingTypes, index 4 gives 8 ("Box"), while -1 or 8 gives the fallback.
template <size_t N>
int ValueAt(const int (&table)[N], int index, int otherwise)
{
    return index >= 0 && index < static_cast<int>(N) ? table[index] : otherwise;
}

// The texture's channels: name, data type, layer type, key-less value.
struct TextureChannel {
    const char* name;
    const char* dataType;
    int layerType;
    double value;
};
// The last column is the start value of each axis: 0 leaves translation and rotation neutral, 1
// does so for scaling. InitDefaults writes the same numbers.
constexpr TextureChannel kVectorChannels[] = {
    {"Translation", "Translation", YFCurveNode::eLayerAdditive, 0.0},
    {"Rotation", "Rotation", YFCurveNode::eLayerRotation, 0.0},
    {"Scaling", "Scaling", YFCurveNode::eLayerScaling, 1.0},
};
constexpr const char* kAxisNames[] = {"X", "Y", "Z"};

// Trailing digits and blanks cut: "Wood 2" and "Wood1" both give "Wood".
size_t NameStem(const YString& name)
{
    size_t length = static_cast<size_t>(name.GetLen());
    const char* text = name.Buffer();
    // Stops at the first character from the end that is neither digit nor blank, so digits inside
    // a name stay: "Map2b 10" keeps "Map2b". A name of digits alone is cut to length 0.
    while (length > 0) {
        const char c = text[length - 1];
        if (!(c >= '0' && c <= '9') && c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f')
            break;
        --length;
    }
    return length;
}

// The lengths are compared first, so memcmp reads no further than either stem. Two names made only
// of digits and blanks match, since both stems are empty.
bool StemsMatch(const YString& a, const YString& b)
{
    const size_t length = NameStem(a);
    return length == NameStem(b) && std::memcmp(a.Buffer(), b.Buffer(), length) == 0;
}

} // namespace

// The first row with the property's name decides; a value outside its list gives null rather than
// moving on to another row. "WrapModeU" with 1 gives "Clamp", with 2 null.
const char* GetTexturePropertyText(const char* property, int value)
{
    if (!property)
        return nullptr;
    for (const EnumTexts& row : kEnumTexts)
        if (std::strcmp(row.property, property) == 0)
            return value >= 0 && value < row.count ? row.texts[value] : nullptr;
    return nullptr;
}

// An unknown type falls back to 10 ("None"). The -1 for planar comes from the table itself and
// tells the caller to ask the normal instead.
int GetShownMappingType(int mappingType) { return ValueAt(kShownMappingTypes, mappingType, 10); }
int GetShownPlanarMappingType(int normal) { return ValueAt(kShownPlanarMappingTypes, normal, -1); }
// Use 1 becomes 3 ("Shadow Map") and 3 becomes 1, so the same table serves both directions. A new
// entry must keep that symmetry, or GetTextureUse no longer returns what SetTextureUse was given.
int GetTextureTypeUseOfUse(int use) { return ValueAt(kTypeUseOfUse, use, 0); }
int GetTextureUseOfTypeUse(int typeUse) { return ValueAt(kTypeUseOfUse, typeUse, 0); }

// --- YMoxTextureProperties ------------------------------------------------------------

YMoxTextureProperties::YMoxTextureProperties(YMoxTexture* owner) : mOwner(owner)
{
    // The creation order is the order of the set's list, so the animatable properties come before
    // the plain ones and the video list last.
    mTranslation = CreateAnimatable("Translation", "Vector");
    mRotation = CreateAnimatable("Rotation", "Vector");
    mScaling = CreateAnimatable("Scaling", "Vector");
    mAlpha = CreateAnimatable("Texture alpha", "Number");
    AddPlainProperties();
    AddVideoList();
}

YMoxTextureProperties::~YMoxTextureProperties() = default;

// May return null; the pointer is then kept as null, and the code that uses these four properties
// checks for that.
YProperty* YMoxTextureProperties::CreateAnimatable(const char* name, const char* dataTypeName)
{
    const YDataType* type = YDataType::Find(dataTypeName);
    YProperty* property = CreateProperty(name, YDataType::GetPropertyType(type), type, true, false, nullptr);
    if (property)
        property->ModifyFlag(YProperty::kAnimated, true);
    return property;
}

// Each call ties a member to its getter and setter under a property name. The enum properties also
// get a label function as user data, which turns a value into its text by way of
// GetTexturePropertyText.
void YMoxTextureProperties::AddPlainProperties()
{
    using Set = YMoxTextureProperties;
    AddAttributeProperty<&Set::GetTextureTypeUse, &Set::SetTextureTypeUse>(this, mTextureTypeUse, "TextureTypeUse");
    mTextureTypeUse.GetDefinition().SetUserData(MakePropertyLabelFunction<&Set::TypeUseText>());
    AddAttributeProperty<&Set::GetBlendMode, &Set::SetBlendMode>(this, mBlendMode, "CurrentTextureBlendMode");
    mBlendMode.GetDefinition().SetUserData(MakePropertyLabelFunction<&Set::BlendModeText>());
    AddAttributeProperty<&Set::GetUseMaterial, &Set::SetUseMaterial>(this, mUseMaterial, "UseMaterial");
    AddAttributeProperty<&Set::GetUseMipMap, &Set::SetUseMipMap>(this, mUseMipMap, "UseMipMap");
    AddAttributeProperty<&Set::GetMappingType, &Set::SetMappingType>(this, mMappingType, "CurrentMappingType");
    mMappingType.GetDefinition().SetUserData(MakePropertyLabelFunction<&Set::MappingTypeText>());
    AddAttributeProperty<&Set::GetUVSwap, &Set::SetUVSwap>(this, mUVSwap, "UVSwap");
    AddAttributeProperty<&Set::GetWrapModeU, &Set::SetWrapModeU>(this, mWrapModeU, "WrapModeU");
    mWrapModeU.GetDefinition().SetUserData(MakePropertyLabelFunction<&Set::WrapModeText>());
    AddAttributeProperty<&Set::GetWrapModeV, &Set::SetWrapModeV>(this, mWrapModeV, "WrapModeV");
    mWrapModeV.GetDefinition().SetUserData(MakePropertyLabelFunction<&Set::WrapModeText>());
    AddAttributeProperty<&Set::GetRotationPivot, &Set::SetRotationPivot>(this, mRotationPivot,
                                                                          "TextureRotationPivot");
    AddAttributeProperty<&Set::GetScalingPivot, &Set::SetScalingPivot>(this, mScalingPivot, "TextureScalingPivot");
}

void YMoxTextureProperties::AddVideoList()
{
    mVideoProperty.Bind("VideoProperty", this);
    // A member of the set, which the set's list does not release.
    mVideoProperty.ModifyDefinitionFlag(YPropertyDef::kSeparateObject, false);
    mVideoProperty.ModifyDefinitionFlag(YPropertyDef::kListKind | YPropertyDef::kObjectList, true);
    // The list is declared to hold property sets of this same class.
    mVideoProperty.SetClass(1, StaticClassId());
    // All three connection-side bits are cleared before one is put back, so the plug accepts
    // sources only, while its unrelated flags keep their state.
    constexpr uint32_t kSideBits = YPlug::kAcceptsSources | YPlug::kAcceptsDestinations | YPlug::kOneWayDestination;
    mVideoProperty.YPlug::SetFlags((mVideoProperty.YPlug::GetFlags() & ~kSideBits) | YPlug::kAcceptsSources);
    (void)AddProperty(&mVideoProperty);
}

// The owner holds the take nodes, so the change of a user property is handed to it; a set without
// an owner ignores it.
void YMoxTextureProperties::UserPropertyChanged(YMoxUserProperty* userProperty)
{
    if (mOwner)
        mOwner->UpdateChannelDefaults(userProperty);
}

bool YMoxTextureProperties::ForwardConnectRequest(const YPlugChain* chain, int event, YPlug* plug, int index,
                                                  YPlug* peer, int connectionType, YPlug* extra)
{
    // The source of a connection hears it made as the destination's side.
    if (event == kEventAfterConnectDestination && plug == this && mOwner)
        if (YMoxSceneRegistry* registry = GetNodeSceneRegistry(peer)) {
            // The lookup goes by name and keeps a second connection into the same scene from
            // listing the texture again. The clip is offered to the registry in either case, since
            // it may have been connected after the texture was listed.
            if (!registry->FindTexture(mOwner->GetName()))
                (void)registry->AddTexture(mOwner);
            mOwner->RegisterVideoIn(*registry);
        }
    // The request goes on to the base in every case, and the base's answer is the result; the
    // registration above never blocks a connection.
    return YMoxPropertyHandler::ForwardConnectRequest(chain, event, plug, index, peer, connectionType, extra);
}

// --- YMoxTexture: life cycle -------------------------------------------------------------

YError& YMoxTexture::GetError()
{
    // One per thread: each thread's manager makes and uses its own objects.
    static thread_local YError error(kTextureErrors, static_cast<int>(std::size(kTextureErrors)));
    return error;
}

YMoxTexture::YMoxTexture(YMoxObjectManager* manager, const char* name)
    : YMoxTakeNodeContainer(manager, name, &GetError()), mProperties(new YMoxTextureProperties(this))
{
    // The default take has to exist before InitDefaults runs, because the value setters skip the
    // curves when there is no take and would fill only the properties.
    InitDefaultTakeNode();
    InitDefaults();
}

YMoxTexture::~YMoxTexture() = default;

// The class check comes before the cast, so any plug may be passed, null included. The result is
// also null for a property set made without an owner.
YMoxTexture* YMoxTexture::FromPlug(YPlug* plug)
{
    if (!plug || !plug->IsA(YMoxTextureProperties::StaticClassId()))
        return nullptr;
    return static_cast<YMoxTextureProperties*>(plug)->GetOwner();
}

void YMoxTexture::InitDefaults()
{
    mReserved[0] = mReserved[1] = 1;
    mAlphaSource = 0;
    SetStoredCropping(0, 0, 0, 0);
    SetDefaultT(YVector4(0.0, 0.0, 0.0, 1.0));
    SetDefaultR(YVector4(0.0, 0.0, 0.0, 1.0));
    SetDefaultS(YVector4(1.0, 1.0, 1.0, 1.0));
    SetDefaultAlpha(1.0);
    // Written directly, because SetMappingType would also set "CurrentMappingType" to 0 ("UV").
    mMappingType = eMoxMappingUV;
    mPlanarNormal = 0;
    mProperties->SetUseMaterial(false);
    mProperties->SetUVSwap(false);
    mTextureTypeName = YString("TextureVideoClip");
    mModelUVScaling.Set(1.0, 1.0);
    mModelUVTranslation.Set(0.0, 0.0);
    // These values read "Color", "Additive" and "Repeat" in the text lists above.
    mProperties->SetTextureTypeUse(EMoxTextureTypeUse(0));
    mProperties->SetBlendMode(EMoxTextureBlendMode(1));
    mProperties->SetWrapModeU(EMoxTextureWrapMode(0));
    mProperties->SetWrapModeV(EMoxTextureWrapMode(0));
}

void YMoxTexture::Reset()
{
    // Resetting the takes comes first, so that the defaults are written into the curves of the new
    // default take and not into ones about to be dropped.
    ResetTakeNodes();
    InitDefaults();
}

// Builds ten value channels under the take's root: X, Y and Z below each of three vector nodes,
// and "Alpha" directly below the root. The data type and layer type sit on the vector node, so its
// axes are made with none of their own.
void YMoxTexture::CreateTakeNodeChannels(YMoxTakeNode* takeNode)
{
    YFCurveNode* root = takeNode->GetCurveNode();
    for (const TextureChannel& row : kVectorChannels) {
        YFCurveNode* vector = YFCurveNode::Create(row.name, YDataType::Find(row.dataType), row.layerType);
        for (int i = 0; i < 3; ++i)
            vector->AddChild(MakeValueChannel(kAxisNames[i], nullptr, 0, row.value, kAxisChannelColors[i]));
        root->AddChild(vector);
    }
    root->AddChild(
        MakeValueChannel("Alpha", YDataType::Find("Number"), YFCurveNode::eLayerAdditive, 1.0, kNumberChannelColor));
}

// --- files and names ---------------------------------------------------------------------

YMoxVideo* YMoxTexture::GetVideo() const
{
    YMoxTextureProperties* set = mProperties.get();
    YObject* source = set->GetSrcCount() > 0 ? YObject::FromPlug(set->GetSrc(0)) : nullptr;
    if (!source || !source->IsA(YMoxVideoProperties::StaticClassId()))
        return nullptr;
    return static_cast<YMoxVideoProperties*>(source)->GetOwner();
}

void YMoxTexture::RegisterVideoIn(YMoxSceneRegistry& registry) const
{
    YMoxVideo* video = GetVideo();
    if (video && registry.GetUseCount(video) == 0)
        (void)registry.AddVideo(video);
}

bool YMoxTexture::SetFileName(const char* name)
{
    if (!name || !*name)
        return false;
    // Stored before it is passed on, since PassFileNameToVideo reads the member.
    mFileName = YString(name);
    PassFileNameToVideo();
    return true;
}

void YMoxTexture::PassFileNameToVideo()
{
    YMoxVideo* video = GetVideo();
    const char* theirs = video ? video->GetFileName() : nullptr;
    // The clip may store the name back into the textures it feeds, this one included, so it gets
    // the buffer of a temporary copy that stays valid while mFileName is reassigned. Skipping
    // equal names keeps the two from calling each other without end. An empty name is not passed,
    // and the clip keeps its own.
    if (video && !mFileName.IsEmpty() && !(theirs && mFileName == theirs))
        (void)video->SetFileName(YString(mFileName).Buffer());
}

bool YMoxTexture::SetRelativeFileName(const char* name)
{
    if (!name || !*name)
        return false;
    mRelativeFileName = YString(name);
    PassRelativeFileNameToVideo();
    return true;
}

void YMoxTexture::PassRelativeFileNameToVideo()
{
    YMoxVideo* video = GetVideo();
    // Same rules as for the file name: a copy is passed, and only when it is non-empty and differs
    // from the clip's.
    if (video && !mRelativeFileName.IsEmpty() && !(mRelativeFileName == video->GetRelativeFileName()))
        (void)video->SetRelativeFileName(YString(mRelativeFileName).Buffer());
}

// --- placement and use -------------------------------------------------------------------

void YMoxTexture::SetCropping(int a, int b, int c, int d) { SetStoredCropping(a, c, b, d); }

// SetCropping(1, 2, 3, 4) arrives here as 1, 3, 2, 4, so GetCropping2 then gives 3.
void YMoxTexture::SetStoredCropping(int c1, int c2, int c3, int c4)
{
    mCropping[0] = c1;
    mCropping[1] = c2;
    mCropping[2] = c3;
    mCropping[3] = c4;
}

// Type 3 shows as 5 ("Cylindrical"); planar with normal 1 shows as 3 ("Y"). The type is stored as
// given even when it is outside the table, where it shows as "None".
void YMoxTexture::SetMappingType(int type)
{
    mMappingType = type;
    const int shown = type == eMoxMappingPlanar ? GetShownPlanarMappingType(mPlanarNormal) : GetShownMappingType(type);
    // A planar mapping with a normal outside 0 to 2 has no shown value, so "CurrentMappingType"
    // keeps its previous one.
    if (shown >= 0)
        mProperties->SetMappingType(EMoxTextureMappingType(shown));
}

void YMoxTexture::SetPlanarMappingNormal(int normal)
{
    mPlanarNormal = normal;
    // Runs the mapping again so the shown value follows the new normal. Normal and type can
    // therefore be set in either order with the same outcome.
    if (mMappingType == eMoxMappingPlanar)
        SetMappingType(eMoxMappingPlanar);
}

void YMoxTexture::SetTextureUse(int use) { mProperties->SetTextureTypeUse(EMoxTextureTypeUse(GetTextureTypeUseOfUse(use))); }

int YMoxTexture::GetTextureUse() const { return GetTextureUseOfTypeUse(mProperties->GetTextureTypeUse()); }

// The values are not checked against the range: anything but 0 or 1 is stored as it is and has no
// text.
void YMoxTexture::SetWrapMode(int u, int v)
{
    mProperties->SetWrapModeU(EMoxTextureWrapMode(u));
    mProperties->SetWrapModeV(EMoxTextureWrapMode(v));
}

void YMoxTexture::SetBlendMode(int mode) { mProperties->SetBlendMode(EMoxTextureBlendMode(mode)); }

int YMoxTexture::GetBlendMode() const { return mProperties->mBlendMode.Get(); }

// --- default-take values -----------------------------------------------------------------

void YMoxTexture::SetDefaultVector(ETakeChannel first, YProperty* property, const YVector4& value)
{
    // Relies on the X, Y and Z channels being consecutive in ETakeChannel. A missing take or curve
    // is skipped and the property is still written.
    if (YMoxTakeNode* take = GetDefaultTakeNode())
        for (int i = 0; i < 3; ++i)
            if (YFCurve* curve = take->GetChannelCurve(static_cast<ETakeChannel>(static_cast<int>(first) + i)))
                curve->SetValue(static_cast<float>(value[i]));
    if (property) {
        // The caller's fourth component is dropped: the property always receives 1.
        const YVector4 stored(value.x, value.y, value.z, 1.0);
        (void)property->SetValue(&stored, 0, YTime());
    }
}

// The property is read first and the curves then overwrite it axis by axis, so an axis without a
// curve still has a value. As curves hold floats, 0.1 set through SetDefaultT comes back as about
// 0.1000000015.
YVector4 YMoxTexture::GetDefaultVector(ETakeChannel first, YProperty* property) const
{
    YVector4 value(0.0, 0.0, 0.0, 1.0);
    if (property)
        property->GetValue(&value, 0, YTime());
    if (YMoxTakeNode* take = GetDefaultTakeNode())
        for (int i = 0; i < 3; ++i)
            if (const YFCurve* curve = take->GetChannelCurve(static_cast<ETakeChannel>(static_cast<int>(first) + i)))
                value[i] = static_cast<double>(curve->GetValue());
    // Sets the fourth component to 1 again, as the property may have supplied another value.
    return YVector4(value.x, value.y, value.z, 1.0);
}

// Names the X channel only; SetDefaultVector counts on from it to Y and Z.
void YMoxTexture::SetDefaultT(const YVector4& value)
{
    SetDefaultVector(ETakeChannel::eTextureTranslationX, mProperties->GetTranslationProperty(), value);
}

void YMoxTexture::SetDefaultR(const YVector4& value)
{
    SetDefaultVector(ETakeChannel::eTextureRotationX, mProperties->GetRotationProperty(), value);
}

void YMoxTexture::SetDefaultS(const YVector4& value)
{
    SetDefaultVector(ETakeChannel::eTextureScalingX, mProperties->GetScalingProperty(), value);
}

YVector4 YMoxTexture::GetDefaultT() const
{
    return GetDefaultVector(ETakeChannel::eTextureTranslationX, mProperties->GetTranslationProperty());
}

YVector4 YMoxTexture::GetDefaultR() const
{
    return GetDefaultVector(ETakeChannel::eTextureRotationX, mProperties->GetRotationProperty());
}

YVector4 YMoxTexture::GetDefaultS() const
{
    return GetDefaultVector(ETakeChannel::eTextureScalingX, mProperties->GetScalingProperty());
}

// The curve gets the value rounded to float, the property the full double.
void YMoxTexture::SetDefaultAlpha(double alpha)
{
    if (YMoxTakeNode* take = GetDefaultTakeNode())
        if (YFCurve* curve = take->GetChannelCurve(ETakeChannel::eTextureAlpha))
            curve->SetValue(static_cast<float>(alpha));
    if (YProperty* property = mProperties->GetAlphaProperty())
        (void)property->SetDouble(alpha);
}

// Unlike the vectors, alpha never consults the curve, so a change made to the curve alone does not
// show here. Without the property the result is 0.
double YMoxTexture::GetDefaultAlpha() const
{
    YProperty* property = mProperties->GetAlphaProperty();
    return property ? property->GetDouble() : 0.0;
}

// --- copy and comparison -----------------------------------------------------------------

YMoxTexture& YMoxTexture::Copy(const YMoxTexture& other)
{
    if (&other == this)
        return *this;
    // Brings the curves over; CopySettings later writes only the properties, so both steps are
    // needed for a full copy.
    CopyTakeNodes(&other);
    // Empty names are copied too, and a name passes to this texture's clip.
    mFileName = other.mFileName;
    // The name goes to the clip feeding this texture, not to the other's; no connection is made
    // here.
    PassFileNameToVideo();
    mRelativeFileName = other.mRelativeFileName;
    PassRelativeFileNameToVideo();
    mMediaName = other.mMediaName;
    CopySettings(other);
    return *this;
}

void YMoxTexture::CopySettings(const YMoxTexture& other)
{
    YMoxTextureProperties& to = *mProperties;
    const YMoxTextureProperties& from = *other.mProperties;
    std::copy(std::begin(other.mReserved), std::end(other.mReserved), mReserved);
    std::copy(std::begin(other.mCropping), std::end(other.mCropping), mCropping);
    mAlphaSource = other.mAlphaSource;
    mMappingType = other.mMappingType;
    mPlanarNormal = other.mPlanarNormal;
    mTextureTypeName = other.mTextureTypeName;
    mModelUVScaling = other.mModelUVScaling;
    mModelUVTranslation = other.mModelUVTranslation;
    to.SetTextureTypeUse(from.GetTextureTypeUse());
    to.SetBlendMode(from.GetBlendMode());
    to.SetUseMaterial(from.GetUseMaterial());
    to.SetUseMipMap(from.GetUseMipMap());
    // The shown type is copied rather than derived through SetMappingType, because the two can
    // differ: InitDefaults changes one and not the other.
    to.SetMappingType(from.GetMappingType());
    to.SetUVSwap(from.GetUVSwap());
    to.SetWrapModeU(from.GetWrapModeU());
    to.SetWrapModeV(from.GetWrapModeV());
    to.SetRotationPivot(from.GetRotationPivot());
    to.SetScalingPivot(from.GetScalingPivot());
    // The animatable properties hold the exact values the curves round.
    YProperty* const mine[] = {to.mTranslation, to.mRotation, to.mScaling};
    YProperty* const theirs[] = {from.mTranslation, from.mRotation, from.mScaling};
    for (int i = 0; i < 3; ++i) {
        // A property missing on either side is passed over, leaving this texture's value as it
        // was.
        if (!mine[i] || !theirs[i])
            continue;
        YVector4 value(0.0, 0.0, 0.0, 1.0);
        theirs[i]->GetValue(&value, 0, YTime());
        (void)mine[i]->SetValue(&value, 0, YTime());
    }
    if (to.mAlpha && from.mAlpha)
        (void)to.mAlpha->SetDouble(from.mAlpha->GetDouble());
}

bool YMoxTexture::IsSameAs(const YMoxTexture& other) const
{
    const YMoxTextureProperties& a = *mProperties;
    const YMoxTextureProperties& b = *other.mProperties;
    // These come from the default take's curves where they exist, so both sides are compared after
    // the same rounding to float. Alpha is compared from the properties as doubles.
    const YVector4 t = GetDefaultT(), otherT = other.GetDefaultT();
    const YVector4 r = GetDefaultR(), otherR = other.GetDefaultR();
    const YVector4 s = GetDefaultS(), otherS = other.GetDefaultS();
    // Translation and scaling take part with x and y only; SetTranslation and SetScale write a
    // fixed z of 0 and 1. Rotation is compared on all three axes.
    const bool values = NumbersMatch(t.x, otherT.x) && NumbersMatch(t.y, otherT.y) && NumbersMatch(r.x, otherR.x) &&
                        NumbersMatch(r.y, otherR.y) && NumbersMatch(r.z, otherR.z) && NumbersMatch(s.x, otherS.x) &&
                        NumbersMatch(s.y, otherS.y) && NumbersMatch(GetDefaultAlpha(), other.GetDefaultAlpha());
    const bool stored = std::equal(std::begin(mReserved), std::end(mReserved), other.mReserved) &&
                        std::equal(std::begin(mCropping), std::end(mCropping), other.mCropping) &&
                        mAlphaSource == other.mAlphaSource && mMappingType == other.mMappingType &&
                        mPlanarNormal == other.mPlanarNormal;
    const bool use = a.GetUseMaterial() == b.GetUseMaterial() && a.GetTextureTypeUse() == b.GetTextureTypeUse() &&
                     a.GetUVSwap() == b.GetUVSwap() && a.GetBlendMode() == b.GetBlendMode() &&
                     a.GetWrapModeU() == b.GetWrapModeU() && a.GetWrapModeV() == b.GetWrapModeV();
    const bool names = mFileName == other.mFileName && mRelativeFileName == other.mRelativeFileName &&
                       mMediaName == other.mMediaName && mTextureTypeName == other.mTextureTypeName;
    const auto sameUV = [](const YVector2& p, const YVector2& q) {
        return NumbersMatch(p.x, q.x) && NumbersMatch(p.y, q.y);
    };
    // Only the stems of the object names must agree, so "Wood" and "Wood 2" can count as the same
    // texture, while the file, media and type names must be equal in full.
    return StemsMatch(GetName(), other.GetName()) && values && stored && use && names &&
           sameUV(mModelUVScaling, other.mModelUVScaling) && sameUV(mModelUVTranslation, other.mModelUVTranslation);
}
