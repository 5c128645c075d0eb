// The object store: its interface, flags and object table, and the writing
// of property blocks (reading: YMoxObjectStoreRead.cpp).
#include "fileio/YMoxObjectStore.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <limits>

#include "fileio/YMoxObjectStoreInternal.h"
#include "kernel/YStringList.h"
#include "object/YDataType.h"
#include "object/YMediaFileList.h"
#include "object/YObject.h"
#include "object/YProperty.h"
#include "object/YTypedProperty.h"

// --- values as doubles ---------------------------------------------------------------

namespace moxstore {

// Clamps before converting, because casting a double outside the int32_t range is undefined
// behaviour in C++. The fraction is dropped toward zero: 2.9 gives 2, -2.9 gives -2, and 3e9 gives
// 2147483647.
int32_t TruncateToInt(double value)
{
    // NaN fails both range comparisons below, so it has to be caught before the cast.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Returns how many components the property's type has. A scalar fills out[0] only; a
// three-component type fills all four slots but returns 3; an unsupported type returns 0 and
// leaves out as the caller set it, so callers that ignore the result must initialise the array
// first.
int GetValueDoubles(YProperty* property, double out[4])
{
    switch (property->GetPropertyType()) {
    case eValueInt:
    case eValueEnum:
    case eValueBool:
    case eValueAction:
        out[0] = property->GetInt();
        return 1;
    case eValueFloat:
    case eValueDouble:
        out[0] = property->GetDouble();
        return 1;
    case eValueVector3D:
    case eValueVector4D: {
        YVector4 value(0.0, 0.0, 0.0, 0.0);
        property->GetValue(&value, 0, YTime());
        for (int i = 0; i < 4; ++i)
            out[i] = value[i];
        return property->GetPropertyType() == eValueVector3D ? 3 : 4;
    }
    case eValueColorRGB:
    case eValueColorRGBA: {
        YMoxColor value(0.0, 0.0, 0.0, 0.0);
        property->GetValue(&value, 0, YTime());
        for (int i = 0; i < 4; ++i)
            out[i] = value[i];
        return property->GetPropertyType() == eValueColorRGB ? 3 : 4;
    }
    default:
        return 0;
    }
}

// Counterpart of GetValueDoubles. It fails on an empty list or an unsupported type, otherwise
// passes on the property's own answer; surplus values are ignored.
bool SetValueDoubles(YProperty* property, const double* values, int count)
{
    if (count < 1)
        return false;
    switch (property->GetPropertyType()) {
    case eValueInt:
    case eValueEnum:
        return property->SetInt(TruncateToInt(values[0]));
    case eValueBool:
    case eValueAction:
        // The double is tested before any truncation, so 0.5 counts as true; going through
        // TruncateToInt would turn it into 0.
        return property->SetInt(values[0] != 0.0 ? 1 : 0);
    case eValueFloat:
    case eValueDouble:
        return property->SetDouble(values[0]);
    case eValueVector3D:
    case eValueVector4D: {
        YVector4 value(0.0, 0.0, 0.0, 0.0);
        // The current value is read first so that components the caller did not supply survive:
        // two values 5, 6 written over (1, 2, 3) give (5, 6, 3).
        property->GetValue(&value, 0, YTime());
        for (int i = 0; i < count && i < 4; ++i)
            value[i] = values[i];
        return property->SetValue(&value, 0, YTime());
    }
    case eValueColorRGB:
    case eValueColorRGBA: {
        double components[4] = {0.0, 0.0, 0.0, 1.0};
        YMoxColor current(0.0, 0.0, 0.0, 1.0);
        property->GetValue(&current, 0, YTime());
        // As for vectors, components beyond count come from the current colour, so three values
        // leave the alpha as it was.
        for (int i = 0; i < 4; ++i)
            components[i] = i < count ? values[i] : current[i];
        const YMoxColor value(components[0], components[1], components[2], components[3]);
        return property->SetValue(&value, 0, YTime());
    }
    default:
        return false;
    }
}

// The data type is recognised by its name, not by its address; a property without a data type
// answers false.
bool HasEnumDataType(const YProperty* property)
{
    const YDataType* type = property->GetDataType();
    return type && std::strcmp(type->GetName(), kEnumDataType) == 0;
}

} // namespace moxstore

using namespace moxstore;

// --- creation and interface ------------------------------------------------------------

void* YMoxStoreContainer::QueryInterface(int id, intptr_t word)
{
    // Forwarded to the store, so a caller holding only the container can get back to the store
    // through the same ids.
    return mStore.QueryInterface(id, word);
}

YMoxObjectStore::YMoxObjectStore() = default;

YMoxObjectStore::~YMoxObjectStore() = default;

YMoxObjectStore::Ptr YMoxObjectStore::Create()
{
    return Ptr(new YMoxObjectStore());
}

void* YMoxObjectStore::QueryInterface(int id, intptr_t)
{
    switch (id) {
    case eInterfaceStore:
    case eInterfaceStoreAlt:
        return this;
    case eInterfaceContainer:
        return &mContainer;
    default:
        return nullptr;
    }
}

void YMoxObjectStore::Release()
{
    // The store must have been allocated with new, and neither the caller nor this method may
    // touch it after this line.
    delete this;
}

void YMoxObjectStore::SetOption(int number, bool on)
{
    // Numbers outside 0 to 3 are ignored here and read back as false in GetOption, so neither call
    // can index past the array.
    if (number >= 0 && number < 4)
        mOptions[number] = on;
}

bool YMoxObjectStore::GetOption(int number) const
{
    return number >= 0 && number < 4 && mOptions[number];
}

void YMoxObjectStore::SetExtraFlag(int number, bool on)
{
    if (number >= 0 && number < 2)
        mExtraFlags[number] = on;
}

bool YMoxObjectStore::GetExtraFlag(int number) const
{
    return number >= 0 && number < 2 && mExtraFlags[number];
}

// --- object table --------------------------------------------------------------------------

namespace {

// Length of the name without its "&nnn&" tail when it has one (a name with
// "::" of more than four characters whose last and fifth-last characters
// are '&'), else the whole length.
size_t CutLength(std::string_view name)
{
    // For "Model::Arm&012&" n is 15, the characters at 14 and 10 are '&', and the result is 10,
    // which leaves "Model::Arm". The three characters between the marks are not checked to be
    // digits. Testing n > 4 first keeps n - 5 from wrapping around.
    const size_t n = name.size();
    if (n > 4 && name[n - 1] == '&' && name[n - 5] == '&' && name.find("::") != std::string_view::npos)
        return n - 5;
    return n;
}

} // namespace

// Adds one more entry under the name, even when the same object is already there. The table and
// mNamesOf gain one record each, and EraseEntry relies on that pairing.
void YMoxObjectStore::AddEntry(std::string_view name, YPlug* object, bool alias)
{
    auto found = mObjects.find(name);
    if (found == mObjects.end()) {
        Names names;
        names.text.reset(new char[name.size() + 1]);
        std::memcpy(names.text.get(), name.data(), name.size());
        names.text[name.size()] = '\0';
        // The map key is a view into the characters the record itself owns. Moving the record
        // moves the pointer, not the characters, so the key stays valid for as long as the node
        // exists.
        const std::string_view key(names.text.get(), name.size());
        found = mObjects.emplace(key, std::move(names)).first;
    }
    Entry entry;
    entry.object.Set(object);
    // The raw address is kept beside the weak reference so that the entry can still be matched to
    // its object once the reference has gone empty. It is for comparing only, never for
    // dereferencing.
    entry.key = object;
    entry.alias = alias;
    found->second.entries.push_back(entry);
    mNamesOf.emplace(object, found->second.text.get());
    ++mEntryCount;
}

// Removes entry i together with its one record in mNamesOf. When it was the name's last entry, the
// iterator and the name's text are gone on return.
void YMoxObjectStore::EraseEntry(Table::iterator names, size_t i)
{
    std::vector<Entry>& entries = names->second.entries;
    const YPlug* key = entries[i].key;
    const char* text = names->second.text.get();
    auto range = mNamesOf.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        // Comparing addresses is enough, because AddEntry stored the record's own text pointer.
        // Only one match is removed, since an object entered twice under a name has two records.
        if (it->second == text) {
            mNamesOf.erase(it);
            break;
        }
    }
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
    --mEntryCount;
    if (entries.empty())
        mObjects.erase(names);
}

// A live entry under its full name wins over any alias, whatever the order of registration;
// otherwise the first live alias is returned. Entries whose object has died are skipped, not
// removed.
YPlug* YMoxObjectStore::FindEntry(std::string_view name) const
{
    const auto found = mObjects.find(name);
    if (found == mObjects.end())
        return nullptr;
    YPlug* second = nullptr;
    for (const Entry& entry : found->second.entries) {
        YPlug* object = entry.object.Get();
        if (!object)
            continue;
        if (!entry.alias)
            return object;
        if (!second)
            second = object;
    }
    return second;
}

// One call adds one to three entries, and the result is the total number of entries, not of names.
// With a null argument nothing is added and the current total is returned.
int YMoxObjectStore::RegisterObject(const char* name, YPlug* object)
{
    if (!name || !object)
        return mEntryCount;
    const std::string_view full(name);
    const size_t cut = CutLength(full);
    // Registering "Model::Arm&012&" also enters "Model::Arm" as an alias, which lets FindObject
    // reach the object by the short name.
    if (cut != full.size())
        AddEntry(full.substr(0, cut), object, true);
    if (full.find("::") != std::string_view::npos) {
        if (YObject* asObject = YObject::FromPlug(object)) {
            const std::string_view objectName(asObject->GetFullName());
            // The object's own name becomes an alias only when it is shorter than the given name
            // and not yet registered, so it does not compete with an entry already there.
            if (!objectName.empty() && objectName.size() < full.size() && !IsRegistered(objectName))
                AddEntry(objectName, object, true);
        }
    }
    AddEntry(full, object, false);
    return mEntryCount;
}

YPlug* YMoxObjectStore::FindObject(const char* name) const
{
    if (!name)
        return nullptr;
    const std::string_view full(name);
    // The exact name is tried before the cut one, so "Model::Arm&034&" falls back to whatever is
    // found under "Model::Arm" only when it has no live entry itself.
    if (YPlug* object = FindEntry(full))
        return object;
    const size_t cut = CutLength(full);
    return cut != full.size() ? FindEntry(full.substr(0, cut)) : nullptr;
}

// Removes a single entry: the first that is not an alias, or the first of all when only aliases
// remain. Aliases that RegisterObject made under other names stay in the table.
bool YMoxObjectStore::UnregisterName(const char* name)
{
    if (!name)
        return false;
    const auto found = mObjects.find(std::string_view(name));
    if (found == mObjects.end())
        return false;
    const std::vector<Entry>& entries = found->second.entries;
    // Index 0 is a valid default because EraseEntry drops a name along with its last entry, so a
    // name found here has at least one.
    size_t at = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].alias) {
            at = i;
            break;
        }
    }
    EraseEntry(found, at);
    return true;
}

void YMoxObjectStore::SwapReferenceTable(ReferenceTable& other)
{
    // Swapping the maps keeps their nodes where they are, so the name texts
    // that mNamesOf points into stay valid on either side.
    mObjects.swap(other.mObjects);
    // Both maps and the count must change sides together, as the reverse map points into the texts
    // owned by the table.
    mNamesOf.swap(other.mNamesOf);
    std::swap(mEntryCount, other.mEntryCount);
}

// Works by address alone, so the entries of an object that has already been destroyed can be
// removed too.
void YMoxObjectStore::UnregisterObject(const YPlug* object)
{
    if (!object)
        return;
    // The names first: erasing entries edits mNamesOf.
    std::vector<const char*> names;
    auto range = mNamesOf.equal_range(object);
    // A text is listed once for each entry the object has under it, and each pass below erases one
    // entry. A text freed with its last entry is therefore not read again.
    for (auto it = range.first; it != range.second; ++it)
        names.push_back(it->second);
    for (const char* text : names) {
        const auto found = mObjects.find(std::string_view(text));
        if (found == mObjects.end())
            continue;
        const std::vector<Entry>& entries = found->second.entries;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].key == object) {
                EraseEntry(found, i);
                // Leaving the loop at once is required: the erase changes the vector being walked
                // and may have destroyed it with its name.
                break;
            }
        }
    }
}

// --- writing property blocks -----------------------------------------------------------------

namespace {

// The value of a property: the value type id says what is written, the
// property's value (as doubles, a time or a text) what it holds.
void WriteValue60(YMoxFieldFile& file, YProperty* property, int valueType)
{
    // The zeros stand in for whatever GetValueDoubles does not supply, for instance when the
    // property's own type has fewer components than valueType asks for.
    double values[4] = {0.0, 0.0, 0.0, 0.0};
    switch (valueType) {
    case eValueInt:
    case eValueEnum:
        GetValueDoubles(property, values);
        file.FieldWriteInt(TruncateToInt(values[0]));
        return;
    case eValueBool:
    case eValueAction:
        GetValueDoubles(property, values);
        file.FieldWriteInt(values[0] != 0.0 ? 1 : 0);
        return;
    case eValueDouble:
        GetValueDoubles(property, values);
        file.FieldWriteDouble(values[0]);
        return;
    case eValueCharPtr:
    case eValueString:
        file.FieldWriteString(property->ToString().Buffer());
        return;
    case eValueTime: {
        YTime time;
        // A property of another type is written as a default time, so the field still receives its
        // value.
        if (property->GetPropertyType() == eValueTime)
            property->GetValue(&time, 0, YTime());
        file.FieldWriteTime(time);
        return;
    }
    case eValueVector4D:
    case eValueColorRGBA:
    case eValueVector3D:
    case eValueColorRGB: {
        GetValueDoubles(property, values);
        // The count follows the type being written, not the count GetValueDoubles returns, so the
        // number of values agrees with the type name in the field.
        const int count = valueType == eValueVector4D || valueType == eValueColorRGBA ? 4 : 3;
        for (int i = 0; i < count; ++i)
            file.FieldWriteDouble(values[i]);
        return;
    }
    default:
        return;
    }
}

// The limits of a user-defined property: its enumeration labels joined by
// "~" for a property of the enumeration data type (nothing without a
// list), else its minimum and maximum.
void WriteUserLimits(YMoxFieldFile& file, YProperty* property)
{
    if (HasEnumDataType(property)) {
        if (const YStringList* labels = property->GetEnumList(false)) {
            YString text;
            labels->GetText(text);
            file.FieldWriteString(text.Buffer());
        }
        return;
    }
    file.FieldWriteDouble(property->GetMinLimit());
    file.FieldWriteDouble(property->GetMaxLimit());
}

} // namespace

// The field holds the name, type name, flags and value, in that order, then the limits if the
// property is user-defined. The caller has already filtered out null and unsaved properties.
void YMoxObjectStore::WriteProperty60(YProperty* property)
{
    const bool animatable = property->IsAnimatable();
    const bool userDefined = property->IsUserDefined();
    // An animatable property is written by its data type; one without a
    // data type by its value type, as an ordinary property.
    const YDataType* dataType = animatable ? property->GetDataType() : nullptr;
    const int valueType = dataType ? YDataType::GetPropertyType(dataType) : property->GetPropertyType();
    const char* typeName = dataType ? dataType->GetName() : property->GetPropertyTypeName();
    // At most three flags are set, so the fourth character stays zero and ends the string.
    char flags[4] = {};
    int n = 0;
    if (animatable) {
        flags[n++] = kFlagAnimatable;
        if (property->IsAnimated())
            flags[n++] = kFlagAnimated;
    }
    if (userDefined)
        flags[n++] = kFlagUserDefined;

    FieldWriteBegin(kProperty);
    FieldWriteString(property->GetName());
    FieldWriteString(typeName ? typeName : kPropertyValueTypeNames[eValueUnknown]);
    FieldWriteString(flags);
    WriteValue60(*this, property, valueType);
    if (userDefined)
        WriteUserLimits(*this, property);
    FieldWriteEnd();
}

// Writes the property as a field under its own name, without type or flags. Each case opens the
// field itself, so a refused type returns false with nothing written.
bool YMoxObjectStore::FieldWriteProperty(YProperty* property)
{
    if (!property || property->HasFlag(YProperty::kNotSaved) || property->IsAnimatable())
        return false;
    double values[4] = {0.0, 0.0, 0.0, 0.0};
    const int valueType = property->GetPropertyType();
    switch (valueType) {
    case eValueInt:
    case eValueBool:
    case eValueEnum:
        FieldWriteBegin(property->GetName());
        FieldWriteInt(property->GetInt());
        break;
    case eValueDouble:
        FieldWriteBegin(property->GetName());
        FieldWriteDouble(property->GetDouble());
        break;
    case eValueTime: {
        YTime time;
        property->GetValue(&time, 0, YTime());
        FieldWriteBegin(property->GetName());
        FieldWriteTime(time);
        break;
    }
    case eValueString:
        FieldWriteBegin(property->GetName());
        FieldWriteString(property->ToString().Buffer());
        break;
    case eValueVector4D:
    case eValueColorRGBA:
    case eValueVector3D:
    case eValueColorRGB: {
        const int count = GetValueDoubles(property, values);
        FieldWriteBegin(property->GetName());
        for (int i = 0; i < count; ++i)
            FieldWriteDouble(values[i]);
        break;
    }
    case eValueObject:
    case eValueReference:
        // Object and reference properties leave only the field name, without a value.
        FieldWriteBegin(property->GetName());
        break;
    default:
        return false;
    }
    FieldWriteEnd();
    return true;
}

bool YMoxObjectStore::WriteProperties(const std::vector<YProperty*>& properties)
{
    // In this layout FieldWriteProperty does the filtering, and its false for a skipped property
    // is not an error. The later layout writes animatable properties too and checks the not-saved
    // flag in its own loop.
    if (mVersion5Layout) {
        FieldWriteBegin(kProperties5);
        FieldWriteBlockBegin();
        FieldWriteBegin(kVersion);
        FieldWriteInt(kProperties5Version);
        FieldWriteEnd();
        for (YProperty* property : properties)
            if (property)
                static_cast<void>(FieldWriteProperty(property));
        FieldWriteBlockEnd();
        FieldWriteEnd();
        return true;
    }
    FieldWriteBegin(kProperties60);
    FieldWriteBlockBegin();
    for (YProperty* property : properties)
        if (property && !property->HasFlag(YProperty::kNotSaved))
            WriteProperty60(property);
    FieldWriteBlockEnd();
    FieldWriteEnd();
    return true;
}

namespace {

std::vector<YProperty*> PropertyListOf(YObject* object)
{
    std::vector<YProperty*> list;
    const int count = object->GetPropertyCount();
    list.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        list.push_back(object->GetProperty(i));
    return list;
}

} // namespace

bool YMoxObjectStore::WriteObjectProperties(YObject* object)
{
    return object ? WriteProperties(PropertyListOf(object)) : false;
}

// --- objects that store themselves -------------------------------------------------------

namespace {

// The storable's name: the object's full name when it is an object of the
// object model, else its own.
YString StorableName(YMoxStorable* storable)
{
    // WriteObject and WriteObjectReference both take the name from here, so a reference carries
    // the same text as the object's own record.
    if (YObject* object = YObject::FromPlug(storable->GetStorablePlug()))
        return YString(object->GetFullName());
    return storable->GetStorableName();
}

} // namespace

bool YMoxObjectStore::WriteObject(YMoxStorable* storable)
{
    if (!storable)
        return false;
    const YString name = StorableName(storable);
    FieldWriteObjectBegin(storable->GetStorableFieldName(), name.Buffer(), storable->GetStorableTypeName());
    const bool stored = storable->Store(mContainer);
    // The object is closed even when Store fails, so that begin and end stay paired. The result
    // also requires that the file reports no error, which is -1.
    FieldWriteObjectEnd();
    return stored && GetLastErrorID() == -1;
}

void YMoxObjectStore::WriteObjectReference(const char* fieldName, YMoxStorable* storable)
{
    if (!fieldName || !storable)
        return;
    FieldWriteBegin(fieldName);
    FieldWriteString(StorableName(storable).Buffer());
    FieldWriteEnd();
}

// The selection switch must be on before this call: with it off the list is dropped, and switching
// it on afterwards would leave an empty set that selects nothing.
void YMoxObjectStore::SetWriteSelection(YObject* root, const std::vector<YPlug*>& selection)
{
    mSelectionRoot.Set(root);
    mSelection.clear();
    if (!mSelectionOn)
        return;
    for (YPlug* object : selection) {
        const YPlugRef live(object);
        if (live.IsValid())
            mSelection.insert(object);
    }
}

bool YMoxObjectStore::IsSelectedForWrite(YMoxStorable* storable) const
{
    if (!storable)
        return false;
    YPlug* plug = storable->GetStorablePlug();
    const YObject* object = YObject::FromPlug(plug);
    // The root test applies only to objects of the object model; other storables are judged by the
    // selection set alone.
    if (object && !object->HasAncestor(mSelectionRoot))
        return false;
    return !mSelectionOn || mSelection.count(plug) != 0;
}

// --- embedded media ---------------------------------------------------------------------------

bool YMoxObjectStore::ExtractEmbeddedMedia(YString& path, YString& relativePath, const char* destinationFolder,
                                           bool* written)
{
    // A local flag is used because the media list needs the answer even when the caller passes
    // null. On failure the caller's flag is left untouched and no entry is added.
    bool wrote = false;
    if (!YMoxFieldFile::ExtractEmbeddedMedia(path, relativePath, destinationFolder, &wrote))
        return false;
    if (written)
        *written = wrote;
    // The list keeps one entry per path.
    GetMediaFileList().AddFile(path.Buffer(), wrote);
    return true;
}
