/*
 * The type decides a bone's name, its flags and which values it accepts, so it has to be set
 * before limb length or colour. Setters write to the property set and then raise the matching
 * flag; Reset, which the constructor also runs, writes there directly, past the type checks.
 * Changing the type leaves the stored values alone.
 */
#include "scene/attributes/YMoxSkeleton.h"

#include "scene/attributes/YMoxAttributeProperties.h"

Y_CLASS_IMPLEMENT_EXPLICIT(YMoxSkeletonProperties, YObject)

YMoxSkeletonProperties::YMoxSkeletonProperties()
{
    using Set = YMoxSkeletonProperties;
    AddAttributeProperty<&Set::GetSize, &Set::SetSize>(this, mSize, "Size");
    AddAttributeProperty<&Set::GetLimbLength, &Set::SetLimbLength>(this, mLimbLength, "LimbLength");
    mLimbLength.ModifyFlag(kLimbLengthFlag, true);
    AddAttributeProperty<&Set::GetColor, &Set::SetColor>(this, mColor, "Color");
}

YMoxSkeletonProperties::~YMoxSkeletonProperties() = default;

void YMoxSkeletonProperties::SetSize(double size) { StoreAttributeProperty(mSize, size); }

void YMoxSkeletonProperties::SetLimbLength(double length) { StoreAttributeProperty(mLimbLength, length); }

void YMoxSkeletonProperties::SetColor(const YMoxColor& color) { StoreAttributeProperty(mColor, color); }

// --- YMoxSkeleton -----------------------------------------------------------------

YMoxSkeleton::YMoxSkeleton(YMoxObjectManager* manager)
    : YMoxNodeAttribute(manager), mProperties(new YMoxSkeletonProperties())
{
    Reset();
}

YMoxSkeleton::~YMoxSkeleton() = default;

void YMoxSkeleton::GetAnimatableProperties(std::vector<YProperty*>& properties)
{
    for (int i = 0; i < mProperties->GetPropertyCount(); ++i)
        properties.push_back(mProperties->GetProperty(i));
}

YString YMoxSkeleton::GetTypeName() const
{
    switch (mType) {
    case eMoxSkeletonRoot:
    // An effector answers as a root, so the name alone cannot tell type 3 from type 0.
    case eMoxSkeletonEffector:
        return YString("Root");
    case eMoxSkeletonLimb:
        return YString("Limb");
    case eMoxSkeletonLimbNode:
        return YString("LimbNode");
    default:
        return YString("");
    }
}

YStringList YMoxSkeleton::GetTypeFlags() const
{
    YStringList flags;
    if (mType == eMoxSkeletonRoot || mType == eMoxSkeletonEffector) {
        flags.Add("Null", 0);
        flags.Add("Skeleton", 0);
        flags.Add("Root", 0);
    } else if (TakesColor(mType)) {
        flags.Add("Skeleton", 0);
    }
    return flags;
}

// The flag is the inverse of TakesColor: type 1 clears it, type 0 sets it. Callers store mType
// first, as it is read here.
void YMoxSkeleton::UpdateColorSaving() { mProperties->ColorProperty().ModifyFlag(YProperty::kNotSaved, !TakesColor(mType)); }

void YMoxSkeleton::Reset()
{
    mType = GetDefaultSkeletonType();
    // Written straight to the property set, since the type is root by now and SetColor would
    // refuse it; the limb length below likewise.
    mProperties->SetColor(GetDefaultColor());
    UpdateColorSaving();
    mProperties->SetSize(GetDefaultSize());
    mProperties->SetLimbLength(GetDefaultLimbLength());
    mLimbLengthSet = false;
    mSizeSet = false;
    mColorSet = false;
    mTypeSet = false;
}

void YMoxSkeleton::SetSkeletonType(int type)
{
    mTypeSet = true;
    // Stored without a range check: 7, say, is kept and then has an empty name, no type flags and
    // no colour.
    mType = type;
    UpdateColorSaving();
}

bool YMoxSkeleton::SetLimbLength(double length)
{
    if (mType != eMoxSkeletonLimb)
        return false;
    mProperties->SetLimbLength(length);
    mLimbLengthSet = true;
    return true;
}

double YMoxSkeleton::GetLimbLength() const { return mProperties->GetLimbLength(); }

bool YMoxSkeleton::SetSize(double size)
{
    mProperties->SetSize(size);
    mSizeSet = true;
    return true;
}

double YMoxSkeleton::GetSize() const { return mProperties->GetSize(); }

bool YMoxSkeleton::SetColor(const YMoxColor& color)
{
    if (!TakesColor(mType))
        return false;
    mProperties->SetColor(color);
    mColorSet = true;
    return true;
}

YMoxColor YMoxSkeleton::GetColor() const
{
    const YMoxColor stored = mProperties->GetColor();
    return YMoxColor(stored.red, stored.green, stored.blue, 1.0);
}

YMoxSkeleton* YMoxSkeleton::Copy(const YMoxSkeleton& other)
{
    // Reset below would wipe the source's own values before they are read.
    if (&other == this)
        return this;
    Reset();
    // The type goes first because the limb length and colour setters test it, and Reset has just
    // made it root.
    SetSkeletonType(other.mType);
    (void)SetSize(other.GetSize());
    if (other.mType == eMoxSkeletonLimb)
        (void)SetLimbLength(other.GetLimbLength());
    if (TakesColor(other.mType))
        (void)SetColor(other.GetColor());
    // The setters raised flags on the way, so the source's flags overwrite them last; a size the
    // source never set stays not set.
    mLimbLengthSet = other.mLimbLengthSet;
    mSizeSet = other.mSizeSet;
    mColorSet = other.mColorSet;
    mTypeSet = other.mTypeSet;
    return this;
}
