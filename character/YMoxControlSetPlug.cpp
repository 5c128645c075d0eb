/*
 * Builds the property set through which a control set is described, and the take-node container
 * that owns it. The set's constructor adds the two scalar properties first, then one object list
 * per named link id and one per effector, keeping only weak references by id. The id getters look
 * the lists up through those references, so callers need no names. Changes to user properties
 * travel the other way, from the set to the container's channel defaults.
 */
#include "character/YMoxControlSetPlug.h"

#include "kernel/YString.h"
#include "object/YPropertyObjectList.h"
#include "scene/YMoxObjectManager.h"
#include "scene/attributes/YMoxAttributeProperties.h"

Y_CLASS_IMPLEMENT_EXPLICIT(YMoxControlSetPlugProperties, YMoxPropertyHandler)

namespace {

const char* const kPlugErrors[] = {"Error"};

// The lists accept objects of any class, as connection sources.
YPropertyObjectList* MakeList(YPlug* owner, const char* name, int count)
{
    constexpr uint32_t kListSides = YPlug::kAcceptsSources | YPlug::kAcceptsDestinations;
    return CreatePropertyObjectList(owner, name, 0, kNoClassId, count, kListSides, 0);
}

} // namespace

// --- YMoxControlSetPlugProperties ------------------------------------------------------

YMoxControlSetPlugProperties::YMoxControlSetPlugProperties(YMoxControlSetPlug* owner) : mOwner(owner)
{
    using Set = YMoxControlSetPlugProperties;
    AddAttributeProperty<&Set::GetUseAxis, &Set::SetUseAxis>(this, mUseAxis, "UseAxis");
    AddAttributeProperty<&Set::GetTypeValue, &Set::SetTypeValue>(this, mType, "ControlSetType");
    // TypeText answers null for each value, so the property shows no labels.
    mType.GetDefinition().SetUserData(MakePropertyLabelFunction<&Set::TypeText>());
    SetUseAxis(true);

    YString name;
    for (int id = 0; id < ycharacter::kLinkCount; ++id) {
        // An id without a name gets no list. Its reference stays empty, and GetLinkProperty then
        // answers null for an id that is within range.
        if (GetCharacterLinkNameById(id, name))
            mLinkLists[static_cast<size_t>(id)].Set(MakeList(this, name.Buffer(), kLinkListCount));
    }
    // Each list has room for 15 objects: the effector's node at index 0 and auxiliary number n at
    // index n, up to 14.
    for (int id = 0; id < ycharacter::kEffectorCount; ++id)
        mEffectorLists[static_cast<size_t>(id)].Set(MakeList(this, GetEffectorNodeName(id), kEffectorListCount));
}

YMoxControlSetPlugProperties::~YMoxControlSetPlugProperties() = default;

void YMoxControlSetPlugProperties::UserPropertyChanged(YMoxUserProperty* userProperty)
{
    if (mOwner)
        mOwner->UpdateChannelDefaults(userProperty);
}

void YMoxControlSetPlugProperties::SetControlSetType(int type)
{
    // The enumeration has a fixed 32-bit underlying type and no named values, so the cast carries
    // numbers without a label through unchanged.
    StoreAttributeProperty(mType, static_cast<EMoxControlSetType>(type));
}

void YMoxControlSetPlugProperties::SetUseAxis(bool on) { StoreAttributeProperty(mUseAxis, on); }

YPropertyObjectList* YMoxControlSetPlugProperties::GetLinkProperty(int id) const
{
    // The range test must come before the cast: -1 as size_t would index far past the array.
    if (id < 0 || id >= ycharacter::kLinkCount)
        return nullptr;
    return static_cast<YPropertyObjectList*>(mLinkLists[static_cast<size_t>(id)].Get());
}

YPropertyObjectList* YMoxControlSetPlugProperties::GetEffectorProperty(int id) const
{
    if (id < 0 || id >= ycharacter::kEffectorCount)
        return nullptr;
    // The downcast relies on the constructor, which fills these references with nothing but
    // MakeList results.
    return static_cast<YPropertyObjectList*>(mEffectorLists[static_cast<size_t>(id)].Get());
}

// --- YMoxControlSetPlug ------------------------------------------------------------------

YMoxControlSetPlug::YMoxControlSetPlug(YMoxObjectManager* manager, const char* name)
    : YMoxTakeNodeContainer(manager, name, &mError), mError(kPlugErrors, 1)
{
    mProperties.reset(new YMoxControlSetPlugProperties(this));
    InitDefaultTakeNode();
}

YMoxControlSetPlug::~YMoxControlSetPlug()
{
    // Bindings and take nodes go with the container, after the set.
    mProperties.reset();
}

void YMoxControlSetPlug::Destroy()
{
    if (mProperties)
        mProperties->Destroy();
}

YString YMoxControlSetPlug::GetTypeName() const { return YString(kTypeName); }

YStringList YMoxControlSetPlug::GetTypeFlags() const
{
    YStringList flags;
    flags.Add(kTypeName, 0);
    return flags;
}

