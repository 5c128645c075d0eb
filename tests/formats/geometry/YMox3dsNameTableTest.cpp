/*
 * Checks that the name table turns any sequence of names into unique ones within a length limit. A
 * table remembers what it has answered, so each result depends on the calls before it, and the
 * order of the names in a case matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/geometry/YMox3dsNameTable.h"

namespace {

struct NameCase {
    const char* what;
    // The cases with limit 10 cut to 7 characters and those with 15 cut to 12: three are held back
    // for a count.
    size_t limit;
    std::vector<std::string> asked;
    std::vector<std::string> answered;
};

class YMox3dsNameTableCases : public ::testing::TestWithParam<NameCase> {};

TEST_P(YMox3dsNameTableCases, AnswersUniqueShortNames)
{
    const NameCase& c = GetParam();
    YMox3dsNameTable table(c.limit);
    std::vector<std::string> answered;
    for (const std::string& name : c.asked)
        answered.push_back(table.MakeUnique(name));
    EXPECT_EQ(answered, c.answered) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Names, YMox3dsNameTableCases,
    ::testing::Values(
        NameCase{"repeats are numbered", 10, {"Cube", "Cube", "Cube"}, {"Cube", "Cube1", "Cube2"}},
        NameCase{"a numbered result is taken", 10, {"Cube", "Cube", "Cube1"}, {"Cube", "Cube1", "Cube11"}},
        NameCase{"a taken name is skipped", 15, {"Red1", "Red", "Red"}, {"Red1", "Red", "Red2"}},
        NameCase{"the class prefix goes", 10, {"Model::Box", "Model::Box"}, {"Box", "Box1"}},
        NameCase{"only up to the first separator", 10, {"Model::A::B"}, {"A::B"}},
        NameCase{"nodes are cut to 7", 10, {"LongNodeName"}, {"LongNod"}},
        NameCase{"materials to 12", 15, {"Material::VeryLongMaterialName"}, {"VeryLongMate"}},
        NameCase{"case matters", 10, {"cube", "Cube"}, {"cube", "Cube"}},
        NameCase{"empty names", 10, {"", ""}, {"", "1"}}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return "Case" + std::to_string(info.index); });

TEST(YMox3dsNameTable, ShortensTheStemSoThatTheCountFits)
{
    YMox3dsNameTable table(10);
    std::vector<std::string> answers;
    for (int i = 0; i <= 1000; ++i)
        answers.push_back(table.MakeUnique("Sphere01"));
    // The eight characters are cut to seven. Count 100 then fills the limit of 10 exactly, and
    // count 1000 fits because the stem loses one more character.
    EXPECT_EQ(answers[0], "Sphere0");
    EXPECT_EQ(answers[100], "Sphere0100");
    EXPECT_EQ(answers[1000], "Sphere1000");
    for (const std::string& answer : answers)
        EXPECT_LE(answer.size(), 10u);
    // Every answer differs, the long counts included.
    std::sort(answers.begin(), answers.end());
    // Sorting has put equal names side by side, so looking at neighbours finds any duplicate.
    EXPECT_EQ(std::adjacent_find(answers.begin(), answers.end()), answers.end());
}

TEST(YMox3dsNameTable, KeepsWholeNamesThatFitAndNumbersTheOthers)
{
    YMox3dsNameTable table(15);
    EXPECT_EQ(table.MakeUnique("1.Mat0Tex0"), "1.Mat0Tex0");
    EXPECT_EQ(table.MakeUniqueWhole("1.Mat0Tex0"), "1.Mat0Tex01");
    // Fourteen characters fit the limit of 15, so the whole name stays although MakeUnique would
    // cut it to 12.
    EXPECT_EQ(table.MakeUniqueWhole("123.Mat12T3T45"), "123.Mat12T3T45");
    const std::string cut = table.MakeUniqueWhole("12345.Mat123Tex456");
    EXPECT_LE(cut.size(), 15u);
    // Eighteen characters do not fit: the first 12 remain and a count follows.
    EXPECT_EQ(cut.compare(0, 12, "12345.Mat123"), 0);
    EXPECT_NE(table.MakeUniqueWhole("12345.Mat123Tex456"), cut);
}

} // namespace
