// Properties made at run time on a plain object find the shared record of
// their content through a small cache of recently shared records: the record
// handed out must be the one of the property's own content whatever address
// its name text has, and a record that left the table must never be handed
// out again (run under the address sanitizer). Last, the walk over the list
// that checks a new name.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "object/YDataType.h"
#include "object/YObject.h"
#include "object/YTypedProperty.h"

namespace {

const YPropertyDef* RecordOf(const YProperty* property) { return &property->GetDefinition(); }

YProperty* Make(YObject& object, const char* name, int valueType = eValueDouble, const YDataType* dataType = nullptr,
                bool userDefined = true)
{
    return object.CreateProperty(name, valueType, dataType, false, userDefined, nullptr);
}

// Two objects given a property of the same content, the second through a
// name text at another address, share one record; any difference of name
// text, value type, user flag or data type gives the property a record of
// its own content.
TEST(YPropertyRecentRecordTest, ARecordIsHandedOutOnlyForItsOwnContent)
{
    const YDataType* time = YDataType::Find("Time");
    ASSERT_NE(time, nullptr);
    const struct {
        const char* what;
        const char* name;
        int valueType;
        const YDataType* dataType;
        bool userDefined;
        bool shared;
    } kCases[] = {
        {"same content", "Gain", eValueDouble, nullptr, true, true},
        {"other text", "Gaim", eValueDouble, nullptr, true, false},
        {"longer text", "Gain2", eValueDouble, nullptr, true, false},
        {"other value type", "Gain", eValueInt, nullptr, true, false},
        {"not user-defined", "Gain", eValueDouble, nullptr, false, false},
        {"other data type", "Gain", eValueDouble, time, true, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        YObject first;
        YObject second;
        const YProperty* made = Make(first, "Gain");
        ASSERT_NE(made, nullptr);
        // The name from a text of another address.
        const std::string copy(c.name);
        const YProperty* other = Make(second, copy.c_str(), c.valueType, c.dataType, c.userDefined);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(RecordOf(made) == RecordOf(other), c.shared);
        const YPropertyDef& def = other->GetDefinition();
        EXPECT_STREQ(def.GetName(), c.name);
        EXPECT_NE(def.GetName(), copy.c_str()); // the record owns its name
        EXPECT_EQ(def.valueType, c.valueType);
        EXPECT_EQ(def.dataType, c.dataType);
        EXPECT_EQ(other->IsUserDefined(), c.userDefined);
        EXPECT_STREQ(made->GetName(), "Gain");
        EXPECT_EQ(made->GetPropertyType(), eValueDouble);
    }
}

// Many names, each made in four contents that differ only in value type,
// user flag or data type, and made again: contents that meet in one place of
// the cache still each get their own record. The properties are made by
// their classes' run-time constructor, which keeps the record it is given
// (CreateProperty would set the value type again afterwards).
TEST(YPropertyRecentRecordTest, ContentsOfOneNameNeverTakeEachOthersRecords)
{
    const YDataType* time = YDataType::Find("Time");
    ASSERT_NE(time, nullptr);
    const struct {
        int valueType;
        const YDataType* dataType;
        bool userDefined;
    } kContents[] = {
        // From the second on, each differs in one field only from one of the
        // two made just before it.
        {eValueDouble, nullptr, true}, {eValueDouble, time, true}, {eValueInt, nullptr, true}, {eValueDouble, time, false}};
    const int kNames = 1000;
    // One object per content; each name is made in the four contents one
    // after the other, so that a content finds in the cache the records the
    // name's other contents left there.
    for (int pass = 0; pass < 2; ++pass) {
        YObject objects[4];
        for (int i = 0; i < kNames; ++i) {
            const std::string name = "N" + std::to_string(i);
            for (int k = 0; k < 4; ++k) {
                const auto& c = kContents[k];
                YObject* owner = &objects[k];
                const YProperty* property =
                    c.valueType == eValueInt
                        ? static_cast<YProperty*>(new YPropertyInt(owner, name.c_str(), c.dataType, c.userDefined, nullptr, 0))
                        : new YPropertyDouble(owner, name.c_str(), c.dataType, c.userDefined, nullptr, 0);
                ASSERT_EQ(owner->GetProperty(owner->GetPropertyCount() - 1), property);
                const YPropertyDef& def = property->GetDefinition();
                if (def.valueType != c.valueType || def.dataType != c.dataType ||
                    property->IsUserDefined() != c.userDefined || name != def.GetName())
                    ADD_FAILURE() << name << " content " << k << " pass " << pass;
            }
        }
    }
}

// A buffer reused for the next name (as a file reader does) gives each
// property the name it held when the property was made.
TEST(YPropertyRecentRecordTest, AReusedNameBufferGivesEachPropertyItsOwnName)
{
    YObject object;
    char buffer[16];
    std::vector<YProperty*> made;
    for (const char* name : {"Alpha", "Bravo", "Alpha", "Alpha2"}) {
        std::strcpy(buffer, name);
        made.push_back(Make(object, buffer));
        ASSERT_NE(made.back(), nullptr);
    }
    std::strcpy(buffer, "Zulu");
    EXPECT_STREQ(made[0]->GetName(), "Alpha");
    EXPECT_STREQ(made[1]->GetName(), "Bravo");
    EXPECT_STREQ(made[2]->GetName(), "Alpha 0"); // a clash is numbered as before
    EXPECT_STREQ(made[3]->GetName(), "Alpha2");
    EXPECT_NE(RecordOf(made[0]), RecordOf(made[1]));
    EXPECT_NE(RecordOf(made[0]), RecordOf(made[3]));
}

// The last property of a content goes, and its record with it: properties
// of that content made later get a live record (many names, so that some
// share a place in the cache).
TEST(YPropertyRecentRecordTest, ARecordThatLeftIsNotHandedOutAgain)
{
    const int kNames = 600;
    const auto name = [](int i) { return "Gone" + std::to_string(i); };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto object = std::make_unique<YObject>();
        for (int i = 0; i < kNames; ++i)
            ASSERT_NE(Make(*object, name(i).c_str(), i % 2 ? eValueInt : eValueDouble), nullptr);
        object.reset();
        YObject again;
        for (int i = 0; i < kNames; ++i) {
            const YProperty* property = Make(again, name(i).c_str(), i % 2 ? eValueInt : eValueDouble);
            ASSERT_NE(property, nullptr);
            EXPECT_STREQ(property->GetName(), name(i).c_str());
            EXPECT_EQ(property->GetPropertyType(), i % 2 ? eValueInt : eValueDouble);
        }
    }
}

// Threads make and drop objects with properties of the same names at once:
// each property gets the record of its content, and while the objects of two
// threads live together their properties share records.
TEST(YPropertyRecentRecordTest, ThreadsMakePropertiesOfTheSameNamesAtOnce)
{
    const char* const kNames[] = {"Left", "Right", "Up", "Down", "Near", "Far"};
    const int threads = 4;
    const int rounds = 300;
    YObject kept;
    for (const char* n : kNames)
        ASSERT_NE(Make(kept, n), nullptr);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < rounds; ++i) {
                auto object = std::make_unique<YObject>();
                for (int k = 0; k < 6; ++k) {
                    // Half the rounds use a content no other thread keeps,
                    // so that its record is made and dropped over and over.
                    const bool own = (i + k) % 2 == 0;
                    const std::string name = own ? std::string(kNames[k]) + "." + std::to_string(t) : kNames[k];
                    const YProperty* property = Make(*object, name.c_str());
                    if (!property || std::strcmp(property->GetName(), name.c_str()) != 0 ||
                        property->GetPropertyType() != eValueDouble || (!own && RecordOf(property) != RecordOf(kept.GetProperty(k))))
                        ADD_FAILURE() << "thread " << t << " round " << i << " " << name;
                }
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
}

// Threads make and drop properties of the same names that nobody keeps:
// a record's last user may leave on one thread while another thread asks
// for the same content, which must then get a live record.
TEST(YPropertyRecentRecordTest, ThreadsShareRecordsWhoseLastUserIsLeaving)
{
    const char* const kNames[] = {"Swap", "Turn", "Flip"};
    const int threads = 4;
    const int rounds = 4000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < rounds; ++i) {
                YObject object;
                const char* name = kNames[(i + t) % 3];
                const YProperty* property = Make(object, name);
                if (!property || std::strcmp(property->GetName(), name) != 0 ||
                    property->GetPropertyType() != eValueDouble)
                    ADD_FAILURE() << "thread " << t << " round " << i << " " << name;
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
}

// A property set whose members borrow their names from strings declared
// after them, so that the strings are gone before the members end.
class NamesGoFirst : public YObject {
public:
    NamesGoFirst()
    {
        for (int i = 0; i < 4; ++i) {
            names[i] = "A member name longer than a short string " + std::to_string(i);
            members[i].Bind(names[i].c_str(), this);
            AddProperty(&members[i]);
        }
    }
    YPropertyInt members[4];
    std::string names[4];
};

// The records of borrowed names are placed by the names' addresses: the
// last member of such a record ends without its text being read again.
TEST(YPropertyRecentRecordTest, ABorrowedNameIsNotReadWhenItsRecordLeaves)
{
    auto set = std::make_unique<NamesGoFirst>();
    EXPECT_STREQ(set->members[3].GetName(), "A member name longer than a short string 3");
    set.reset();
}

} // namespace

namespace {

// An object whose placeholder, asked its name, first lists many more
// properties (the list's storage moves meanwhile).
class GrowingOnAsk : public YObject {
public:
    void ListSlot(uint32_t slot) { ListPropertySlot(slot); }
    const char* GetSlotName(uint32_t) const override
    {
        if (grow) {
            grow = false;
            auto* self = const_cast<GrowingOnAsk*>(this);
            for (int i = 0; i < 40; ++i)
                (void)self->CreateProperty(("Extra" + std::to_string(i)).c_str(), eValueInt, nullptr, false, true,
                                           nullptr);
        }
        return "Placeholder";
    }
    mutable bool grow = false;
};

// A name search walks on over the list as it is after a placeholder named
// itself, even when that moved the list's storage.
TEST(YPropertyRecentRecordTest, ANameWalkReadsTheListAgainAfterAPlaceholderNamedItself)
{
    GrowingOnAsk object;
    object.ListSlot(1);
    ASSERT_NE(object.CreateProperty("Before", eValueInt, nullptr, false, true, nullptr), nullptr);
    ASSERT_NE(object.CreateProperty("After", eValueInt, nullptr, false, true, nullptr), nullptr);
    object.grow = true;
    EXPECT_EQ(object.FindProperty("Missing"), nullptr);
    EXPECT_EQ(object.GetPropertyCount(), 43);
    EXPECT_STREQ(object.FindProperty("Extra39")->GetName(), "Extra39");
}

} // namespace
