// The number of decimals comes from the settings file once per process, so
// each setting is tried in a child process of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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

// Runs in a child process: stores "Decimal" (unless null) in the settings
// folder, prints a Number and a Vector and ends with 0 when the texts are the
// expected ones (else reports them and ends with 1).
[[noreturn]] void PrintInChild(const std::string& folder, const char* decimalSetting,
                               int decimals, const std::string& number, const std::string& vector)
{
    SetSettingsFolder(folder.c_str());
    if (decimalSetting) {
        YSettingsFile settings("@Application.txt", folder.c_str());
        if (!settings.SetValue("NumericField", "Decimal", decimalSetting))
            std::_Exit(2);
    }
    const double pi = 3.14159;
    const double v[3] = {1, -2.5, 3};
    const std::string gotNumber = Print("Number", &pi);
    const std::string gotVector = Print("Vector", v);
    const bool ok = moxtest::CommaLocaleActive() && YDataType::GetDecimals() == decimals &&
                    gotNumber == number && gotVector == vector;
    if (!ok)
        std::fprintf(stderr, "decimals %d, number '%s', vector '%s'\n", YDataType::GetDecimals(),
                     gotNumber.c_str(), gotVector.c_str());
    std::_Exit(ok ? 0 : 1);
}

void ExpectPrinted(const char* decimalSetting, int decimals, const std::string& number,
                   const std::string& vector)
{
    SCOPED_TRACE(decimalSetting ? decimalSetting : "(none)");
    moxtest::TempDir folder;
    EXPECT_EXIT(PrintInChild(folder.Path(), decimalSetting, decimals, number, vector),
                ::testing::ExitedWithCode(0), "");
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
    EXPECT_EXIT(
        {
            SetSettingsFolder(folder.Path().c_str());
            YSettingsFile settings("@Application.txt", folder.Path().c_str());
            if (!settings.SetValue("NumericField", "Decimal", "3"))
                std::_Exit(2);
            const double pi = 3.14159;
            const std::string first = Print("Number", &pi);
            if (!settings.SetValue("NumericField", "Decimal", "5"))
                std::_Exit(2);
            const std::string second = Print("Number", &pi);
            std::_Exit(first == "3.142" && second == "3.142" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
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
