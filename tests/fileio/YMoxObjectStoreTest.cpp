// The object store: property blocks written in both layouts (checked through
// the field file's own reader and against hand-worked bytes), the object
// table, and the objects that store themselves.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fileio/YMoxObjectStore.h"
#include "fileio/native/YMoxFileFormat.h"
#include "kernel/YStringList.h"
#include "object/YDataType.h"
#include "object/YMediaFileList.h"
#include "object/YObject.h"
#include "object/YProperty.h"
#include "object/YTypedProperty.h"
#include "object/YTypeRegistry.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

// A property of value type Vector4D, which no typed property class holds:
// it keeps four doubles of its own.
class Vector4Property : public YProperty {
public:
    // A property made here registers itself with its owner, so the tests allocate it with new,
    // pass the owner and never delete it. A stack instance would end up released by the owner as
    // well.
    Vector4Property(const char* name, YObject& owner)
    {
        InitNameAndType(name, eValueVector4D);
        Bind(name, &owner);
        ModifyDefinitionFlag(YPropertyDef::kSeparateObject, true); // the owner releases it
        owner.AddProperty(this);
    }
    // Both accessors ignore the type and time arguments and copy a whole YVector4, so the caller's
    // buffer has to hold four doubles.
    void GetValue(void* out, int, YTime) override { *static_cast<YVector4*>(out) = value; }
    bool SetValue(const void* in, int, YTime) override
    {
        value = *static_cast<const YVector4*>(in);
        return true;
    }
    YVector4 value{0.0, 0.0, 0.0, 0.0};
};

// --- making properties ------------------------------------------------------------------

YProperty* Make(YObject& owner, const char* name, int valueType, const char* dataType = nullptr,
                bool animatable = false, bool user = false)
{
    // A null dataType name is passed on as a null type, which leaves the property described by its
    // value type alone. The check below records a failure but does not stop, because ASSERT macros
    // cannot be used in a function that returns a value.
    YProperty* p = owner.CreateProperty(name, valueType, dataType ? YDataType::Find(dataType) : nullptr,
                                        animatable, user, nullptr);
    EXPECT_NE(p, nullptr) << name;
    return p;
}

void SetVector(YProperty* p, double x, double y, double z, double w = 1.0)
{
    // The full four-component vector is built even for a Vector3D property, whose written field
    // then holds only x, y and z.
    const YVector4 v(x, y, z, w);
    p->SetValue(&v, 0, YTime());
}

void SetColor(YProperty* p, double r, double g, double b, double a = 1.0)
{
    // ColorRGB properties are set through the same four-component colour. Alpha is dropped on
    // writing: "Tint" below is set with alpha 1 and expects three doubles.
    const YMoxColor c(r, g, b, a);
    p->SetValue(&c, 0, YTime());
}

// --- reading written files back through the field file ---------------------------------

// The values of the selected field as "letter:value" texts. A binary file
// tells each value's letter; ASCII text is read by the letters expected.
std::vector<std::string> ReadValues(YMoxFieldFile& f, const std::string& expectedLetters)
{
    // The caller must already have selected a field with a FieldReadBegin call. Values are
    // consumed one after another, so each pass of the loop has to read exactly one value or the
    // ones after it would be reported shifted.
    std::vector<std::string> out;
    const int count = f.FieldReadGetValueCount();
    for (int i = 0; i < count; ++i) {
        // Past the end of the expected letters ASCII values are read as strings, so a surplus
        // value still appears in the result and makes the comparison fail instead of being lost.
        const char letter = f.IsBinary() ? f.FieldReadGetType()
                                         : (i < static_cast<int>(expectedLetters.size()) ? expectedLetters[i] : 'S');
        char text[64];
        switch (letter) {
        case 'S':
            // Strings go straight into the result and skip the push at the end of the loop, since
            // their length has no bound and the text buffer holds 64 characters.
            out.push_back(std::string("S:") + f.FieldReadString());
            continue;
        case 'I':
            std::snprintf(text, sizeof text, "I:%d", f.FieldReadInt());
            break;
        case 'L':
            std::snprintf(text, sizeof text, "L:%lld", static_cast<long long>(f.FieldReadInt64()));
            break;
        case 'D': {
            // Shortest exact form, whatever the process locale.
            const double d = f.FieldReadDouble();
            *std::to_chars(text, text + sizeof text, d).ptr = '\0';
            // to_chars writes no terminator, so the line above puts one at the end pointer it
            // returns. A value of 1.0 becomes "D:1" and 2.5 becomes "D:2.5", which is the form the
            // expected lists use.
            out.push_back(std::string("D:") + text);
            continue;
        }
        default:
            // A letter outside S, I, L and D yields a text such as "X:?", which no expected list
            // contains. The value is still read so that the loop moves on to the next one.
            std::snprintf(text, sizeof text, "%c:?", letter);
            f.FieldReadDouble();
            break;
        }
        out.push_back(text);
    }
    return out;
}

// The letters of a list of "letter:value" texts.
std::string Letters(const std::vector<std::string>& values)
{
    // Takes the first character of each text, so {"S:Count", "S:int", "S:", "I:-7"} gives "SSSI".
    // ReadValues uses the result to choose the read calls for an ASCII field.
    std::string letters;
    for (const std::string& v : values)
        letters += v[0];
    return letters;
}

// Says where a document was written and in which encoding. The encoding only words the failure
// messages; reading detects it from the opened file.
struct Written {
    std::string path;
    bool binary = true;
};

// Writes one document through fill into a new store.
Written WriteStore(const moxtest::TempDir& dir, bool binary, bool version5,
                   const std::function<void(YMoxObjectStore&)>& fill)
{
    // The name depends on the encoding alone, so two writes of the same encoding into one
    // directory hit the same path. The round-trip tests therefore take a second TempDir for the
    // document they write back.
    Written w{dir.File(binary ? "b.mox" : "a.mox"), binary};
    YMoxObjectStorePtr store = YMoxObjectStore::Create();
    // The layout has to be chosen before fill runs, because it decides whether WriteProperties
    // produces a "Properties60" or a "Properties" block.
    store->SetVersion5Layout(version5);
    EXPECT_TRUE(store->ProjectCreate(w.path.c_str(), binary));
    fill(*store);
    // An id of -1 means that no error was recorded. Every document written through here is held to
    // that, including those where fill makes calls that are refused.
    EXPECT_EQ(store->GetLastErrorID(), -1) << store->GetLastErrorString();
    // The document is closed before the path is handed back, since the callers open the file again
    // at once.
    EXPECT_TRUE(store->ProjectClose());
    return w;
}

// The fields of a written block: name and values of each field in order.
struct Field {
    std::string name;
    std::vector<std::string> values;
};

// Reads the named block's fields, with the expected fields' letters
// guiding ASCII reads.
std::vector<Field> ReadBlock(const Written& w, const char* blockName, const std::vector<Field>& expected)
{
    // On a missing block the result stays empty, and ExpectBlock then stops at its size check.
    // Otherwise it holds one entry for each expected field, whether or not that field was found.
    std::vector<Field> fields;
    YMoxFieldFile f;
    EXPECT_TRUE(f.OpenFile(w.path.c_str()));
    // Order matters here: the named field must be entered before its block can be, and the short
    // circuit keeps the second call from running when the first one fails.
    if (!f.FieldReadBegin(blockName) || !f.FieldReadBlockBegin()) {
        ADD_FAILURE() << "no block " << blockName;
        return fields;
    }
    // The block's names (in the field file's name order; the order of
    // fields of different names is checked by the hand-worked tests).
    const int names = f.FieldReadGetNameCount();
    std::vector<std::string> order;
    for (int i = 0; i < names; ++i)
        order.push_back(f.FieldReadGetName(i));
    // Counts how many occurrences of each name have been used. With twenty expected "Property"
    // fields there is one name, and its counter walks through instances 0 to 19, which is how the
    // order of equally named fields gets checked.
    std::vector<int> taken(order.size(), 0);
    // Fields are read in the expected order, each name's occurrences in
    // turn; a name read more often than it occurs is reported missing.
    for (size_t k = 0; k < expected.size(); ++k) {
        const std::string& name = expected[k].name;
        Field field{name, {}};
        int index = -1;
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] == name)
                index = static_cast<int>(i);
        // The bounds are tested first, so the counter only advances when an occurrence is left.
        // The index is a position in the name list and the counter an instance of that name.
        if (index >= 0 && taken[index] < f.FieldReadGetInstanceCount(name.c_str()) &&
            f.FieldReadBeginByIndex(index, taken[index]++)) {
            field.values = ReadValues(f, Letters(expected[k].values));
            f.FieldReadEnd();
        } else {
            // The changed name cannot equal the expected one, so ExpectBlock reports the absence
            // at the right position without ReadBlock having to fail by itself.
            field.name = "(missing " + name + ")";
        }
        fields.push_back(field);
    }
    // Adds up the occurrences of all names in the block. The loop above looks only for expected
    // fields, so without this sum an extra field, such as an unsaved property written by mistake,
    // would go unnoticed.
    int total = 0;
    for (size_t i = 0; i < order.size(); ++i)
        total += f.FieldReadGetInstanceCount(order[i].c_str());
    EXPECT_EQ(total, static_cast<int>(expected.size())) << "fields in " << blockName;
    return fields;
}

void ExpectBlock(const Written& w, const char* blockName, const std::vector<Field>& expected)
{
    const std::vector<Field> got = ReadBlock(w, blockName, expected);
    // Stops here when the block was missing, because the loop below indexes both lists with the
    // same counter.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(got[i].name, expected[i].name) << (w.binary ? "binary" : "ASCII") << " field " << i;
        EXPECT_EQ(got[i].values, expected[i].values)
            << (w.binary ? "binary" : "ASCII") << " field " << i << " " << expected[i].name;
    }
}

// One property of every value type, with the values the version-6000
// block holds for each.
struct PropertyCase {
    // Creates the property on the given object and sets its value. Some tests call it twice with
    // different owners, to get a source set and a matching set to read into.
    std::function<YProperty*(YObject&)> make;
    std::vector<std::string> values; // the "Property" field's values
};

std::vector<PropertyCase> EveryValueType()
{
    // There are 46186158000 ticks in a second, so the time case stands for 3 seconds and its text
    // is "L:138558474000".
    const std::string ticks = std::to_string(46186158000LL * 3);
    return {
        {[](YObject& o) { YProperty* p = Make(o, "Count", eValueInt); p->SetInt(-7); return p; },
         {"S:Count", "S:int", "S:", "I:-7"}},
        {[](YObject& o) { YProperty* p = Make(o, "Mode", eValueEnum); p->SetInt(2); return p; },
         {"S:Mode", "S:enum", "S:", "I:2"}},
        {[](YObject& o) { YProperty* p = Make(o, "On", eValueBool); p->SetInt(1); return p; },
         {"S:On", "S:bool", "S:", "I:1"}},
        {[](YObject& o) { YProperty* p = Make(o, "Fire", eValueAction); p->SetInt(1); return p; },
         {"S:Fire", "S:Action", "S:", "I:1"}},
        {[](YObject& o) { YProperty* p = Make(o, "Speed", eValueDouble); p->SetDouble(2.5); return p; },
         {"S:Speed", "S:double", "S:", "D:2.5"}},
        {[](YObject& o) { YProperty* p = Make(o, "Label", eValueString); p->SetString("a \"b\""); return p; },
         {"S:Label", "S:YString", "S:", "S:a \"b\""}},
        {[](YObject& o) -> YProperty* {
             // Made directly with new, as a charptr property borrows its text and CreateProperty
             // is not used for it. The string literal lives as long as the program, so the
             // borrowed pointer stays valid.
             auto* p = new YTypedProperty<YPropertyKind::CharPtr>(&o, "Note", nullptr, false, nullptr, 0);
             p->SetString("static");
             return p;
         },
         {"S:Note", "S:charptr", "S:", "S:static"}},
        {[](YObject& o) {
             // Time has no setter of its own here; the value goes in through the untyped SetValue,
             // so the pointer must point to a YTime.
             YProperty* p = Make(o, "When", eValueTime);
             const YTime t(46186158000LL * 3);
             p->SetValue(&t, 0, YTime());
             return p;
         },
         {"S:When", "S:YTime", "S:", "L:" + ticks}},
        {[](YObject& o) { YProperty* p = Make(o, "Pos", eValueVector3D); SetVector(p, 1, -2, 3.5); return p; },
         {"S:Pos", "S:Vector3D", "S:", "D:1", "D:-2", "D:3.5"}},
        {[](YObject& o) -> YProperty* {
             // No CreateProperty call can make this one, so the class above is used and its member
             // is set directly.
             auto* p = new Vector4Property("Quat", o);
             p->value = YVector4(0.5, 0.25, -1, 2);
             return p;
         },
         {"S:Quat", "S:Vector4D", "S:", "D:0.5", "D:0.25", "D:-1", "D:2"}},
        {[](YObject& o) { YProperty* p = Make(o, "Tint", eValueColorRGB); SetColor(p, 0.5, 0.25, 1); return p; },
         {"S:Tint", "S:ColorRGB", "S:", "D:0.5", "D:0.25", "D:1"}},
        {[](YObject& o) {
             // The only case with an alpha other than 1. It shows that ColorRGBA keeps the fourth
             // component where ColorRGB drops it.
             YProperty* p = Make(o, "Glow", eValueColorRGBA);
             SetColor(p, 0.5, 0.25, 1, 0.75);
             return p;
         },
         {"S:Glow", "S:ColorRGBA", "S:", "D:0.5", "D:0.25", "D:1", "D:0.75"}},
        {[](YObject& o) { return Make(o, "Target", eValueObject); },
         {"S:Target", "S:object", "S:"}},
        {[](YObject& o) { return Make(o, "Link", eValueReference); },
         {"S:Link", "S:Reference", "S:"}},
        // Animatable: named by the data type, the value by the type the
        // data type maps to; "+" when animated; "U" adds the limits.
        {[](YObject& o) {
             // Carries all the flags at once. Being animatable gives "A", the kAnimated flag set
             // below gives "+", and being user-defined gives "U" plus the two limits after the
             // value, so the field ends with 0.5, -1, 4.
             YProperty* p = Make(o, "Weight", eValueDouble, "Number", true, true);
             p->SetDouble(0.5);
             p->ModifyFlag(YProperty::kAnimated, true);
             p->SetLimits(-1.0, 4.0);
             return p;
         },
         {"S:Weight", "S:Number", "S:A+U", "D:0.5", "D:-1", "D:4"}},
        {[](YObject& o) {
             // Animatable but neither animated nor user-defined: the flags are a plain "A" and
             // nothing follows the three components.
             YProperty* p = Make(o, "Lcl Translation", eValueVector3D, "Lcl Translation", true);
             SetVector(p, 1, 2, 3);
             return p;
         },
         {"S:Lcl Translation", "S:Lcl Translation", "S:A", "D:1", "D:2", "D:3"}},
        // A number whose data type maps to an integer: truncated toward zero.
        {[](YObject& o) {
             // The value type is double, but the data type decides how it is stored. -2.75 is
             // written as the integer -2; rounding down would give -3.
             YProperty* p = Make(o, "Steps", eValueDouble, "Integer", true);
             p->SetDouble(-2.75);
             return p;
         },
         {"S:Steps", "S:Integer", "S:A", "I:-2"}},
        // User-defined enumeration: its labels joined by "~".
        {[](YObject& o) {
             // Labels count from 0, so index 1 is "Ball". The joined labels take the place that
             // the limits have for other user properties.
             YProperty* p = Make(o, "Shape", eValueEnum, "Enum", false, true);
             p->GetEnumList(true)->SetText("Box~Ball~Cone");
             p->SetInt(1);
             return p;
         },
         {"S:Shape", "S:enum", "S:U", "I:1", "S:Box~Ball~Cone"}},
        {[](YObject& o) {
             // With no labels set, the field ends after the index 0: there is no empty label text
             // and there are no limits either.
             YProperty* p = Make(o, "Bare", eValueEnum, "Enum", false, true);
             return p;
         },
         {"S:Bare", "S:enum", "S:U", "I:0"}},
        // A user enumeration without the enumeration type: its limits.
        {[](YObject& o) {
             // The null data type is what separates this case from "Shape" and "Bare": without the
             // "Enum" type the limits 0 and 5 are written instead of labels.
             YProperty* p = Make(o, "Level", eValueEnum, nullptr, false, true);
             p->SetLimits(0.0, 5.0);
             p->SetInt(3);
             return p;
         },
         {"S:Level", "S:enum", "S:U", "I:3", "D:0", "D:5"}},
    };
}

TEST(YMoxObjectStoreTest, WritesEveryValueTypeInProperties60BlocksOfBothEncodings)
{
    for (const bool binary : {true, false}) {
        moxtest::TempDir dir;
        YObject owner;
        std::vector<YProperty*> list;
        std::vector<Field> expected;
        for (const PropertyCase& c : EveryValueType()) {
            list.push_back(c.make(owner));
            expected.push_back({"Property", c.values});
        }
        // An unsaved property and a null pointer are mixed into the list but not into the expected
        // fields. WriteProperties has to pass over both and still return true.
        YProperty* hidden = Make(owner, "Hidden", eValueDouble);
        hidden->ModifyFlag(YProperty::kNotSaved, true);
        // Placed at position 3, between "On" and "Fire", so that skipping it is tested with fields
        // before and after it.
        list.insert(list.begin() + 3, hidden);
        list.push_back(nullptr);
        const Written w = WriteStore(dir, binary, false, [&](YMoxObjectStore& s) {
            EXPECT_TRUE(s.WriteProperties(list));
        });
        ExpectBlock(w, "Properties60", expected);
    }
}

TEST(YMoxObjectStoreTest, WritesVersion5PropertiesBlocksOfBothEncodings)
{
    for (const bool binary : {true, false}) {
        moxtest::TempDir dir;
        YObject owner;
        std::vector<YProperty*> list;
        const std::vector<PropertyCase> cases = EveryValueType();
        for (const PropertyCase& c : cases)
            list.push_back(c.make(owner));
        YProperty* hidden = Make(owner, "Hidden", eValueDouble);
        hidden->ModifyFlag(YProperty::kNotSaved, true);
        // If it were written, the block would hold 17 fields and the total in ReadBlock would not
        // match.
        list.push_back(hidden);
        // A field named by each property with its value alone; animatable
        // properties, charptr, Action and unsaved ones are not written.
        const std::string ticks = std::to_string(46186158000LL * 3);
        // Of the twenty cases fifteen remain, because "Fire", "Note", "Weight", "Lcl Translation"
        // and "Steps" drop out; the leading "Version" makes sixteen fields. "Shape" and "Level"
        // keep only their index, so labels and limits are lost in this layout.
        const std::vector<Field> expected = {
            {"Version", {"I:100"}},
            {"Count", {"I:-7"}},
            {"Mode", {"I:2"}},
            {"On", {"I:1"}},
            {"Speed", {"D:2.5"}},
            {"Label", {"S:a \"b\""}},
            {"When", {"L:" + ticks}},
            {"Pos", {"D:1", "D:-2", "D:3.5"}},
            {"Quat", {"D:0.5", "D:0.25", "D:-1", "D:2"}},
            {"Tint", {"D:0.5", "D:0.25", "D:1"}},
            {"Glow", {"D:0.5", "D:0.25", "D:1", "D:0.75"}},
            {"Target", {}},
            {"Link", {}},
            {"Shape", {"I:1"}},
            {"Bare", {"I:0"}},
            {"Level", {"I:3"}},
        };
        const Written w = WriteStore(dir, binary, true, [&](YMoxObjectStore& s) {
            EXPECT_TRUE(s.WriteProperties(list));
        });
        ExpectBlock(w, "Properties", expected);
    }
}

TEST(YMoxObjectStoreTest, FieldWritePropertyRefusesWhatTheVersion5LayoutCannotHold)
{
    moxtest::TempDir dir;
    YObject owner;
    // Each of the three refused properties has one ground for refusal: its type, being animatable,
    // or being unsaved. A failure thus points to a single condition.
    YProperty* action = Make(owner, "Fire", eValueAction);
    YProperty* animatable = Make(owner, "Weight", eValueDouble, "Number", true);
    YProperty* unsaved = Make(owner, "Hidden", eValueDouble);
    unsaved->ModifyFlag(YProperty::kNotSaved, true);
    YProperty* plain = Make(owner, "Speed", eValueDouble);
    // WriteStore also checks that no error was recorded, so a refusal is reported by the return
    // value alone and leaves the store usable for the next call.
    WriteStore(dir, true, true, [&](YMoxObjectStore& s) {
        EXPECT_FALSE(s.FieldWriteProperty(action));
        EXPECT_FALSE(s.FieldWriteProperty(animatable));
        EXPECT_FALSE(s.FieldWriteProperty(unsaved));
        EXPECT_FALSE(s.FieldWriteProperty(nullptr));
        // Comes last to show that the refusals before it do not block an ordinary property.
        EXPECT_TRUE(s.FieldWriteProperty(plain));
    });
}

// --- hand-worked bytes ---------------------------------------------------------------------

using Bytes = std::string;

Bytes U32(uint32_t v)
{
    // Lowest byte first, as the binary records store their numbers: 94 becomes the bytes 5E 00 00
    // 00. Each cast keeps the low eight bits of the shifted value.
    return Bytes{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                 static_cast<char>(v >> 24)};
}

Bytes StringValue(const std::string& s)
{
    // A string value is its letter, a four-byte length and the characters without a terminator.
    // "Speed" takes 1 + 4 + 5 = 10 bytes and an empty string 5.
    return "S" + U32(static_cast<uint32_t>(s.size())) + s;
}

// Offset of the first document record: the end offset of the section's
// "Creator" identity record (the second "Creator" record of the file).
size_t DocumentStart(const Bytes& b)
{
    // The name is stored behind its length byte, here 7. The literal is split in two because 'C'
    // is a hex digit and would otherwise be read as part of the escape.
    const std::string creator("\x07" "Creator", 8);
    const size_t first = b.find(creator);
    // Starting one past the first hit keeps the search from finding the same record again.
    const size_t second = b.find(creator, first + 1);
    EXPECT_NE(second, std::string::npos);
    // Three four-byte numbers stand before the length byte of the name: end offset, value count
    // and size of the values. Going back 12 bytes therefore lands on the end offset, which is
    // where the next record starts.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(b.data()) + second - 12;
    // Puts the little-endian bytes together. The top byte is widened before the shift, as a value
    // of 0x80 or more would otherwise run into the sign bit of an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<size_t>(p[3]) << 24);
}

TEST(YMoxObjectStoreTest, WritesTheHandWorkedBytesOfAProperties60Block)
{
    moxtest::TempDir dir;
    YObject owner;
    YProperty* speed = Make(owner, "Speed", eValueDouble);
    speed->SetDouble(2.5);
    const Written w = WriteStore(dir, true, false, [&](YMoxObjectStore& s) { (void)s.WriteProperties({speed}); });
    const Bytes b = moxtest::ReadAll(w.path);
    // Offsets inside the records are absolute file positions, so the expected bytes can only be
    // built once the start of the document is known.
    const size_t p = DocumentStart(b);
    // "Property": 13-byte header, the name, four values of 10 + 11 + 5 + 9
    // bytes; no block.
    const Bytes values = StringValue("Speed") + StringValue("double") + StringValue("") +
                         Bytes("D\x00\x00\x00\x00\x00\x00\x04\x40", 9);
    // Guards the hand count before it is used as a length below. The double is built with an
    // explicit size of 9 because its bytes contain zeros: 2.5 is 0x4004000000000000, stored lowest
    // byte first.
    ASSERT_EQ(values.size(), 35u);
    // The child starts after the outer header of 4 + 4 + 4 + 1 = 13 bytes and the 12 characters of
    // "Properties60".
    const size_t child = p + 13 + 12;
    // The record is 13 + 8 + 35 = 56 bytes long, so it ends at child + 56. The numbers after that
    // are its 4 values and their 35 bytes.
    const Bytes property = U32(static_cast<uint32_t>(child + 56)) + U32(4) + U32(35) + "\x08" "Property" + values;
    // "Properties60": header, name, no values, the child, the block's null
    // record.
    const Bytes expected = U32(static_cast<uint32_t>(p + 94)) + U32(0) + U32(0) + "\x0c" "Properties60" + property +
                           Bytes(13, '\0');
    // Has to stop on failure: a shorter file would make the comparison below meaningless.
    ASSERT_GE(b.size(), p + expected.size());
    EXPECT_EQ(b.substr(p, expected.size()), expected);
}

// The document part of an ASCII file: everything after the section's
// "Creator" line.
std::string AsciiDocument(const std::string& text)
{
    // The leading line break ties the match to the start of a line, so the same text indented
    // inside another section is not taken.
    const std::string marker = std::string("\nCreator: \"") + moxfmt::kCreatorText + "\"\n";
    const size_t at = text.find(marker);
    EXPECT_NE(at, std::string::npos);
    // Without the marker the whole text is returned, so the comparison that follows prints what
    // the file really held.
    return at == std::string::npos ? text : text.substr(at + marker.size());
}

TEST(YMoxObjectStoreTest, WritesTheHandWorkedTextOfBothLayouts)
{
    moxtest::TempDir dir;
    YObject owner;
    YProperty* speed = Make(owner, "Speed", eValueDouble);
    speed->SetDouble(2.5);
    // Animatable, and therefore present in the first text and absent from the second, although
    // both are written from one list.
    YProperty* weight = Make(owner, "Weight", eValueDouble, "Number", true, true);
    weight->SetDouble(0.5);
    weight->ModifyFlag(YProperty::kAnimated, true);
    weight->SetLimits(0.0, 10.0);
    const std::vector<YProperty*> list = {speed, weight};
    const Written w6 = WriteStore(dir, false, false, [&](YMoxObjectStore& s) { (void)s.WriteProperties(list); });
    EXPECT_EQ(AsciiDocument(moxtest::ReadAll(w6.path)),
              "Properties60:  {\n"
              "    Property: \"Speed\", \"double\", \"\",2.5\n"
              "    Property: \"Weight\", \"Number\", \"A+U\",0.5,0,10\n"
              "}\n");
    // Both documents are ASCII and would be named "a.mox", so the second one gets a directory of
    // its own.
    moxtest::TempDir dir5;
    const Written w5 = WriteStore(dir5, false, true, [&](YMoxObjectStore& s) { (void)s.WriteProperties(list); });
    EXPECT_EQ(AsciiDocument(moxtest::ReadAll(w5.path)),
              "Properties:  {\n"
              "    Version: 100\n"
              "    Speed: 2.5\n"
              "}\n");
}

// --- object table ---------------------------------------------------------------------------

TEST(YMoxObjectStoreTest, FindsRegisteredObjectsByExactName)
{
    YMoxObjectStorePtr store = YMoxObjectStore::Create();
    YObject cube("Cube", YPlugRef());
    YObject red("Red", YPlugRef());
    // The return value is the number of entries in the table, not a success flag. One call added
    // two: the given name and the object's own name.
    EXPECT_EQ(store->RegisterObject("Model::Cube", &cube), 2); // and its full name "Cube"
    EXPECT_EQ(store->RegisterObject("Material::Red", &red), 4);
    EXPECT_EQ(store->FindObject("Model::Cube"), &cube);
    EXPECT_EQ(store->FindObject("Material::Red"), &red);
    // Answered by the extra entry made from the object's own name. The two lines after it show
    // that case and the part before "::" both count.
    EXPECT_EQ(store->FindObject("Cube"), &cube);
    EXPECT_EQ(store->FindObject("model::cube"), nullptr);
    EXPECT_EQ(store->FindObject("Model::Red"), nullptr);
    EXPECT_EQ(store->FindObject(nullptr), nullptr);
    // A null name or a null object adds nothing, and the count comes back unchanged.
    EXPECT_EQ(store->RegisterObject(nullptr, &cube), 4);
    EXPECT_EQ(store->RegisterObject("Model::X", nullptr), 4);
}

TEST(YMoxObjectStoreTest, CutsTheAmpersandTailWithoutHidingARealName)
{
    YMoxObjectStorePtr store = YMoxObjectStore::Create();
    YObject tagged;
    YObject real;
    store->RegisterObject("Model::A&123&", &tagged);
    // The cut name answers while nothing else is named so; any other tail
    // finds it too, and the full name finds it exactly.
    EXPECT_EQ(store->FindObject("Model::A"), &tagged);
    // The tail is cut from the name asked for as well: "Model::A&999&" has no exact entry, so it
    // is looked up as "Model::A" and reaches the tagged object.
    EXPECT_EQ(store->FindObject("Model::A&999&"), &tagged);
    EXPECT_EQ(store->FindObject("Model::A&123&"), &tagged);
    // A real "Model::A" registered after it wins the cut name; the full
    // name still finds the tagged node.
    store->RegisterObject("Model::A", &real);
    // The order of registration does not protect the cut name. An exact entry beats one that only
    // matches after cutting, even when it came later.
    EXPECT_EQ(store->FindObject("Model::A"), &real);
    EXPECT_EQ(store->FindObject("Model::A&123&"), &tagged);
    // Same query as before with a different answer: it is cut to "Model::A" again, but that name
    // now belongs to the real object.
    EXPECT_EQ(store->FindObject("Model::A&999&"), &real);
    // Names without "::" or too short keep their tail.
    store->RegisterObject("B&123&", &tagged);
    // The tail is cut only from names containing "::", so nothing answers to the bare "B".
    EXPECT_EQ(store->FindObject("B"), nullptr);
    EXPECT_EQ(store->FindObject("B&123&"), &tagged);
}

TEST(YMoxObjectStoreTest, UnregistersOneNameOrEveryEntryOfAnObject)
{
    YMoxObjectStorePtr store = YMoxObjectStore::Create();
    YObject first;
    YObject second;
    store->RegisterObject("Model::Scene", &first);
    store->RegisterObject("Model::Scene", &second);
    store->RegisterObject("Model::Other", &first);
    // Three calls give three entries: a repeated name is kept twice, and these unnamed objects add
    // no second entry as "Cube" did.
    EXPECT_EQ(store->GetObjectEntryCount(), 3);
    // Of two entries with the same name the one registered first answers.
    EXPECT_EQ(store->FindObject("Model::Scene"), &first);
    // Each call removes one entry, the first with that name, so the second object comes to light.
    // The third call finds nothing left and returns false.
    EXPECT_TRUE(store->UnregisterName("Model::Scene"));
    EXPECT_EQ(store->FindObject("Model::Scene"), &second);
    EXPECT_TRUE(store->UnregisterName("Model::Scene"));
    EXPECT_FALSE(store->UnregisterName("Model::Scene"));
    EXPECT_EQ(store->FindObject("Model::Scene"), nullptr);
    store->RegisterObject("Model::T&001&", &second);
    // Removes whatever still points to this object, here "Model::Other", and leaves the entries of
    // the other object alone.
    store->UnregisterObject(&first);
    EXPECT_EQ(store->FindObject("Model::Other"), nullptr);
    // The cut form of a tagged name has to survive the removal of another object's entries.
    EXPECT_EQ(store->FindObject("Model::T"), &second);
    store->UnregisterObject(&second);
    // Along with the entry its cut name must go too, or a later lookup could return an object that
    // was unregistered.
    EXPECT_EQ(store->GetObjectEntryCount(), 0);
    EXPECT_EQ(store->FindObject("Model::T&001&"), nullptr);
}

TEST(YMoxObjectStoreTest, ADestroyedObjectIsNotFound)
{
    YMoxObjectStorePtr store = YMoxObjectStore::Create();
    // On the heap so that the test can end its life early; Release destroys it while the table
    // still has its entry.
    auto* gone = new YObject;
    YObject kept;
    store->RegisterObject("Texture::T", gone);
    store->RegisterObject("Texture::T", &kept);
    gone->Release();
    // The entry of the destroyed object comes first but must be passed over, and the search goes
    // on to the next entry with the same name instead of giving up.
    EXPECT_EQ(store->FindObject("Texture::T"), &kept);
}

TEST(YMoxObjectStoreTest, AnswersItsInterfacesByNumber)
{
    YMoxObjectStorePtr store = YMoxObjectStore::Create();
    EXPECT_EQ(store->QueryInterface(0, 0), store.get());
    EXPECT_EQ(store->QueryInterface(1002, 0), store.get());
    // The interface arrives as a void pointer, so the cast must name exactly the type that id 51
    // stands for. The container then leads back to the store it belongs to.
    auto* container = static_cast<YMoxStoreContainer*>(store->QueryInterface(51, 0));
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(&container->GetStore(), store.get());
    EXPECT_EQ(container->QueryInterface(0, 0), store.get());
    // An id the store does not know gives null, so callers have to check the result before
    // casting.
    EXPECT_EQ(store->QueryInterface(1, 0), nullptr);
    EXPECT_FALSE(store->IsVersion5Layout());
    // Runs one step past both ends of the ranges. Options exist for 0 to 3 and extra flags for 0
    // and 1; setting any other index is ignored and reading it gives false.
    for (int i = -1; i <= 4; ++i) {
        store->SetOption(i, true);
        store->SetExtraFlag(i, true);
        EXPECT_EQ(store->GetOption(i), i >= 0 && i < 4) << i;
        EXPECT_EQ(store->GetExtraFlag(i), i >= 0 && i < 2) << i;
    }
}

// --- reading property blocks ------------------------------------------------------------------

// Opens a written file as a store of the given layout, positioned in its
// document.
YMoxObjectStorePtr OpenStore(const Written& w, bool version5)
{
    // The layout is not taken from the document: the caller must pass the one it was written with,
    // or ReadProperties looks for the other block name.
    YMoxObjectStorePtr store = YMoxObjectStore::Create();
    store->SetVersion5Layout(version5);
    EXPECT_TRUE(store->OpenFile(w.path.c_str()));
    return store;
}

// The "Property" values a property writes back, for the expected values of
// a case: a charptr read into an object that lacks it comes back as a
// YString (an object cannot own a borrowed text).
std::vector<std::string> AsMade(std::vector<std::string> values)
{
    // The second value is the type name. Only this text changes; the name, the flags and the
    // characters "static" stay as they were written.
    if (values[1] == "S:charptr")
        values[1] = "S:YString";
    return values;
}

TEST(YMoxObjectStoreTest, EveryValueTypeRoundTripsIntoAnObjectThatLacksItsProperties)
{
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "ASCII");
        moxtest::TempDir dir;
        YObject original;
        std::vector<YProperty*> list;
        std::vector<Field> expected;
        for (const PropertyCase& c : EveryValueType()) {
            list.push_back(c.make(original));
            expected.push_back({"Property", AsMade(c.values)});
        }
        const Written w = WriteStore(dir, binary, false, [&](YMoxObjectStore& s) { (void)s.WriteProperties(list); });

        // A fresh object: the properties the file names are made on it,
        // except the Vector4D one, which no object makes.
        YObject fresh;
        // Added to the fresh object beforehand and passed in the list, so the reader finds it
        // there and has no need to create it.
        auto* quat = new Vector4Property("Quat", fresh);
        {
            YMoxObjectStorePtr store = OpenStore(w, false);
            EXPECT_TRUE(store->ReadProperties({quat}, &fresh));
            EXPECT_EQ(store->GetLastErrorID(), -1);
        }
        std::vector<YProperty*> again;
        // Collected by name in the order of the original list. The fields written next all share
        // the name "Property", so ExpectBlock compares them strictly by position.
        for (YProperty* p : list) {
            YProperty* made = fresh.FindProperty(p->GetName());
            // Stops the test before a null pointer gets into the list, where WriteProperties would
            // skip it and hide which property was missing.
            ASSERT_NE(made, nullptr) << p->GetName();
            again.push_back(made);
        }
        // The count equals the original one, so no property was made twice and "Quat" was not made
        // beside the one already there.
        EXPECT_EQ(fresh.GetPropertyCount(), static_cast<int>(list.size()));
        moxtest::TempDir dir2;
        ExpectBlock(WriteStore(dir2, binary, false, [&](YMoxObjectStore& s) { (void)s.WriteProperties(again); }),
                    "Properties60", expected);
        // Made for a field without "U": the user flag of the definition.
        EXPECT_TRUE(fresh.FindProperty("Speed")->TestDefinitionFlag(YPropertyDef::kUserFlag));
        EXPECT_FALSE(fresh.FindProperty("Weight")->TestDefinitionFlag(YPropertyDef::kUserFlag));
        // Being animated comes from the "+" in the flags. "Lcl Translation", written with "A"
        // alone, may be animated but is not.
        EXPECT_TRUE(fresh.FindProperty("Weight")->IsAnimated());
        EXPECT_FALSE(fresh.FindProperty("Lcl Translation")->IsAnimated());
    }
}

// The property's value as text ("(none)" for an enumeration index without
// a label).
std::string Text(YProperty* p)
{
    // The null check matters because building a std::string from a null pointer is undefined.
    const YString text = p->ToString();
    return text.Buffer() ? text.Buffer() : "(none)";
}

// Sets every value of the list to something else than the cases wrote.
void Scramble(const std::vector<YProperty*>& list)
{
    // The values here differ from the ones in the cases so that a property the reader leaves out
    // shows up, instead of passing because it was right from the start.
    const YTime zero(0);
    const YVector4 nines(9.0, 9.0, 9.0, 9.0);
    const YMoxColor grey(0.125, 0.125, 0.125, 0.125);
    for (YProperty* p : list) {
        switch (p->GetPropertyType()) {
        case eValueString:
        case eValueCharPtr:
            p->SetString("");
            break;
        case eValueTime:
            p->SetValue(&zero, 0, YTime());
            break;
        case eValueVector3D:
        case eValueVector4D:
            // One four-component value serves both vector types, since SetValue takes an untyped
            // pointer and a Vector4D property copies all four.
            p->SetValue(&nines, 0, YTime());
            break;
        case eValueColorRGB:
        case eValueColorRGBA:
            p->SetValue(&grey, 0, YTime());
            break;
        case eValueEnum:
            // Enumerations cannot take the 9 used for the other numbers, because it would lie
            // beyond the three labels of "Shape".
            p->SetInt(0);
            break;
        default:
            p->SetDouble(9.0);
            break;
        }
        // Cleared so that the "+" of "Weight" has to come from the document. The limits below are
        // changed for the same reason.
        p->ModifyFlag(YProperty::kAnimated, false);
        if (p->IsUserDefined())
            p->SetLimits(-50.0, 50.0);
    }
}

TEST(YMoxObjectStoreTest, EveryValueTypeRoundTripsIntoTheListedProperties)
{
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "ASCII");
        moxtest::TempDir dir;
        YObject original;
        YObject fresh;
        std::vector<YProperty*> list;
        std::vector<YProperty*> target;
        std::vector<Field> expected;
        for (const PropertyCase& c : EveryValueType()) {
            list.push_back(c.make(original));
            // The same maker runs on a second object, which gives a property of equal name and
            // type for each one written.
            target.push_back(c.make(fresh));
            expected.push_back({"Property", c.values});
        }
        // The charptr property borrows its text: the file's text, which
        // ends with the read, is not taken.
        for (Field& f : expected)
            if (f.values[1] == "S:charptr")
                f.values[3] = "S:";
        const Written w = WriteStore(dir, binary, false, [&](YMoxObjectStore& s) { (void)s.WriteProperties(list); });
        Scramble(target);
        {
            YMoxObjectStorePtr store = OpenStore(w, false);
            // With no owner to make properties on, the values can only go into the listed ones,
            // and the count below confirms that none was added.
            EXPECT_TRUE(store->ReadProperties(target, nullptr));
        }
        EXPECT_EQ(fresh.GetPropertyCount(), static_cast<int>(target.size()));
        moxtest::TempDir dir2;
        ExpectBlock(WriteStore(dir2, binary, false, [&](YMoxObjectStore& s) { (void)s.WriteProperties(target); }),
                    "Properties60", expected);
    }
}

TEST(YMoxObjectStoreTest, ReadsVector4DValuesBackAsFourDoubles)
{
    moxtest::TempDir dir;
    YObject original;
    YObject fresh;
    auto* written = new Vector4Property("Quat", original);
    written->value = YVector4(0.5, -0.5, 0.25, 1.5);
    auto* read = new Vector4Property("Quat", fresh);
    const Written w = WriteStore(dir, true, false, [&](YMoxObjectStore& s) { (void)s.WriteProperties({written}); });
    YMoxObjectStorePtr store = OpenStore(w, false);
    (void)store->ReadProperties({read}, nullptr);
    // Exact comparison is fine, as these values are sums of powers of two and lose nothing on the
    // way. Looking at the member directly also catches an error that writing and reading would
    // both make and so cancel out.
    EXPECT_EQ(read->value[0], 0.5);
    EXPECT_EQ(read->value[1], -0.5);
    EXPECT_EQ(read->value[2], 0.25);
    EXPECT_EQ(read->value[3], 1.5);
}

TEST(YMoxObjectStoreTest, Version5BlocksRoundTripAndAnOldVersionSetsNothing)
{
    // The two versions lie on either side of the limit: a block marked 100 is read and one marked
    // 99 is skipped.
    for (const int version : {100, 99}) {
        SCOPED_TRACE(version);
        moxtest::TempDir dir;
        YObject original;
        YObject fresh;
        std::vector<YProperty*> list;
        std::vector<YProperty*> target;
        for (const PropertyCase& c : EveryValueType()) {
            list.push_back(c.make(original));
            target.push_back(c.make(fresh));
        }
        const Written w = WriteStore(dir, true, true, [&](YMoxObjectStore& s) {
            if (version == 100) {
                (void)s.WriteProperties(list);
                return;
            }
            // Written by hand for 99, because WriteProperties puts in 100. The fields are the
            // same, so the version number is the only thing that can make the reader leave them.
            s.FieldWriteBegin("Properties");
            s.FieldWriteBlockBegin();
            s.FieldWriteBegin("Version");
            s.FieldWriteInt(version);
            s.FieldWriteEnd();
            for (YProperty* p : list)
                (void)s.FieldWriteProperty(p);
            s.FieldWriteBlockEnd();
            s.FieldWriteEnd();
        });
        Scramble(target);
        // Taken after Scramble, so that it records what a property must still show when the reader
        // leaves it untouched.
        std::vector<std::string> before;
        for (YProperty* p : target)
            before.push_back(Text(p));
        {
            YMoxObjectStorePtr store = OpenStore(w, true);
            // True for the old version too: a block that is skipped does not count as a failure.
            EXPECT_TRUE(store->ReadProperties(target, &fresh));
        }
        for (size_t i = 0; i < list.size(); ++i) {
            YProperty* p = target[i];
            SCOPED_TRACE(p->GetName());
            // What the layout holds comes back; animatable properties, charptr
            // and Action ones are not in it.
            const bool held = version == 100 && !p->IsAnimatable() && p->GetPropertyType() != eValueCharPtr &&
                              p->GetPropertyType() != eValueAction;
            // Compared as text, which lets one line cover all the value types. With version 99
            // held is false throughout and each property must keep its scrambled value.
            EXPECT_EQ(Text(p), held ? Text(list[i]) : before[i]);
        }
        EXPECT_EQ(fresh.GetPropertyCount(), static_cast<int>(list.size())) << "nothing made in version 5";
    }
}

TEST(YMoxObjectStoreTest, ReadsTheFormWithoutPropertyFieldsAndSkipsAbsentBlocks)
{
    moxtest::TempDir dir;
    const Written w = WriteStore(dir, true, false, [&](YMoxObjectStore& s) {
        s.FieldWriteBegin("Properties60");
        s.FieldWriteBlockBegin();
        // In this form the field's own name is the property's name, so its values start with the
        // type and not with the name.
        s.FieldWriteBegin("Speed");
        s.FieldWriteString("double");
        s.FieldWriteString("");
        s.FieldWriteDouble(3.25);
        s.FieldWriteEnd();
        s.FieldWriteBegin("Range");
        s.FieldWriteString("Number");
        // Animatable and user-defined but not animated. The "U" is why two limits, 1 and 8, follow
        // the value 4.
        s.FieldWriteString("AU");
        s.FieldWriteDouble(4.0);
        s.FieldWriteDouble(1.0);
        s.FieldWriteDouble(8.0);
        s.FieldWriteEnd();
        s.FieldWriteBlockEnd();
        s.FieldWriteEnd();
        s.FieldWriteBegin("Properties");
        // A plain value and no block, which the version-5 read at the end of the test has to
        // tolerate.
        s.FieldWriteDouble(1.0);
        s.FieldWriteEnd();
    });
    YObject owner;
    YProperty* speed = Make(owner, "Speed", eValueDouble);
    YMoxObjectStorePtr store = OpenStore(w, false);
    // "Speed" is in the list and gets its value there; "Range" is not, so it is made on the owner.
    EXPECT_TRUE(store->ReadProperties({speed}, &owner));
    EXPECT_EQ(speed->GetDouble(), 3.25);
    YProperty* range = owner.FindProperty("Range");
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->GetDouble(), 4.0);
    EXPECT_EQ(range->GetMinLimit(), 1.0);
    EXPECT_EQ(range->GetMaxLimit(), 8.0);
    EXPECT_TRUE(range->IsAnimatable());
    EXPECT_TRUE(range->IsUserDefined());
    // Absent blocks: nothing read, true. A "Properties" field without a
    // block in the version-5 layout likewise.
    EXPECT_TRUE(store->ReadProperties({speed}, &owner));
    // Switching the layout on an open store only changes which block is looked for next; the
    // reading position is kept.
    store->SetVersion5Layout(true);
    EXPECT_TRUE(store->ReadProperties({speed}, &owner));
    EXPECT_EQ(speed->GetDouble(), 3.25);
    EXPECT_EQ(store->GetLastErrorID(), -1);
}

// An object that makes no animatable property.
class StillObject : public YObject {
public:
    YProperty* CreateProperty(const char* name, int valueType, const YDataType* dataType, bool animatable,
                              bool userDefined, YProperty* target) override
    {
        // Refuses just the animatable requests and leaves the rest to the base class, so a second
        // request without animation can succeed.
        return animatable ? nullptr
                          : YObject::CreateProperty(name, valueType, dataType, animatable, userDefined, target);
    }
};

TEST(YMoxObjectStoreTest, MakesAPropertyWithoutAnimationWhenTheOwnerRefusesIt)
{
    moxtest::TempDir dir;
    YObject original;
    YProperty* weight = Make(original, "Weight", eValueDouble, "Number", true);
    weight->SetDouble(0.75);
    const Written w = WriteStore(dir, true, false, [&](YMoxObjectStore& s) { (void)s.WriteProperties({weight}); });
    StillObject still;
    YMoxObjectStorePtr store = OpenStore(w, false);
    (void)store->ReadProperties({}, &still);
    // Looked up by name, since the property did not exist before the read and nothing else gives a
    // pointer to it.
    YProperty* made = still.FindProperty("Weight");
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->IsAnimatable());
    // The value must arrive although the field says "A": only the ability to be animated is lost.
    EXPECT_EQ(made->GetDouble(), 0.75);
}

TEST(YMoxObjectStoreTest, AFieldForAPropertyTheListLacksChangesNothingWithoutAnOwner)
{
    moxtest::TempDir dir;
    YObject original;
    YProperty* a = Make(original, "A", eValueDouble);
    YProperty* b = Make(original, "B", eValueDouble);
    a->SetDouble(1.0);
    b->SetDouble(2.0);
    const Written w = WriteStore(dir, true, false, [&](YMoxObjectStore& s) { (void)s.WriteProperties({a, b}); });
    YObject fresh;
    YProperty* onlyB = Make(fresh, "B", eValueDouble);
    YMoxObjectStorePtr store = OpenStore(w, false);
    (void)store->ReadProperties({onlyB}, nullptr);
    // "A" stands before "B" in the block, so the reader has to step over a field it has no place
    // for and still read the next one.
    EXPECT_EQ(onlyB->GetDouble(), 2.0);
    EXPECT_EQ(fresh.GetPropertyCount(), 1);
}

TEST(YMoxObjectStoreTest, AListWithARepeatedNameGetsEachValueBackInItsOrder)
{
    // A node's list holds its own properties and its attribute's, which may
    // share a name: each field goes to the property it was written from.
    moxtest::TempDir dir;
    // Two objects are used so that each can have its own "Size"; the list alone brings the equal
    // names together.
    YObject node;
    YObject attribute;
    YProperty* first = Make(node, "Size", eValueDouble);
    YProperty* second = Make(attribute, "Size", eValueDouble);
    first->SetDouble(1.0);
    second->SetDouble(2.0);
    const Written w =
        WriteStore(dir, true, false, [&](YMoxObjectStore& s) { (void)s.WriteProperties({first, second}); });
    YObject node2;
    YObject attribute2;
    YProperty* first2 = Make(node2, "Size", eValueDouble);
    YProperty* second2 = Make(attribute2, "Size", eValueDouble);
    YMoxObjectStorePtr store = OpenStore(w, false);
    (void)store->ReadProperties({first2, second2}, nullptr);
    // Fields and properties of one name are paired in order. If each field went to the first
    // match, first2 would end up at 2 and second2 would never be set.
    EXPECT_EQ(first2->GetDouble(), 1.0);
    EXPECT_EQ(second2->GetDouble(), 2.0);
}

// --- bad input ---------------------------------------------------------------------------------

// A "Property" field's values, as a hostile file may hold them.
struct Value {
    char kind; // 'S', 'I', 'D', 'L'
    // Used by kind 'S' only; the other kinds take the number below, which is converted to the
    // integer type when written.
    std::string text;
    double number;
};
Value S(const std::string& t) { return {'S', t, 0.0}; }
Value I(int n) { return {'I', "", static_cast<double>(n)}; }
Value D(double d) { return {'D', "", d}; }

void WriteValues(YMoxFieldFile& f, const std::vector<Value>& values)
{
    // The kinds are written as given, with no regard to what the property expects. That is how the
    // tables below produce a string where a number belongs.
    for (const Value& v : values) {
        switch (v.kind) {
        case 'S': f.FieldWriteString(v.text.c_str()); break;
        case 'I': f.FieldWriteInt(static_cast<int32_t>(v.number)); break;
        case 'L': f.FieldWriteInt64(static_cast<int64_t>(v.number)); break;
        default: f.FieldWriteDouble(v.number); break;
        }
    }
}

// A list the damaged fields are read into: each property with a known
// start value.
struct Target {
    // Owns the eight properties; the pointers below only refer to them, so they are valid as long
    // as the Target is.
    YObject owner;
    YProperty* speed;  // double 1.5
    YProperty* pos;    // Vector3D (1, 2, 3)
    YProperty* shape;  // user enumeration "Box~Ball~Cone", index 1
    YProperty* weight; // animatable user number 0.5 in [0, 1]
    YProperty* when;   // time 2 s
    YProperty* label;  // YString "keep"
    YProperty* on;     // bool true
    YProperty* tail;   // double 0, set by the sound field after a damaged one
    Target()
    {
        speed = Make(owner, "Speed", eValueDouble);
        speed->SetDouble(1.5);
        pos = Make(owner, "Pos", eValueVector3D);
        SetVector(pos, 1, 2, 3);
        shape = Make(owner, "Shape", eValueEnum, "Enum", false, true);
        // The labels are set before the index, which picks "Ball" out of them.
        shape->GetEnumList(true)->SetText("Box~Ball~Cone");
        shape->SetInt(1);
        weight = Make(owner, "Weight", eValueDouble, "Number", true, true);
        weight->SetDouble(0.5);
        weight->SetLimits(0.0, 1.0);
        when = Make(owner, "When", eValueTime);
        const YTime t(2 * 46186158000LL);
        when->SetValue(&t, 0, YTime());
        label = Make(owner, "Label", eValueString);
        label->SetString("keep");
        on = Make(owner, "On", eValueBool);
        on->SetInt(1);
        // Left at its start value, so that a change to 5 proves that the field after a damaged one
        // was read.
        tail = Make(owner, "Tail", eValueDouble);
    }
    // State uses the same list, so what is offered to the reader is exactly what gets compared.
    std::vector<YProperty*> List() const { return {speed, pos, shape, weight, when, label, on, tail}; }
    std::string State()
    {
        // Puts value, limits and animation mark of each property into one string. A single
        // comparison then catches any partial change, even to a property the damaged field did not
        // name.
        std::string state;
        for (YProperty* p : List())
            state += std::string(p->GetName()) + "=" + Text(p) + "[" + std::to_string(p->GetMinLimit()) + "," +
                     std::to_string(p->GetMaxLimit()) + "]" + (p->IsAnimated() ? "+" : "") + " ";
        // The index alone shows only the current label. The full label list is added so that a
        // replaced list is noticed even when the shown label stays the same.
        YString labels;
        shape->GetEnumList(true)->GetText(labels);
        return state + labels.Buffer();
    }
};

TEST(YMoxObjectStoreTest, SkipsDamagedPropertyFieldsAndReadsTheRest)
{
    // A damaged field has to be dropped as a whole. With "missing limits" the value 0.25 is sound
    // but must not be taken. In "index past new labels" the index 2 fits the three old labels but
    // not the two in the field, so neither index nor labels may change.
    const struct {
        const char* what;
        std::vector<Value> values;
        bool binaryOnly; // ASCII text carries no kinds
    } cases[] = {
        {"no values", {}, false},
        {"only a name", {S("Speed")}, false},
        {"no flags", {S("Speed"), S("double")}, false},
        {"missing value", {S("Speed"), S("double"), S("")}, false},
        {"name of the wrong kind", {I(5), S("double"), S(""), D(9.0)}, true},
        {"type of the wrong kind", {S("Speed"), D(1.0), S(""), D(9.0)}, true},
        {"flags of the wrong kind", {S("Speed"), S("double"), I(0), D(9.0)}, true},
        {"number of the wrong kind", {S("Speed"), S("double"), S(""), S("9")}, true},
        {"short vector", {S("Pos"), S("Vector3D"), S(""), D(9.0), D(9.0)}, false},
        {"vector of the wrong kind", {S("Pos"), S("Vector3D"), S(""), D(9.0), S("x"), D(9.0)}, true},
        {"time of the wrong kind", {S("When"), S("YTime"), S(""), S("99")}, true},
        {"text of the wrong kind", {S("Label"), S("YString"), S(""), D(3.0)}, true},
        {"bool of the wrong kind", {S("On"), S("bool"), S(""), S("0")}, true},
        {"enumeration index past the labels", {S("Shape"), S("enum"), S("U"), I(3)}, false},
        {"negative enumeration index", {S("Shape"), S("enum"), S("U"), I(-1)}, false},
        {"index past new labels", {S("Shape"), S("enum"), S("U"), I(2), S("a~b")}, false},
        {"labels of the wrong kind", {S("Shape"), S("enum"), S("U"), I(0), D(1.0)}, true},
        {"index past the labels of a new property", {S("Extra"), S("enum"), S("U"), I(2), S("a~b")}, false},
        {"negative index of a new property", {S("Extra"), S("enum"), S(""), I(-1)}, false},
        {"missing limits", {S("Weight"), S("Number"), S("A+U"), D(0.25)}, false},
        {"one limit", {S("Weight"), S("Number"), S("A+U"), D(0.25), D(-4.0)}, false},
        {"limit of the wrong kind", {S("Weight"), S("Number"), S("A+U"), D(0.25), S("0"), D(2.0)}, true},
        {"unknown type", {S("Speed"), S("float4x4"), S(""), D(9.0)}, false},
    };
    for (const bool binary : {true, false}) {
        for (const auto& c : cases) {
            // In ASCII the reader could not tell these fields from sound ones, so the expected
            // refusal would not happen.
            if (c.binaryOnly && !binary)
                continue;
            SCOPED_TRACE(std::string(c.what) + (binary ? " (binary)" : " (ASCII)"));
            moxtest::TempDir dir;
            const Written w = WriteStore(dir, binary, false, [&](YMoxObjectStore& s) {
                s.FieldWriteBegin("Properties60");
                s.FieldWriteBlockBegin();
                s.FieldWriteBegin("Property");
                WriteValues(s, c.values);
                s.FieldWriteEnd();
                // A sound field after the damaged one is read.
                s.FieldWriteBegin("Property");
                WriteValues(s, {S("Tail"), S("double"), S(""), D(5.0)});
                s.FieldWriteEnd();
                s.FieldWriteBlockEnd();
                s.FieldWriteEnd();
            });
            Target target;
            const std::string before = target.State();
            // The expected state is made by setting the one value that should change, taking the
            // text, and setting it back. Without the reset the test would pass even if the second
            // field were never read.
            target.tail->SetDouble(5.0);
            const std::string expected = target.State();
            target.tail->SetDouble(0.0);
            YMoxObjectStorePtr store = OpenStore(w, false);
            // An owner is passed so that the reader would be able to make "Extra". The property
            // count below shows that a damaged field makes nothing.
            EXPECT_TRUE(store->ReadProperties(target.List(), &target.owner));
            EXPECT_EQ(target.State(), expected) << "before: " << before;
            EXPECT_EQ(target.owner.GetPropertyCount(), 8) << "nothing made";
        }
    }
}

TEST(YMoxObjectStoreTest, AcceptsSoundValuesOfTheDamageTableShapes)
{
    // The sound forms of the damaged fields above, so that each refusal
    // there is the check's and not a refusal of the form.
    moxtest::TempDir dir;
    const Written w = WriteStore(dir, true, false, [&](YMoxObjectStore& s) {
        s.FieldWriteBegin("Properties60");
        s.FieldWriteBlockBegin();
        // Numbers may come in another numeric kind than the one the writer uses: an integer for a
        // double, a component or a limit, and a double for a time.
        const std::vector<std::vector<Value>> fields = {
            {S("Speed"), S("double"), S(""), I(9)},
            {S("Pos"), S("Vector3D"), S(""), D(9.0), I(8), D(7.0)},
            {S("Shape"), S("enum"), S("U"), I(1), S("a~b")},
            {S("Weight"), S("Number"), S("A+U"), D(0.25), D(-4.0), I(2)},
            {S("When"), S("YTime"), S(""), D(1.0)},
            {S("On"), S("bool"), S(""), I(0)},
        };
        for (const auto& values : fields) {
            s.FieldWriteBegin("Property");
            WriteValues(s, values);
            s.FieldWriteEnd();
        }
        s.FieldWriteBlockEnd();
        s.FieldWriteEnd();
    });
    Target target;
    YMoxObjectStorePtr store = OpenStore(w, false);
    (void)store->ReadProperties(target.List(), nullptr);
    EXPECT_EQ(target.speed->GetDouble(), 9.0);
    EXPECT_EQ(Text(target.pos), "{9.000000,8.000000,7.000000}");
    // Index 1 now means the second of the new labels "a~b" and no longer "Ball", so the labels in
    // the field replace the old ones.
    EXPECT_EQ(Text(target.shape), "b");
    EXPECT_EQ(target.weight->GetDouble(), 0.25);
    EXPECT_EQ(target.weight->GetMinLimit(), -4.0);
    EXPECT_EQ(target.weight->GetMaxLimit(), 2.0);
    EXPECT_TRUE(target.weight->IsAnimated());
    YTime when;
    target.when->GetValue(&when, 0, YTime());
    // The time was given as the double 1.0 and is taken as seconds, which makes 46186158000 ticks.
    // A 64-bit integer value holds the ticks themselves.
    EXPECT_EQ(when.Get(), 46186158000LL);
    EXPECT_EQ(target.on->GetInt(), 0);
}

TEST(YMoxObjectStoreTest, SkipsDamagedVersion5Fields)
{
    // No type or flags stand in a version-5 field, so the property's own type decides what is
    // valid. For "Shape" with its three labels that means an index from 0 to 2.
    const struct {
        const char* name;
        std::vector<Value> values;
        bool binaryOnly;
    } cases[] = {
        {"Speed", {}, false},
        {"Speed", {S("9")}, true},
        {"Pos", {D(9.0), D(9.0)}, false},
        {"Pos", {D(9.0), S("9"), D(9.0)}, true},
        {"Shape", {I(5)}, false},
        {"Shape", {I(-1)}, false},
        {"When", {S("9")}, true},
        {"Label", {I(9)}, true},
    };
    for (const bool binary : {true, false}) {
        for (const auto& c : cases) {
            if (c.binaryOnly && !binary)
                continue;
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.values.size()) + (binary ? " binary" : " ASCII"));
            moxtest::TempDir dir;
            const Written w = WriteStore(dir, binary, true, [&](YMoxObjectStore& s) {
                s.FieldWriteBegin("Properties");
                s.FieldWriteBlockBegin();
                // The version has to be 100 here; with an older one the whole block would be
                // skipped and the damaged field would never be looked at.
                s.FieldWriteBegin("Version");
                s.FieldWriteInt(100);
                s.FieldWriteEnd();
                s.FieldWriteBegin(c.name);
                WriteValues(s, c.values);
                s.FieldWriteEnd();
                s.FieldWriteBlockEnd();
                s.FieldWriteEnd();
            });
            Target target;
            const std::string before = target.State();
            YMoxObjectStorePtr store = OpenStore(w, true);
            EXPECT_TRUE(store->ReadProperties(target.List(), nullptr));
            // Unlike the test above there is no sound field to follow, so the state must be
            // exactly the one before the read.
            EXPECT_EQ(target.State(), before);
        }
    }
}

TEST(YMoxObjectStoreTest, RepeatedFieldsOfAMissingNameMakeOneProperty)
{
    moxtest::TempDir dir;
    // Large enough that making a property for each field, or a slow search for each, would be
    // felt.
    const int repeats = 20000;
    const Written w = WriteStore(dir, true, false, [&](YMoxObjectStore& s) {
        s.FieldWriteBegin("Properties60");
        s.FieldWriteBlockBegin();
        for (int i = 0; i < repeats; ++i) {
            s.FieldWriteBegin("Property");
            // The value is the position of the field, which shows in the end which of them was
            // read last.
            WriteValues(s, {S("Extra"), S("double"), S(""), D(i)});
            s.FieldWriteEnd();
        }
        s.FieldWriteBlockEnd();
        s.FieldWriteEnd();
    });
    YObject owner;
    YMoxObjectStorePtr store = OpenStore(w, false);
    (void)store->ReadProperties({}, &owner);
    // The first field makes the property and the later ones have to find it again, although the
    // list passed in is empty.
    ASSERT_EQ(owner.GetPropertyCount(), 1);
    // Each field overwrites the one before, so the value of the last one, 19999, remains.
    EXPECT_EQ(owner.GetProperty(0)->GetDouble(), repeats - 1.0);
}

// --- objects that store themselves ----------------------------------------------------------

// A storable object: writes and reads one "Size" field.
class Box : public YObject, public YMoxStorable {
public:
    void* QueryInterface(uint32_t id, void* reserved = nullptr) override
    {
        // The cast is needed because Box has two base classes and the storable part has its own
        // address. Returning this through a void pointer would give the caller the wrong one.
        if (id == YMoxStorable::kInterfaceId)
            return static_cast<YMoxStorable*>(this);
        return YObject::QueryInterface(id, reserved);
    }
    const char* GetStorableFieldName() override { return "Thing"; }
    YString GetStorableName() override { return YString("Posed"); }
    const char* GetStorableTypeName() override { return "Box"; }
    YPlug* GetStorablePlug() override { return this; }
    bool Store(YMoxStoreContainer& container) override
    {
        // Writes the content only. The surrounding field, its block and the "Type" entry come from
        // the store, as the block check in the test below shows.
        container.GetStore().FieldWriteBegin("Size");
        container.GetStore().FieldWriteDouble(size);
        container.GetStore().FieldWriteEnd();
        return true;
    }
    bool Retrieve(YMoxStoreContainer& container, int flags) override
    {
        // The default -1 stands for an absent field and turns into a false return below. A box
        // without "Size" is thus a failed read, which the "Broken" object relies on.
        size = container.GetStore().FieldReadNamedDouble("Size", -1.0);
        lastFlags = flags;
        // Lets the test tell an object that was read again from one that was just handed out from
        // the table.
        ++reads;
        return size >= 0.0;
    }
    double size = 0.0;
    int lastFlags = -1;
    int reads = 0;
};

YPlug* MakeBox(intptr_t name, intptr_t, intptr_t)
{
    // The registry passes plain integers, and the first one carries a pointer to the name. The new
    // box belongs to whoever asked for it.
    auto* box = new Box;
    box->SetName(reinterpret_cast<const char*>(name));
    return box;
}

// Registers the box creator under (path, name) for the test's length.
class BoxCreator {
public:
    BoxCreator(const char* path, const char* name) : mPath(path), mName(name)
    {
        // Registration outlives the test unless undone, so the destructor removes it and other
        // tests see no box creator.
        YTypeRegistry::Register(path, name, "", &MakeBox, 0, "", YPlugRef());
    }
    ~BoxCreator() { YTypeRegistry::Unregister(mPath, mName, 0); }

private:
    // Only the pointers are kept and they are used again in the destructor, so the texts must live
    // as long as this object. The tests pass literals.
    const char* mPath;
    const char* mName;
};

TEST(YMoxObjectStoreTest, ReadObjectWithoutACreatorSkipsTheFieldAndCutsItsSuffix)
{
    moxtest::TempDir dir;
    const Written w = WriteStore(dir, true, false, [&](YMoxObjectStore& s) {
        // The suffix is there twice on purpose: both must go, so that "First_x_x" becomes "First"
        // and not "First_x".
        s.FieldWriteObjectBegin("Pose", "First_x_x", "BindPose");
        s.FieldWriteObjectEnd();
        s.FieldWriteObjectBegin("Pose", "Second", "BindPose");
        s.FieldWriteObjectEnd();
        s.FieldWriteBegin("Pose");
        s.FieldWriteString("Third_x");
        s.FieldWriteEnd();
    });
    YMoxObjectStorePtr store = OpenStore(w, false);
    YString name;
    // No creator is registered for this type, so nothing is made, but the name is still filled in
    // and the field counts as read. The next call therefore goes on to "Second".
    EXPECT_EQ(store->ReadObject("Pose", "_x", &name), nullptr);
    EXPECT_STREQ(name.Buffer(), "First");
    // An empty suffix removes nothing (and the read ends).
    EXPECT_EQ(store->ReadObject("Pose", "", &name), nullptr);
    EXPECT_STREQ(name.Buffer(), "Second");
    // A field without a block.
    EXPECT_EQ(store->ReadObject("Pose", "_x", &name), nullptr);
    EXPECT_STREQ(name.Buffer(), "Third");
    // All three fields have been used up, so this is the same answer as for a name that never
    // occurs.
    EXPECT_EQ(store->ReadObject("Pose"), nullptr);
    EXPECT_EQ(store->ReadObject("Absent"), nullptr);
    // Nothing was made, so nothing may have entered the table, and none of the skipped fields
    // counts as an error.
    EXPECT_EQ(store->GetObjectEntryCount(), 0);
    EXPECT_EQ(store->GetLastErrorID(), -1);
}

TEST(YMoxObjectStoreTest, StorableObjectsAreWrittenMadeReadAndRegistered)
{
    // Objects are looked up by "MoxStorable/" plus the field name and then by type, which here are
    // the two names that Box reports for itself.
    const BoxCreator creator("MoxStorable/Thing", "Box");
    const BoxCreator model("MoxStorable/Model", "Null");
    moxtest::TempDir dir;
    Box box;
    box.SetName("Crate");
    box.size = 2.5;
    const Written w = WriteStore(dir, true, false, [&](YMoxObjectStore& s) {
        EXPECT_TRUE(s.WriteObject(&box));
        // The same object is written twice so that the second field names an object already in the
        // table when it is read.
        EXPECT_TRUE(s.WriteObject(&box));
        s.WriteObjectReference("Ref", &box);
        s.FieldWriteObjectBegin("Thing", "Broken", "Box"); // no "Size": its read fails
        s.FieldWriteObjectEnd();
        s.FieldWriteObjectBegin("Model", "Mesh1", "Mesh"); // no "Mesh" creator: a "Null" is made
        s.FieldWriteBegin("Size");
        s.FieldWriteDouble(1.0);
        s.FieldWriteEnd();
        s.FieldWriteObjectEnd();
    });
    // The object field: name, block with its type and the content.
    ExpectBlock(w, "Thing", {{"Type", {"S:Box"}}, {"Size", {"D:2.5"}}});

    YMoxObjectStorePtr store = OpenStore(w, false);
    YString name;
    YPlug* made = store->ReadObject("Thing", "", &name);
    ASSERT_NE(made, nullptr);
    auto* madeBox = static_cast<Box*>(made);
    EXPECT_EQ(madeBox->size, 2.5);
    EXPECT_STREQ(madeBox->GetName(), "Crate");
    EXPECT_EQ(store->FindObject("Crate"), made);
    bool found = false;
    // The argument before the last allows an object of the same name to be reused. The field is
    // then consumed without creating or reading anything, which is why the read count below stays
    // at 1.
    EXPECT_EQ(store->ReadObject("Thing", "", nullptr, 0, true, &found), made);
    EXPECT_TRUE(found);
    EXPECT_EQ(madeBox->reads, 1);
    // A reference holds no content, so it can only be resolved because the object was registered
    // when it was read.
    EXPECT_EQ(store->ReadObjectReference("Ref"), made);
    EXPECT_EQ(store->ReadObject("Thing"), nullptr); // "Broken": made, failed, released
    // "Mesh" has no creator, so the one registered as "Null" under the same path steps in. The 3
    // is handed through to Retrieve unchanged.
    YPlug* null = store->ReadObject("Model", "", nullptr, 3);
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(static_cast<Box*>(null)->lastFlags, 3);

    // The post pass reads the objects again, in version-5 files only.
    store->AddPostPassObject(made);
    store->RunPostPass();
    EXPECT_EQ(madeBox->reads, 1);
    store->SetVersion5Layout(true);
    store->AddPostPassObject(made);
    // The object has been added twice by now but is read only once more, so the earlier request
    // does not lead to a further read.
    store->RunPostPass();
    EXPECT_EQ(madeBox->reads, 2);
    EXPECT_EQ(madeBox->lastFlags, YMoxStorable::kPostPassRead);
    // The caller owns the objects ReadObject returned and has to release them. The one it got back
    // as already known is the same object and is released once.
    made->Release();
    null->Release();
}

TEST(YMoxObjectStoreTest, SelectsObjectsForWriting)
{
    YMoxObjectStorePtr store = YMoxObjectStore::Create();
    Box a;
    Box b;
    // While selection is off the list has no effect, and both objects count as selected.
    store->SetWriteSelection(nullptr, {&a});
    EXPECT_TRUE(store->IsSelectedForWrite(&a));
    EXPECT_TRUE(store->IsSelectedForWrite(&b));
    store->SetSelectionOn(true);
    // The list is set again after switching on, so that it is worked out with selection in force.
    store->SetWriteSelection(nullptr, {&a});
    EXPECT_TRUE(store->IsSelectedForWrite(&a));
    EXPECT_FALSE(store->IsSelectedForWrite(&b));
    // Only objects below the root.
    store->SetWriteSelection(&b, {&a});
    EXPECT_FALSE(store->IsSelectedForWrite(&a));
    EXPECT_FALSE(store->IsSelectedForWrite(nullptr));
}

TEST(YMoxObjectStoreTest, ListsExtractedMediaFiles)
{
    moxtest::TempDir dir;
    const std::string source = dir.File("clip.avi");
    moxtest::WriteAll(source, "frames");
    const Written w = WriteStore(dir, true, false, [&](YMoxObjectStore& s) {
        s.FieldWriteBegin("Video");
        // The name comes first and the content follows in the same field. Reading has to keep this
        // order.
        s.FieldWriteString("clip.avi");
        EXPECT_TRUE(s.FieldWriteEmbeddedFile(source.c_str(), nullptr));
        s.FieldWriteEnd();
    });
    // With the source gone, the file checked at the end can only have come from the bytes inside
    // the document.
    std::remove(source.c_str());
    YMoxObjectStorePtr store = OpenStore(w, false);
    ASSERT_TRUE(store->FieldReadBegin("Video"));
    YString path = store->FieldReadString();
    YString relative = "";
    bool written = false;
    // The media list is shared by the whole process and may hold entries already, so the test
    // remembers the count and looks at the entry added at that index.
    const int listed = GetMediaFileList().GetCount();
    // Path is changed by the call: it goes in as the stored name and comes out as the place the
    // file was written to, which is then compared with the list.
    ASSERT_TRUE(store->ExtractEmbeddedMedia(path, relative, "", &written));
    EXPECT_TRUE(written);
    ASSERT_EQ(GetMediaFileList().GetCount(), listed + 1);
    EXPECT_STREQ(GetMediaFileList().GetPath(listed), path.Buffer());
    // Marks the file as one to be deleted later, since it was made by extracting and is not the
    // user's own.
    EXPECT_TRUE(GetMediaFileList().GetDeleteFlag(listed));
    EXPECT_EQ(moxtest::ReadAll(path.Buffer()), "frames");
}

} // namespace
