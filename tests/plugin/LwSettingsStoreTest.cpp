// The plug-in's settings store over the registry stand-in, each test in a
// registry store folder of its own.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "kernel/YRegistry.h"
#include "platform/Registry.h"
#include "plugin/LwSettingsKeys.h"
#include "plugin/LwSettingsStore.h"
#include "support/RegistryStore.h"

namespace {

// Drives the settings store from both sides: values go in through the store and come back through
// it, or are planted with YRegistry and then read by the store. The calls run Open, get or set,
// Close; reads outside an open store yield the caller's default. Most checks therefore pass a
// default that differs from the stored value, so the result tells which one was used. Initialising
// this variable registers the environment before the tests run, and gtest then owns the object.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new moxtest::PrivateRegistryStoreEnvironment);

const std::string kBaseKey = std::string(kLwSettingsKeyPath) + "\\" + kLwSettingsSubKey;
// The trailing separator belongs to the key: SectionKey() ends the same way when the section is
// empty.
const std::string kSectionKey = kBaseKey + "\\";

class LwSettingsStoreTest : public moxtest::RegistryStoreTest {
protected:
    // Writes a value straight into the registry, as another program would.
    void Preset(const char* name, uint32_t type, const void* data, uint32_t size)
    {
        YRegistry registry;
        ASSERT_TRUE(registry.Connect(platform::kRegCurrentUser));
        ASSERT_TRUE(registry.CreateKey(kSectionKey.c_str()));
        ASSERT_TRUE(registry.WriteValue(name, type, data, size));
    }
    void PresetString(const char* name, const std::string& text)
    {
        // The extra byte stores the terminating zero along with the text.
        Preset(name, platform::kRegString, text.c_str(), static_cast<uint32_t>(text.size() + 1));
    }

    LwSettingsStore mStore;
};

TEST_F(LwSettingsStoreTest, NothingStoredGivesTheDefaultsAndOpenMakesTheEmptyBaseKey)
{
    ASSERT_TRUE(mStore.Open(kLwSettingsKeyPath, kLwSettingsSubKey));
    EXPECT_EQ(mStore.GetInt(kLwSettingsSection, kLwShowUIValue, kLwShowUIDefault), 1);
    YString file("before");
    EXPECT_STREQ(mStore.GetString(kLwSettingsSection, kLwMoxFileValue, "fallback", file), "fallback");

    YRegistry registry;
    ASSERT_TRUE(registry.Connect(platform::kRegCurrentUser));
    ASSERT_TRUE(registry.OpenKey(kBaseKey.c_str()));
    // Reading with a default must not write that default back, so the new key still holds no
    // values.
    EXPECT_EQ(registry.GetValueCount(), 0u);
    EXPECT_TRUE(mStore.Close());
}

TEST_F(LwSettingsStoreTest, ValuesWrittenAreReadBack)
{
    ASSERT_TRUE(mStore.Open(kLwSettingsKeyPath, kLwSettingsSubKey));
    ASSERT_TRUE(mStore.SetInt(kLwSettingsSection, kLwShowUIValue, 0));
    ASSERT_TRUE(mStore.SetString(kLwSettingsSection, kLwMoxFileValue, "/scenes/walk.mox"));
    ASSERT_TRUE(mStore.SetBool(kLwSettingsSection, "yFlag", 1));
    ASSERT_TRUE(mStore.Close());

    // A second store object shows that the values come from the registry and not from memory kept
    // by the first.
    LwSettingsStore again;
    ASSERT_TRUE(again.Open(kLwSettingsKeyPath, kLwSettingsSubKey));
    EXPECT_EQ(again.GetInt(kLwSettingsSection, kLwShowUIValue, 1), 0);
    // A bool is stored in a form GetInt can read; 7 would mean that the value was absent or of
    // another type.
    EXPECT_EQ(again.GetInt(kLwSettingsSection, "yFlag", 7), 1);
    YString file;
    EXPECT_STREQ(again.GetString(kLwSettingsSection, kLwMoxFileValue, "", file), "/scenes/walk.mox");
}

TEST_F(LwSettingsStoreTest, KeysAreBuiltFromPathSubKeyAndSection)
{
    struct Case {
        const char* path;
        const char* subKey;
        const char* section;
        const char* key;
    };
    // An empty sub-key adds no separator of its own, but the one before the section is always
    // there: "A\\B" with two empty parts gives "A\\B\\", and "A", "S", "Panel" give "A\\S\\Panel".
    // Null parts count as empty, which leaves the single separator.
    const Case cases[] = {
        {"SOFTWARE\\Orvel\\MOX_Plugins_6.0.2", "LW75", "", "SOFTWARE\\Orvel\\MOX_Plugins_6.0.2\\LW75\\"},
        {"A\\B", "", "", "A\\B\\"},
        {"A", "S", "Panel", "A\\S\\Panel"},
        {nullptr, nullptr, nullptr, "\\"},
    };
    for (const Case& c : cases) {
        LwSettingsStore store;
        // The result is dropped because the key text is what matters, even for a path that may not
        // open.
        static_cast<void>(store.Open(c.path, c.subKey));
        EXPECT_STREQ(store.SectionKey(c.section), c.key) << c.key;
    }
}

TEST_F(LwSettingsStoreTest, ANumberStoredAsTextGivesTheDefault)
{
    // Parsing the text would give 0, so the 1 below proves that a value of the wrong type is
    // ignored.
    PresetString(kLwShowUIValue, "0");
    ASSERT_TRUE(mStore.Open(kLwSettingsKeyPath, kLwSettingsSubKey));
    EXPECT_EQ(mStore.GetInt(kLwSettingsSection, kLwShowUIValue, 1), 1);
}

TEST_F(LwSettingsStoreTest, LongStringsAreReadWhole)
{
    // With the terminator these take 2048, 2049 and 5001 bytes, on both sides of 2048. The store
    // is opened again in each round without a Close between.
    for (size_t length : {size_t(2047), size_t(2048), size_t(5000)}) {
        const std::string text(length, 'p');
        PresetString(kLwMoxFileValue, text);
        ASSERT_TRUE(mStore.Open(kLwSettingsKeyPath, kLwSettingsSubKey));
        YString read;
        mStore.GetString(kLwSettingsSection, kLwMoxFileValue, "", read);
        EXPECT_EQ(read.GetLen(), static_cast<int>(length));
    }
}

TEST_F(LwSettingsStoreTest, FloatsAreTheBitsOfADword)
{
    // The bit pattern of 1.0f. Converting the number instead of reinterpreting its bits would give
    // 1065353216.
    const uint32_t one = 0x3F800000u;
    Preset("yScale", platform::kRegDword, &one, sizeof one);
    ASSERT_TRUE(mStore.Open(kLwSettingsKeyPath, kLwSettingsSubKey));
    EXPECT_EQ(mStore.GetFloat(kLwSettingsSection, "yScale", 5.0f), 1.0f);
    EXPECT_EQ(mStore.GetFloat(kLwSettingsSection, "yAbsent", 5.0f), 5.0f);
}

TEST_F(LwSettingsStoreTest, WritingRecreatesADeletedKey)
{
    ASSERT_TRUE(mStore.Open(kLwSettingsKeyPath, kLwSettingsSubKey));
    {
        YRegistry registry;
        ASSERT_TRUE(registry.Connect(platform::kRegCurrentUser));
        // The key is deleted behind the back of mStore, which is still open. The failed OpenKey
        // confirms that it is gone, so the SetString below has to create it anew.
        ASSERT_EQ(platform::RegDeleteKey(platform::kRegCurrentUser, kBaseKey.c_str()), platform::kRegSuccess);
        ASSERT_FALSE(registry.OpenKey(kBaseKey.c_str()));
    }
    ASSERT_TRUE(mStore.SetString(kLwSettingsSection, kLwObjectFolderValue, "/objects"));
    YString folder;
    EXPECT_STREQ(mStore.GetString(kLwSettingsSection, kLwObjectFolderValue, "", folder), "/objects");
}

TEST_F(LwSettingsStoreTest, NullNamesGiveTheDefaultOrFalse)
{
    ASSERT_TRUE(mStore.Open(kLwSettingsKeyPath, kLwSettingsSubKey));
    EXPECT_EQ(mStore.GetInt(kLwSettingsSection, nullptr, 3), 3);
    YString out;
    // A null default comes back as an empty string, so the caller receives a usable pointer.
    EXPECT_STREQ(mStore.GetString(kLwSettingsSection, nullptr, nullptr, out), "");
    EXPECT_FALSE(mStore.SetInt(kLwSettingsSection, nullptr, 1));
    EXPECT_FALSE(mStore.SetString(kLwSettingsSection, kLwMoxFileValue, nullptr));
}

TEST_F(LwSettingsStoreTest, AStoreNeverOpenedReadsDefaultsAndClosesCleanly)
{
    // A value is present in the registry, so getting the default shows that an unopened store does
    // not look there.
    PresetString(kLwMoxFileValue, "/stored.mox");
    YString file;
    EXPECT_STREQ(mStore.GetString(kLwSettingsSection, kLwMoxFileValue, "dflt", file), "dflt");
    EXPECT_EQ(mStore.GetInt(kLwSettingsSection, kLwShowUIValue, 1), 1);
    EXPECT_TRUE(mStore.Close());
    // Closing again, with nothing open, still reports success.
    EXPECT_TRUE(mStore.Close());
}

TEST_F(LwSettingsStoreTest, TheStoreLivesWhereTheTestPointsTheRegistry)
{
    ASSERT_TRUE(mStore.Open(kLwSettingsKeyPath, kLwSettingsSubKey));
    ASSERT_TRUE(mStore.SetInt(kLwSettingsSection, kLwShowUIValue, 0));
    EXPECT_TRUE(mStore.Close());
    moxtest::TempDir other;
    setenv("MOX_REGISTRY_ROOT", other.Path().c_str(), 1);
    EXPECT_EQ(mStore.GetInt(kLwSettingsSection, kLwShowUIValue, 1), 1);
}

TEST(LwSettingsStoreInstance, IsOneModuleWideStore)
{
    EXPECT_EQ(&LwSettingsStore::Instance(), &LwSettingsStore::Instance());
}

} // namespace
