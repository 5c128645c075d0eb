// The object store's reading: property blocks of both layouts and objects
// that store themselves. Every value is checked before anything is set: a
// property whose field is short of values, holds a value of the wrong kind,
// names an unknown type or gives an enumeration index outside its labels is
// skipped whole, and the next field is read.
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "fileio/YMoxObjectStore.h"
#include "fileio/YMoxObjectStoreInternal.h"
#include "kernel/YKeyedHash.h"
#include "kernel/YStringList.h"
#include "object/YDataType.h"
#include "object/YObject.h"
#include "object/YProperty.h"
#include "object/YTypeRegistry.h"

using namespace moxstore;

namespace {

// --- checked reads of the selected field's values -------------------------------------

// Reads the values of the selected field one by one, each only when the
// field still holds one and, in a binary file (whose values carry their
// kind), when it is of a kind the read accepts. A read that fails leaves
// the reader failed; later reads fail too.
class ValueReader {
public:
    explicit ValueReader(YMoxFieldFile& file) : mFile(file) {}

    bool Ok() const { return mOk; }
    bool HasMore() const { return mOk && mFile.FieldReadGetRemainingCount() > 0; }
    int Remaining() const { return mOk ? mFile.FieldReadGetRemainingCount() : 0; }

    // A number: 'I', 'L', 'D' or 'F'.
    bool Number(double* out)
    {
        if (!Take())
            return false;
        if (!mFile.IsBinary()) {
            *out = mFile.FieldReadDouble();
            return true;
        }
        switch (mFile.FieldReadGetType()) {
        case 'I':
            *out = mFile.FieldReadInt();
            return true;
        case 'L':
            *out = static_cast<double>(mFile.FieldReadInt64());
            return true;
        case 'D':
        case 'F':
            *out = mFile.FieldReadDouble();
            return true;
        default:
            return Fail();
        }
    }
    bool Numbers(double* out, int count)
    {
        for (int i = 0; i < count; ++i)
            if (!Number(&out[i]))
                return false;
        return true;
    }
    // A text: 'S'. The text stays valid until the next read of the field.
    bool Text(std::string* out)
    {
        if (!Take())
            return false;
        if (mFile.IsBinary() && mFile.FieldReadGetType() != 'S')
            return Fail();
        out->assign(mFile.FieldReadString());
        return true;
    }
    // A time: 'L' ticks, or 'D' (or 'F') seconds.
    bool Time(YTime* out)
    {
        if (!Take())
            return false;
        if (mFile.IsBinary()) {
            const char kind = mFile.FieldReadGetType();
            if (kind != 'L' && kind != 'D' && kind != 'F')
                return Fail();
        }
        *out = mFile.FieldReadTime();
        return true;
    }

private:
    bool Take()
    {
        if (!mOk || mFile.FieldReadGetRemainingCount() < 1)
            return Fail();
        return true;
    }
    bool Fail()
    {
        mOk = false;
        return false;
    }

    YMoxFieldFile& mFile;
    bool mOk = true;
};

// A property value as read from the file.
struct ReadValue {
    double numbers[4] = {0.0, 0.0, 0.0, 0.0};
    int count = 0;
    YTime time;
    std::string text;
    bool hasTime = false;
    bool hasText = false;
};

// Number of doubles a value type id holds in a "Property" field (0 for the
// texts, the time and the types that hold nothing).
int NumberCount(int valueType)
{
    switch (valueType) {
    case eValueInt:
    case eValueBool:
    case eValueDouble:
    case eValueEnum:
    case eValueAction:
        return 1;
    case eValueVector3D:
    case eValueColorRGB:
        return 3;
    case eValueVector4D:
    case eValueColorRGBA:
        return 4;
    default:
        return 0;
    }
}

// Reads the value of a value type id; false when the field does not hold it.
bool ReadValueOf(ValueReader& reader, int valueType, ReadValue* value)
{
    if (valueType == eValueCharPtr || valueType == eValueString) {
        value->hasText = true;
        return reader.Text(&value->text);
    }
    if (valueType == eValueTime) {
        value->hasTime = true;
        return reader.Time(&value->time);
    }
    value->count = NumberCount(valueType);
    if (!reader.Numbers(value->numbers, value->count))
        return false;
    if (valueType == eValueBool || valueType == eValueAction)
        value->numbers[0] = value->numbers[0] != 0.0 ? 1.0 : 0.0;
    else if (valueType == eValueInt || valueType == eValueEnum)
        value->numbers[0] = TruncateToInt(value->numbers[0]);
    return true;
}

// Number of labels SetText makes of a "~"-joined text: every '~' ends one,
// and a last piece counts when it is not empty.
int LabelCount(const std::string& text)
{
    int count = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '~') {
            ++count;
            start = i + 1;
        }
    }
    return count + (start < text.size() ? 1 : 0);
}

// Whether an enumeration index names a label: labels is the count the
// property will have (-1 when unknown: the property's own labels, through
// its list or its owner's label function, decide; a property with neither
// takes any index from 0 on).
bool IsEnumIndexValid(YProperty* property, double index, int labels)
{
    if (index < 0.0)
        return false;
    if (labels >= 0)
        return index < labels;
    const bool named = property->GetEnumList(false) || property->TestDefinitionFlag(YPropertyDef::kHasUserData);
    return !named || property->GetEnumLabel(static_cast<int>(index)) != nullptr;
}

// Sets a value read from the file on the property, by the property's own
// value type. A charptr property would borrow the file's text, which does
// not outlive the read: it keeps its value.
void SetReadValue(YProperty* property, const ReadValue& value)
{
    const int own = property->GetPropertyType();
    if (value.hasText) {
        if (own != eValueCharPtr)
            property->SetString(value.text.c_str());
        return;
    }
    if (value.hasTime) {
        if (own == eValueTime)
            property->SetValue(&value.time, 0, YTime());
        return;
    }
    if (value.count > 0)
        SetValueDoubles(property, value.numbers, value.count);
}

// --- finding the properties of a list by name ------------------------------------------

// The list's properties by name. A file lists them in the list's order, so
// the property after the last one found is tried first; a name found
// elsewhere goes through a hash index of the list, made on first need
// (first property of a name). Properties made while reading join it.
class PropertyLookup {
public:
    explicit PropertyLookup(const std::vector<YProperty*>& list) : mList(list) {}

    YProperty* Find(const char* name)
    {
        if (mNext < mList.size() && mList[mNext] && std::strcmp(mList[mNext]->GetName(), name) == 0)
            return mList[mNext++];
        if (!mIndexed)
            Index();
        const auto found = mByName.find(std::string_view(name));
        if (found == mByName.end())
            return nullptr;
        mNext = found->second.position + 1;
        return found->second.property;
    }
    void AddMade(const std::string& name, YProperty* property)
    {
        if (!mIndexed)
            Index();
        mMadeNames.push_back(std::make_unique<std::string>(name));
        mByName.emplace(std::string_view(*mMadeNames.back()), Slot{property, mList.size()});
    }

private:
    struct Slot {
        YProperty* property;
        size_t position;
    };
    void Index()
    {
        mIndexed = true;
        mByName.reserve(mList.size());
        for (size_t i = 0; i < mList.size(); ++i)
            if (mList[i])
                mByName.emplace(std::string_view(mList[i]->GetName()), Slot{mList[i], i});
    }

    const std::vector<YProperty*>& mList;
    size_t mNext = 0;
    bool mIndexed = false;
    std::unordered_map<std::string_view, Slot, YKeyedNameHash> mByName;
    std::vector<std::unique_ptr<std::string>> mMadeNames; // the keys of made properties
};

// What the head of a "Property" field says.
struct PropertyHead {
    std::string name;
    bool animatable = false;
    bool animated = false;
    bool userDefined = false;
    int valueType = eValueUnknown;
    const YDataType* dataType = nullptr;
};

// Type name and flags: "A" names a data type (a name no data type has is
// taken from the value-type table); otherwise the value-type table names
// the type (0 for names not in it).
bool ReadPropertyHead(ValueReader& reader, PropertyHead* head)
{
    std::string typeName;
    std::string flags;
    if (!reader.Text(&typeName) || !reader.Text(&flags))
        return false;
    head->animatable = flags.find(kFlagAnimatable) != std::string::npos;
    head->animated = flags.find(kFlagAnimated) != std::string::npos;
    head->userDefined = flags.find(kFlagUserDefined) != std::string::npos;
    if (head->animatable)
        head->dataType = YDataType::Find(typeName.c_str());
    head->valueType = head->dataType ? YDataType::GetPropertyType(head->dataType)
                                     : GetPropertyTypeFromName(typeName.c_str());
    return true;
}

} // namespace

// --- property blocks, version 6000 layout --------------------------------------------------

namespace {

// The limits of a user-defined property as read: labels, or minimum and
// maximum.
struct ReadLimits {
    bool labelsGiven = false;
    std::string labels;
    bool rangeGiven = false;
    double range[2] = {0.0, 0.0};
};

// Reads one "Property" field (its name already in head.name) into the
// list, making the property on the owner when the list lacks it.
void ReadProperty60(ValueReader& reader, PropertyHead& head, PropertyLookup& lookup, YObject* owner)
{
    YProperty* property = lookup.Find(head.name.c_str());
    if (!property && !owner)
        return;
    // A property made for a user enumeration field without a data type:
    // labels after the index (one text, or nothing) make it of the
    // enumeration type, so that they are read as written; a minimum and a
    // maximum (two values) leave it without a data type, as it was written.
    if (!property && head.valueType == eValueEnum && !head.dataType && head.userDefined && reader.Remaining() != 3)
        head.dataType = YDataType::Find(kEnumDataType);
    ReadValue value;
    if (!ReadValueOf(reader, head.valueType, &value))
        return;
    ReadLimits limits;
    if (head.userDefined) {
        const bool enumType = property ? HasEnumDataType(property)
                                       : head.dataType && std::strcmp(head.dataType->GetName(), kEnumDataType) == 0;
        if (enumType) {
            limits.labelsGiven = reader.HasMore();
            if (limits.labelsGiven && !reader.Text(&limits.labels))
                return;
        } else {
            limits.rangeGiven = true;
            if (!reader.Numbers(limits.range, 2))
                return;
        }
    }
    if (value.count > 0 && (head.valueType == eValueEnum || (property && property->GetPropertyType() == eValueEnum))) {
        const int labels = limits.labelsGiven ? LabelCount(limits.labels) : -1;
        const double index = value.numbers[0];
        const bool valid = property ? IsEnumIndexValid(property, index, labels)
                                    : index >= 0.0 && (labels < 0 || index < labels);
        if (!valid)
            return;
    }
    if (!property) {
        // An object owns the texts of the properties it makes: a charptr
        // field, whose text a property would only borrow, makes a YString.
        const int madeType = head.valueType == eValueCharPtr ? eValueString : head.valueType;
        property = owner->CreateProperty(head.name.c_str(), madeType, head.dataType, head.animatable,
                                         head.userDefined, nullptr);
        if (!property && head.animatable)
            property = owner->CreateProperty(head.name.c_str(), madeType, head.dataType, false, head.userDefined,
                                             nullptr);
        if (!property)
            return;
        if (!head.userDefined)
            property->ModifyDefinitionFlag(YPropertyDef::kUserFlag, true);
        lookup.AddMade(head.name, property);
    }
    if (head.animated)
        property->ModifyFlag(YProperty::kAnimated, true);
    if (limits.labelsGiven)
        property->GetEnumList(true)->SetText(limits.labels.c_str());
    if (head.valueType != eValueUnknown)
        SetReadValue(property, value);
    if (limits.rangeGiven)
        property->SetLimits(limits.range[0], limits.range[1]);
}

} // namespace

bool YMoxObjectStore::ReadProperties(const std::vector<YProperty*>& properties, YObject* owner)
{
    if (mVersion5Layout) {
        if (!FieldReadBegin(kProperties5))
            return true;
        if (!FieldReadIsBlock()) {
            FieldReadEnd();
            return true;
        }
        static_cast<void>(FieldReadBlockBegin());
        if (FieldReadNamedInt(kVersion, 0) >= kProperties5Version) {
            for (YProperty* property : properties)
                if (property && !property->HasFlag(YProperty::kNotSaved))
                    static_cast<void>(FieldReadProperty(property));
        }
        FieldReadBlockEnd();
        FieldReadEnd();
        return true;
    }
    if (!FieldReadBegin(kProperties60))
        return true;
    if (!FieldReadIsBlock()) {
        FieldReadEnd();
        return true;
    }
    static_cast<void>(FieldReadBlockBegin());
    PropertyLookup lookup(properties);
    const int count = FieldReadGetInstanceCount(kProperty);
    if (count > 0) {
        for (int i = 0; i < count; ++i) {
            if (!FieldReadBeginInstance(kProperty, i))
                continue;
            ValueReader reader(*this);
            PropertyHead head;
            if (reader.Text(&head.name) && ReadPropertyHead(reader, &head))
                ReadProperty60(reader, head, lookup, owner);
            FieldReadEnd();
        }
    } else {
        // The second form: each field is named by its property, and its
        // first occurrence holds the values after the name.
        const int names = FieldReadGetNameCount();
        for (int i = 0; i < names; ++i) {
            const char* name = FieldReadGetName(i);
            if (!name)
                continue;
            PropertyHead head;
            head.name = name;
            if (!FieldReadBeginByIndex(i, 0))
                continue;
            ValueReader reader(*this);
            if (ReadPropertyHead(reader, &head))
                ReadProperty60(reader, head, lookup, owner);
            FieldReadEnd();
        }
    }
    FieldReadBlockEnd();
    FieldReadEnd();
    return true;
}

bool YMoxObjectStore::ReadObjectProperties(YObject* object)
{
    if (!object)
        return false;
    std::vector<YProperty*> list;
    list.reserve(static_cast<size_t>(object->GetPropertyCount()));
    for (int i = 0; i < object->GetPropertyCount(); ++i)
        list.push_back(object->GetProperty(i));
    return ReadProperties(list, object);
}

// --- property blocks, version-5 layout -----------------------------------------------------

bool YMoxObjectStore::FieldReadProperty(YProperty* property)
{
    if (!property || property->HasFlag(YProperty::kNotSaved) || property->IsAnimatable())
        return false;
    const int valueType = property->GetPropertyType();
    switch (valueType) {
    case eValueInt:
    case eValueBool:
    case eValueEnum:
    case eValueDouble:
    case eValueTime:
    case eValueString:
    case eValueVector4D:
    case eValueColorRGBA:
    case eValueVector3D:
    case eValueColorRGB:
        break;
    case eValueObject:
    case eValueReference:
        return true;
    default:
        return false;
    }
    if (!FieldReadBegin(property->GetName()))
        return true;
    ValueReader reader(*this);
    ReadValue value;
    // The version-5 layout stores booleans as their integer.
    const int fileType = valueType == eValueBool ? eValueInt : valueType;
    if (ReadValueOf(reader, fileType, &value) &&
        (valueType != eValueEnum || IsEnumIndexValid(property, value.numbers[0], -1)))
        SetReadValue(property, value);
    FieldReadEnd();
    return true;
}

// --- objects that store themselves -------------------------------------------------------

namespace {

constexpr const char kStorablePath[] = "MoxStorable/";
constexpr const char kTypeField[] = "Type";
constexpr const char kDefaultType[] = "Default";
constexpr const char kModelField[] = "Model";
constexpr const char kNullType[] = "Null";
// Poses are named by the object read, not by the field.
constexpr const char kBindPoseType[] = "BindPose";
constexpr const char kRestPoseType[] = "RestPose";

// The name without every trailing repetition of the suffix; an empty
// suffix removes nothing.
std::string WithoutSuffix(std::string name, const std::string& suffix)
{
    if (suffix.empty())
        return name;
    while (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.resize(name.size() - suffix.size());
    return name;
}

bool EqualsNoCase(const char* a, const char* b)
{
    return YString(a).CompareNoCase(b) == 0;
}

} // namespace

YPlug* YMoxObjectStore::ReadObject(const char* fieldName, const char* suffix, YString* name, int flags, bool reuse,
                                   bool* found)
{
    if (found)
        *found = false;
    if (!fieldName || !FieldReadBegin(fieldName))
        return nullptr;
    const std::string tail(suffix ? suffix : "");
    std::string objectName = WithoutSuffix(FieldReadString(), tail);
    std::string reference = objectName + tail;
    if (name)
        *name = YString(objectName.c_str());
    if (reuse) {
        if (YPlug* known = FindObject(reference.c_str())) {
            if (found)
                *found = true;
            FieldReadEnd();
            return known;
        }
    }
    if (!FieldReadIsBlock()) {
        FieldReadEnd();
        return nullptr;
    }
    YPlug* made = nullptr;
    if (FieldReadBlockBegin()) {
        std::string type = FieldReadNamedString(kTypeField, "");
        if (type.empty())
            type = kDefaultType;
        const std::string path = std::string(kStorablePath) + fieldName;
        const intptr_t nameArgument = reinterpret_cast<intptr_t>(objectName.c_str());
        made = YTypeRegistry::Create(path.c_str(), type.c_str(), nameArgument, 0, 0);
        if (!made && EqualsNoCase(fieldName, kModelField))
            made = YTypeRegistry::Create(path.c_str(), kNullType, nameArgument, 0, 0);
        auto* storable = made ? static_cast<YMoxStorable*>(made->QueryInterface(YMoxStorable::kInterfaceId)) : nullptr;
        if (made && (!storable || !storable->Retrieve(mContainer, flags))) {
            made->Release();
            made = nullptr;
        }
        if (made && (type == kBindPoseType || type == kRestPoseType)) {
            objectName = storable->GetStorableName().Buffer();
            reference = objectName + tail;
            if (name)
                *name = YString(objectName.c_str());
        }
        if (made) {
            RegisterObject(reference.c_str(), made);
            mHandles.emplace(reference, YPlugRef(made));
        }
    }
    FieldReadBlockEnd();
    FieldReadEnd();
    return made;
}

YPlug* YMoxObjectStore::ReadObjectReference(const char* fieldName, const char* suffix)
{
    if (!fieldName || !FieldReadBegin(fieldName))
        return nullptr;
    const std::string reference = std::string(FieldReadString()) + (suffix ? suffix : "");
    FieldReadEnd();
    return FindObject(reference.c_str());
}

void YMoxObjectStore::AddPostPassObject(YPlug* object)
{
    if (object)
        mPostPass.emplace_back(object);
}

void YMoxObjectStore::RunPostPass()
{
    // Objects read again may add more: the list is taken first.
    std::vector<YPlugRef> pending;
    pending.swap(mPostPass);
    if (!mVersion5Layout)
        return;
    for (const YPlugRef& ref : pending) {
        YPlug* plug = ref.Get();
        if (!plug)
            continue;
        if (auto* storable = static_cast<YMoxStorable*>(plug->QueryInterface(YMoxStorable::kInterfaceId)))
            static_cast<void>(storable->Retrieve(mContainer, YMoxStorable::kPostPassRead));
    }
}
