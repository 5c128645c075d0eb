// User properties: the scene's handle on one property a user added to an
// object.
//
// A user property is either live, naming a property of the object's property
// set, or detached, holding a record of its own (name, type code, label,
// limits, flags) until a property handler (YMoxPropertyHandler.h) makes the
// live property, as it does for properties declared by a file before the
// object's property set exists. Queries read the live property first and
// fall back to the record; limit, label and flag changes go to both; values
// are read and written only through a live property, and each value change
// made through the handle is passed to the handler that made the live
// property (YMoxPropertyHandler::UserPropertyChanged).
//
// The handle owns its record but neither the live property nor the handler:
// it names both weakly, so a property or handler destroyed elsewhere leaves
// the handle detached and silent instead of dangling. Not copyable;
// single-threaded.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>

#include "kernel/YString.h"
#include "kernel/YVector.h"
#include "object/YPlugRef.h"

class YMoxPropertyHandler;
class YProperty;

// Type codes of user properties.
enum EUserPropertyType : int {
    eUserUnidentified = 0,
    eUserBool = 1,
    eUserReal = 2,
    eUserColor = 3,
    eUserInteger = 4,
    eUserVector = 5,
};

class YMoxUserProperty {
public:
    // User flags, and the definition flags of the live property they stand for.
    static constexpr uint32_t kAnimatable = 0x1; // YPropertyDef::kAnimatable
    static constexpr uint32_t kUserDefined = 0x2; // YPropertyDef::kUserDefined
    static constexpr uint32_t kThirdFlag = 0x4;   // YPropertyDef::kUserFlag
    // The limits of a record that has none set.
    static constexpr double kNoLimit = std::numeric_limits<double>::infinity();

    // Detached, with the type code of the type name and no flags.
    YMoxUserProperty(int32_t userData, const char* name, const char* typeName, const char* label);
    // Detached.
    YMoxUserProperty(int32_t userData, const char* name, int typeCode, const char* label, uint32_t flags);
    // Live: the property, without a record or owner.
    YMoxUserProperty(int32_t userData, YProperty* property);
    ~YMoxUserProperty();
    YMoxUserProperty(const YMoxUserProperty&) = delete;
    YMoxUserProperty& operator=(const YMoxUserProperty&) = delete;

    // --- Queries: the live property's, else the record's.
    YString GetName() const;
    // With fallback, an empty label gives the name.
    YString GetLabel(bool fallback) const;
    // Type code (EUserPropertyType); 0 without property and record.
    int GetType() const;
    // With a live property flag 1, 2 or 4 tests the definition flag it
    // stands for and any other flag answers false; else whether the
    // record's flags share a bit with flag.
    bool GetFlag(uint32_t flag) const;
    // What GetFlag answers with a live property of these definition flags.
    static bool GetFlagOfDefinition(uint32_t definitionFlags, uint32_t flag);
    bool IsProperty(const YProperty* property) const;
    // Minus and plus infinity without property and record.
    double GetMinLimit() const;
    double GetMaxLimit() const;
    int32_t GetUserData() const { return mUserData; }
    // A number its keeper gives it (the object manager: its place in the
    // order of creation); not read here.
    uint32_t GetOrder() const { return mOrder; }
    void SetOrder(uint32_t order) { mOrder = order; }

    // --- Changes.
    void SetOwner(YMoxPropertyHandler* owner);
    YMoxPropertyHandler* GetOwner() const;
    // The live property (null when there is none or it was destroyed).
    YProperty* GetProperty() const;
    // Makes the property the live one (null: none).
    void SetProperty(YProperty* property);
    void SetLabel(const char* text);
    void ModifyFlag(uint32_t flags, bool on);
    void SetMinLimit(double value);
    void SetMaxLimit(double value);
    void SetLimits(double minimum, double maximum);

    // --- Values, through the live property only: without one the setters
    // do nothing and the getters leave their outputs as they were (and
    // answer false).
    void SetBool(uint8_t value);
    void SetInteger(int value);
    void SetDouble(double value);
    // Red, green and blue of a ColorRGB or ColorRGBA property; the alpha
    // stored is 1, whatever the colour's.
    void SetColor(const YMoxColor& color);
    // A colour property takes (x, y, z) as its colour, a Vector3D property
    // (x, y, z); others nothing.
    void SetVector(double x, double y, double z);
    [[nodiscard]] bool GetBool(bool& out) const;
    [[nodiscard]] bool GetInteger(int& out) const;
    [[nodiscard]] bool GetDouble(double& out) const;
    // Red, green and blue of a colour property (out's alpha is kept).
    [[nodiscard]] bool GetColor(YMoxColor& out) const;
    // Red, green and blue of a colour property, or x, y and z of a Vector3D.
    [[nodiscard]] bool GetVector(double& x, double& y, double& z) const;

private:
    struct Record {
        YString name;
        int32_t type = eUserUnidentified;
        YString label;
        double minimum = -kNoLimit;
        double maximum = kNoLimit;
        uint32_t flags = 0;
    };
    // The owner's UserPropertyChanged, when there is an owner.
    void TellOwner();
    // write(live property) when there is one; the owner is told when it
    // answers true (the value type took the value).
    template <class Write>
    void WriteValue(Write write);
    // read(live property) when there is one; false without.
    template <class Read>
    bool ReadValue(Read read) const;
    // The live property's colour (RGB or RGBA) into out; false for other types.
    bool ReadColor(YMoxColor& out) const;

    // The live property and the handler that made it, both borrowed and named
    // weakly, as two YPlugRefs split into cells and serials so that the
    // handle packs into 40 bytes (a scene holds one per property of every
    // object).
    std::unique_ptr<Record> mRecord;
    YHandleCell* mPropertyCell = nullptr;
    YHandleCell* mOwnerCell = nullptr;
    uint32_t mPropertySerial = 0;
    uint32_t mOwnerSerial = 0;
    int32_t mUserData;
    uint32_t mOrder = 0;
};
static_assert(sizeof(YMoxUserProperty) <= 40, "a handle fits a 48-byte heap chunk");

// Name of a type code ("Bool", "Real", "Color", "Integer", "Vector",
// "Unidentified" for 0); null outside 0 to 5.
const char* GetUserPropertyTypeName(int code);
// The type code of a name (exact, case-sensitive); 0 for null and unknown names.
int GetUserPropertyTypeFromName(const char* text);
