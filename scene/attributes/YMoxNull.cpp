/*
 * Size calls pass through the attribute to its property set, which holds the value, while the
 * attribute itself keeps just whether the size was set explicitly. Construction and copying both
 * start from Reset, so value and flag begin in step at 100 and not set. The optical attribute adds
 * no state and answers with constants.
 */
#include "scene/attributes/YMoxNull.h"

#include "scene/attributes/YMoxAttributeProperties.h"

Y_CLASS_IMPLEMENT_EXPLICIT(YMoxNullProperties, YObject)

YMoxNullProperties::YMoxNullProperties()
{
    AddAttributeProperty<&YMoxNullProperties::GetSize, &YMoxNullProperties::SetSize>(this, mSize, "Size");
    SetSize(YMoxNull::kDefaultSize);
}

YMoxNullProperties::~YMoxNullProperties() = default;

void YMoxNullProperties::SetSize(double size) { StoreAttributeProperty(mSize, size); }

// --- YMoxNull -------------------------------------------------------------------

YMoxNull::YMoxNull(YMoxObjectManager* manager) : YMoxNodeAttribute(manager), mProperties(new YMoxNullProperties())
{
    Reset();
}

YMoxNull::~YMoxNull() = default;

void YMoxNull::GetAnimatableProperties(std::vector<YProperty*>& properties)
{
    for (int i = 0; i < mProperties->GetPropertyCount(); ++i)
        properties.push_back(mProperties->GetProperty(i));
}

YString YMoxNull::GetTypeName() const { return YString("Null"); }

YStringList YMoxNull::GetTypeFlags() const
{
    YStringList flags;
    flags.Add("Null", 0);
    return flags;
}

void YMoxNull::Reset()
{
    mProperties->SetSize(kDefaultSize);
    mSizeSet = false;
}

void YMoxNull::SetSize(double size)
{
    mProperties->SetSize(size);
    mSizeSet = true;
}

double YMoxNull::GetSize() const { return mProperties->GetSize(); }

YMoxNull* YMoxNull::Copy(const YMoxNull& other)
{
    // Both values are read before Reset, so copying an attribute onto itself keeps its size: 250
    // would otherwise come back as 100.
    const double size = other.GetSize();
    const bool sizeSet = other.mSizeSet;
    Reset();
    SetSize(size);
    // SetSize has just raised the flag, so the other's flag goes in last; a source never set stays
    // not set here.
    mSizeSet = sizeSet;
    return this;
}

// --- YMoxOptical ----------------------------------------------------------------

YMoxOptical::YMoxOptical(YMoxObjectManager* manager) : YMoxNodeAttribute(manager) {}

YMoxOptical::~YMoxOptical() = default;

YString YMoxOptical::GetTypeName() const { return YString("Optical"); }

YStringList YMoxOptical::GetTypeFlags() const
{
    YStringList flags;
    flags.Add("Marker", 0);
    return flags;
}
