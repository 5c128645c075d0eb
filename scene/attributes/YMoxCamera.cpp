/*
 * Keeps a camera's settings in its property set and members and, for values that have a channel,
 * also in curves on the take nodes of the node that carries it. When a take node is added, one
 * table drives the creation of the channels; on the default take, the curves are also bound to
 * their properties. From then on the channel setters write both places and the channel getters
 * prefer the default take's curve. Position is not stored here at all: it is the node's local
 * translation and needs a node. Reset fills the settings at construction, and Copy carries over
 * the groups of values it lists.
 */
#include "scene/attributes/YMoxCamera.h"

#include <iterator>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "scene/YMoxObject.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"

namespace {

// The table creates the group under this name and the list of root channels deletes it by the same
// name, so both must keep using this constant.
constexpr const char* kBackgroundColorChannel = "BackgroundColor (Color)";

// The camera's channels on every take node: the group (null: under the
// root), the channel, the key-less value each new take node gets (the
// colour rows take the default take's colour instead), the curve colour,
// the fixed path that reaches the curve, and the property it is bound to
// on the default take (eCount: none).
struct CameraChannel {
    const char* group;
    const char* name;
    float value;
    float color[3];
    ETakeChannel channel;
    ECameraAnimated property;
};
// The rows without a group come first and the colour rows last, in the order red, green, blue:
// TakeNodeAdded tells them apart by row index alone. A new row that is not a colour goes before
// them, and kColorRow moves with it.
constexpr CameraChannel kCameraChannels[] = {
    {nullptr, "FieldOfView", 25.115f, {0.55f, 0.55f, 0.81f}, ETakeChannel::eFieldOfView, ECameraAnimated::eFieldOfView},
    {nullptr, "FieldOfViewX", 40.0f, {0.06f, 0.06f, 0.94f}, ETakeChannel::eFieldOfViewX, ECameraAnimated::eFieldOfViewX},
    {nullptr, "FieldOfViewY", 40.0f, {0.04f, 0.04f, 0.4f}, ETakeChannel::eFieldOfViewY, ECameraAnimated::eFieldOfViewY},
    {nullptr, "OpticalCenterX", 0.0f, {0.5f, 0.88f, 0.73f}, ETakeChannel::eOpticalCenterX,
     ECameraAnimated::eOpticalCenterX},
    {nullptr, "OpticalCenterY", 0.0f, {0.13f, 0.56f, 0.34f}, ETakeChannel::eOpticalCenterY,
     ECameraAnimated::eOpticalCenterY},
    {nullptr, "Roll", 0.0f, {0.13f, 0.18f, 0.4f}, ETakeChannel::eRoll, ECameraAnimated::eRoll},
    {nullptr, "TurnTable", 0.0f, {0.4f, 0.13f, 0.18f}, ETakeChannel::eTurnTable, ECameraAnimated::eTurnTable},
    // No property carries the channel's name, so the colour curves are bound
    // to nothing: they carry values and colours only.
    {kBackgroundColorChannel, "X", 0.0f, {1.0f, 0.0f, 0.0f}, ETakeChannel::eBackgroundColorR, ECameraAnimated::eCount},
    {kBackgroundColorChannel, "Y", 0.0f, {0.0f, 1.0f, 0.0f}, ETakeChannel::eBackgroundColorG, ECameraAnimated::eCount},
    {kBackgroundColorChannel, "Z", 0.0f, {0.0f, 0.0f, 1.0f}, ETakeChannel::eBackgroundColorB, ECameraAnimated::eCount},
};
// TakeNodeAdded subtracts this from the row index to get the colour component, so a wrong value
// here would shift the colours or read past them.
constexpr size_t kColorRow = 7; // the first colour row
// The root's children that the camera owns.
constexpr const char* kCameraRootChannels[] = {"FieldOfView",    "FieldOfViewX", "FieldOfViewY",
                                               "OpticalCenterX", "OpticalCenterY", "Roll",
                                               "TurnTable",      kBackgroundColorChannel};

// Indexed by colour component, 0 red, 1 green and 2 blue, in step with the index operator of
// YMoxColor as the background setter and getter use it.
constexpr ETakeChannel kBackgroundCurves[3] = {ETakeChannel::eBackgroundColorR, ETakeChannel::eBackgroundColorG,
                                               ETakeChannel::eBackgroundColorB};

} // namespace

// The property set is made in the initialiser list because Reset, called from the body, writes
// almost everything through it.
YMoxCamera::YMoxCamera(YMoxObjectManager* manager)
    : YMoxNodeAttribute(manager), mProperties(new YMoxCameraProperties())
{
    Reset();
}

YMoxCamera::~YMoxCamera() = default;

// --- reset and copy -------------------------------------------------------------------------

void YMoxCamera::Reset()
{
    // Goes to the node and is dropped when there is none. With the point of interest at the
    // origin, the camera stands 50 units away from it along negative Z.
    SetPosition(YVector4(0.0, 0.0, -50.0, 1.0));
    mUpVector = YVector4(0.0, 1.0, 0.0, 1.0);
    mPointOfInterest = YVector4(0.0, 0.0, 0.0, 1.0);
    ResetAnimatedValues();
    // The aperture mode and focal length are stored after this call, so the values below stand
    // whatever the format sets. The film size gets no value of its own in Reset.
    SetApertureFormat(4);
    Put(&Set::mApertureMode, eMoxApertureVertical);
    Put(&Set::mNearPlane, 10.0);
    Put(&Set::mFarPlane, 4000.0);
    Put(&Set::mFocalLength, 35.0);
    // An empty name is how "no media" and "no texture" are kept; the two name getters turn it into
    // null.
    mBackgroundMediaName = YString("");
    mBackgroundTextureName = YString("");
    ResetDisplayValues();
    ResetRenderValues();
    // The magnifier values go through the run-time property lookup rather than Put, so a property
    // that was taken out of the set is skipped here without an error.
    SetAnimatedDouble(ECameraAnimated::eMagnifierZoom, 100.0);
    SetAnimatedDouble(ECameraAnimated::eMagnifierX, 50.0);
    SetAnimatedDouble(ECameraAnimated::eMagnifierY, 50.0);
}

// Projection, the animated values up to the picture size.
void YMoxCamera::ResetAnimatedValues()
{
    Put(&Set::mCameraProjectionType, eMoxPerspective);
    SetRoll(0.0);
    // These calls write the properties and not the default take's curves. A default take node
    // added later brings the values of its own table: the field of view then goes from 40 to
    // 25.115, and the X and Y ones from 1 to 40.
    SetAnimatedDouble(ECameraAnimated::eFieldOfView, 40.0);
    SetAnimatedDouble(ECameraAnimated::eFieldOfViewX, 1.0);
    SetAnimatedDouble(ECameraAnimated::eFieldOfViewY, 1.0);
    SetAnimatedDouble(ECameraAnimated::eOpticalCenterX, 0.0);
    SetAnimatedDouble(ECameraAnimated::eOpticalCenterY, 0.0);
    const YMoxColor black(0.0, 0.0, 0.0, 1.0);
    // The colour starts opaque. The alpha given here has no effect on later reads, since
    // GetBackgroundColor answers 1 for it in any case.
    SetAnimatedColor(black);
    SetTurnTable(0.0);
    Put(&Set::mDisplayTurnTableIcon, true);
    SetAnimatedDouble(ECameraAnimated::eMotionBlurIntensity, 1.0);
    Put(&Set::mUseMotionBlur, false);
    Put(&Set::mUseRealTimeMotionBlur, true);
    Put(&Set::mCameraFormat, eMoxCameraFormatCustom);
    Put(&Set::mResolutionMode, eMoxResolutionWindowSize);
    Put(&Set::mAspectW, 320.0);
    Put(&Set::mAspectH, 200.0);
    Put(&Set::mPixelAspectRatio, 1.0);
    Put(&Set::mLockMode, false);
}

// Background, view frustum, display switches and safe area.
void YMoxCamera::ResetDisplayValues()
{
    Put(&Set::mViewFrustumBackPlaneMode, eMoxBackPlaneWhenMedia);
    Put(&Set::mBackgroundMode, eMoxBackground);
    Put(&Set::mForegroundTransparent, true);
    Put(&Set::mBackgroundAlphaTreshold, 0.5);
    Put(&Set::mFitImage, false);
    Put(&Set::mCenter, true);
    Put(&Set::mKeepRatio, true);
    Put(&Set::mCrop, false);
    Put(&Set::mBackPlaneDistance, 100.0);
    Put(&Set::mBackPlaneDistanceMode, eMoxRelativeToInterest);
    Put(&Set::mViewFrustum, true);
    Put(&Set::mViewFrustumNearFarPlane, false);
    Put(&Set::mViewCameraToLookAt, true);
    Put(&Set::mShowGrid, true);
    Put(&Set::mShowAzimut, true);
    Put(&Set::mShowName, true);
    // Settings assigned without Put, such as this one, are plain members of the camera and not
    // properties. GetAnimatableProperties does not report them, and the copy has to assign them
    // one by one.
    mShowInfoOnMoving = true;
    Put(&Set::mShowTimeCode, false);
    Put(&Set::mShowOpticalCenter, false);
    Put(&Set::mDisplaySafeArea, false);
    Put(&Set::mSafeAreaDisplayStyle, eMoxSafeAreaSquare);
    // Four to three, written out to fourteen decimals; a comparison with 4.0 / 3.0 for equality
    // would fail.
    Put(&Set::mSafeAreaAspectRatio, 1.33333333333333);
    mDisplaySafeAreaOnRender = false;
    mShowAudio = false;
    mAudioColor = YMoxColor(0.0, 1.0, 0.0, 1.0);
    Put(&Set::mUseFrameColor, false);
    Put(&Set::mFrameColor, YMoxColor(0.3, 0.3, 0.3, 1.0));
}

// Antialiasing, sampling, depth of field and the magnifier switch.
void YMoxCamera::ResetRenderValues()
{
    Put(&Set::mUseRealTimeDOFAndAA, false);
    Put(&Set::mUseAntialiasing, false);
    Put(&Set::mAntialiasingIntensity, 0.77777);
    // The method and, below, the sampling type are plain members holding bare integers, while the
    // settings around them live in the property set.
    mAntialiasingMethod = 0;
    Put(&Set::mFrameSamplingCount, 7);
    mFrameSamplingType = 1;
    Put(&Set::mUseAccumulationBuffer, false);
    Put(&Set::mUseDepthOfField, false);
    Put(&Set::mFocusSource, eMoxFocusCameraInterest);
    Put(&Set::mFocusDistance, 200.0);
    Put(&Set::mFocusAngle, 3.5);
    Put(&Set::mUse2DMagnifierZoom, false);
}

// Copies values, not connections: nothing here touches takes, keys or the background texture's
// connection. The receiver stays on its own node, and the result is the receiver itself, so calls
// can be chained.
YMoxCamera* YMoxCamera::Copy(const YMoxCamera& other)
{
    mUpVector = other.mUpVector;
    mPointOfInterest = other.mPointOfInterest;
    // Read from the other camera's node and written to this one's. If the other has no node,
    // GetPosition answers four zeros and this camera's node is moved to its local origin; if this
    // one has no node, the position is dropped.
    SetPosition(other.GetPosition());
    // Roll and turntable are read from the other camera's properties, not from its curves, so what
    // is copied is the property value even where a curve holds another.
    SetRoll(other.GetRoll());
    SetTurnTable(other.GetTurnTable());
    CopyPlainValues(other);
    CopyDisplayValues(other);
    return this;
}

// Projection, picture format, planes and film, as stored.
void YMoxCamera::CopyPlainValues(const YMoxCamera& other)
{
    // Put and Peek take a pointer to the member of the set, so each line names its property twice.
    // The two names must agree: a slip between two properties of the same type still compiles.
    Put(&Set::mCameraProjectionType, other.Peek(&Set::mCameraProjectionType));
    Put(&Set::mCameraFormat, other.Peek(&Set::mCameraFormat));
    Put(&Set::mResolutionMode, other.Peek(&Set::mResolutionMode));
    Put(&Set::mAspectW, other.Peek(&Set::mAspectW));
    Put(&Set::mAspectH, other.Peek(&Set::mAspectH));
    Put(&Set::mPixelAspectRatio, other.Peek(&Set::mPixelAspectRatio));
    Put(&Set::mNearPlane, other.Peek(&Set::mNearPlane));
    Put(&Set::mFarPlane, other.Peek(&Set::mFarPlane));
    Put(&Set::mLockMode, other.Peek(&Set::mLockMode));
    // The format index is stored as it is, without SetApertureFormat, and the film width, height
    // and squeeze ratio are copied beside it. A film size that does not belong to the index
    // therefore arrives unchanged.
    Put(&Set::mFilmFormatIndex, other.Peek(&Set::mFilmFormatIndex));
    Put(&Set::mApertureMode, other.Peek(&Set::mApertureMode));
    Put(&Set::mFilmWidth, other.Peek(&Set::mFilmWidth));
    Put(&Set::mFilmHeight, other.Peek(&Set::mFilmHeight));
    Put(&Set::mFilmSqueezeRatio, other.Peek(&Set::mFilmSqueezeRatio));
    Put(&Set::mFocalLength, other.Peek(&Set::mFocalLength));
    mBackgroundMediaName = other.mBackgroundMediaName;
    mBackgroundTextureName = other.mBackgroundTextureName;
}

// Background, frustum, display, colours and rendering, as stored.
void YMoxCamera::CopyDisplayValues(const YMoxCamera& other)
{
    Put(&Set::mViewFrustumBackPlaneMode, other.Peek(&Set::mViewFrustumBackPlaneMode));
    Put(&Set::mBackgroundMode, other.Peek(&Set::mBackgroundMode));
    Put(&Set::mForegroundTransparent, other.Peek(&Set::mForegroundTransparent));
    Put(&Set::mBackgroundAlphaTreshold, other.Peek(&Set::mBackgroundAlphaTreshold));
    Put(&Set::mFitImage, other.Peek(&Set::mFitImage));
    Put(&Set::mCenter, other.Peek(&Set::mCenter));
    Put(&Set::mKeepRatio, other.Peek(&Set::mKeepRatio));
    Put(&Set::mCrop, other.Peek(&Set::mCrop));
    Put(&Set::mBackPlaneDistance, other.Peek(&Set::mBackPlaneDistance));
    Put(&Set::mBackPlaneDistanceMode, other.Peek(&Set::mBackPlaneDistanceMode));
    Put(&Set::mViewFrustum, other.Peek(&Set::mViewFrustum));
    Put(&Set::mViewFrustumNearFarPlane, other.Peek(&Set::mViewFrustumNearFarPlane));
    Put(&Set::mShowGrid, other.Peek(&Set::mShowGrid));
    Put(&Set::mShowAzimut, other.Peek(&Set::mShowAzimut));
    Put(&Set::mShowName, other.Peek(&Set::mShowName));
    mShowInfoOnMoving = other.mShowInfoOnMoving;
    Put(&Set::mShowTimeCode, other.Peek(&Set::mShowTimeCode));
    Put(&Set::mDisplaySafeArea, other.Peek(&Set::mDisplaySafeArea));
    Put(&Set::mSafeAreaDisplayStyle, other.Peek(&Set::mSafeAreaDisplayStyle));
    mDisplaySafeAreaOnRender = other.mDisplaySafeAreaOnRender;
    mShowAudio = other.mShowAudio;
    // The background colour is the one value in this group that also has curves. It goes through
    // the channel setter so that the default take's curves, if there are any, change with the
    // property; a Put would leave them at the old colour.
    SetBackgroundColorChannel(other.GetBackgroundColor());
    mAudioColor = other.mAudioColor;
    Put(&Set::mUseFrameColor, other.Peek(&Set::mUseFrameColor));
    Put(&Set::mFrameColor, other.Peek(&Set::mFrameColor));
    Put(&Set::mUseRealTimeDOFAndAA, other.Peek(&Set::mUseRealTimeDOFAndAA));
    Put(&Set::mUseAntialiasing, other.Peek(&Set::mUseAntialiasing));
    Put(&Set::mAntialiasingIntensity, other.Peek(&Set::mAntialiasingIntensity));
    mAntialiasingMethod = other.mAntialiasingMethod;
    Put(&Set::mFrameSamplingCount, other.Peek(&Set::mFrameSamplingCount));
    mFrameSamplingType = other.mFrameSamplingType;
    Put(&Set::mUseAccumulationBuffer, other.Peek(&Set::mUseAccumulationBuffer));
    Put(&Set::mUseDepthOfField, other.Peek(&Set::mUseDepthOfField));
    Put(&Set::mFocusSource, other.Peek(&Set::mFocusSource));
    Put(&Set::mFocusDistance, other.Peek(&Set::mFocusDistance));
    Put(&Set::mFocusAngle, other.Peek(&Set::mFocusAngle));
}

// --- node attribute ---------------------------------------------------------------------------

void YMoxCamera::TakeNodeAdded(YMoxTakeNode* takeNode)
{
    // The base class hears of a new take node before the camera adds its channels, and of a
    // removed one after the camera has deleted them. The work below takes three passes: find or
    // create the curves, give them values, then give them colours.
    YMoxNodeAttribute::TakeNodeAdded(takeNode);
    // Compared without regard to case, so a take named "default" is bound to the properties as
    // well.
    const bool isDefault = takeNode->GetName().CompareNoCase(YMoxTakeNodeContainer::kDefaultTakeName) == 0;
    YMoxTakeNodeContainer* container = GetNode();
    YFCurveNode* root = takeNode->GetCurveNode();
    YFCurve* curves[std::size(kCameraChannels)];
    for (size_t i = 0; i < std::size(kCameraChannels); ++i) {
        const CameraChannel& row = kCameraChannels[i];
        // The group is requested with false and the channel with true, the latter because its
        // curve is fetched at once. A channel that already exists is reused, but its key-less
        // value and colour are still overwritten further down.
        YFCurveNode* parent = row.group ? root->FindOrCreate(row.group, false) : root;
        curves[i] = parent->FindOrCreate(row.name, true)->GetFCurve();
        // Curves of other takes stay unbound, so filling them leaves the properties alone. The
        // bindings must exist before the values are written, since it is through them that the
        // properties follow.
        if (isDefault && container && row.property != ECameraAnimated::eCount)
            (void)container->BindPropertyToChannel(Animated(row.property), 0, curves[i]);
    }
    // The colour follows the default take's (on the default take itself, the
    // values its curves hold).
    const YMoxColor background = GetBackgroundColorChannel();
    // On the default take the bindings carry these into the properties.
    for (size_t i = 0; i < std::size(kCameraChannels); ++i) {
        // Rows 0 to 6 take the table's value. Row 8, for example, is the green curve: 8 - 7 = 1
        // picks the second component of the background. The colour was read before this loop, so
        // writing one component cannot disturb the next.
        const float value = i < kColorRow ? kCameraChannels[i].value
                                          : static_cast<float>(background[static_cast<int>(i - kColorRow)]);
        curves[i]->SetValue(value);
    }
    for (size_t i = 0; i < std::size(kCameraChannels); ++i)
        curves[i]->SetColor(kCameraChannels[i].color);
}

void YMoxCamera::TakeNodeRemoved(YMoxTakeNode* takeNode)
{
    YFCurveNode* root = takeNode->GetCurveNode();
    // The index is looked up anew for each name, because a deletion can shift the children behind
    // it. X, Y and Z of the background colour are not listed, as they hang below the group that is
    // deleted.
    for (const char* name : kCameraRootChannels)
        root->DeleteChild(root->FindChildByName(name)); // a channel already gone is not found
    YMoxNodeAttribute::TakeNodeRemoved(takeNode);
}

void YMoxCamera::GetAnimatableProperties(std::vector<YProperty*>& properties)
{
    // Appends to the caller's vector without clearing it. The pointers are borrowed from the
    // camera's property set and must not be deleted by the caller.
    for (int i = 0; i < mProperties->GetPropertyCount(); ++i)
        properties.push_back(mProperties->GetProperty(i));
}

YString YMoxCamera::GetTypeName() const { return YString("Camera"); }

YStringList YMoxCamera::GetTypeFlags() const
{
    YStringList flags;
    flags.Add("Camera", 0);
    return flags;
}

// --- position ---------------------------------------------------------------------------------

void YMoxCamera::SetPosition(const YVector4& position)
{
    // Without a node the position is lost, not kept for later: a caller that sets it before
    // attaching the camera has to set it again afterwards.
    if (YMoxNode* node = GetNode())
        node->SetLclTranslation(position);
}

YVector4 YMoxCamera::GetPosition() const
{
    // The answer for a camera without a node is four zeros. The fourth component is then 0, unlike
    // the 1 that Reset passes, so the two can be told apart.
    YVector4 position(0.0, 0.0, 0.0, 0.0);
    if (const YMoxNode* node = GetNode())
        node->GetLclTranslation(position);
    return position;
}

// --- animated values --------------------------------------------------------------------------

YFCurve* YMoxCamera::DefaultCurve(ETakeChannel channel) const
{
    // Answers null at whichever link is missing: the node, its default take node or the channel.
    // Callers treat the three cases alike and fall back on the property. The current take is not
    // consulted, so the channel methods work on the default take even while another is current.
    YMoxNode* node = GetNode();
    YMoxTakeNode* takeNode = node ? node->GetDefaultTakeNode() : nullptr;
    return takeNode ? takeNode->GetChannelCurve(channel) : nullptr;
}

// A run-time property that a user took out of the set reads as 0 and
// takes nothing.
double YMoxCamera::AnimatedDouble(ECameraAnimated which) const
{
    // Looked up on each call and not kept, because the property may have left the set since the
    // last one.
    YProperty* property = Animated(which);
    return property ? property->GetDouble() : 0.0;
}

void YMoxCamera::SetAnimatedDouble(ECameraAnimated which, double value)
{
    if (YProperty* property = Animated(which))
        (void)property->SetDouble(value);
}

void YMoxCamera::SetAnimatedColor(const YMoxColor& color)
{
    // The property receives the colour by address, without type information, so what is passed
    // here has to be the type the property stores. The reading side in GetBackgroundColor has the
    // same condition.
    if (YProperty* property = Animated(ECameraAnimated::eBackgroundColor))
        (void)property->SetValue(&color, 0, YTime());
}

double YMoxCamera::GetChannelValue(ETakeChannel channel, ECameraAnimated property) const
{
    // The curve wins over the property. It holds a float, so with a default take a value set as
    // 0.1 reads back as about 0.10000000149; without one, the property answers.
    if (const YFCurve* curve = DefaultCurve(channel))
        return static_cast<double>(curve->GetValue());
    return AnimatedDouble(property);
}

void YMoxCamera::SetChannelValue(ETakeChannel channel, ECameraAnimated property, double value)
{
    // The property is written first and directly, so the value is kept even when there is no
    // default take. In that case it also keeps its full double precision.
    SetAnimatedDouble(property, value);
    // The binding copies the narrowed value back into the property.
    if (YFCurve* curve = DefaultCurve(channel))
        curve->SetValue(static_cast<float>(value));
}

void YMoxCamera::SetFieldOfView(double value)
{
    // Each pair of channel accessors from here on names the curve and the property of the same
    // quantity. The pair must match the one in kCameraChannels, or the curve written would be
    // bound to a different property.
    SetChannelValue(ETakeChannel::eFieldOfView, ECameraAnimated::eFieldOfView, value);
}
double YMoxCamera::GetFieldOfViewChannel() const
{
    return GetChannelValue(ETakeChannel::eFieldOfView, ECameraAnimated::eFieldOfView);
}
void YMoxCamera::SetFieldOfViewX(double value)
{
    SetChannelValue(ETakeChannel::eFieldOfViewX, ECameraAnimated::eFieldOfViewX, value);
}
double YMoxCamera::GetFieldOfViewX() const
{
    return GetChannelValue(ETakeChannel::eFieldOfViewX, ECameraAnimated::eFieldOfViewX);
}
void YMoxCamera::SetFieldOfViewY(double value)
{
    SetChannelValue(ETakeChannel::eFieldOfViewY, ECameraAnimated::eFieldOfViewY, value);
}
double YMoxCamera::GetFieldOfViewY() const
{
    return GetChannelValue(ETakeChannel::eFieldOfViewY, ECameraAnimated::eFieldOfViewY);
}
void YMoxCamera::SetOpticalCenterX(double value)
{
    SetChannelValue(ETakeChannel::eOpticalCenterX, ECameraAnimated::eOpticalCenterX, value);
}
double YMoxCamera::GetOpticalCenterX() const
{
    return GetChannelValue(ETakeChannel::eOpticalCenterX, ECameraAnimated::eOpticalCenterX);
}
void YMoxCamera::SetOpticalCenterY(double value)
{
    SetChannelValue(ETakeChannel::eOpticalCenterY, ECameraAnimated::eOpticalCenterY, value);
}
double YMoxCamera::GetOpticalCenterY() const
{
    return GetChannelValue(ETakeChannel::eOpticalCenterY, ECameraAnimated::eOpticalCenterY);
}
// The setter changes property and curve together, and GetRollChannel asks the curve first.
void YMoxCamera::SetRollChannel(double value) { SetChannelValue(ETakeChannel::eRoll, ECameraAnimated::eRoll, value); }
double YMoxCamera::GetRollChannel() const { return GetChannelValue(ETakeChannel::eRoll, ECameraAnimated::eRoll); }
// Reads the property alone, without looking at a curve, so it also works on a camera that has no
// node. Copy uses this form.
double YMoxCamera::GetRoll() const { return AnimatedDouble(ECameraAnimated::eRoll); }
void YMoxCamera::SetTurnTableChannel(double value)
{
    SetChannelValue(ETakeChannel::eTurnTable, ECameraAnimated::eTurnTable, value);
}
double YMoxCamera::GetTurnTableChannel() const
{
    return GetChannelValue(ETakeChannel::eTurnTable, ECameraAnimated::eTurnTable);
}
// The property's value, as with GetRoll; GetTurnTableChannel is the one that prefers the curve.
double YMoxCamera::GetTurnTable() const { return AnimatedDouble(ECameraAnimated::eTurnTable); }

void YMoxCamera::SetBackgroundColorChannel(const YMoxColor& color)
{
    // The alpha of the argument is ignored: a colour of 0.2, 0.4, 0.6 with alpha 0.5 is stored
    // with alpha 1.
    const YMoxColor value(color.red, color.green, color.blue, 1.0);
    SetAnimatedColor(value);
    // No binding links these curves to the colour property, so both have to be written here. With
    // the property alone, GetBackgroundColorChannel would go on answering the old colour from the
    // curves.
    for (int i = 0; i < 3; ++i)
        if (YFCurve* curve = DefaultCurve(kBackgroundCurves[i]))
            curve->SetValue(static_cast<float>(color[i]));
}

YMoxColor YMoxCamera::GetBackgroundColorChannel() const
{
    const YMoxColor stored = GetBackgroundColor();
    // Starts from the property and replaces component by component, so a take that lacks one of
    // the three curves still yields a full colour, with the missing part taken from the property.
    double rgb[3] = {stored.red, stored.green, stored.blue};
    for (int i = 0; i < 3; ++i)
        if (const YFCurve* curve = DefaultCurve(kBackgroundCurves[i]))
            rgb[i] = static_cast<double>(curve->GetValue());
    return YMoxColor(rgb[0], rgb[1], rgb[2], 1.0);
}

YMoxColor YMoxCamera::GetBackgroundColor() const
{
    // Opaque black is what remains when the property has been taken out of the set.
    YMoxColor value(0.0, 0.0, 0.0, 1.0);
    if (YProperty* property = Animated(ECameraAnimated::eBackgroundColor))
        property->GetValue(&value, 0, YTime());
    return YMoxColor(value.red, value.green, value.blue, 1.0);
}

// --- plain values -----------------------------------------------------------------------------

void YMoxCamera::SetProjectionType(int type) { PutEnum(&Set::mCameraProjectionType, type); }
// The accessors in this section use the property set alone. No take curve is read or written, so
// these settings do not differ from take to take.
int YMoxCamera::GetProjectionType() const { return Peek(&Set::mCameraProjectionType); }
void YMoxCamera::SetCameraLock(bool on) { Put(&Set::mLockMode, on); }
bool YMoxCamera::GetCameraLock() const { return Peek(&Set::mLockMode); }
void YMoxCamera::SetViewFrustumPlane(int mode) { PutEnum(&Set::mViewFrustumBackPlaneMode, mode); }
int YMoxCamera::GetViewFrustumPlane() const { return Peek(&Set::mViewFrustumBackPlaneMode); }
void YMoxCamera::SetBackgroundMode(int mode) { PutEnum(&Set::mBackgroundMode, mode); }
int YMoxCamera::GetBackgroundMode() const { return Peek(&Set::mBackgroundMode); }
void YMoxCamera::SetForegroundTransparent(bool on) { Put(&Set::mForegroundTransparent, on); }
bool YMoxCamera::GetForegroundTransparent() const { return Peek(&Set::mForegroundTransparent); }
void YMoxCamera::SetBackgroundThreshold(double value) { Put(&Set::mBackgroundAlphaTreshold, value); }
double YMoxCamera::GetBackgroundThreshold() const { return Peek(&Set::mBackgroundAlphaTreshold); }

void YMoxCamera::SetDisplayMode(int flags)
{
    // One bit per switch: 1 fit, 2 centre, 4 keep ratio, 8 crop. All four are written on every
    // call, so a bit left out turns its switch off. Higher bits are dropped: 22, which is 16 + 4 +
    // 2, reads back as 6.
    Put(&Set::mFitImage, (flags & 1) != 0);
    Put(&Set::mCenter, (flags & 2) != 0);
    Put(&Set::mKeepRatio, (flags & 4) != 0);
    Put(&Set::mCrop, (flags & 8) != 0);
}

int YMoxCamera::GetDisplayMode() const
{
    // Rebuilds the flags from the four switches with the same bit values as SetDisplayMode. After
    // Reset, with centre and keep ratio on, the answer is 2 + 4 = 6.
    return (Peek(&Set::mFitImage) ? 1 : 0) | (Peek(&Set::mCenter) ? 2 : 0) | (Peek(&Set::mKeepRatio) ? 4 : 0) |
           (Peek(&Set::mCrop) ? 8 : 0);
}

void YMoxCamera::SetViewFrustumPlaneDistance(double value) { Put(&Set::mBackPlaneDistance, value); }
double YMoxCamera::GetViewFrustumPlaneDistance() const { return Peek(&Set::mBackPlaneDistance); }
void YMoxCamera::SetViewFrustumPlaneDistanceMode(int mode) { PutEnum(&Set::mBackPlaneDistanceMode, mode); }
int YMoxCamera::GetViewFrustumPlaneDistanceMode() const { return Peek(&Set::mBackPlaneDistanceMode); }
void YMoxCamera::SetViewLookAt(bool on) { Put(&Set::mViewCameraToLookAt, on); }
bool YMoxCamera::GetViewLookAt() const { return Peek(&Set::mViewCameraToLookAt); }
void YMoxCamera::SetViewFrustum(bool on) { Put(&Set::mViewFrustumNearFarPlane, on); }
bool YMoxCamera::GetViewFrustum() const { return Peek(&Set::mViewFrustumNearFarPlane); }
void YMoxCamera::SetShowGrid(bool on) { Put(&Set::mShowGrid, on); }
bool YMoxCamera::GetShowGrid() const { return Peek(&Set::mShowGrid); }
void YMoxCamera::SetShowAzimut(bool on) { Put(&Set::mShowAzimut, on); }
bool YMoxCamera::GetShowAzimut() const { return Peek(&Set::mShowAzimut); }
void YMoxCamera::SetShowName(bool on) { Put(&Set::mShowName, on); }
bool YMoxCamera::GetShowName() const { return Peek(&Set::mShowName); }
void YMoxCamera::SetShowTimeCode(bool on) { Put(&Set::mShowTimeCode, on); }
bool YMoxCamera::GetShowTimeCode() const { return Peek(&Set::mShowTimeCode); }
void YMoxCamera::SetDisplaySafeArea(bool on) { Put(&Set::mDisplaySafeArea, on); }
bool YMoxCamera::GetDisplaySafeArea() const { return Peek(&Set::mDisplaySafeArea); }
void YMoxCamera::SetSafeAreaStyle(int style) { PutEnum(&Set::mSafeAreaDisplayStyle, style); }
int YMoxCamera::GetSafeAreaStyle() const { return Peek(&Set::mSafeAreaDisplayStyle); }
void YMoxCamera::SetUseFrameColor(bool on) { Put(&Set::mUseFrameColor, on); }
bool YMoxCamera::GetUseFrameColor() const { return Peek(&Set::mUseFrameColor); }
void YMoxCamera::SetFrameColor(const YMoxColor& color) { Put(&Set::mFrameColor, color); }
YMoxColor YMoxCamera::GetFrameColor() const { return Peek(&Set::mFrameColor); }

void YMoxCamera::SetUseOverSamplingTime(int value)
{
    // The sense is reversed: 0 turns the real-time property on and 1 turns it off. Another value
    // is ignored and leaves the setting as it was.
    if (value == 0 || value == 1)
        Put(&Set::mUseRealTimeDOFAndAA, value == 0);
}

// Undoes the reversal of the setter, so 0 and 1 come back as they were passed. After Reset the
// property is off and the answer is 1.
int YMoxCamera::GetUseOverSamplingTime() const { return Peek(&Set::mUseRealTimeDOFAndAA) ? 0 : 1; }

void YMoxCamera::SetUseAntialiasing(bool on) { Put(&Set::mUseAntialiasing, on); }
bool YMoxCamera::GetUseAntialiasing() const { return Peek(&Set::mUseAntialiasing); }
void YMoxCamera::SetAntialiasingIntensity(double value) { Put(&Set::mAntialiasingIntensity, value); }
double YMoxCamera::GetAntialiasingIntensity() const { return Peek(&Set::mAntialiasingIntensity); }
void YMoxCamera::SetFrameSamplingCount(int count) { Put(&Set::mFrameSamplingCount, count); }
int YMoxCamera::GetFrameSamplingCount() const { return Peek(&Set::mFrameSamplingCount); }
void YMoxCamera::SetUseAccumulationBuffer(bool on) { Put(&Set::mUseAccumulationBuffer, on); }
bool YMoxCamera::GetUseAccumulationBuffer() const { return Peek(&Set::mUseAccumulationBuffer); }
void YMoxCamera::SetUseDepthOfField(bool on) { Put(&Set::mUseDepthOfField, on); }
bool YMoxCamera::GetUseDepthOfField() const { return Peek(&Set::mUseDepthOfField); }
void YMoxCamera::SetFocusSource(int source) { PutEnum(&Set::mFocusSource, source); }
int YMoxCamera::GetFocusSource() const { return Peek(&Set::mFocusSource); }
void YMoxCamera::SetFocusDistance(double value) { Put(&Set::mFocusDistance, value); }
double YMoxCamera::GetFocusDistance() const { return Peek(&Set::mFocusDistance); }
void YMoxCamera::SetFocusAngle(double value) { Put(&Set::mFocusAngle, value); }
double YMoxCamera::GetFocusAngle() const { return Peek(&Set::mFocusAngle); }

// --- names and background texture -----------------------------------------------------------

const char* YMoxCamera::GetBackgroundTextureName() const
{
    // Callers must expect null for an unset name. Otherwise the pointer leads into the camera's
    // own string and should not be kept beyond a change of the name or the camera's life.
    return mBackgroundTextureName.IsEmpty() ? nullptr : mBackgroundTextureName.Buffer();
}

const char* YMoxCamera::GetBackgroundMediaName() const
{
    // Null for an empty name, with the same limit on the pointer's life as for the texture name.
    return mBackgroundMediaName.IsEmpty() ? nullptr : mBackgroundMediaName.Buffer();
}

void YMoxCamera::SetBackgroundTexture(YMoxObject* texture)
{
    // What gets connected are the two property sets: the texture's as source, the node's as
    // target. The camera's own set takes no part, so the call has no effect before the camera is
    // on a node. A null texture changes nothing and leaves existing connections in place.
    YPlug* source = texture ? texture->GetProperties() : nullptr;
    YMoxNode* node = GetNode();
    YPlug* target = node ? node->GetProperties() : nullptr;
    // A texture that is already connected is passed over, so a repeated call does not ask for a
    // second connection.
    if (!source || !target || target->IsConnectedSrc(source))
        return;
    (void)target->ConnectSrc(source, 0);
}
