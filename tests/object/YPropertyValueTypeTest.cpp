// Typed properties whose value type id is changed to one that names another
// C++ type: every untyped read and write must leave memory alone (run under
// the address sanitizer) and answer false.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "object/YTypedProperty.h"

namespace {

// Crosses properties of many C++ value types with value type ids that do not fit them, and checks
// that each mismatch is refused. Kinds() supplies the factories and Ids() the ids; the first test
// tries the pairs that SameStorage() rejects and then puts the property's own id back. The second
// test covers copies between two double properties, and the third the opposite case, where two ids
// share a C++ type and access must go on working. Properties are made anew for each case, so
// nothing carries over between them.
enum class Shade : int32_t { kDark = 0, kLight = 1 };

struct Kind {
    const char* name;
    // A factory and not an instance: each id is tried on a fresh property, which the caller owns.
    std::function<std::unique_ptr<YProperty>()> make;
};

template <class T>
Kind KindOf(const char* name)
{
    return {name, [] { return std::unique_ptr<YProperty>(new YTypedProperty<T>); }};
}

const std::vector<Kind>& Kinds()
{
    static const std::vector<Kind> kinds = {
        KindOf<int>("int"),
        KindOf<bool>("bool"),
        KindOf<float>("float"),
        KindOf<double>("double"),
        KindOf<YPropertyKind::CharPtr>("charptr"),
        KindOf<YTime>("YTime"),
        KindOf<YString>("YString"),
        KindOf<YPropertyKind::Object>("object"),
        KindOf<YPropertyKind::Vector3D>("Vector3D"),
        KindOf<YPropertyKind::ColorRGB>("ColorRGB"),
        KindOf<YPropertyKind::ColorRGBA>("ColorRGBA"),
        KindOf<YPropertyKind::Reference>("Reference"),
        KindOf<Shade>("enumeration"),
    };
    return kinds;
}

// The pairs of ids that share a C++ type.
bool SameStorage(int a, int b)
{
    // Enumerations are held as int and actions as bool, so eValueEnum against eValueInt is a
    // match. Other ids stand for themselves, which leaves -1 foreign to every kind.
    const auto kind = [](int id) { return id == eValueEnum ? eValueInt : id == eValueAction ? eValueBool : id; };
    return kind(a) == kind(b);
}

// Every id of the table and a few outside it.
std::vector<int> Ids()
{
    // -1 and kPropertyValueTypeCount lie just outside the loop's range on either side.
    std::vector<int> ids = {-1, kPropertyValueTypeCount, 99};
    for (int id = 0; id < kPropertyValueTypeCount; ++id)
        ids.push_back(id);
    return ids;
}

// A block larger than any value, filled with a pattern a read must not touch.
struct Block {
    // Aligned to 16 so that a stray store of a wide value lands in the block and shows as a
    // changed byte.
    alignas(16) unsigned char bytes[256];
    Block() { std::memset(bytes, 0xA5, sizeof(bytes)); }
    bool Untouched() const
    {
        for (unsigned char byte : bytes)
            if (byte != 0xA5)
                return false;
        return true;
    }
};

TEST(YPropertyValueTypeTest, AForeignIdNeitherReadsNorWrites)
{
    for (const Kind& kind : Kinds()) {
        for (int id : Ids()) {
            std::unique_ptr<YProperty> property = kind.make();
            const int own = property->GetPropertyType();
            if (SameStorage(own, id))
                continue;
            SCOPED_TRACE(std::string(kind.name) + " given id " + std::to_string(id));
            // Taken while the id still fits, to compare with once the id is restored.
            const YString before = property->ToString();
            property->SetPropertyType(id);

            Block out;
            // The call's answer is not looked at; the pattern in the block is the evidence that
            // nothing was written.
            property->GetValue(out.bytes, 0, YTime());
            EXPECT_TRUE(out.Untouched());
            // The source holds the pattern too, so a write wrongly let through would most likely
            // alter the text compared at the end.
            Block in;
            EXPECT_FALSE(property->SetValue(in.bytes, 0, YTime()));
            EXPECT_EQ(property->GetInt(), 0);
            EXPECT_EQ(property->GetDouble(), 0.0);
            EXPECT_STREQ(property->ToString().Buffer(), "?");
            EXPECT_FALSE(property->SetInt(1));
            EXPECT_FALSE(property->SetDouble(1.0));
            EXPECT_FALSE(property->SetString("text"));

            // With its own id back the property must read as before, which shows that none of the
            // refused setters reached the stored value.
            property->SetPropertyType(own);
            EXPECT_STREQ(property->ToString().Buffer(), before.Buffer());
        }
    }
}

TEST(YPropertyValueTypeTest, CopiesBetweenForeignIdsChangeNothing)
{
    YPropertyDouble source;
    YPropertyDouble target;
    source.Set(2.5);
    target.Set(1.0);
    source.SetPropertyType(eValueString);
    target.Assign(source);
    // GetStored() still answers 1.0 below while the target's id is foreign, so it shows the stored
    // double when untyped reads would not.
    EXPECT_EQ(target.GetStored(), 1.0);
    EXPECT_FALSE(target.CopyValue(&source));

    source.SetPropertyType(eValueDouble);
    // Now the other way round: the source fits again and the target is the one with a foreign id.
    target.SetPropertyType(eValueString);
    target.Assign(source);
    EXPECT_EQ(target.GetStored(), 1.0);

    // Both given the same foreign id: equal ids, and still nothing to copy.
    source.SetPropertyType(eValueString);
    EXPECT_FALSE(target.CopyValue(&source));
    EXPECT_EQ(target.GetStored(), 1.0);
}

TEST(YPropertyValueTypeTest, IdsSharingATypeStayUsable)
{
    struct Row {
        std::function<std::unique_ptr<YProperty>()> make;
        int id;
        const char* text; // after SetInt(1)
    };
    const Row rows[] = {
        {[] { return std::unique_ptr<YProperty>(new YPropertyInt); }, eValueEnum, nullptr},
        {[] { return std::unique_ptr<YProperty>(new YPropertyBool); }, eValueAction, "True"},
        {[] { return std::unique_ptr<YProperty>(new YTypedProperty<Shade>); }, eValueInt, "1"},
    };
    for (const Row& row : rows) {
        std::unique_ptr<YProperty> property = row.make();
        property->SetPropertyType(row.id);
        SCOPED_TRACE(row.id);
        EXPECT_TRUE(property->SetInt(1));
        EXPECT_EQ(property->GetInt(), 1);
        // Going from 1 to 0 shows that SetDouble() really stores; the value then returns to 1, for
        // which the row's text is written.
        EXPECT_TRUE(property->SetDouble(0.0));
        EXPECT_EQ(property->GetDouble(), 0.0);
        property->SetInt(1);
        if (row.text) {
            EXPECT_STREQ(property->ToString().Buffer(), row.text);
        }
    }
}

} // namespace
