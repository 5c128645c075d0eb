// The number of decimals comes from the settings file once per process
// until the process state is reset: each setting is tried after a reset.
#include <gtest/gtest.h>

#include <string>

#include "kernel/YProcessState.h"
#include "kernel/YSettingsFile.h"
#include "kernel/YSystem.h"
#include "object/YDataType.h"
#include "support/PrivateConfigHome.h"
#include "support/TempDir.h"
#include "support/TestSupport.h"

namespace {

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new moxtest::PrivateConfigHomeEnvironment);

std::string Print(const char* typeName, const double* values, int length = 4096)
{
    std::string buffer(static_cast<size_t>(length), '#');
    if (!YDataType::Find(typeName)->ToString(&buffer[0], length, values))
        return "(failed)";
    return std::string(buffer.c_str());
}

// Points the settings at a fresh folder holding "Decimal" (unless null),
// makes the decimals be read again, and checks a Number and a Vector as
// printed; the settings folder and the decimals are put back after.
void ExpectPrinted(const char* decimalSetting, int decimals, const std::string& number,
                   const std::string& vector)
{
    SCOPED_TRACE(decimalSetting ? decimalSetting : "(none)");
    moxtest::TempDir folder;
    const std::string saved = GetSettingsFolder().GetBuffer();
    SetSettingsFolder(folder.Path().c_str());
    if (decimalSetting) {
        YSettingsFile settings("@Application.txt", folder.Path().c_str());
        EXPECT_TRUE(settings.SetValue("NumericField", "Decimal", decimalSetting));
    }
    EXPECT_TRUE(ResetProcessStateOf("data-type decimals"));
    const double pi = 3.14159;
    const double v[3] = {1, -2.5, 3};
    EXPECT_TRUE(moxtest::CommaLocaleActive());
    EXPECT_EQ(YDataType::GetDecimals(), decimals);
    EXPECT_EQ(Print("Number", &pi), number);
    EXPECT_EQ(Print("Vector", v), vector);
    SetSettingsFolder(saved.c_str());
    ResetProcessStateOf("data-type decimals");
}

TEST(YDataTypeDecimalsTest, ReadsTheDecimalsFromTheSettingsFile)
{
    ExpectPrinted(nullptr, 2, "3.14", "{1.00,-2.50,3.00}");
    ExpectPrinted("4", 4, "3.1416", "{1.0000,-2.5000,3.0000}");
    ExpectPrinted("0", 0, "3", "{1,-2,3}");
    ExpectPrinted("1 more", 1, "3.1", "{1.0,-2.5,3.0}");
}

TEST(YDataTypeDecimalsTest, OddSettingsGiveNoDecimalsOrAllOfThem)
{
    ExpectPrinted("-3", 0, "3", "{1,-2,3}");
    ExpectPrinted("many", 0, "3", "{1,-2,3}");
    // More decimals than a double has digits: the exact expansion, then
    // zeros, never cut short by a work area of our own.
    const std::string zeros1100(1100, '0');
    // 3.14159 is stored as exactly this binary fraction.
    std::string number = "3.14158999999999988261834005243144929409027099609375";
    number += std::string(1100 - (number.size() - 2), '0');
    ExpectPrinted("1100", 1100, number,
                  "{1." + zeros1100 + ",-2.5" + zeros1100.substr(1) + ",3." + zeros1100 + "}");
}

TEST(YDataTypeDecimalsTest, KeepsTheDecimalsReadFirst)
{
    moxtest::TempDir folder;
    const std::string saved = GetSettingsFolder().GetBuffer();
    SetSettingsFolder(folder.Path().c_str());
    YSettingsFile settings("@Application.txt", folder.Path().c_str());
    ASSERT_TRUE(settings.SetValue("NumericField", "Decimal", "3"));
    EXPECT_TRUE(ResetProcessStateOf("data-type decimals"));
    const double pi = 3.14159;
    EXPECT_EQ(Print("Number", &pi), "3.142");
    ASSERT_TRUE(settings.SetValue("NumericField", "Decimal", "5"));
    EXPECT_EQ(Print("Number", &pi), "3.142");
    SetSettingsFolder(saved.c_str());
    ResetProcessStateOf("data-type decimals");
}

TEST(YDataTypeDecimalsTest, ProcessStateResetReadsTheDecimalsAgain)
{
    moxtest::TempDir folder;
    const std::string saved = GetSettingsFolder().GetBuffer();
    SetSettingsFolder(folder.Path().c_str());
    YSettingsFile settings("@Application.txt", folder.Path().c_str());
    ASSERT_TRUE(settings.SetValue("NumericField", "Decimal", "3"));
    EXPECT_TRUE(ResetProcessStateOf("data-type decimals"));
    const double pi = 3.14159;
    EXPECT_EQ(Print("Number", &pi), "3.142");
    ASSERT_TRUE(settings.SetValue("NumericField", "Decimal", "5"));
    EXPECT_EQ(Print("Number", &pi), "3.142");
    EXPECT_TRUE(ResetProcessStateOf("data-type decimals"));
    EXPECT_EQ(Print("Number", &pi), "3.14159");
    SetSettingsFolder(saved.c_str());
    ResetProcessStateOf("data-type decimals");
}

} // namespace
