// The camera attribute: a node as a camera.
//
// YMoxCamera (type 7) keeps its settings in its property set
// (YMoxCameraProperties.h) and a few of its own (up vector, point of
// interest, background names, display switches, audio colour, sampling
// choices); its position is its node's "Lcl Translation". Seven number
// values and the background colour are animated: while the camera is
// attached, every take node of its node carries their channels (table
// kCameraChannels in YMoxCamera.cpp), bound to the properties on the
// default take only.
//
// Attaching the camera writes the table's channel values into the bound
// properties, whatever they held ("FieldOfView" then holds 25.115 narrowed
// to float). A default-take setter writes the property, then, when the
// default take has the channel, its key-less value narrowed to float, which
// the binding copies back: the property ends up holding the float value. A
// default-take getter reads the curve widened to double when the default
// take has it, else the property.
//
// The picture format and lens (YMoxCameraLens.cpp) tie fourteen values
// together: format presets and resolution modes with their clamps, the
// pixel ratio, near and far planes that never cross, film presets with the
// derived film aspect ratio, and focal length and field of view. A value
// that is not a number passed to a clamping setter changes nothing.
//
// Made, owned and deleted by the object manager (CreateCamera).
#pragma once

#include "kernel/YString.h"
#include "kernel/YVector.h"
#include "object/YPlug.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxCameraProperties.h"
#include "scene/attributes/YMoxNodeAttribute.h"

class YMoxObject;

class YMoxCamera : public YMoxNodeAttribute {
public:
    // A new property set, then Reset.
    explicit YMoxCamera(YMoxObjectManager* manager);
    // Releases the property set.
    ~YMoxCamera() override;

    // Writes every default again, in a fixed order (see the source).
    void Reset();
    // The other's settings that a copied camera takes (see the source); the
    // stored values as they are, without clamps or derived values.
    YMoxCamera* Copy(const YMoxCamera& other);

    int GetAttributeType() const override { return eMoxAttributeCamera; }
    // Finds or makes the channels with their values and colours; on the
    // default take (any case) binds the number channels first.
    void TakeNodeAdded(YMoxTakeNode* takeNode) override;
    // Deletes the camera's eight root channels.
    void TakeNodeRemoved(YMoxTakeNode* takeNode) override;
    // All 65 properties of the set, in list order.
    void GetAnimatableProperties(std::vector<YProperty*>& properties) override;
    YString GetTypeName() const override;
    // {"Camera"}.
    YStringList GetTypeFlags() const override;

    // --- position and orientation --------------------------------------------
    // The node's "Lcl Translation"; nothing (zero vector) when detached.
    void SetPosition(const YVector4& position);
    YVector4 GetPosition() const;
    void SetUpVector(const YVector4& up) { mUpVector = up; }
    YVector4 GetUpVector() const { return mUpVector; }
    void SetInterestPosition(const YVector4& interest) { mPointOfInterest = interest; }
    YVector4 GetInterestPosition() const { return mPointOfInterest; }

    // --- animated values on the default take (see the file comment) ------------
    void SetFieldOfView(double value);
    double GetFieldOfViewChannel() const;
    void SetFieldOfViewX(double value);
    double GetFieldOfViewX() const;
    void SetFieldOfViewY(double value);
    double GetFieldOfViewY() const;
    void SetOpticalCenterX(double value);
    double GetOpticalCenterX() const;
    void SetOpticalCenterY(double value);
    double GetOpticalCenterY() const;
    void SetRollChannel(double value);
    double GetRollChannel() const;
    void SetRoll(double value) { SetRollChannel(value); }
    // The property only, also when attached.
    double GetRoll() const;
    void SetTurnTableChannel(double value);
    double GetTurnTableChannel() const;
    void SetTurnTable(double value) { SetTurnTableChannel(value); }
    // The property only, also when attached.
    double GetTurnTable() const;
    // Red, green and blue into the property and the default take's "X",
    // "Y", "Z" curves of "BackgroundColor (Color)"; alpha is not kept.
    void SetBackgroundColorChannel(const YMoxColor& color);
    YMoxColor GetBackgroundColorChannel() const;
    void SetBackgroundColor(const YMoxColor& color) { SetBackgroundColorChannel(color); }
    // The property only (alpha 1).
    YMoxColor GetBackgroundColor() const;

    // --- plain values of the set, stored and read back unchanged --------------
    void SetProjectionType(int type);
    int GetProjectionType() const;
    void SetCameraLock(bool on);
    bool GetCameraLock() const;
    void SetViewFrustumPlane(int mode);
    int GetViewFrustumPlane() const;
    void SetBackgroundMode(int mode);
    int GetBackgroundMode() const;
    void SetForegroundTransparent(bool on);
    bool GetForegroundTransparent() const;
    void SetBackgroundThreshold(double value);
    double GetBackgroundThreshold() const;
    // Bit 0 "FitImage", 1 "Center", 2 "KeepRatio", 3 "Crop"; other bits
    // are ignored.
    void SetDisplayMode(int flags);
    int GetDisplayMode() const;
    void SetViewFrustumPlaneDistance(double value);
    double GetViewFrustumPlaneDistance() const;
    void SetViewFrustumPlaneDistanceMode(int mode);
    int GetViewFrustumPlaneDistanceMode() const;
    void SetViewLookAt(bool on);
    bool GetViewLookAt() const;
    // "ViewFrustumNearFarPlane".
    void SetViewFrustum(bool on);
    bool GetViewFrustum() const;
    void SetShowGrid(bool on);
    bool GetShowGrid() const;
    void SetShowAzimut(bool on);
    bool GetShowAzimut() const;
    void SetShowName(bool on);
    bool GetShowName() const;
    void SetShowTimeCode(bool on);
    bool GetShowTimeCode() const;
    void SetDisplaySafeArea(bool on);
    bool GetDisplaySafeArea() const;
    void SetSafeAreaStyle(int style);
    int GetSafeAreaStyle() const;
    void SetUseFrameColor(bool on);
    bool GetUseFrameColor() const;
    void SetFrameColor(const YMoxColor& color);
    YMoxColor GetFrameColor() const;
    // "UseRealTimeDOFAndAA" negated: 0 stores true, 1 false, other values
    // change nothing; the getter answers 1 when the property is false.
    void SetUseOverSamplingTime(int value);
    int GetUseOverSamplingTime() const;
    void SetUseAntialiasing(bool on);
    bool GetUseAntialiasing() const;
    void SetAntialiasingIntensity(double value);
    double GetAntialiasingIntensity() const;
    void SetFrameSamplingCount(int count);
    int GetFrameSamplingCount() const;
    void SetUseAccumulationBuffer(bool on);
    bool GetUseAccumulationBuffer() const;
    void SetUseDepthOfField(bool on);
    bool GetUseDepthOfField() const;
    void SetFocusSource(int source);
    int GetFocusSource() const;
    void SetFocusDistance(double value);
    double GetFocusDistance() const;
    void SetFocusAngle(double value);
    double GetFocusAngle() const;

    // --- the camera's own values ------------------------------------------------
    void SetShowInfoOnMoving(bool on) { mShowInfoOnMoving = on; }
    bool GetShowInfoOnMoving() const { return mShowInfoOnMoving; }
    void SetDisplaySafeAreaOnRender(bool on) { mDisplaySafeAreaOnRender = on; }
    bool GetDisplaySafeAreaOnRender() const { return mDisplaySafeAreaOnRender; }
    void SetShowAudio(bool on) { mShowAudio = on; }
    bool GetShowAudio() const { return mShowAudio; }
    // Clamped by the colour's assignment.
    void SetAudioColor(const YMoxColor& color) { mAudioColor = color; }
    YMoxColor GetAudioColor() const { return mAudioColor; }
    void SetAntialiasingMethod(int method) { mAntialiasingMethod = method; }
    int GetAntialiasingMethod() const { return mAntialiasingMethod; }
    void SetFrameSamplingType(int type) { mFrameSamplingType = type; }
    int GetFrameSamplingType() const { return mFrameSamplingType; }
    // Null empties the name; the getters answer null for an empty name.
    void SetBackgroundTextureName(const char* name) { mBackgroundTextureName = YString(name); }
    const char* GetBackgroundTextureName() const;
    void SetBackgroundMediaName(const char* name) { mBackgroundMediaName = YString(name); }
    const char* GetBackgroundMediaName() const;
    // Connects the texture's property set as a source of the node's property
    // set, once; nothing for a null texture or property set, or a detached
    // camera. The texture is not kept.
    void SetBackgroundTexture(YMoxObject* texture);

    // --- picture format (YMoxCameraLens.cpp) ------------------------------------
    // A preset (1 to 8, 10) sets the size (resolution mode 2), pixel ratio and
    // format, then keeps the old mode's kind of size; any other value sets
    // format 0 only.
    void SetFormat(int format);
    int GetFormat() const;
    // The size under the mode's clamps (an unknown mode keeps it), format 0,
    // the mode stored as given. A width or height that is not a number
    // changes nothing.
    void SetAspect(int mode, double width, double height);
    int GetAspectRatioMode() const;
    double GetAspectWidth() const;
    double GetAspectHeight() const;
    // Clamped to 0.05..20 and format 0, unless equal to the stored ratio or
    // not a number.
    void SetPixelRatio(double ratio);
    double GetPixelRatio() const;
    // Display aspect / (width / height); a zero width or height counts as 1.
    static double ComputePixelRatio(uint32_t width, uint32_t height, double displayAspect);
    // Clamped to 0.001..600000; the other plane follows so that near never
    // passes far. Not a number changes nothing.
    void SetNearPlane(double distance);
    double GetNearPlane() const;
    void SetFarPlane(double distance);
    double GetFarPlane() const;

    // --- film and lens (YMoxCameraLens.cpp) -------------------------------------
    // A film preset (1 to 11) sets width, height and squeeze; any other value
    // sets index 0 only. The film aspect ratio follows in every case.
    void SetApertureFormat(int format);
    int GetApertureFormat() const;
    void SetApertureMode(int mode);
    int GetApertureMode() const;
    // At least 0.0001 and film format 0, unless equal to the stored value or
    // not a number.
    void SetApertureWidth(double width);
    double GetApertureWidth() const;
    void SetApertureHeight(double height);
    double GetApertureHeight() const;
    void SetSqueezeRatio(double ratio);
    double GetSqueezeRatio() const;
    void SetFocalLength(double length);
    double GetFocalLength() const;
    // The focal length that gives the field of view (degrees, clamped to
    // 1..179) on the stored film; not a number changes nothing.
    void SetFocalLengthFromFieldOfView(double fieldOfView);
    // The field of view of the stored film and focal length, clamped to
    // 1..179 degrees.
    double ComputeFieldOfView() const;
    // The field of view of the film size and focal length (with the stored
    // aperture mode and squeeze), unclamped.
    double ComputeFieldOfViewFrom(double filmWidth, double filmHeight, double focalLength) const;

    YMoxCameraProperties* GetProperties() const { return mProperties.get(); }

private:
    using Set = YMoxCameraProperties;
    // A plain value of the set, read and stored without events.
    template <class T>
    const typename YTypedProperty<T>::Value& Peek(YTypedProperty<T> Set::*member) const
    {
        return (mProperties.get()->*member).GetStored();
    }
    template <class T>
    void Put(YTypedProperty<T> Set::*member, const typename YTypedProperty<T>::Value& value)
    {
        StoreAttributeProperty(mProperties.get()->*member, value);
    }
    template <class E>
    void PutEnum(YTypedProperty<E> Set::*member, int value)
    {
        Put(member, static_cast<E>(value));
    }
    YProperty* Animated(ECameraAnimated which) const { return mProperties->GetAnimated(which); }

    // The default take's curve of the channel when attached, else null.
    double AnimatedDouble(ECameraAnimated which) const;
    void SetAnimatedDouble(ECameraAnimated which, double value);
    void SetAnimatedColor(const YMoxColor& color);
    YFCurve* DefaultCurve(ETakeChannel channel) const;
    double GetChannelValue(ETakeChannel channel, ECameraAnimated property) const;
    void SetChannelValue(ETakeChannel channel, ECameraAnimated property, double value);
    void ResetAnimatedValues();
    void ResetDisplayValues();
    void ResetRenderValues();
    void CopyPlainValues(const YMoxCamera& other);
    void CopyDisplayValues(const YMoxCamera& other);
    // The film size in millimetres that the lens uses.
    double FilmSize(double filmWidth, double filmHeight) const;

    YPlugPtr<YMoxCameraProperties> mProperties;
    YVector4 mUpVector{0.0, 1.0, 0.0, 1.0};
    YVector4 mPointOfInterest{0.0, 0.0, 0.0, 1.0};
    YString mBackgroundMediaName;
    YString mBackgroundTextureName;
    bool mShowInfoOnMoving = true;
    bool mDisplaySafeAreaOnRender = false;
    bool mShowAudio = false;
    YMoxColor mAudioColor{0.0, 1.0, 0.0, 1.0};
    int mAntialiasingMethod = 0;
    int mFrameSamplingType = 1;
};
