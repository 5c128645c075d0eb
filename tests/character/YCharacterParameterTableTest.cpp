// The solver parameter table: every row against its published form, lookups
// by name, the texts of the choice values, and indices outside the table.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "character/YCharacterParameterTable.h"

namespace {

// The table as published: a range of indices shares every column; the names,
// last, are those of the range in index order.
struct RowRange {
    // First and last are both inclusive; a single row has them equal.
    int first;
    int last;
    // Index of the parent row, or -1 for a top row. Parents come before their children and can be
    // nested: 78 has parent 77, whose parent is 75.
    int parent;
    // Decides which mode values a row accepts: 0 accepts none, 1 is a switch taking 0 and 1, 2 has
    // the three states 0 to 2, and 3 has the two states 0 and 1.
    int mode;
    int kind;
    // Both bounds are compared even where they say little: ForceActorSpace has 0 and 0, while
    // ApplyLimits, of the same mode and kind, has 0 and 100.
    double minimum;
    // For the rows of kind 5 this equals the number of choice texts, one more than the last
    // choice. Posture has maximum 2 and the texts for 0 and 1.
    double maximum;
    // Written as 0 or 1 to keep the columns narrow and turned into a bool for the comparison. Only
    // row 83, AnkleStabilizationTime, sets it.
    int invert;
    int secondFlag;
    // Not implied by the mode column: HipsTOffsetX has mode 0 but default mode 1, and the switches
    // ForceActorSpace and MassCenterCompensation start at 0 and 1.
    int defaultMode;
    // The fractions used here, such as 7.5 and 0.25, are exact in binary, so they can be compared
    // without a tolerance.
    double defaultValue;
    // Needs one name for each index of the range. A row that differs from its neighbours in any
    // other column needs a range of its own.
    std::vector<const char*> names;
};

// clang-format off
const RowRange kPublished[] = {
    {0, 0, -1, 0, 1, 0, 30, 0, 0, 0, 10, {"PullIterationCount"}},
    {1, 1, -1, 0, 5, 0, 2, 0, 1, 0, 0, {"Posture"}},
    {2, 2, -1, 1, 0, 0, 0, 0, 0, 0, 0, {"ForceActorSpace"}},
    {3, 3, -1, 2, 1, 1, 1000, 0, 0, 1, 100, {"ScaleCompensation"}},
    {4, 6, -1, 2, 3, -1000, 1000, 0, 0, 1, 0, {
        "HipsHeightCompensation", "AnkleHeightCompensation", "AnkleProximityCompensation"}},
    {7, 7, -1, 1, 1, 0, 120, 0, 0, 1, 80, {"MassCenterCompensation"}},
    {8, 8, -1, 1, 0, 0, 100, 0, 0, 0, 0, {"ApplyLimits"}},
    {9, 12, -1, 0, 1, 0, 100, 0, 0, 0, 0, {"ChestReduction", "CollarReduction", "NeckReduction", "HeadReduction"}},
    {13, 14, -1, 0, 1, 0, 100, 0, 0, 0, 100, {"ReachActorLeftAnkle", "ReachActorRightAnkle"}},
    {15, 30, -1, 0, 1, 0, 100, 0, 0, 0, 0, {
        "ReachActorLeftKnee", "ReachActorRightKnee", "ReachActorChest", "ReachActorHead", "ReachActorLeftWrist",
        "ReachActorRightWrist", "ReachActorLeftElbow", "ReachActorRightElbow", "ReachActorLeftFingerBase",
        "ReachActorRightFingerBase", "ReachActorLeftToesBase", "ReachActorRightToesBase",
        "ReachActorLeftFingerBaseRotation", "ReachActorRightFingerBaseRotation", "ReachActorLeftToesBaseRotation",
        "ReachActorRightToesBaseRotation"}},
    {31, 32, -1, 0, 1, 0, 100, 0, 0, 0, 100, {"ReachActorLeftAnkleRotationRotation", "ReachActorRightAnkleRotation"}},
    {33, 37, -1, 0, 1, 0, 100, 0, 0, 0, 0, {
        "ReachActorHeadRotation", "ReachActorLeftWristRotation", "ReachActorRightWristRotation",
        "ReachActorChestRotation", "ReachActorLowerChestRotation"}},
    {38, 43, -1, 0, 3, -1000, 1000, 0, 0, 1, 0, {
        "HipsTOffsetX", "HipsTOffsetY", "HipsTOffsetZ", "ChestTOffsetX", "ChestTOffsetY", "ChestTOffsetZ"}},
    {44, 44, -1, 1, 0, 0, 0, 0, 0, 0, 0, {"FloorContact"}},
    {45, 45, 44, 0, 3, 0, 10000, 0, 1, 1, 7.5, {"FootBottomToAnkle"}},
    {46, 46, 44, 0, 3, 0, 10000, 0, 1, 1, 4.5, {"FootBackToAnkle"}},
    {47, 47, 44, 0, 3, 0, 10000, 0, 1, 1, 13, {"FootMiddleToAnkle"}},
    {48, 48, 44, 0, 3, 0, 10000, 0, 1, 1, 7, {"FootFrontToMiddle"}},
    {49, 50, 44, 0, 3, 0, 10000, 0, 1, 1, 5, {"FootInToAnkle", "FootOutToAnkle"}},
    {51, 51, 44, 0, 1, 10, 1000, 0, 1, 1, 100, {"ContactSize"}},
    {52, 52, -1, 1, 0, 0, 0, 0, 0, 0, 0, {"AutomaticToes"}},
    {53, 53, -1, 0, 5, 0, 3, 0, 0, 0, 0, {"FloorPivot"}},
    {54, 54, -1, 0, 1, 0, 100, 0, 0, 0, 0, {"ParamFootContactStiffness"}},
    {55, 55, -1, 1, 0, 0, 0, 0, 0, 0, 0, {"HandFloorContact"}},
    {56, 56, 55, 0, 3, 0, 10000, 0, 1, 1, 7.5, {"HandBottomToWrist"}},
    {57, 57, 55, 0, 3, 0, 10000, 0, 1, 1, 4.5, {"HandBackToWrist"}},
    {58, 58, 55, 0, 3, 0, 10000, 0, 1, 1, 13, {"HandMiddleToWrist"}},
    {59, 59, 55, 0, 3, 0, 10000, 0, 1, 1, 7, {"HandFrontToMiddle"}},
    {60, 61, 55, 0, 3, 0, 10000, 0, 1, 1, 5, {"HandInToWrist", "HandOutToWrist"}},
    {62, 62, 55, 0, 1, 10, 1000, 0, 1, 1, 100, {"HandContactSize"}},
    {63, 63, -1, 1, 0, 0, 0, 0, 0, 0, 0, {"AutomaticFingers"}},
    {64, 64, -1, 0, 5, 0, 3, 0, 0, 0, 0, {"HandFloorPivot"}},
    {65, 65, -1, 0, 1, 0, 100, 0, 0, 0, 0, {"ParamHandContactStiffness"}},
    {66, 66, -1, 0, 5, 0, 2, 0, 0, 0, 0, {"RollExtractionMode"}},
    {67, 74, -1, 1, 1, 0, 100, 0, 0, 0, 60, {
        "LeftUpLegRoll", "LeftLegRoll", "RightUpLegRoll", "RightLegRoll", "LeftArmRoll", "LeftForeArmRoll",
        "RightArmRoll", "RightForeArmRoll"}},
    {75, 75, -1, 0, 1, 0, 100, 0, 0, 0, 0, {"Damping"}},
    {76, 76, 75, 2, 2, 0, 0.25, 0, 0, 1, 0, {"Orientation"}},
    {77, 77, 75, 2, 1, 0, 100, 0, 0, 1, 0, {"Displacement"}},
    {78, 78, 77, 3, 2, 0, 0.25, 0, 0, 0, 0, {"DisplacementMemory"}},
    {79, 81, 77, 3, 1, 0, 100, 0, 0, 0, 0, {
        "HipsDisplacementDamping", "AnkleDisplacementDamping", "WristDisplacementDamping"}},
    {82, 82, -1, 0, 1, 0, 100, 0, 0, 0, 0, {"Stabilization"}},
    {83, 83, 82, 3, 2, 0, 1, 1, 0, 0, 0, {"AnkleStabilizationTime"}},
    {84, 84, 82, 3, 3, 0, 15, 0, 0, 0, 0, {"AnkleStabilizationPerimeter"}},
    {85, 85, 82, 2, 4, 0, 60, 0, 0, 1, 0, {"AnkleStabilizationAngularPerimeter"}},
    {86, 86, 82, 2, 3, 0, 10, 0, 0, 1, 0, {"AnkleStabilizationFloorProximity"}},
    {87, 87, 82, 2, 2, 0, 10, 0, 0, 0, 0, {"AnkleStabilizationDamping"}},
    {88, 88, 82, 2, 2, 0, 1, 0, 0, 1, 0, {"AnkleStabilizationRecoveryTime"}},
    {89, 89, -1, 0, 1, 0, 100, 0, 0, 0, 0, {"CtrlPullLeftToeBase"}},
    {90, 90, -1, 0, 1, 0, 100, 0, 0, 0, 100, {"CtrlPullLeftFoot"}},
    {91, 92, -1, 0, 1, 0, 100, 0, 0, 0, 0, {"CtrlPullLeftKnee", "CtrlPullRightToeBase"}},
    {93, 93, -1, 0, 1, 0, 100, 0, 0, 0, 100, {"CtrlPullRightFoot"}},
    {94, 95, -1, 0, 1, 0, 100, 0, 0, 0, 0, {"CtrlPullRightKnee", "CtrlPullLeftFingerBase"}},
    {96, 96, -1, 0, 1, 0, 100, 0, 0, 0, 100, {"CtrlPullLeftHand"}},
    {97, 98, -1, 0, 1, 0, 100, 0, 0, 0, 0, {"CtrlPullLeftElbow", "CtrlPullRightFingerBase"}},
    {99, 99, -1, 0, 1, 0, 100, 0, 0, 0, 100, {"CtrlPullRightHand"}},
    {100, 100, -1, 0, 1, 0, 100, 0, 0, 0, 0, {"CtrlPullRightElbow"}},
    {101, 102, -1, 0, 1, 0, 100, 0, 0, 0, 100, {"CtrlChestPullLeftHand", "CtrlChestPullRightHand"}},
    {103, 104, -1, 0, 1, 0, 100, 0, 0, 0, 0, {"CtrlPullHead", "CtrlResistHipsPosition"}},
    {105, 105, -1, 0, 1, 0, 100, 0, 0, 0, 60, {"CtrlEnforceGravity"}},
    {106, 108, -1, 0, 1, 0, 100, 0, 0, 0, 0, {
        "CtrlResistHipsOrientation", "CtrlResistChestPosition", "CtrlResistChestOrientation"}},
    {109, 122, -1, 0, 1, 0, 100, 0, 0, 0, 50, {
        "CtrlResistLeftCollar", "CtrlResistRightCollar", "CtrlResistLeftKnee", "CtrlResistMaximumExtensionLeftKnee",
        "CtrlResistCompressionFactorLeftKnee", "CtrlResistRightKnee", "CtrlResistMaximumExtensionRightKnee",
        "CtrlResistCompressionFactorRightKnee", "CtrlResistLeftElbow", "CtrlResistMaximumExtensionLeftElbow",
        "CtrlResistCompressionFactorLeftElbow", "CtrlResistRightElbow", "CtrlResistMaximumExtensionRightElbow",
        "CtrlResistCompressionFactorRightElbow"}},
    {123, 124, -1, 0, 1, 0, 100, 0, 0, 0, 0, {"ParamCtrlSpineStiffness", "ParamCtrlNeckStiffness"}},
    {125, 126, -1, 1, 0, 0, 100, 0, 0, 0, 0, {"Mirror", "GameMode"}},
    {127, 127, -1, 0, 1, 0, 100, 0, 0, 0, 0, {"ShoulderCorrection"}},
    {128, 131, -1, 1, 0, 0, 100, 0, 0, 0, 0, {
        "LeftKneeKillPitch", "RightKneeKillPitch", "LeftElbowKillPitch", "RightElbowKillPitch"}},
    {132, 132, -1, 0, 5, 0, 2, 0, 1, 0, 0, {"HipsTranslationMode"}},
    {133, 140, -1, 0, 4, 0, 180, 0, 1, 0, 150, {
        "LeftShoulderFrontAngle", "LeftShoulderBackAngle", "LeftShoulderUpAngle", "LeftShoulderDownAngle",
        "RightShoulderFrontAngle", "RightShoulderBackAngle", "RightShoulderUpAngle", "RightShoulderDownAngle"}},
    {141, 164, -1, 0, 3, 0, 1000, 0, 1, 0, 0.5, {
        "LeftHandThumbTip", "LeftHandIndexTip", "LeftHandMiddleTip", "LeftHandRingTip", "LeftHandPinkyTip",
        "LeftHandExtraFingerTip", "RightHandThumbTip", "RightHandIndexTip", "RightHandMiddleTip", "RightHandRingTip",
        "RightHandPinkyTip", "RightHandExtraFingerTip", "LeftFootThumbTip", "LeftFootIndexTip", "LeftFootMiddleTip",
        "LeftFootRingTip", "LeftFootPinkyTip", "LeftFootExtraFingerTip", "RightFootThumbTip", "RightFootIndexTip",
        "RightFootMiddleTip", "RightFootRingTip", "RightFootPinkyTip", "RightFootExtraFingerTip"}},
    {165, 165, -1, 1, 0, 0, 0, 0, 0, 1, 0, {"FingerSolving"}},
    {166, 166, -1, 0, 5, 0, 4, 0, 1, 0, 0, {"HandContactType"}},
    {167, 167, -1, 1, 0, 0, 0, 0, 0, 0, 0, {"HandFingerContact"}},
    {168, 168, -1, 0, 5, 0, 3, 0, 0, 0, 1, {"HandFingerContactMode"}},
    {169, 169, -1, 0, 1, 0, 100, 0, 0, 0, 0, {"ParamHandFingerContactRollStiffness"}},
    {170, 170, -1, 0, 5, 0, 4, 0, 1, 0, 0, {"FootContactType"}},
    {171, 171, -1, 1, 0, 0, 0, 0, 0, 0, 0, {"FootFingerContact"}},
    {172, 172, -1, 0, 5, 0, 3, 0, 0, 0, 1, {"FootFingerContactMode"}},
    {173, 173, -1, 0, 1, 0, 100, 0, 0, 0, 0, {"ParamFootFingerContactRollStiffness"}},
    {174, 174, -1, 0, 5, 0, 3, 0, 1, 0, 0, {"ContactBehaviour"}},
    {175, 175, -1, 1, 0, 0, 0, 0, 0, 0, 0, {"WriteReference"}},
    {176, 176, -1, 1, 0, 0, 0, 0, 0, 1, 0, {"SyncMode"}},
};
// clang-format on

TEST(YCharacterParameterTable, EveryRowMatchesItsPublishedRange)
{
    // Walks the ranges and the table side by side. Every index is checked twice, first through the
    // row itself and then through the accessor functions, so a failure tells whether the data or
    // an accessor is wrong.
    const YCharacterParameterTable& table = GetCharacterParameterTable();
    // Fatal, because the loop below reads table.rows directly by index, without the bounds
    // handling of the accessors.
    ASSERT_EQ(table.count, 177);
    ASSERT_EQ(GetCharacterParameterCount(), 177);
    // The index at which the next range has to begin.
    int next = 0;
    for (const RowRange& range : kPublished) {
        // Ranges must join without gap or overlap. After {4, 6} next is 7, so a range starting at
        // 8 would stop the test here instead of leaving row 7 unchecked.
        ASSERT_EQ(range.first, next);
        // Guards the subscript into names below. Range 4 to 6 needs 6 - 4 + 1 = 3 names.
        ASSERT_EQ(static_cast<size_t>(range.last - range.first + 1), range.names.size());
        for (int i = range.first; i <= range.last; ++i) {
            SCOPED_TRACE(i);
            const YCharacterParameterInfo& row = table.rows[i];
            // The name is found by its offset in the range: index 5 in range 4 to 6 gives
            // names[1], "AnkleHeightCompensation".
            EXPECT_STREQ(row.name, range.names[i - range.first]);
            EXPECT_EQ(row.parent, range.parent);
            EXPECT_EQ(row.mode, range.mode);
            EXPECT_EQ(row.kind, range.kind);
            // The same for all rows, which is why the published form has no column for it.
            EXPECT_EQ(row.component, 0);
            EXPECT_EQ(row.minimum, range.minimum);
            EXPECT_EQ(row.maximum, range.maximum);
            EXPECT_EQ(row.invert, range.invert != 0);
            EXPECT_EQ(row.secondFlag, range.secondFlag != 0);
            EXPECT_EQ(row.defaultMode, range.defaultMode);
            EXPECT_EQ(row.defaultValue, range.defaultValue);
            // The accessors answer the row.
            EXPECT_EQ(GetCharacterParameterInfo(i), &row);
            EXPECT_STREQ(GetCharacterParameterName(i), row.name);
            EXPECT_EQ(GetCharacterParameterParent(i), row.parent);
            EXPECT_EQ(GetCharacterParameterMode(i), row.mode);
            EXPECT_EQ(GetCharacterParameterDefaultMode(i), row.defaultMode);
            // Expected to be 0 for all 177 rows, the same answer as for an index outside the
            // table.
            EXPECT_EQ(GetCharacterParameterAux(i), 0);
            EXPECT_EQ(GetCharacterParameterKind(i), row.kind);
            EXPECT_EQ(GetCharacterParameterDefaultValue(i), row.defaultValue);
            EXPECT_EQ(GetCharacterParameterMin(i), row.minimum);
            EXPECT_EQ(GetCharacterParameterMax(i), row.maximum);
            // The round trip also proves that names are unique. If two rows shared a name, the
            // lookup would give one index for both and fail for the other.
            EXPECT_EQ(GetCharacterParameterIndex(row.name), i);
        }
        next = range.last + 1;
    }
    // Catches a published list that ends early, which the check at the start of each range cannot
    // see.
    EXPECT_EQ(next, 177);
}

// Lookup by name takes the whole name, with case and spaces significant, and answers -1 for a
// miss, an empty name or null.
TEST(YCharacterParameterTable, NamesMatchExactly)
{
    // The name at 31 ends in "RotationRotation", while its right-hand neighbour at 32 ends in a
    // single "Rotation". The shorter left-hand spelling must therefore miss, which also shows that
    // a mere prefix is not accepted.
    const struct {
        const char* name;
        int index;
    } cases[] = {
        {"PullIterationCount", 0},
        {"pulliterationcount", -1},
        {"PullIterationCount ", -1},
        {"ReachActorLeftAnkleRotationRotation", 31},
        {"ReachActorLeftAnkleRotation", -1},
        {"SyncMode", 176},
        {"", -1},
        {nullptr, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetCharacterParameterIndex(c.name), c.index) << (c.name ? c.name : "(null)");
}

// Each choice function maps consecutive values from 0 to a text and gives null for any other value
// tried here. That differs from GetCharacterParameterName, which answers an empty string, so
// callers of these functions have to check the result.
TEST(YCharacterParameterTable, ChoiceTexts)
{
    const struct {
        // The functions share one signature, so a pointer to each lets a single loop test them
        // all.
        const char* (*text)(int);
        // The position in the list is the choice value: for the foot floor pivot, 0 is "Auto", 1
        // is "Ankle" and 2 is "Toes".
        std::vector<const char*> texts;
    } cases[] = {
        {&GetCharacterPostureName, {"Biped", "Quadruped"}},
        {&GetCharacterThreeStateModeName, {"Off", "Auto", "User"}},
        {&GetCharacterTwoStateModeName, {"Auto", "User"}},
        {&GetCharacterRollExtractionModeName, {"Relative", "Absolute"}},
        {&GetCharacterFootFloorPivotName, {"Auto", "Ankle", "Toes"}},
        {&GetCharacterHandFloorPivotName, {"Auto", "Wrist", "Fingers"}},
        {&GetCharacterHandContactTypeName, {"Normal", "Wrist", "FingerBase", "Hoof"}},
        {&GetCharacterFootContactTypeName, {"Normal", "Ankle", "ToeBase", "Hoof"}},
        {&GetCharacterFingerContactModeName, {"Sticky", "Spread", "Sticky & Spread"}},
        {&GetCharacterHipsTranslationModeName, {"World Rigid", "Body Rigid"}},
        {&GetCharacterContactBehaviourName, {"Never Sync", "Sync On Key", "Always Sync"}},
    };
    for (const auto& c : cases) {
        // Kept as an int so it can stand in one braced list with -1, INT_MAX and INT_MIN, whose
        // elements must share a type.
        int count = static_cast<int>(c.texts.size());
        for (int i = 0; i < count; ++i)
            EXPECT_STREQ(c.text(i), c.texts[i]);
        // count is the first value past the end, 2 for the posture texts. The extreme values would
        // expose a check that tests only one side.
        for (int past : {-1, count, INT_MAX, INT_MIN})
            EXPECT_EQ(c.text(past), nullptr) << c.texts[0] << " " << past;
    }
}

// The accessors take any int. Apart from the row pointer and the index test, their answers for a
// bad index can also occur for a real row, so a caller who needs to tell them apart must ask
// IsCharacterParameterIndex first.
TEST(YCharacterParameterTable, IndicesOutsideTheTableAnswerNeutralValues)
{
    // Valid indices end at 176, so 177 is the first one past the table.
    for (int index : {-1, -2, 177, 178, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(IsCharacterParameterIndex(index));
        // The one accessor here that answers null, so its result needs a check before it is
        // dereferenced.
        EXPECT_EQ(GetCharacterParameterInfo(index), nullptr);
        EXPECT_STREQ(GetCharacterParameterName(index), "");
        // The same answer as for a top row, so climbing from parent to parent ends at -1 in both
        // cases.
        EXPECT_EQ(GetCharacterParameterParent(index), -1);
        EXPECT_EQ(GetCharacterParameterMode(index), 0);
        EXPECT_EQ(GetCharacterParameterDefaultMode(index), 0);
        EXPECT_EQ(GetCharacterParameterAux(index), 0);
        EXPECT_EQ(GetCharacterParameterKind(index), 0);
        EXPECT_EQ(GetCharacterParameterDefaultValue(index), 0.0);
        EXPECT_EQ(GetCharacterParameterMin(index), 0.0);
        EXPECT_EQ(GetCharacterParameterMax(index), 0.0);
    }
}

} // namespace
