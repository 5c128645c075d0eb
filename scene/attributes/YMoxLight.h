// The light attribute: a node as a light.
//
// YMoxLight (type 9) keeps its kind (point, infinite, spot), four display
// switches, a list of gobo objects and a gobo file name in its property set
// and itself; these are stored and read back unchanged. Its colour,
// intensity, cone angle and fog are animated values: the animatable
// properties "Color", "Intensity", "Cone angle" and "Fog" of the set and,
// while the light is attached, channels of every take node of its node
// (table kLightChannels in YMoxLight.cpp), bound to the properties on the
// default take only.
//
// Attaching the light writes the table's channel values into the
// properties (through the default take's bindings), whatever they held.
// The default-take setters write the key-less value of the default take's
// curve, narrowed to float, when the light is attached, then the property,
// which ends up holding the exact double given; the getters read the curve
// widened to double, or the property when the light is not attached.
// Made, owned and deleted by the object manager (CreateLight).
#pragma once

#include "kernel/YString.h"
#include "object/YObject.h"
#include "object/YPropertyObjectList.h"
#include "object/YTypedProperty.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxNodeAttribute.h"

// Values of "LightType"; any other value is stored too and has no text.
enum EMoxLightType : int32_t {
    eMoxLightPoint = 0,
    eMoxLightInfinite = 1,
    eMoxLightSpot = 2,
};

// "Point Light", "Infinite Light", "Spot Light"; null for other values.
const char* GetLightTypeName(int value);

// The property set of a light, in list order: "LightType" (enum),
// "CastLightOnObject", "DrawVolumetricLight", "DrawGroundProjection",
// "DrawFrontFacingVolumetricLight" (bool), "GoboProperty" (a list of light
// property sets, as the list's sources), then the animatable "Color",
// "Intensity", "Cone angle", "Fog", each of the data type of its name,
// animated.
class YMoxLightProperties : public YObject {
    Y_CLASS_DECLARE(YMoxLightProperties)

public:
    YMoxLightProperties();
    ~YMoxLightProperties() override;
    YMoxLightProperties(const YMoxLightProperties&) = delete;
    YMoxLightProperties& operator=(const YMoxLightProperties&) = delete;

    void SetLightType(EMoxLightType type);
    EMoxLightType GetLightType() const { return mLightType.GetStored(); }
    void SetCastLightOnObject(bool on);
    bool GetCastLightOnObject() const { return mCastLightOnObject.GetStored(); }
    void SetDrawVolumetricLight(bool on);
    bool GetDrawVolumetricLight() const { return mDrawVolumetricLight.GetStored(); }
    void SetDrawGroundProjection(bool on);
    bool GetDrawGroundProjection() const { return mDrawGroundProjection.GetStored(); }
    void SetDrawFrontFacingVolumetricLight(bool on);
    bool GetDrawFrontFacingVolumetricLight() const { return mDrawFrontFacingVolumetricLight.GetStored(); }

    // The gobo list's object at the index, or null.
    YObject* GetGoboObject(int index) { return mGoboProperty.GetAt(index); }
    // Replaces (or, at the count, appends) the object at the index.
    [[nodiscard]] bool SetGoboObject(int index, YPlug* object) { return mGoboProperty.SetAt(index, object); }
    YPropertyObjectList& GoboProperty() { return mGoboProperty; }

    // The animatable properties (owned by the set's list); null when one
    // could not be made or has left the list since.
    YProperty* GetColorProperty() const { return mColor; }
    YProperty* GetIntensityProperty() const { return mIntensity; }
    YProperty* GetConeAngleProperty() const { return mConeAngle; }
    YProperty* GetFogProperty() const { return mFog; }

    // An animatable property taken out of the list (removed or destroyed by
    // a user of the set) is forgotten, so that the light never reaches it.
    bool OnPropertyListChanged(int change, YProperty* property, bool owned, intptr_t extra) override;

private:
    const char* LightTypeLabel(int value) const { return GetLightTypeName(value); }
    void AddGoboList();
    YProperty* CreateAnimatableProperty(const char* name);

    YTypedProperty<EMoxLightType> mLightType;
    YTypedProperty<bool> mCastLightOnObject;
    YTypedProperty<bool> mDrawVolumetricLight;
    YTypedProperty<bool> mDrawGroundProjection;
    YTypedProperty<bool> mDrawFrontFacingVolumetricLight;
    YPropertyObjectList mGoboProperty;
    YProperty* mColor = nullptr;     // borrowed: in the set's list
    YProperty* mIntensity = nullptr; // borrowed
    YProperty* mConeAngle = nullptr; // borrowed
    YProperty* mFog = nullptr;       // borrowed
};

class YMoxLight : public YMoxNodeAttribute {
public:
    // A new property set; cast light on, point light, colour (1, 1, 1),
    // intensity 100, cone angle 45, fog 50, ground projection and
    // volumetric light on, front-facing volumetric light off, no file name.
    explicit YMoxLight(YMoxObjectManager* manager);
    // Releases the property set.
    ~YMoxLight() override;

    int GetAttributeType() const override { return eMoxAttributeLight; }
    // Finds or makes the channels with their values and colours; on the
    // default take (any case) binds them to the properties first.
    void TakeNodeAdded(YMoxTakeNode* takeNode) override;
    // Deletes the channels "Color", "Intensity", "Cone angle", "Fog".
    void TakeNodeRemoved(YMoxTakeNode* takeNode) override;
    // All ten properties of the set, in list order.
    void GetAnimatableProperties(std::vector<YProperty*>& properties) override;
    YString GetTypeName() const override;
    // {"Light"}.
    YStringList GetTypeFlags() const override;

    void SetLightType(int type);
    int GetLightType() const;
    void SetCastLight(bool on);
    bool GetCastLight() const;
    void SetDrawVolumetricLight(bool on);
    bool GetDrawVolumetricLight() const;
    void SetDrawGroundProjection(bool on);
    bool GetDrawGroundProjection() const;
    void SetDrawFrontFacingVolumetricLight(bool on);
    bool GetDrawFrontFacingVolumetricLight() const;
    // Stores the gobo file name (null empties it); true.
    bool SetFileName(const char* name);
    // The name, or null when it is empty.
    const char* GetFileName() const;

    // The animated values on the default take (see the file comment).
    void SetDefaultColor(const YMoxColor& color);
    YMoxColor GetDefaultColor() const;
    void SetDefaultIntensity(double value);
    double GetDefaultIntensity() const;
    void SetDefaultConeAngle(double value);
    double GetDefaultConeAngle() const;
    void SetDefaultFog(double value);
    double GetDefaultFog() const;

    // The other's type, cast-light switch, file name and the ground,
    // volumetric and front-facing switches; not the animated values nor the
    // gobo list.
    YMoxLight* Copy(const YMoxLight& other);

    YMoxLightProperties* GetProperties() const { return mProperties.get(); }

private:
    // The default take's curve of the channel when attached, else null.
    YFCurve* DefaultCurve(ETakeChannel channel) const;
    double GetDefaultValue(ETakeChannel channel, YProperty* property) const;
    void SetDefaultValue(ETakeChannel channel, YProperty* property, double value);

    YPlugPtr<YMoxLightProperties> mProperties;
    YString mFileName;
};
