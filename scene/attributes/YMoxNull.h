// The null and optical attributes: the two simplest node attributes.
//
// YMoxNull (type 1) makes a node a plain locator with a display size, held
// in its property set's "Size" and remembered as set once SetSize stored
// one; writing "Size" through the property system does not count as set.
// YMoxOptical (type 10) marks the node that groups optical markers and holds
// nothing. Neither adds channels to take nodes. Both are made, owned and
// deleted by the object manager (CreateNull, CreateOptical).
#pragma once

#include "object/YObject.h"
#include "object/YTypedProperty.h"
#include "scene/attributes/YMoxNodeAttribute.h"

// The property set of a null: the one property "Size" (double, 100).
class YMoxNullProperties : public YObject {
    Y_CLASS_DECLARE(YMoxNullProperties)

public:
    YMoxNullProperties();
    ~YMoxNullProperties() override;
    YMoxNullProperties(const YMoxNullProperties&) = delete;
    YMoxNullProperties& operator=(const YMoxNullProperties&) = delete;

    void SetSize(double size);
    double GetSize() const { return mSize.GetStored(); }
    YTypedProperty<double>& SizeProperty() { return mSize; }

private:
    YTypedProperty<double> mSize;
};

class YMoxNull : public YMoxNodeAttribute {
public:
    static constexpr double kDefaultSize = 100.0;

    // A new property set, then Reset.
    explicit YMoxNull(YMoxObjectManager* manager);
    // Releases the property set.
    ~YMoxNull() override;

    int GetAttributeType() const override { return eMoxAttributeNull; }
    // "Size".
    void GetAnimatableProperties(std::vector<YProperty*>& properties) override;
    YString GetTypeName() const override;
    // {"Null"}.
    YStringList GetTypeFlags() const override;

    // Size 100, not set.
    void Reset();
    static double GetDefaultSize() { return kDefaultSize; }
    // Any value; marks the size as set.
    void SetSize(double size);
    double GetSize() const;
    bool IsSizeSet() const { return mSizeSet; }
    // Reset, the other's size through SetSize, then the other's set flag.
    YMoxNull* Copy(const YMoxNull& other);

    YMoxNullProperties* GetProperties() const { return mProperties.get(); }

private:
    bool mSizeSet = false;
    YPlugPtr<YMoxNullProperties> mProperties;
};

class YMoxOptical : public YMoxNodeAttribute {
public:
    explicit YMoxOptical(YMoxObjectManager* manager);
    ~YMoxOptical() override;

    int GetAttributeType() const override { return eMoxAttributeOptical; }
    YString GetTypeName() const override;
    // {"Marker"}.
    YStringList GetTypeFlags() const override;
    // Nothing to copy.
    YMoxOptical* Assign(const YMoxOptical&) { return this; }
};
