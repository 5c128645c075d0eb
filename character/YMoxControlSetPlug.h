// The control-set plug: a control set described through properties.
//
// YMoxControlSetPlug is a free-standing take-node container of object kind
// 12 (name prefix "ControlSetPlug::", type name "ControlSetPlug"). Its
// property set, YMoxControlSetPlugProperties, holds, in this order:
// "UseAxis" (bool, true when new), "ControlSetType" (an enumeration value,
// 0 when new, without labels), one object list per named character link id
// (187 with "Reference", named like the link, room for one object) and one
// per effector (44, named like the effector, room for the effector's node
// and auxiliary nodes 1 to 14). The lists hold the property sets of nodes;
// the node is the set's owner. A character whose "ControlSet" property is
// connected to the plug's set fills its control set from the plug
// (YMoxControlSet::UpdateFromControlSetPlug).
//
// The scene makes plugs (YMoxScene::CreateControlSetPlug, through the
// factory record the character layer fills), owns and deletes them; a plug
// owns its property set.
#pragma once

#include <array>
#include <cstdint>

#include "character/YCharacterLinkTable.h"
#include "character/YMoxControlSet.h"
#include "kernel/YError.h"
#include "object/YMoxPropertyHandler.h"
#include "object/YPlug.h"
#include "object/YPlugRef.h"
#include "object/YTypedProperty.h"
#include "scene/YMoxTakeNodeContainer.h"

class YMoxControlSetPlug;
class YPropertyObjectList;

// Values of "ControlSetType": carried, never interpreted.
enum EMoxControlSetType : int32_t {};

class YMoxControlSetPlugProperties : public YMoxPropertyHandler {
    Y_CLASS_DECLARE(YMoxControlSetPlugProperties)

public:
    // Objects a link list holds (file-fixed count word).
    static constexpr int kLinkListCount = 1;
    // Objects an effector list holds: the node and auxiliary nodes 1 to 14.
    static constexpr int kEffectorListCount = 15;

    // The owner is borrowed (may be null).
    explicit YMoxControlSetPlugProperties(YMoxControlSetPlug* owner);
    ~YMoxControlSetPlugProperties() override;
    YMoxControlSetPlugProperties(const YMoxControlSetPlugProperties&) = delete;
    YMoxControlSetPlugProperties& operator=(const YMoxControlSetPlugProperties&) = delete;

    YMoxControlSetPlug* GetOwner() const { return mOwner; }
    // Passes the value on to the owner's channel defaults.
    void UserPropertyChanged(YMoxUserProperty* userProperty) override;

    // Bound setters and getters of "ControlSetType" and "UseAxis".
    void SetControlSetType(int type);
    int GetControlSetType() const { return static_cast<int>(mType.GetStored()); }
    void SetUseAxis(bool on);
    bool GetUseAxis() const { return mUseAxis.GetStored(); }

    // The list of a link id; null for unnamed ids, ids out of range, or a
    // list that is gone.
    YPropertyObjectList* GetLinkProperty(int id) const;
    // The list of an effector id; null out of range or when gone.
    YPropertyObjectList* GetEffectorProperty(int id) const;

private:
    void SetTypeValue(EMoxControlSetType type) { SetControlSetType(static_cast<int>(type)); }
    EMoxControlSetType GetTypeValue() const { return mType.GetStored(); }
    // "ControlSetType" has no labels.
    const char* TypeText(int) const { return nullptr; }

    YMoxControlSetPlug* mOwner; // borrowed
    YTypedProperty<bool> mUseAxis;
    YTypedProperty<EMoxControlSetType> mType;
    std::array<YPlugRef, ycharacter::kLinkCount> mLinkLists;        // weak: the set owns them
    std::array<YPlugRef, ycharacter::kEffectorCount> mEffectorLists; // weak: the set owns them
};

class YMoxControlSetPlug : public YMoxTakeNodeContainer {
public:
    // Codes of the error holder.
    enum EError : int { eError = 0 };
    static constexpr const char* kTypeName = "ControlSetPlug";

    // The name unchanged (the scene puts the prefix in), a new property set,
    // then the default take made current.
    YMoxControlSetPlug(YMoxObjectManager* manager, const char* name);
    ~YMoxControlSetPlug() override;

    // --- operations of the object base ---------------------------------------------------
    // The property set's destroy operation.
    void Destroy() override;
    int GetObjectKind() const override { return eMoxKindControlSetPlug; }
    YMoxPropertyHandler* GetProperties() override { return mProperties.get(); }
    YString GetTypeName() const override;
    // The one entry "ControlSetPlug".
    YStringList GetTypeFlags() const override;

    YMoxControlSetPlugProperties* GetControlSetPlugProperties() const { return mProperties.get(); }

    // --- errors ----------------------------------------------------------------------------
    YError& GetError() { return mError; }
    int GetLastErrorID() const { return mError.GetLastErrorID(); }
    const char* GetLastErrorString() const { return mError.GetLastErrorString(); }

private:
    YError mError;
    YPlugPtr<YMoxControlSetPlugProperties> mProperties;
};
