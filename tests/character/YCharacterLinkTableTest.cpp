/*
 * Checks the character link table against a second, hand-written copy of its contents. The written
 * rows of each group are parsed into id, name and version, then walked in order: the element
 * accessors are asked by group and position, and the lookups by id and by name must lead back to
 * the same place. The remaining tests cover what that walk cannot reach: a link that belongs to no
 * group, lookups that find nothing, a search limited to the first groups, and positions outside
 * the table. The tests share only constant data, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "character/YCharacterLinkTable.h"
#include "kernel/YString.h"

namespace {

// The twelve groups as written down for the table's users: rows in order,
// each `id "Name"`, followed by " (4500)" where the row differs from the
// group's plain version.
struct GroupText {
    // Passed unchanged to the accessors as the group index, so it has to be the table's own group
    // number.
    int group;
    // Version of a row that carries no suffix. Groups 0 to 8 use 4000 and mark their exceptions;
    // groups 9 to 11 use 4500 and so need no suffix at all.
    int plainVersion;
    // The position of a row in this text is its element index, so reordering the text changes what
    // the test expects even when the ids stay the same.
    const char* rows;
};

// Ids do not follow the groups: group 1 holds 4, 8, 11, 15, 19, 90 and 91. Together the groups
// cover 0 to 66, 70 to 87 and 90 to 190.
const GroupText kGroupTexts[] = {
    {0, 4000,
     R"t(0 "Hips", 1 "LeftUpLeg", 2 "LeftLeg", 3 "LeftFoot", 5 "RightUpLeg", 6 "RightLeg", 7 "RightFoot", 9 "Spine", 12 "LeftArm", 13 "LeftForeArm", 14 "LeftHand", 16 "RightArm", 17 "RightForeArm", 18 "RightHand", 20 "Head")t"},
    {1, 4000,
     R"t(4 "LeftToeBase", 8 "RightToeBase", 11 "LeftShoulder", 15 "RightShoulder", 19 "Neck", 90 "LeftFingerBase" (4500), 91 "RightFingerBase" (4500))t"},
    {2, 4000,
     R"t(10 "Spine1", 29 "Spine2", 30 "Spine3", 31 "Spine4", 32 "Spine5", 33 "Spine6", 34 "Spine7", 35 "Spine8", 36 "Spine9")t"},
    {3, 4000,
     R"t(21 "LeftUpLegRoll", 22 "LeftLegRoll", 23 "RightUpLegRoll", 24 "RightLegRoll", 25 "LeftArmRoll", 26 "LeftForeArmRoll", 27 "RightArmRoll", 28 "RightForeArmRoll")t"},
    {4, 4000,
     R"t(70 "HipsTranslation")t"},
    {5, 4000,
     R"t(37 "LeftHandThumb1", 38 "LeftHandThumb2", 39 "LeftHandThumb3", 40 "LeftHandIndex1", 41 "LeftHandIndex2", 42 "LeftHandIndex3", 43 "LeftHandMiddle1", 44 "LeftHandMiddle2", 45 "LeftHandMiddle3", 46 "LeftHandRing1", 47 "LeftHandRing2", 48 "LeftHandRing3", 49 "LeftHandPinky1", 50 "LeftHandPinky2", 51 "LeftHandPinky3", 101 "LeftInHandThumb" (4500), 102 "LeftHandThumb4" (4500), 103 "LeftInHandIndex" (4500), 104 "LeftHandIndex4" (4500), 105 "LeftInHandMiddle" (4500), 106 "LeftHandMiddle4" (4500), 107 "LeftInHandRing" (4500), 108 "LeftHandRing4" (4500), 109 "LeftInHandPinky" (4500), 110 "LeftHandPinky4" (4500), 111 "LeftInHandExtraFinger" (4500), 112 "LeftHandExtraFinger1" (4500), 113 "LeftHandExtraFinger2" (4500), 114 "LeftHandExtraFinger3" (4500), 115 "LeftHandExtraFinger4" (4500))t"},
    {6, 4000,
     R"t(52 "RightHandThumb1", 53 "RightHandThumb2", 54 "RightHandThumb3", 55 "RightHandIndex1", 56 "RightHandIndex2", 57 "RightHandIndex3", 58 "RightHandMiddle1", 59 "RightHandMiddle2", 60 "RightHandMiddle3", 61 "RightHandRing1", 62 "RightHandRing2", 63 "RightHandRing3", 64 "RightHandPinky1", 65 "RightHandPinky2", 66 "RightHandPinky3", 116 "RightInHandThumb" (4500), 117 "RightHandThumb4" (4500), 118 "RightInHandIndex" (4500), 119 "RightHandIndex4" (4500), 120 "RightInHandMiddle" (4500), 121 "RightHandMiddle4" (4500), 122 "RightInHandRing" (4500), 123 "RightHandRing4" (4500), 124 "RightInHandPinky" (4500), 125 "RightHandPinky4" (4500), 126 "RightInHandExtraFinger" (4500), 127 "RightHandExtraFinger1" (4500), 128 "RightHandExtraFinger2" (4500), 129 "RightHandExtraFinger3" (4500), 130 "RightHandExtraFinger4" (4500))t"},
    {7, 4000,
     R"t(71 "Props0", 72 "Props1", 73 "Props2", 74 "Props3", 75 "Props4")t"},
    {8, 4000,
     R"t(76 "GameModeParentLeftHipRoll", 77 "GameModeParentLeftKnee", 78 "GameModeParentLeftKneeRoll", 79 "GameModeParentRightHipRoll", 80 "GameModeParentRightKnee", 81 "GameModeParentRightKneeRoll", 82 "GameModeParentLeftShoulderRoll", 83 "GameModeParentLeftElbow", 84 "GameModeParentLeftElbowRoll", 85 "GameModeParentRightShoulderRoll", 86 "GameModeParentRightElbow", 87 "GameModeParentRightElbowRoll")t"},
    {9, 4500,
     R"t(92 "Neck1", 93 "Neck2", 94 "Neck3", 95 "Neck4", 96 "Neck5", 97 "Neck6", 98 "Neck7", 99 "Neck8", 100 "Neck9")t"},
    {10, 4500,
     R"t(131 "LeftInFootThumb", 132 "LeftFootThumb1", 133 "LeftFootThumb2", 134 "LeftFootThumb3", 135 "LeftFootThumb4", 136 "LeftInFootIndex", 137 "LeftFootIndex1", 138 "LeftFootIndex2", 139 "LeftFootIndex3", 140 "LeftFootIndex4", 141 "LeftInFootMiddle", 142 "LeftFootMiddle1", 143 "LeftFootMiddle2", 144 "LeftFootMiddle3", 145 "LeftFootMiddle4", 146 "LeftInFootRing", 147 "LeftFootRing1", 148 "LeftFootRing2", 149 "LeftFootRing3", 150 "LeftFootRing4", 151 "LeftInFootPinky", 152 "LeftFootPinky1", 153 "LeftFootPinky2", 154 "LeftFootPinky3", 155 "LeftFootPinky4", 156 "LeftInFootExtraFinger", 157 "LeftFootExtraFinger1", 158 "LeftFootExtraFinger2", 159 "LeftFootExtraFinger3", 160 "LeftFootExtraFinger4")t"},
    {11, 4500,
     R"t(161 "RightInFootThumb", 162 "RightFootThumb1", 163 "RightFootThumb2", 164 "RightFootThumb3", 165 "RightFootThumb4", 166 "RightInFootIndex", 167 "RightFootIndex1", 168 "RightFootIndex2", 169 "RightFootIndex3", 170 "RightFootIndex4", 171 "RightInFootMiddle", 172 "RightFootMiddle1", 173 "RightFootMiddle2", 174 "RightFootMiddle3", 175 "RightFootMiddle4", 176 "RightInFootRing", 177 "RightFootRing1", 178 "RightFootRing2", 179 "RightFootRing3", 180 "RightFootRing4", 181 "RightInFootPinky", 182 "RightFootPinky1", 183 "RightFootPinky2", 184 "RightFootPinky3", 185 "RightFootPinky4", 186 "RightInFootExtraFinger", 187 "RightFootExtraFinger1", 188 "RightFootExtraFinger2", 189 "RightFootExtraFinger3", 190 "RightFootExtraFinger4")t"},
};

// One written row after parsing, with its version already resolved, so the test does not need to
// know about the suffix.
struct ParsedRow {
    int id;
    std::string name;
    int version;
};

// Turns a group's text into rows by collecting successive regex matches. Text between matches is
// skipped silently, so a misspelled row raises no error here; it shows up as a wrong count or a
// mismatch in the caller.
std::vector<ParsedRow> ParseRows(const GroupText& text)
{
    std::vector<ParsedRow> rows;
    // The raw string needs its own delimiter because the pattern itself contains a parenthesis
    // followed by a quote, which would end a plain raw string early.
    const std::regex row(R"re((\d+) "([^"]+)"( \(4500\))?)re");
    // The iterators point into this string and at the regex, so both must be named objects that
    // outlive the loop.
    const std::string all = text.rows;
    for (std::sregex_iterator it(all.begin(), all.end(), row), end; it != end; ++it) {
        // The third capture is optional. In group 1, 4 "LeftToeBase" leaves it unmatched and gets
        // 4000, while 90 "LeftFingerBase" (4500) matches it and gets 4500.
        const int version = (*it)[3].matched ? 4500 : text.plainVersion;
        rows.push_back({std::stoi((*it)[1]), (*it)[2], version});
    }
    return rows;
}

TEST(YCharacterLinkTable, EveryGroupRowMatchesItsWrittenForm)
{
    // Collects ids across all groups, which exposes an id repeated in two different groups as well
    // as within one.
    std::set<int> named;
    for (const GroupText& text : kGroupTexts) {
        SCOPED_TRACE(text.group);
        const std::vector<ParsedRow> rows = ParseRows(text);
        // Must be fatal: the loop below uses the written count as its bound for element indices.
        ASSERT_EQ(GetCharacterGroupCount(text.group), static_cast<int>(rows.size()));
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            SCOPED_TRACE(rows[i].name);
            EXPECT_EQ(GetCharacterGroupElementId(text.group, i), rows[i].id);
            EXPECT_STREQ(GetCharacterGroupElementName(text.group, i), rows[i].name.c_str());
            EXPECT_EQ(GetCharacterGroupElementVersion(text.group, i), rows[i].version);

            // Each lookup finds the row back.
            int group = -1;
            // Starts at -1, which is no valid position, so a lookup that reports success without
            // writing its results is caught.
            int element = -1;
            ASSERT_TRUE(FindCharacterGroupElementById(rows[i].id, group, element));
            EXPECT_EQ(group, text.group);
            EXPECT_EQ(element, i);
            // Cleared again so that the search by name cannot pass on the results left by the
            // search by id.
            group = element = -1;
            // With false the incoming group is not a limit; it is -1 here, and the name must still
            // be found.
            ASSERT_TRUE(FindCharacterGroupElementByName(rows[i].name.c_str(), false, group, element));
            EXPECT_EQ(group, text.group);
            EXPECT_EQ(element, i);
            int id = -1;
            ASSERT_TRUE(GetCharacterLinkIdByName(rows[i].name.c_str(), id));
            EXPECT_EQ(id, rows[i].id);
            YString name;
            ASSERT_TRUE(GetCharacterLinkNameById(rows[i].id, name));
            EXPECT_STREQ(name.Buffer(), rows[i].name.c_str());
            int version = 0;
            ASSERT_TRUE(GetCharacterLinkVersionById(rows[i].id, version));
            EXPECT_EQ(version, rows[i].version);
            // insert() returns false in second when the id is already present.
            EXPECT_TRUE(named.insert(rows[i].id).second) << "id named twice";
        }
    }
    // The group sizes add up to this: 15 + 7 + 9 + 8 + 1 + 30 + 30 + 5 + 12 + 9 + 30 + 30 = 186.
    EXPECT_EQ(named.size(), 186u);
}

// The link lookups know one id more than the groups do: 67 has a name and a version, yet both
// group searches must miss it.
TEST(YCharacterLinkTable, ReferenceIsNamedOutsideTheGroups)
{
    int id = -1;
    ASSERT_TRUE(GetCharacterLinkIdByName("Reference", id));
    EXPECT_EQ(id, 67);
    YString name;
    ASSERT_TRUE(GetCharacterLinkNameById(67, name));
    EXPECT_STREQ(name.Buffer(), "Reference");
    int version = 0;
    ASSERT_TRUE(GetCharacterLinkVersionById(67, version));
    EXPECT_EQ(version, 4000);
    int group = -1;
    int element = -1;
    EXPECT_FALSE(FindCharacterGroupElementById(67, group, element));
    EXPECT_FALSE(FindCharacterGroupElementByName("Reference", false, group, element));
}

// Unnamed and out-of-range ids, unknown and differently cased names: every
// lookup answers false and leaves its out-parameters as they were.
TEST(YCharacterLinkTable, LookupsThatMatchNothingChangeNothing)
{
    // 68, 69, 88 and 89 are gaps between used ids, and 191 is the first id past the highest, 190.
    for (int id : {68, 69, 88, 89, -1, 191, 1000000, -1000000}) {
        SCOPED_TRACE(id);
        YString name("kept");
        EXPECT_FALSE(GetCharacterLinkNameById(id, name));
        EXPECT_STREQ(name.Buffer(), "kept");
        int version = 7;
        EXPECT_FALSE(GetCharacterLinkVersionById(id, version));
        EXPECT_EQ(version, 7);
        // Two different starting values, so that swapped or partly written results would show.
        int group = 5;
        int element = 6;
        EXPECT_FALSE(FindCharacterGroupElementById(id, group, element));
        EXPECT_EQ(group, 5);
        EXPECT_EQ(element, 6);
    }
    // The cast gives the list a single element type; a bare nullptr would stop the compiler from
    // deducing it.
    for (const char* text : {"hips", "HIPS", "reference", "", "Hips ", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(text ? text : "(null)");
        int id = 9;
        EXPECT_FALSE(GetCharacterLinkIdByName(text, id));
        EXPECT_EQ(id, 9);
        int group = 11;
        int element = 3;
        EXPECT_FALSE(FindCharacterGroupElementByName(text, false, group, element));
        EXPECT_EQ(group, 11);
        EXPECT_EQ(element, 3);
    }
}

// When the flag is true, group is both input and output: it brings in the last group to search,
// inclusive, and on success takes the group found.
TEST(YCharacterLinkTable, SearchUpToAGroupStopsAfterIt)
{
    struct Case {
        const char* name;
        int upTo;
        bool found;
        int group;
        int element;
    };
    // LeftToeBase opens group 1, so a limit of 0 misses it and 1 finds it. A limit of -1 searches
    // nothing, and 40, beyond the last group, behaves like 11. Element 29 is the last of group
    // 11's 30 rows.
    const Case cases[] = {
        {"LeftToeBase", 0, false, 0, 0},
        {"LeftToeBase", 1, true, 1, 0},
        {"Hips", 0, true, 0, 0},
        {"Hips", -1, false, 0, 0},
        {"RightFootExtraFinger4", 10, false, 0, 0},
        {"RightFootExtraFinger4", 11, true, 11, 29},
        {"RightFootExtraFinger4", 40, true, 11, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " up to " + std::to_string(c.upTo));
        int group = c.upTo;
        int element = -7;
        EXPECT_EQ(FindCharacterGroupElementByName(c.name, true, group, element), c.found);
        // After a miss, group still holds the limit that was passed in, so a caller must test the
        // result before using it as a position.
        EXPECT_EQ(group, c.found ? c.group : c.upTo);
        EXPECT_EQ(element, c.found ? c.element : -7);
    }
}

// Group and element arguments outside the table read nothing past it.
TEST(YCharacterLinkTable, RowsOutsideTheTableAnswerNeutralValues)
{
    // Each pair is just outside a bound: groups run from 0 to 11, group 0 has 15 rows, group 4 has
    // one and group 11 has 30.
    const struct {
        int group;
        int element;
    } cases[] = {{-1, 0}, {12, 0}, {0, -1}, {0, 15}, {4, 1}, {11, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.group) + "/" + std::to_string(c.element));
        EXPECT_EQ(GetCharacterGroupElementId(c.group, c.element), -1);
        // The name is an empty string and not null, so callers can read it without a check.
        EXPECT_STREQ(GetCharacterGroupElementName(c.group, c.element), "");
        EXPECT_EQ(GetCharacterGroupElementVersion(c.group, c.element), 0);
    }
    EXPECT_EQ(GetCharacterGroupCount(-1), 0);
    EXPECT_EQ(GetCharacterGroupCount(12), 0);
}

} // namespace
