#include "character/YMoxCharacter.h"

#include "character/YMoxCharacterProperties.h"
#include "object/YProperty.h"
#include "object/YPropertyObjectList.h"
#include "scene/YMoxObjectManager.h"
#include "scene/node/YMoxNode.h"

namespace {

// The character's error table, by code.
const char* const kCharacterErrors[] = {"internal error"};

// The input object's kind that each input type accepts; 0 for none.
int AcceptedInputKind(int type)
{
    switch (type) {
    case YMoxCharacter::eInputActor:
        return eMoxKindActor;
    case YMoxCharacter::eInputCharacter:
        return eMoxKindCharacter;
    default:
        return 0;
    }
}

} // namespace

YMoxCharacter::YMoxCharacter(YMoxObjectManager* manager, const char* name)
    : YMoxTakeNodeContainer(manager, name, &mError), mError(kCharacterErrors, 1),
      mControlSet(std::make_unique<YMoxControlSet>(*this)), mParameters(std::make_unique<YCharacterParameters>())
{
    CreatePropertySet();
    InitDefaultTakeNode();
}

YMoxCharacter::~YMoxCharacter()
{
    // The set goes first: its link properties must not hear the links
    // being emptied below.
    mProperties.reset();
    ClearInput();
    for (int id = 0; id < ycharacter::kLinkCount; ++id)
        ResetLink(id);
    mControlSet->Reset();
}

void YMoxCharacter::CreatePropertySet()
{
    // The set reads the parameters and fills each named link's property.
    mProperties.reset(new YMoxCharacterProperties(this));
}

void YMoxCharacter::Destroy()
{
    if (mProperties)
        mProperties->Destroy();
}

YString YMoxCharacter::GetTypeName() const { return YString(kTypeName); }

YStringList YMoxCharacter::GetTypeFlags() const
{
    YStringList flags;
    flags.Add(kTypeName, 0);
    return flags;
}

void YMoxCharacter::ClearNodeSlot(int kind, int index, int subIndex)
{
    // The node is being destroyed and has dropped its reference already.
    if (kind == eCharacterLink) {
        if (IsLinkId(index))
            mLinks[static_cast<size_t>(index)].node = nullptr;
        return;
    }
    mControlSet->ClearNodeSlot(kind, index, subIndex);
}

// --- state ---------------------------------------------------------------------------------

void YMoxCharacter::Reset()
{
    // Empty, not the kind's "Name" that SetName("") would give.
    GetNames().SetCurrentName("");
    ClearInput();
    for (int id = 0; id < ycharacter::kLinkCount; ++id)
        ResetLink(id);
    mControlSet->Reset();
}

void YMoxCharacter::ResetLink(int id)
{
    YMoxCharacterLink& link = mLinks[static_cast<size_t>(id)];
    if (link.node)
        (void)link.node->RemoveCharacterReference(this, eCharacterLink, id, 0);
    link.Reset();
}

void YMoxCharacter::ClearInput()
{
    if (mInputObject)
        mInputObject->GetNames().RemoveWatcher(this);
    mInputObject = nullptr;
    mInputType = eInputNone;
}

void YMoxCharacter::SetInputObject(int type, YMoxObject* object)
{
    ClearInput();
    mInputType = type;
    const int kind = AcceptedInputKind(type);
    if (!object || kind == 0 || object == this || object->GetObjectKind() != kind)
        return;
    mInputObject = object;
    object->GetNames().AddWatcher(this, 0);
}

YMoxObject* YMoxCharacter::GetInputObject() const
{
    const int kind = AcceptedInputKind(mInputType);
    if (!mInputObject || kind == 0 || mInputObject->GetObjectKind() != kind)
        return nullptr;
    return mInputObject;
}

void YMoxCharacter::CurrentNameChanged(uint64_t /*key*/, const YString& /*previous*/, const YString& /*current*/) {}

void YMoxCharacter::WatchedNameDestroyed(uint64_t /*key*/, const YString& /*current*/)
{
    // The record has forgotten this watcher already.
    mInputObject = nullptr;
}

// --- links ---------------------------------------------------------------------------------

bool YMoxCharacter::SetCharacterLink(int id, const YMoxCharacterLink& link, bool updateProperty)
{
    if (!IsLinkId(id))
        return false;
    YMoxCharacterLink& slot = mLinks[static_cast<size_t>(id)];
    if (slot.node)
        (void)slot.node->RemoveCharacterReference(this, eCharacterLink, id, 0);
    slot = link;
    if (slot.node)
        (void)slot.node->AddCharacterReference(this, eCharacterLink, id, 0);
    if (updateProperty)
        UpdateLinkProperty(id);
    return true;
}

void YMoxCharacter::UpdateLinkProperty(int id)
{
    auto* property = GetLinkProperty(id);
    if (!property)
        return;
    // The property set hears the connection and sets this link again,
    // without the update.
    YMoxNode* node = mLinks[static_cast<size_t>(id)].node;
    YMoxPropertyHandler* nodeProperties = node ? node->GetProperties() : nullptr;
    if (nodeProperties)
        (void)property->SetAt(0, nodeProperties);
    else
        (void)property->Clear();
}

bool YMoxCharacter::GetCharacterLink(int id, YMoxCharacterLink* out) const
{
    if (!IsLinkId(id))
        return false;
    const YMoxCharacterLink& link = mLinks[static_cast<size_t>(id)];
    if (!link.IsSet())
        return false;
    if (out)
        *out = link;
    return true;
}

YPropertyObjectList* YMoxCharacter::GetLinkProperty(int id) const
{
    if (!IsLinkId(id))
        return nullptr;
    return static_cast<YPropertyObjectList*>(mLinkProperties[static_cast<size_t>(id)].Get());
}

void YMoxCharacter::SetLinkProperty(int id, YPropertyObjectList* property)
{
    if (IsLinkId(id))
        mLinkProperties[static_cast<size_t>(id)].Set(property);
}

YMoxCharacter& YMoxCharacter::Copy(const YMoxCharacter& other)
{
    if (&other == this)
        return *this;
    CopyNames(&other);
    SetInputObject(other.mInputType, other.GetInputObject());
    // Links unset in other stay as they are here: a copy adds and replaces
    // links, it never clears one.
    for (int id = 0; id < ycharacter::kLinkCount; ++id) {
        const YMoxCharacterLink& link = other.mLinks[static_cast<size_t>(id)];
        if (link.IsSet())
            (void)SetCharacterLink(id, link, true);
    }
    CopyParameters(*other.mParameters);
    CopyControlSet(*other.mControlSet);
    return *this;
}

void YMoxCharacter::CopyParameters(const YCharacterParameters& other)
{
    // Both sides index the same table, so parameter i matches parameter i by
    // name. The value's component is one double for every component, so
    // copying component 0 copies them all.
    for (int i = 0; i < kCharacterParameterCount; ++i) {
        mParameters->SetParameterMode(i, other.GetParameterMode(i));
        mParameters->SetParameterValue(i, other.GetParameterValue(i));
    }
}

void YMoxCharacter::CopyControlSet(const YMoxControlSet& other)
{
    YMoxControlSet& set = *mControlSet;
    set.SetType(other.GetType());
    YMoxControlSetLink link;
    for (int id = 0; id < ycharacter::kLinkCount; ++id) {
        if (other.GetControlSetLink(id, &link))
            (void)set.SetControlSetLink(id, link);
    }
    YMoxControlSetEffector effector;
    for (int id = 0; id < ycharacter::kEffectorCount; ++id) {
        if (other.GetEffector(id, &effector))
            (void)set.SetEffector(id, effector);
        YMoxNode* auxiliary = nullptr;
        if (other.GetEffectorAux(id, auxiliary, 1))
            (void)set.SetEffectorAux(id, auxiliary, 1);
    }
}
