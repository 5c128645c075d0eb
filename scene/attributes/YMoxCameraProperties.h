// The property set of a camera attribute (YMoxCamera.h).
//
// YMoxCameraProperties carries every named camera setting as a property:
// 53 plain properties are members of the set, each bound to a getter and a
// setter of the set that read and store the property's own value without
// events or side effects; 12 animatable properties ("Roll",
// "FieldOfView", ..., "2D Magnifier Y") are made at run time by name,
// animated, and owned through the set's property list. The list holds all
// 65 in the order in which the constructor adds them.
//
// The set applies no rule between values: clamps, derived values and
// defaults are the camera's. A freshly built set holds false, 0 and 0.0 in
// every plain value and black in "FrameColor"; the camera's reset gives the
// defaults.
//
// Each enumeration property has a value type of its own and its texts come
// from one naming function (below), kept in the property's definition; the
// texts are static data shared by every camera.
#pragma once

#include <cstdint>

#include "object/YObject.h"
#include "object/YTypedProperty.h"
#include "scene/attributes/YMoxAttributeProperties.h"

class YMoxCamera;

// Values of the camera's enumeration properties; any other value is stored
// too and has no text.
enum EMoxCameraResolutionMode : int32_t {
    eMoxResolutionWindowSize = 0,
    eMoxResolutionFixedRatio = 1,
    eMoxResolutionFixedResolution = 2,
    eMoxResolutionFixedWidth = 3,
    eMoxResolutionFixedHeight = 4,
};
enum EMoxCameraApertureMode : int32_t {
    eMoxApertureHorizontalAndVertical = 0,
    eMoxApertureHorizontal = 1,
    eMoxApertureVertical = 2,
};
// Picture formats: 0 custom, 1 to 8 and 10 presets (9 is none).
enum EMoxCameraFormat : int32_t { eMoxCameraFormatCustom = 0 };
// Film formats: 0 custom, 1 to 11 presets.
enum EMoxCameraFilmFormat : int32_t { eMoxFilmFormatCustom = 0 };
enum EMoxCameraBackPlaneMode : int32_t { eMoxBackPlaneDisabled = 0, eMoxBackPlaneAlways = 1, eMoxBackPlaneWhenMedia = 2 };
enum EMoxCameraBackPlaneDistanceMode : int32_t { eMoxRelativeToInterest = 0, eMoxRelativeToCamera = 1 };
enum EMoxCameraBackgroundMode : int32_t { eMoxBackground = 0, eMoxForeground = 1, eMoxBackgroundAndForeground = 2 };
enum EMoxCameraSafeAreaStyle : int32_t { eMoxSafeAreaRound = 0, eMoxSafeAreaSquare = 1 };
enum EMoxCameraProjectionType : int32_t { eMoxPerspective = 0, eMoxOrthographic = 1 };
enum EMoxCameraFocusSource : int32_t { eMoxFocusCameraInterest = 0, eMoxFocusSpecificDistance = 1 };

// The texts of the enumeration values; null for a value without one.
const char* GetCameraResolutionModeName(int value);
const char* GetCameraApertureModeName(int value);
const char* GetCameraFormatName(int value);
const char* GetCameraFilmFormatName(int value);
const char* GetCameraViewFrustumBackPlaneModeName(int value);
const char* GetCameraBackPlaneDistanceModeName(int value);
const char* GetCameraBackgroundModeName(int value);
const char* GetCameraSafeAreaStyleName(int value);
const char* GetCameraProjectionTypeName(int value);
const char* GetCameraFocusSourceName(int value);

// The run-time properties, in the order in which the set makes them.
enum class ECameraAnimated : int {
    eRoll, eFieldOfView, eFieldOfViewX, eFieldOfViewY, eOpticalCenterX, eOpticalCenterY,
    eBackgroundColor, eTurnTable, eMotionBlurIntensity, eMagnifierZoom, eMagnifierX, eMagnifierY,
    eCount
};

class YMoxCameraProperties : public YObject {
    Y_CLASS_DECLARE(YMoxCameraProperties)

public:
    // The run-time property (owned by the set's list), found once when it is
    // made; null when it could not be made or has left the list since.
    YProperty* GetAnimated(ECameraAnimated which) const { return mAnimated[static_cast<int>(which)]; }

    // Made only by the camera.
    YMoxCameraProperties();
    ~YMoxCameraProperties() override;
    YMoxCameraProperties(const YMoxCameraProperties&) = delete;
    YMoxCameraProperties& operator=(const YMoxCameraProperties&) = delete;

    // A run-time property taken out of the list (removed or destroyed by a
    // user of the set) is forgotten, so that the camera never reaches it.
    bool OnPropertyListChanged(int change, YProperty* property, bool owned, intptr_t extra) override;

private:
    friend class YMoxCamera;

    // The bound getter and setter of the member property: the stored value,
    // read and written without events.
    template <auto Member>
    const auto& Stored() const
    {
        return (this->*Member).GetStored();
    }
    template <auto Member>
    void Store(const typename std::remove_reference_t<decltype(std::declval<YMoxCameraProperties&>().*Member)>::Value&
                   value)
    {
        StoreAttributeProperty(this->*Member, value);
    }
    // Binds the member to its pair and appends it to the list; an
    // enumeration gets its naming function.
    template <auto Member>
    void AddPlain(const char* name);
    template <auto Member, const char* (*Name)(int)>
    void AddEnum(const char* name);
    template <const char* (*Name)(int)>
    const char* Label(int value) const
    {
        return Name(value);
    }
    // A run-time property of the data type named, animatable and animated.
    void CreateAnimatableProperty(ECameraAnimated which, const char* name, const char* dataTypeName);

    YProperty* mAnimated[static_cast<int>(ECameraAnimated::eCount)] = {}; // borrowed: in the set's list

    YTypedProperty<bool> mDisplayTurnTableIcon;
    YTypedProperty<bool> mUseMotionBlur;
    YTypedProperty<bool> mUseRealTimeMotionBlur;
    YTypedProperty<double> mFocalLength;
    YTypedProperty<EMoxCameraResolutionMode> mResolutionMode;
    YTypedProperty<EMoxCameraApertureMode> mApertureMode;
    YTypedProperty<EMoxCameraFormat> mCameraFormat;
    YTypedProperty<double> mAspectW;
    YTypedProperty<double> mAspectH;
    YTypedProperty<double> mPixelAspectRatio;
    YTypedProperty<bool> mUseFrameColor;
    YTypedProperty<YPropertyKind::ColorRGB> mFrameColor;
    YTypedProperty<bool> mShowName;
    YTypedProperty<bool> mShowGrid;
    YTypedProperty<bool> mShowOpticalCenter;
    YTypedProperty<bool> mShowAzimut;
    YTypedProperty<bool> mShowTimeCode;
    YTypedProperty<double> mNearPlane;
    YTypedProperty<double> mFarPlane;
    YTypedProperty<double> mFilmWidth;
    YTypedProperty<double> mFilmHeight;
    YTypedProperty<double> mFilmAspectRatio;
    YTypedProperty<double> mFilmSqueezeRatio;
    YTypedProperty<EMoxCameraFilmFormat> mFilmFormatIndex;
    YTypedProperty<bool> mViewFrustum;
    YTypedProperty<bool> mViewFrustumNearFarPlane;
    YTypedProperty<EMoxCameraBackPlaneMode> mViewFrustumBackPlaneMode;
    YTypedProperty<double> mBackPlaneDistance;
    YTypedProperty<EMoxCameraBackPlaneDistanceMode> mBackPlaneDistanceMode;
    YTypedProperty<bool> mViewCameraToLookAt;
    YTypedProperty<bool> mLockMode;
    YTypedProperty<bool> mLockInterestNavigation;
    YTypedProperty<bool> mFitImage;
    YTypedProperty<bool> mCrop;
    YTypedProperty<bool> mCenter;
    YTypedProperty<bool> mKeepRatio;
    YTypedProperty<EMoxCameraBackgroundMode> mBackgroundMode;
    YTypedProperty<double> mBackgroundAlphaTreshold;
    YTypedProperty<bool> mForegroundTransparent;
    YTypedProperty<bool> mDisplaySafeArea;
    YTypedProperty<EMoxCameraSafeAreaStyle> mSafeAreaDisplayStyle;
    YTypedProperty<double> mSafeAreaAspectRatio;
    YTypedProperty<bool> mUse2DMagnifierZoom;
    YTypedProperty<EMoxCameraProjectionType> mCameraProjectionType;
    YTypedProperty<bool> mUseRealTimeDOFAndAA;
    YTypedProperty<bool> mUseDepthOfField;
    YTypedProperty<EMoxCameraFocusSource> mFocusSource;
    YTypedProperty<double> mFocusAngle;
    YTypedProperty<double> mFocusDistance;
    YTypedProperty<bool> mUseAntialiasing;
    YTypedProperty<double> mAntialiasingIntensity;
    YTypedProperty<bool> mUseAccumulationBuffer;
    YTypedProperty<int> mFrameSamplingCount;
};
