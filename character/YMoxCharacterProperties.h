// The property set of a character (YMoxCharacter.h).
//
// YMoxCharacterProperties shows a character's settings as named, typed
// properties: 191 typed members ("Active", "Lock", "Weight" and 188 solver
// settings, nearly all tied to one solver parameter of the character,
// YCharacterParameters.h), then one object-list property per named link id
// (187, "HipsLink" to "RightFootExtraFinger4Link"), then five object lists
// ("SourceObject", "DestinationObject", "Actor", "Character",
// "ControlSet"): 383 properties in the set's list, in that order. Files of
// version 6000 store a character's settings through them.
//
// The character makes its set after its parameters and owns it. The typed
// members are embedded in the set (one array per value kind); their names,
// types and parameter ties are one static table shared by every character.
// The link properties and the five lists are owned through the set's
// property list.
//
// Setters: a typed member's setter stores the value in its own property and
// writes at most one parameter: a mode (from a bool or an enumeration index;
// a mode value the parameter refuses is not kept: the property takes what
// the parameter holds), a value from an enumeration index, or a value limited
// first (0 to 30 for "PullIterationCount", 0.01 to 1000 for the foot and hand
// distances, contact sizes and tips). Store-only members write nothing;
// read-only ones have no setter.
//
// Parameters and properties: RefreshFromParameters copies the parameters
// into the properties (at construction, and before a writer stores the
// properties); StoreToParameters copies the properties back into the
// parameters (after a reader has set them), so settings survive a round
// trip through the properties.
//
// Connections: a node's property set connected as source of a link property
// becomes that link's node, and disconnecting it empties the node (name and
// offsets stay). A control-set plug's property set connected to
// "ControlSet" fills the character's control set (disconnecting it changes
// nothing). Any other source (a material's set, a plain object) is ignored.
#pragma once

#include <array>
#include <cstdint>
#include <tuple>

#include "object/YMoxPropertyHandler.h"
#include "object/YPlugRef.h"
#include "object/YTypedProperty.h"

class YCharacterParameters;
class YMoxCharacter;
class YPropertyObjectList;

// The enumerations of the set's enumeration properties, one type each (the
// texts are those of YCharacterParameterTable.h); any index is stored.
enum ECharacterPosture : int32_t {};
enum ECharacterCompensationMode : int32_t {}; // 0 off, 1 automatic, 2 user
enum ECharacterAutomaticMode : int32_t {};    // 0 automatic, 1 user
enum ECharacterRollExtraction : int32_t {};
enum ECharacterFloorPivot : int32_t {};
enum ECharacterContactType : int32_t {};
enum ECharacterFingerContactMode : int32_t {};
enum ECharacterContactBehaviour : int32_t {};
enum ECharacterHipsTranslation : int32_t {};

namespace ycharacter {

// The value kinds of the typed members, in the order of the member arrays.
enum EPropertyKind : uint8_t {
    eBool,
    eDouble,
    eVector,
    eEnumPosture,
    eEnumCompensationMode,
    eEnumAutomaticMode,
    eEnumRollExtraction,
    eEnumFloorPivot,
    eEnumContactType,
    eEnumFingerContactMode,
    eEnumContactBehaviour,
    eEnumHipsTranslation,
};

constexpr int kTypedPropertyCount = 191;
constexpr int kLinkPropertyCount = 187;
constexpr int kListPropertyCount = 5;
constexpr int kCharacterPropertyCount = kTypedPropertyCount + kLinkPropertyCount + kListPropertyCount;

} // namespace ycharacter

class YMoxCharacterProperties : public YMoxPropertyHandler {
    Y_CLASS_DECLARE(YMoxCharacterProperties)

public:
    // Builds the 383 properties, refreshed from the owner's parameters, and
    // gives each link property to the owner's link record. Made only by the
    // character (never null), after its parameters.
    explicit YMoxCharacterProperties(YMoxCharacter* owner);
    ~YMoxCharacterProperties() override;
    YMoxCharacterProperties(const YMoxCharacterProperties&) = delete;
    YMoxCharacterProperties& operator=(const YMoxCharacterProperties&) = delete;

    YMoxCharacter* GetOwnerCharacter() const { return mOwner; }

    // Every typed member tied to a parameter takes the parameter's value or
    // mode value as it is (no limits): modes and the values of foot, hand
    // and tip settings are written into the property directly, the others
    // through the property's set operation (with its events).
    void RefreshFromParameters();
    // The reverse: every parameter tied to a typed member takes the
    // member's value or mode value, as RefreshFromParameters reads them.
    // A mode value the parameter refuses is dropped.
    void StoreToParameters();

    enum EList : int { eSourceObject, eDestinationObject, eActor, eCharacter, eControlSet };
    // One of the five object lists; null when it has left the set or for
    // another number.
    YPropertyObjectList* GetListProperty(int which) const;

    // Values written through a user property reach the character's
    // channels.
    void UserPropertyChanged(YMoxUserProperty* userProperty) override;

    // Links follow the node property sets connected to their link
    // properties, the control set the plug connected to "ControlSet"; other
    // sources are ignored.
    bool OnConnectRequest(YPlug* plug, int kind, const YPlugRef& peer, int index) override;

private:
    template <class T, int N>
    using Members = std::array<YTypedProperty<T>, N>;

    YCharacterParameters* Parameters() const;

    // Setter and enumeration texts of the member at a row of the property
    // table (defined beside the table); the members read their own cells.
    template <int Row, class V>
    void Store(const V& value);
    template <int Row>
    const char* Label(int index) const;
    template <int Row>
    auto& Member();
    template <int Row>
    void AddMember();
    template <int... Rows>
    void AddMembers(std::integer_sequence<int, Rows...>);
    template <int... Rows>
    void RefreshMembers(std::integer_sequence<int, Rows...>);
    template <int Row>
    void RefreshMember();
    template <int Row>
    void StoreMember();
    template <int... Rows>
    void StoreMembers(std::integer_sequence<int, Rows...>);

    void AddLinkProperties();
    void AddListProperties();
    void LinkSourceChanged(YPlug* plug, bool connected, YPlug* source);

    YMoxCharacter* mOwner; // borrowed: the character owns the set
    std::tuple<Members<bool, 26>, Members<double, 137>, Members<YPropertyKind::Vector3D, 2>,
               Members<ECharacterPosture, 1>, Members<ECharacterCompensationMode, 10>,
               Members<ECharacterAutomaticMode, 6>, Members<ECharacterRollExtraction, 1>,
               Members<ECharacterFloorPivot, 2>, Members<ECharacterContactType, 2>,
               Members<ECharacterFingerContactMode, 2>, Members<ECharacterContactBehaviour, 1>,
               Members<ECharacterHipsTranslation, 1>>
        mMembers;
    std::array<YPlugRef, ycharacter::kListPropertyCount> mLists; // weak: the property list owns them
};
