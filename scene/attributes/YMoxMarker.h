// The marker attribute: a node as a marker or an effector.
//
// YMoxMarker (type 2) is a plain marker (0), an optical marker (1), an IK
// effector (2) or an FK effector (3). Its property set holds the display
// settings "Look", "Size", "Color", "ShowLabel" and the IK pivot "IKPivot",
// stored unchanged whatever their range.
//
// While attached, every take node of the node carries the channels of the
// marker type, none bound to a property: "Occlusion" for an optical marker,
// "IK Reach Translation" and "IK Reach Rotation" for an IK effector, each a
// channel of the data type of its name with one curve (key-less value 0,
// colour (0.75, 0, 0)), found again by data type. Changing the type of an
// attached marker, directly or by Copy, removes the old type's channels from
// every take node and makes the new type's. The default-take values read
// and write the key-less value of the default take's curve; a marker of
// another type, or one that is not attached, answers 0 and stores nothing.
// Made, owned and deleted by the object manager (CreateMarker).
#pragma once

#include "object/YObject.h"
#include "object/YTypedProperty.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxNodeAttribute.h"

enum EMoxMarkerType : int {
    eMoxMarkerStandard = 0,
    eMoxMarkerOptical = 1,
    eMoxMarkerIKEffector = 2,
    eMoxMarkerFKEffector = 3,
};

// Values of "Look"; any other value is stored too and has no text.
enum EMoxMarkerLook : int32_t {
    eMoxMarkerLookCube = 0,
    eMoxMarkerLookHardCross = 1,
    eMoxMarkerLookLightCross = 2,
    eMoxMarkerLookSphere = 3,
};

// "Cube", "Hard Cross", "Light Cross", "Sphere"; null for other values.
const char* GetMarkerLookName(int value);

// The property set of a marker, in list order: "Look" (enum), "Size",
// "Color" (ColorRGB), "ShowLabel", "IKPivot" (Vector3D).
class YMoxMarkerProperties : public YObject {
    Y_CLASS_DECLARE(YMoxMarkerProperties)

public:
    YMoxMarkerProperties();
    ~YMoxMarkerProperties() override;
    YMoxMarkerProperties(const YMoxMarkerProperties&) = delete;
    YMoxMarkerProperties& operator=(const YMoxMarkerProperties&) = delete;

    void SetLook(EMoxMarkerLook look);
    EMoxMarkerLook GetLook() const { return mLook.GetStored(); }
    void SetSize(double size);
    double GetSize() const { return mSize.GetStored(); }
    // Red, green, blue.
    void SetColor(const YMoxColor& color);
    YMoxColor GetColor() const { return mColor.GetStored(); }
    void SetShowLabel(bool show);
    bool GetShowLabel() const { return mShowLabel.GetStored(); }
    // x, y, z; read back with w 1.
    void SetIKPivot(const YVector4& pivot);
    YVector4 GetIKPivot() const { return mIKPivot.GetStored(); }

    YTypedProperty<EMoxMarkerLook>& LookProperty() { return mLook; }

private:
    const char* LookLabel(int value) const { return GetMarkerLookName(value); }

    YTypedProperty<EMoxMarkerLook> mLook;
    YTypedProperty<double> mSize;
    YTypedProperty<YPropertyKind::ColorRGB> mColor;
    YTypedProperty<bool> mShowLabel;
    YTypedProperty<YPropertyKind::Vector3D> mIKPivot;
};

class YMoxMarker : public YMoxNodeAttribute {
public:
    // A new property set, then Reset.
    explicit YMoxMarker(YMoxObjectManager* manager);
    // Releases the property set.
    ~YMoxMarker() override;

    int GetAttributeType() const override { return eMoxAttributeMarker; }
    // The type's channels, made new in the take node (every take node alike).
    void TakeNodeAdded(YMoxTakeNode* takeNode) override;
    // The type's channels, found by data type, deleted.
    void TakeNodeRemoved(YMoxTakeNode* takeNode) override;
    // The five properties in list order.
    void GetAnimatableProperties(std::vector<YProperty*>& properties) override;
    // "Marker", "OpticalMarker", "IKEffector", "FKEffector"; "Marker" for
    // other types.
    YString GetTypeName() const override;
    // {"Marker"}.
    YStringList GetTypeFlags() const override;

    // Type 0 (stored directly), look cube, size 100, red, no label, pivot
    // (0, 0, 0).
    void Reset();
    // Nothing for the current type. An attached marker is disconnected
    // (channels of the old type removed), given the type and connected
    // again (channels of the new type made).
    void SetMarkerType(int type);
    int GetMarkerType() const override { return mType; }

    void SetLook(int look);
    int GetLook() const;
    void SetSize(double size);
    double GetSize() const;
    void SetColor(const YMoxColor& color);
    // Red, green, blue with alpha 1.
    YMoxColor GetColor() const;
    void SetColorFromVector(const YMoxColor& color) { SetColor(color); }
    // Fills the colour through its clamping assignment.
    void GetColorToVector(YMoxColor& color) const { color = GetColor(); }
    void SetShowLabel(bool show);
    bool GetShowLabel() const;
    void SetIKPivot(const YVector4& pivot);
    YVector4 GetIKPivot() const;

    // Optical markers: the default take's occlusion.
    double GetDefaultOcclusion() const;
    void SetDefaultOcclusion(double value);
    // IK effectors: the default take's reach values.
    double GetDefaultIKReachTranslation() const;
    void SetDefaultIKReachTranslation(double value);
    double GetDefaultIKReachRotation() const;
    void SetDefaultIKReachRotation(double value);

    // The other's type (through SetMarkerType when attached, so the
    // channels follow; stored directly otherwise), look, size, colour and
    // label. The pivot and the channels are not copied.
    YMoxMarker* Copy(const YMoxMarker& other);

    YMoxMarkerProperties* GetProperties() const { return mProperties.get(); }

private:
    // The curve of the channel on the node's default take when the marker
    // has the type and is attached; else null.
    YFCurve* DefaultCurve(int type, ETakeChannel channel) const;
    double GetDefaultValue(int type, ETakeChannel channel) const;
    void SetDefaultValue(int type, ETakeChannel channel, double value);

    int mType = eMoxMarkerStandard;
    YPlugPtr<YMoxMarkerProperties> mProperties;
};
