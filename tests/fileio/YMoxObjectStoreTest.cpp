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
#include "kernel/YStringList.h"
#include "object/YDataType.h"
#include "object/YObject.h"
#include "object/YProperty.h"
#include "object/YTypedProperty.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

// A property of value type Vector4D, which no typed property class holds:
// it keeps four doubles of its own.
class Vector4Property : public YProperty {
public:
    Vector4Property(const char* name, YObject& owner)
    {
        InitNameAndType(name, eValueVector4D);
        Bind(name, &owner);
        ModifyDefinitionFlag(YPropertyDef::kSeparateObject, true); // the owner releases it
        owner.AddProperty(this);
    }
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
    YProperty* p = owner.CreateProperty(name, valueType, dataType ? YDataType::Find(dataType) : nullptr,
                                        animatable, user, nullptr);
    EXPECT_NE(p, nullptr) << name;
    return p;
}

void SetVector(YProperty* p, double x, double y, double z, double w = 1.0)
{
    const YVector4 v(x, y, z, w);
    p->SetValue(&v, 0, YTime());
}

void SetColor(YProperty* p, double r, double g, double b, double a = 1.0)
{
    const YMoxColor c(r, g, b, a);
    p->SetValue(&c, 0, YTime());
}

// --- reading written files back through the field file ---------------------------------

// The values of the selected field as "letter:value" texts. A binary file
// tells each value's letter; ASCII text is read by the letters expected.
std::vector<std::string> ReadValues(YMoxFieldFile& f, const std::string& expectedLetters)
{
    std::vector<std::string> out;
    const int count = f.FieldReadGetValueCount();
    for (int i = 0; i < count; ++i) {
        const char letter = f.IsBinary() ? f.FieldReadGetType()
                                         : (i < static_cast<int>(expectedLetters.size()) ? expectedLetters[i] : 'S');
        char text[64];
        switch (letter) {
        case 'S':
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
            out.push_back(std::string("D:") + text);
            continue;
        }
        default:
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
    std::string letters;
    for (const std::string& v : values)
        letters += v[0];
    return letters;
}

struct Written {
    std::string path;
    bool binary = true;
};

// Writes one document through fill into a new store.
Written WriteStore(const moxtest::TempDir& dir, bool binary, bool version5,
                   const std::function<void(YMoxObjectStore&)>& fill)
{
    Written w{dir.File(binary ? "b.mox" : "a.mox"), binary};
    YMoxObjectStorePtr store = YMoxObjectStore::Create();
    store->SetVersion5Layout(version5);
    EXPECT_TRUE(store->ProjectCreate(w.path.c_str(), binary));
    fill(*store);
    EXPECT_EQ(store->GetLastErrorID(), -1) << store->GetLastErrorString();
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
    std::vector<Field> fields;
    YMoxFieldFile f;
    EXPECT_TRUE(f.OpenFile(w.path.c_str()));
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
        if (index >= 0 && taken[index] < f.FieldReadGetInstanceCount(name.c_str()) &&
            f.FieldReadBeginByIndex(index, taken[index]++)) {
            field.values = ReadValues(f, Letters(expected[k].values));
            f.FieldReadEnd();
        } else {
            field.name = "(missing " + name + ")";
        }
        fields.push_back(field);
    }
    int total = 0;
    for (size_t i = 0; i < order.size(); ++i)
        total += f.FieldReadGetInstanceCount(order[i].c_str());
    EXPECT_EQ(total, static_cast<int>(expected.size())) << "fields in " << blockName;
    return fields;
}

void ExpectBlock(const Written& w, const char* blockName, const std::vector<Field>& expected)
{
    const std::vector<Field> got = ReadBlock(w, blockName, expected);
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
    std::function<YProperty*(YObject&)> make;
    std::vector<std::string> values; // the "Property" field's values
};

std::vector<PropertyCase> EveryValueType()
{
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
             auto* p = new YTypedProperty<YPropertyKind::CharPtr>(&o, "Note", nullptr, false, nullptr, 0);
             p->SetString("static");
             return p;
         },
         {"S:Note", "S:charptr", "S:", "S:static"}},
        {[](YObject& o) {
             YProperty* p = Make(o, "When", eValueTime);
             const YTime t(46186158000LL * 3);
             p->SetValue(&t, 0, YTime());
             return p;
         },
         {"S:When", "S:YTime", "S:", "L:" + ticks}},
        {[](YObject& o) { YProperty* p = Make(o, "Pos", eValueVector3D); SetVector(p, 1, -2, 3.5); return p; },
         {"S:Pos", "S:Vector3D", "S:", "D:1", "D:-2", "D:3.5"}},
        {[](YObject& o) -> YProperty* {
             auto* p = new Vector4Property("Quat", o);
             p->value = YVector4(0.5, 0.25, -1, 2);
             return p;
         },
         {"S:Quat", "S:Vector4D", "S:", "D:0.5", "D:0.25", "D:-1", "D:2"}},
        {[](YObject& o) { YProperty* p = Make(o, "Tint", eValueColorRGB); SetColor(p, 0.5, 0.25, 1); return p; },
         {"S:Tint", "S:ColorRGB", "S:", "D:0.5", "D:0.25", "D:1"}},
        {[](YObject& o) {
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
             YProperty* p = Make(o, "Weight", eValueDouble, "Number", true, true);
             p->SetDouble(0.5);
             p->ModifyFlag(YProperty::kAnimated, true);
             p->SetLimits(-1.0, 4.0);
             return p;
         },
         {"S:Weight", "S:Number", "S:A+U", "D:0.5", "D:-1", "D:4"}},
        {[](YObject& o) {
             YProperty* p = Make(o, "Lcl Translation", eValueVector3D, "Lcl Translation", true);
             SetVector(p, 1, 2, 3);
             return p;
         },
         {"S:Lcl Translation", "S:Lcl Translation", "S:A", "D:1", "D:2", "D:3"}},
        // A number whose data type maps to an integer: truncated toward zero.
        {[](YObject& o) {
             YProperty* p = Make(o, "Steps", eValueDouble, "Integer", true);
             p->SetDouble(-2.75);
             return p;
         },
         {"S:Steps", "S:Integer", "S:A", "I:-2"}},
        // User-defined enumeration: its labels joined by "~".
        {[](YObject& o) {
             YProperty* p = Make(o, "Shape", eValueEnum, "Enum", false, true);
             p->GetEnumList(true)->SetText("Box~Ball~Cone");
             p->SetInt(1);
             return p;
         },
         {"S:Shape", "S:enum", "S:U", "I:1", "S:Box~Ball~Cone"}},
        {[](YObject& o) {
             YProperty* p = Make(o, "Bare", eValueEnum, "Enum", false, true);
             return p;
         },
         {"S:Bare", "S:enum", "S:U", "I:0"}},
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
        YProperty* hidden = Make(owner, "Hidden", eValueDouble);
        hidden->ModifyFlag(YProperty::kNotSaved, true);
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
        list.push_back(hidden);
        // A field named by each property with its value alone; animatable
        // properties, charptr, Action and unsaved ones are not written.
        const std::string ticks = std::to_string(46186158000LL * 3);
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
    YProperty* action = Make(owner, "Fire", eValueAction);
    YProperty* animatable = Make(owner, "Weight", eValueDouble, "Number", true);
    YProperty* unsaved = Make(owner, "Hidden", eValueDouble);
    unsaved->ModifyFlag(YProperty::kNotSaved, true);
    YProperty* plain = Make(owner, "Speed", eValueDouble);
    WriteStore(dir, true, true, [&](YMoxObjectStore& s) {
        EXPECT_FALSE(s.FieldWriteProperty(action));
        EXPECT_FALSE(s.FieldWriteProperty(animatable));
        EXPECT_FALSE(s.FieldWriteProperty(unsaved));
        EXPECT_FALSE(s.FieldWriteProperty(nullptr));
        EXPECT_TRUE(s.FieldWriteProperty(plain));
    });
}

// --- hand-worked bytes ---------------------------------------------------------------------

using Bytes = std::string;

Bytes U32(uint32_t v)
{
    return Bytes{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                 static_cast<char>(v >> 24)};
}

Bytes StringValue(const std::string& s)
{
    return "S" + U32(static_cast<uint32_t>(s.size())) + s;
}

// Offset of the first document record: the end offset of the section's
// "Creator" identity record (the second "Creator" record of the file).
size_t DocumentStart(const Bytes& b)
{
    const std::string creator("\x07" "Creator", 8);
    const size_t first = b.find(creator);
    const size_t second = b.find(creator, first + 1);
    EXPECT_NE(second, std::string::npos);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(b.data()) + second - 12;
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
    const size_t p = DocumentStart(b);
    // "Property": 13-byte header, the name, four values of 10 + 11 + 5 + 9
    // bytes; no block.
    const Bytes values = StringValue("Speed") + StringValue("double") + StringValue("") +
                         Bytes("D\x00\x00\x00\x00\x00\x00\x04\x40", 9);
    ASSERT_EQ(values.size(), 35u);
    const size_t child = p + 13 + 12;
    const Bytes property = U32(static_cast<uint32_t>(child + 56)) + U32(4) + U32(35) + "\x08" "Property" + values;
    // "Properties60": header, name, no values, the child, the block's null
    // record.
    const Bytes expected = U32(static_cast<uint32_t>(p + 94)) + U32(0) + U32(0) + "\x0c" "Properties60" + property +
                           Bytes(13, '\0');
    ASSERT_GE(b.size(), p + expected.size());
    EXPECT_EQ(b.substr(p, expected.size()), expected);
}

// The document part of an ASCII file: everything after the section's
// "Creator" line.
std::string AsciiDocument(const std::string& text)
{
    const std::string marker = "\nCreator: \"MOX SDK/MOX Plugins build ????????\"\n";
    const size_t at = text.find(marker);
    EXPECT_NE(at, std::string::npos);
    return at == std::string::npos ? text : text.substr(at + marker.size());
}

TEST(YMoxObjectStoreTest, WritesTheHandWorkedTextOfBothLayouts)
{
    moxtest::TempDir dir;
    YObject owner;
    YProperty* speed = Make(owner, "Speed", eValueDouble);
    speed->SetDouble(2.5);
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
    EXPECT_EQ(store->RegisterObject("Model::Cube", &cube), 2); // and its full name "Cube"
    EXPECT_EQ(store->RegisterObject("Material::Red", &red), 4);
    EXPECT_EQ(store->FindObject("Model::Cube"), &cube);
    EXPECT_EQ(store->FindObject("Material::Red"), &red);
    EXPECT_EQ(store->FindObject("Cube"), &cube);
    EXPECT_EQ(store->FindObject("model::cube"), nullptr);
    EXPECT_EQ(store->FindObject("Model::Red"), nullptr);
    EXPECT_EQ(store->FindObject(nullptr), nullptr);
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
    EXPECT_EQ(store->FindObject("Model::A&999&"), &tagged);
    EXPECT_EQ(store->FindObject("Model::A&123&"), &tagged);
    // A real "Model::A" registered after it wins the cut name; the full
    // name still finds the tagged node.
    store->RegisterObject("Model::A", &real);
    EXPECT_EQ(store->FindObject("Model::A"), &real);
    EXPECT_EQ(store->FindObject("Model::A&123&"), &tagged);
    EXPECT_EQ(store->FindObject("Model::A&999&"), &real);
    // Names without "::" or too short keep their tail.
    store->RegisterObject("B&123&", &tagged);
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
    EXPECT_EQ(store->GetObjectEntryCount(), 3);
    EXPECT_EQ(store->FindObject("Model::Scene"), &first);
    EXPECT_TRUE(store->UnregisterName("Model::Scene"));
    EXPECT_EQ(store->FindObject("Model::Scene"), &second);
    EXPECT_TRUE(store->UnregisterName("Model::Scene"));
    EXPECT_FALSE(store->UnregisterName("Model::Scene"));
    EXPECT_EQ(store->FindObject("Model::Scene"), nullptr);
    store->RegisterObject("Model::T&001&", &second);
    store->UnregisterObject(&first);
    EXPECT_EQ(store->FindObject("Model::Other"), nullptr);
    EXPECT_EQ(store->FindObject("Model::T"), &second);
    store->UnregisterObject(&second);
    EXPECT_EQ(store->GetObjectEntryCount(), 0);
    EXPECT_EQ(store->FindObject("Model::T&001&"), nullptr);
}

TEST(YMoxObjectStoreTest, ADestroyedObjectIsNotFound)
{
    YMoxObjectStorePtr store = YMoxObjectStore::Create();
    auto* gone = new YObject;
    YObject kept;
    store->RegisterObject("Texture::T", gone);
    store->RegisterObject("Texture::T", &kept);
    gone->Release();
    EXPECT_EQ(store->FindObject("Texture::T"), &kept);
}

TEST(YMoxObjectStoreTest, AnswersItsInterfacesByNumber)
{
    YMoxObjectStorePtr store = YMoxObjectStore::Create();
    EXPECT_EQ(store->QueryInterface(0, 0), store.get());
    EXPECT_EQ(store->QueryInterface(1002, 0), store.get());
    auto* container = static_cast<YMoxStoreContainer*>(store->QueryInterface(51, 0));
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(&container->GetStore(), store.get());
    EXPECT_EQ(container->QueryInterface(0, 0), store.get());
    EXPECT_EQ(store->QueryInterface(1, 0), nullptr);
    EXPECT_FALSE(store->IsVersion5Layout());
    for (int i = -1; i <= 4; ++i) {
        store->SetOption(i, true);
        store->SetExtraFlag(i, true);
        EXPECT_EQ(store->GetOption(i), i >= 0 && i < 4) << i;
        EXPECT_EQ(store->GetExtraFlag(i), i >= 0 && i < 2) << i;
    }
}

} // namespace
