// The skeleton attribute: a node as a bone of a skeleton.
//
// YMoxSkeleton (type 3) is a root (0), a limb (1), a limb node (2) or an
// effector (3, named and flagged like a root). It carries a display size,
// a limb length that only limbs take and a colour that only limbs and limb
// nodes take, in its property set's "Size", "LimbLength" and "Color"; a
// setter refused by the type answers false and changes nothing. "Color" is
// kept out of files (YProperty::kNotSaved) while the type carries no colour.
// Four flags remember which values were set explicitly. A skeleton adds no
// channels. Made, owned and deleted by the object manager (CreateSkeleton).
#pragma once

#include "object/YObject.h"
#include "object/YTypedProperty.h"
#include "scene/attributes/YMoxNodeAttribute.h"

// Skeleton types.
enum EMoxSkeletonType : int {
    eMoxSkeletonRoot = 0,
    eMoxSkeletonLimb = 1,
    eMoxSkeletonLimbNode = 2,
    eMoxSkeletonEffector = 3,
};

// The property set of a skeleton: "Size", "LimbLength", "Color".
class YMoxSkeletonProperties : public YObject {
    Y_CLASS_DECLARE(YMoxSkeletonProperties)

public:
    // Property flag that "LimbLength" carries from construction.
    static constexpr uint32_t kLimbLengthFlag = 0x1;

    YMoxSkeletonProperties();
    ~YMoxSkeletonProperties() override;
    YMoxSkeletonProperties(const YMoxSkeletonProperties&) = delete;
    YMoxSkeletonProperties& operator=(const YMoxSkeletonProperties&) = delete;

    void SetSize(double size);
    double GetSize() const { return mSize.GetStored(); }
    void SetLimbLength(double length);
    double GetLimbLength() const { return mLimbLength.GetStored(); }
    // Red, green and blue.
    void SetColor(const YMoxColor& color);
    YMoxColor GetColor() const { return mColor.GetStored(); }
    YTypedProperty<YPropertyKind::ColorRGB>& ColorProperty() { return mColor; }

private:
    YTypedProperty<double> mSize;
    YTypedProperty<double> mLimbLength;
    YTypedProperty<YPropertyKind::ColorRGB> mColor;
};

class YMoxSkeleton : public YMoxNodeAttribute {
public:
    // A new property set, then Reset.
    explicit YMoxSkeleton(YMoxObjectManager* manager);
    // Releases the property set.
    ~YMoxSkeleton() override;

    int GetAttributeType() const override { return eMoxAttributeSkeleton; }
    // The three properties in list order.
    void GetAnimatableProperties(std::vector<YProperty*>& properties) override;
    // "Root" (types 0 and 3), "Limb", "LimbNode"; empty for other types.
    YString GetTypeName() const override;
    // {"Null", "Skeleton", "Root"} (types 0 and 3), {"Skeleton"} (1 and 2);
    // empty for other types.
    YStringList GetTypeFlags() const override;

    // Type 0 (not marked set), colour (0.8, 0.8, 0.8), size 100, limb length
    // 1, "Color" kept out of files, no value marked set.
    void Reset();
    // Marks the type set, stores it and keeps "Color" out of files unless
    // the type is a limb or a limb node.
    void SetSkeletonType(int type);
    int GetSkeletonType() const { return mType; }
    // Limbs only: false, nothing changed, for other types.
    [[nodiscard]] bool SetLimbLength(double length);
    double GetLimbLength() const;
    bool SetSize(double size);
    double GetSize() const;
    // Limbs and limb nodes only: false, nothing changed, for other types.
    [[nodiscard]] bool SetColor(const YMoxColor& color);
    // The stored red, green, blue with alpha 1.
    YMoxColor GetColor() const;

    bool IsLimbLengthSet() const { return mLimbLengthSet; }
    bool IsSizeSet() const { return mSizeSet; }
    bool IsColorSet() const { return mColorSet; }
    bool IsSkeletonTypeSet() const { return mTypeSet; }

    static int GetDefaultSkeletonType() { return eMoxSkeletonRoot; }
    static double GetDefaultSize() { return 100.0; }
    static double GetDefaultLimbLength() { return 1.0; }
    static YMoxColor GetDefaultColor() { return YMoxColor(0.8, 0.8, 0.8, 1.0); }

    // Reset, then the other's type, size, limb length (limbs) and colour
    // (limbs and limb nodes) through the setters, then its four set flags.
    YMoxSkeleton* Copy(const YMoxSkeleton& other);

    YMoxSkeletonProperties* GetProperties() const { return mProperties.get(); }

private:
    static bool TakesColor(int type) { return type == eMoxSkeletonLimb || type == eMoxSkeletonLimbNode; }
    void UpdateColorSaving();

    YPlugPtr<YMoxSkeletonProperties> mProperties;
    int mType = eMoxSkeletonRoot;
    bool mLimbLengthSet = false;
    bool mSizeSet = false;
    bool mColorSet = false;
    bool mTypeSet = false;
};
