/*
 * Builds the named property set of a camera and supplies the texts of its enumeration values.
 * Construction does all the registering: settings that are members go through AddPlain or AddEnum,
 * which bind them to a getter and a setter, while the animatable ones are created by data type
 * name and remembered in mAnimated. After that the array has to follow the property list, so
 * OnPropertyListChanged clears a slot when its property leaves. The texts sit in tables indexed by
 * the stored number and reach a property as its label function.
 */
#include "scene/attributes/YMoxCameraProperties.h"

#include <iterator>

#include "object/YDataType.h"

Y_CLASS_IMPLEMENT_EXPLICIT(YMoxCameraProperties, YObject)

namespace {

// The texts of one enumeration, by value; null entries and values past the
// end have none.
template <size_t N>
const char* TextAt(const char* const (&texts)[N], int value)
{
    // N comes from the array itself, so a table can grow without a bound to update. The limit is
    // cast to int because comparing a negative int with size_t would turn it into a huge unsigned
    // number. With the three aperture texts, 2 gives "Vertical" while 3 and -1 give null.
    return value >= 0 && value < static_cast<int>(N) ? texts[value] : nullptr;
}

// In this and the following tables the position is the stored value: entry 3, "Fixed Width
// Resolution", answers for eMoxResolutionFixedWidth. Inserting a text in the middle would rename
// the values after it.
constexpr const char* kResolutionModeNames[] = {"Window Size", "Fixed Ratio", "Fixed Resolution",
                                                "Fixed Width Resolution", "Fixed Height Resolution"};
constexpr const char* kApertureModeNames[] = {"Horizontal & Vertical", "Horizontal", "Vertical"};
// The null holds place 9; without it "Full Screen" would answer for 9 instead of 10.
constexpr const char* kCameraFormatNames[] = {"Custom", "D1 NTSC", "NTSC",    "PAL",     "D1 PAL",     "HD",
                                              "640x480", "320x200", "320x240", nullptr, "Full Screen"};
constexpr const char* kFilmFormatNames[] = {"Custom",
                                            "16mm Theatrical",
                                            "Super 16mm",
                                            "35mm Academy",
                                            "35mm TV Projection",
                                            "35mm Full Aperture",
                                            "35mm 1.85 Projection",
                                            "35mm Anamorphic",
                                            "70mm Projection",
                                            "VistaVision",
                                            "Dynavision",
                                            "Imax"};
constexpr const char* kBackPlaneModeNames[] = {"Disabled", "Always", "When Media"};
constexpr const char* kBackPlaneDistanceModeNames[] = {"Relative to Interest", "Relative to Camera"};
constexpr const char* kBackgroundModeNames[] = {"Background", "Foreground", "Background & Forground"};
constexpr const char* kSafeAreaStyleNames[] = {"Round Safe Area", "Square Safe Area"};
constexpr const char* kProjectionTypeNames[] = {"Perspective", "Orthographic"};
constexpr const char* kFocusSourceNames[] = {"Camera Interest", "Specific Distance"};

} // namespace

// These functions take a plain int, so a stored number outside its enumeration can be passed and
// yields null. The text returned is static and must not be freed. AddEnum takes them as template
// arguments, which fixes their signature.
const char* GetCameraResolutionModeName(int value) { return TextAt(kResolutionModeNames, value); }
const char* GetCameraApertureModeName(int value) { return TextAt(kApertureModeNames, value); }
const char* GetCameraFormatName(int value) { return TextAt(kCameraFormatNames, value); }
const char* GetCameraFilmFormatName(int value) { return TextAt(kFilmFormatNames, value); }
const char* GetCameraViewFrustumBackPlaneModeName(int value) { return TextAt(kBackPlaneModeNames, value); }
const char* GetCameraBackPlaneDistanceModeName(int value) { return TextAt(kBackPlaneDistanceModeNames, value); }
const char* GetCameraBackgroundModeName(int value) { return TextAt(kBackgroundModeNames, value); }
const char* GetCameraSafeAreaStyleName(int value) { return TextAt(kSafeAreaStyleNames, value); }
const char* GetCameraProjectionTypeName(int value) { return TextAt(kProjectionTypeNames, value); }
const char* GetCameraFocusSourceName(int value) { return TextAt(kFocusSourceNames, value); }

template <auto Member>
void YMoxCameraProperties::AddPlain(const char* name)
{
    using Set = YMoxCameraProperties;
    // The member pointer is a template argument, so every member gets its own instance of Stored
    // and Store and no pair has to be written by hand.
    AddAttributeProperty<&Set::Stored<Member>, &Set::Store<Member>>(this, this->*Member, name);
}

template <auto Member, const char* (*Name)(int)>
void YMoxCameraProperties::AddEnum(const char* name)
{
    // AddPlain does the binding and the listing, so an enumeration property takes its place in the
    // list just as a plain one does; only the label function is extra.
    AddPlain<Member>(name);
    // The definition stays shared by the same property of every camera.
    (this->*Member).SetLabelFunction(MakePropertyLabelFunction<&YMoxCameraProperties::Label<Name>>());
}

// The slot comes from the enumerator, not from the order of calls, so GetAnimated still finds the
// right property if the constructor's calls are rearranged.
void YMoxCameraProperties::CreateAnimatableProperty(ECameraAnimated which, const char* name, const char* dataTypeName)
{
    // A property's name and its data type are separate: "FieldOfViewX" and "FieldOfViewY" both use
    // the type "FieldOfView". The type also decides, through GetPropertyType, what kind of
    // property is created.
    const YDataType* type = YDataType::Find(dataTypeName);
    YProperty* property = CreateProperty(name, YDataType::GetPropertyType(type), type, true, false, nullptr);
    if (property)
        property->ModifyFlag(YProperty::kAnimated, true);
    // Stored even when creation failed; the slot is then null, and callers of GetAnimated have to
    // test for it.
    mAnimated[static_cast<int>(which)] = property;
}

bool YMoxCameraProperties::OnPropertyListChanged(int change, YProperty* property, bool owned, intptr_t extra)
{
    // Matching is by address, so a plain member leaving the list changes no slot. The slots are
    // cleared before the base is called, so code run from there already gets null from
    // GetAnimated.
    if (change == kPropertyLeavingList)
        for (YProperty*& animated : mAnimated)
            if (animated == property)
                animated = nullptr;
    return YObject::OnPropertyListChanged(change, property, owned, extra);
}

// The list's order is the order of every walk over the camera's properties.
YMoxCameraProperties::YMoxCameraProperties()
{
    using Set = YMoxCameraProperties;
    using A = ECameraAnimated;
    // The first eight entries are run-time properties, whose list positions 0 to 7 equal their
    // slots. The two numberings part at "DisplayTurnTableIcon", so a list index must not be used
    // as an ECameraAnimated value.
    CreateAnimatableProperty(A::eRoll, "Roll", "Roll");
    CreateAnimatableProperty(A::eFieldOfView, "FieldOfView", "FieldOfView");
    CreateAnimatableProperty(A::eFieldOfViewX, "FieldOfViewX", "FieldOfView");
    CreateAnimatableProperty(A::eFieldOfViewY, "FieldOfViewY", "FieldOfView");
    CreateAnimatableProperty(A::eOpticalCenterX, "OpticalCenterX", "Real");
    CreateAnimatableProperty(A::eOpticalCenterY, "OpticalCenterY", "Real");
    CreateAnimatableProperty(A::eBackgroundColor, "BackgroundColor", "Color");
    CreateAnimatableProperty(A::eTurnTable, "TurnTable", "Real");
    AddPlain<&Set::mDisplayTurnTableIcon>("DisplayTurnTableIcon");
    CreateAnimatableProperty(A::eMotionBlurIntensity, "Motion Blur Intensity", "Real");
    AddPlain<&Set::mUseMotionBlur>("UseMotionBlur");
    AddPlain<&Set::mUseRealTimeMotionBlur>("UseRealTimeMotionBlur");
    AddPlain<&Set::mFocalLength>("FocalLength");
    AddEnum<&Set::mResolutionMode, &GetCameraResolutionModeName>("ResolutionMode");
    AddEnum<&Set::mApertureMode, &GetCameraApertureModeName>("ApertureMode");
    AddEnum<&Set::mCameraFormat, &GetCameraFormatName>("CameraFormat");
    AddPlain<&Set::mAspectW>("AspectW");
    AddPlain<&Set::mAspectH>("AspectH");
    AddPlain<&Set::mPixelAspectRatio>("PixelAspectRatio");
    AddPlain<&Set::mUseFrameColor>("UseFrameColor");
    AddPlain<&Set::mFrameColor>("FrameColor");
    AddPlain<&Set::mShowName>("ShowName");
    AddPlain<&Set::mShowGrid>("ShowGrid");
    AddPlain<&Set::mShowOpticalCenter>("ShowOpticalCenter");
    AddPlain<&Set::mShowAzimut>("ShowAzimut");
    AddPlain<&Set::mShowTimeCode>("ShowTimeCode");
    AddPlain<&Set::mNearPlane>("NearPlane");
    AddPlain<&Set::mFarPlane>("FarPlane");
    AddPlain<&Set::mFilmWidth>("FilmWidth");
    AddPlain<&Set::mFilmHeight>("FilmHeight");
    AddPlain<&Set::mFilmAspectRatio>("FilmAspectRatio");
    AddPlain<&Set::mFilmSqueezeRatio>("FilmSqueezeRatio");
    AddEnum<&Set::mFilmFormatIndex, &GetCameraFilmFormatName>("FilmFormatIndex");
    AddPlain<&Set::mViewFrustum>("ViewFrustum");
    AddPlain<&Set::mViewFrustumNearFarPlane>("ViewFrustumNearFarPlane");
    AddEnum<&Set::mViewFrustumBackPlaneMode, &GetCameraViewFrustumBackPlaneModeName>("ViewFrustumBackPlaneMode");
    AddPlain<&Set::mBackPlaneDistance>("BackPlaneDistance");
    AddEnum<&Set::mBackPlaneDistanceMode, &GetCameraBackPlaneDistanceModeName>("BackPlaneDistanceMode");
    AddPlain<&Set::mViewCameraToLookAt>("ViewCameraToLookAt");
    AddPlain<&Set::mLockMode>("LockMode");
    AddPlain<&Set::mLockInterestNavigation>("LockInterestNavigation");
    AddPlain<&Set::mFitImage>("FitImage");
    AddPlain<&Set::mCrop>("Crop");
    AddPlain<&Set::mCenter>("Center");
    AddPlain<&Set::mKeepRatio>("KeepRatio");
    AddEnum<&Set::mBackgroundMode, &GetCameraBackgroundModeName>("BackgroundMode");
    AddPlain<&Set::mBackgroundAlphaTreshold>("BackgroundAlphaTreshold");
    AddPlain<&Set::mForegroundTransparent>("ForegroundTransparent");
    AddPlain<&Set::mDisplaySafeArea>("DisplaySafeArea");
    AddEnum<&Set::mSafeAreaDisplayStyle, &GetCameraSafeAreaStyleName>("SafeAreaDisplayStyle");
    AddPlain<&Set::mSafeAreaAspectRatio>("SafeAreaAspectRatio");
    AddPlain<&Set::mUse2DMagnifierZoom>("Use2DMagnifierZoom");
    // With every property created, this one is entry 52 of the list but slot 9 of mAnimated.
    CreateAnimatableProperty(A::eMagnifierZoom, "2D Magnifier Zoom", "Real");
    CreateAnimatableProperty(A::eMagnifierX, "2D Magnifier X", "Real");
    CreateAnimatableProperty(A::eMagnifierY, "2D Magnifier Y", "Real");
    AddEnum<&Set::mCameraProjectionType, &GetCameraProjectionTypeName>("CameraProjectionType");
    AddPlain<&Set::mUseRealTimeDOFAndAA>("UseRealTimeDOFAndAA");
    AddPlain<&Set::mUseDepthOfField>("UseDepthOfField");
    AddEnum<&Set::mFocusSource, &GetCameraFocusSourceName>("FocusSource");
    AddPlain<&Set::mFocusAngle>("FocusAngle");
    AddPlain<&Set::mFocusDistance>("FocusDistance");
    AddPlain<&Set::mUseAntialiasing>("UseAntialiasing");
    AddPlain<&Set::mAntialiasingIntensity>("AntialiasingIntensity");
    AddPlain<&Set::mUseAccumulationBuffer>("UseAccumulationBuffer");
    AddPlain<&Set::mFrameSamplingCount>("FrameSamplingCount");
}

// The member properties are destroyed before the YObject base, and while the base destructor runs,
// virtual calls no longer reach this class's OnPropertyListChanged.
YMoxCameraProperties::~YMoxCameraProperties() = default;
