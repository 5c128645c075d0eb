// The solver parameter values of a character: defaults, which mode values a
// row accepts, unclamped values, driven factors and active settings, and
// indices outside the table.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "character/YCharacterParameters.h"

namespace {

// Parameters the cases below name.
enum : int {
    // Values are row indices of the parameter table. The enum is unscoped so that they convert to
    // the int that the setters and Setting::index take.
    kPullIterationCount = 0,
    kForceActorSpace = 2,
    // A top row with three states whose default mode is 1 and default value 100.
    kScaleCompensation = 3,
    kReachActorLeftAnkle = 13,
    kFloorContact = 44,
    // A switch, and the parent of kFootBottomToAnkle.
    kFootBottomToAnkle = 45,
    kDamping = 75,
    // Child of kDamping, as is kDisplacement, with three states and a maximum of 0.25.
    kOrientation = 76,
    kDisplacement = 77,
    // Child of kDisplacement and so grandchild of kDamping, which gives the tests a chain of two
    // steps. It has two states and a maximum of 0.25.
    kDisplacementMemory = 78,
    kHipsDisplacementDamping = 79,
    kStabilization = 82,
    // Child of kStabilization and the only row of the table with the invert flag.
    kAnkleStabilizationTime = 83,
};

// Compares each cell with the default the table gives for it. The checks are not fatal, so one
// call reports all cells that differ.
void ExpectDefaults(const YCharacterParameters& parameters)
{
    for (int i = 0; i < kCharacterParameterCount; ++i) {
        EXPECT_EQ(parameters.GetParameterMode(i), GetCharacterParameterDefaultMode(i)) << i;
        EXPECT_EQ(parameters.GetParameterValue(i), GetCharacterParameterDefaultValue(i)) << i;
    }
}

TEST(YCharacterParameters, NewCellsHoldTheDefaults)
{
    YCharacterParameters parameters;
    ExpectDefaults(parameters);
    // These literal values keep the test from resting on the table's accessors alone.
    EXPECT_EQ(parameters.GetParameterValue(kPullIterationCount), 10.0);
    EXPECT_EQ(parameters.GetParameterMode(kScaleCompensation), 1);
    EXPECT_EQ(parameters.GetParameterValue(kScaleCompensation), 100.0);
}

TEST(YCharacterParameters, ModeValuesAcceptedByRowMode)
{
    const struct {
        int index;
        int mode;
        bool stored;
    } cases[] = {
        {kPullIterationCount, 0, false},                              // no mode value at all
        {kPullIterationCount, 1, false}, {kForceActorSpace, 1, true}, // switch: 0 and 1
        {kForceActorSpace, 2, false},    {kForceActorSpace, -1, false},
        {kScaleCompensation, 0, true}, // three states: 0, 1 and 2
        {kScaleCompensation, 2, true},   {kScaleCompensation, 3, false},
        {kScaleCompensation, -1, false}, {kDisplacementMemory, 1, true}, // two states: 0 and 1
        {kDisplacementMemory, 2, false},
    };
    for (const auto& c : cases) {
        // A new object for each case, so that a mode stored by one case cannot decide the next.
        YCharacterParameters parameters;
        int before = parameters.GetParameterMode(c.index);
        parameters.SetParameterMode(c.index, c.mode);
        // A refused mode leaves the old one in place and is not clamped: 3 on kScaleCompensation
        // keeps the default 1 and does not become 2.
        EXPECT_EQ(parameters.GetParameterMode(c.index), c.stored ? c.mode : before) << c.index << " " << c.mode;
    }
}

TEST(YCharacterParameters, ValuesAreStoredUnclampedForEveryComponent)
{
    YCharacterParameters parameters;
    parameters.SetParameterValue(kReachActorLeftAnkle, 250.0); // maximum 100
    EXPECT_EQ(parameters.GetParameterValue(kReachActorLeftAnkle), 250.0);
    // Written under component 2 and read back under 0 and 1: the argument does not select separate
    // storage.
    parameters.SetParameterValue(kFootBottomToAnkle, -4.0, 2); // minimum 0; the component names the one value
    EXPECT_EQ(parameters.GetParameterValue(kFootBottomToAnkle, 0), -4.0);
    EXPECT_EQ(parameters.GetParameterValue(kFootBottomToAnkle, 1), -4.0);
}

TEST(YCharacterParameters, ResetAndCopyCoverEveryCell)
{
    YCharacterParameters parameters;
    // Indices 0 and 176 are the first and last cells, so a copy or reset that stops one short is
    // noticed.
    parameters.SetParameterValue(0, 1.0);
    parameters.SetParameterValue(176, 2.0);
    // The default mode of row 176 is 1, so 0 is a real change that the copy must carry over.
    parameters.SetParameterMode(176, 0);
    YCharacterParameters copy;
    // GetValues() gives a reference to the stored values, so assigning to it replaces the contents
    // of copy.
    copy.GetValues() = parameters.GetValues();
    EXPECT_EQ(copy.GetParameterValue(0), 1.0);
    EXPECT_EQ(copy.GetParameterValue(176), 2.0);
    EXPECT_EQ(copy.GetParameterMode(176), 0);
    parameters.Reset();
    ExpectDefaults(parameters);
}

// One setting of mode values and values, then the factor of one parameter
// and, after UpdateDrivenValues, its value.
struct Setting {
    int index;
    // Rows that accept no mode, such as kDamping, are given 0 here; the setter ignores it.
    int mode;
    double value;
};

// A driven row takes its factor from the nearest ancestor that sets its own value, as that
// percentage divided by 100. Damping 40 gives orientation 0.4, and with a range of 0 to 0.25 the
// value becomes 0.1. The inverted row uses 1 - 0.3 = 0.7.
TEST(YCharacterParameters, DrivenFactorsAndValues)
{
    const struct {
        const char* what;
        std::vector<Setting> settings;
        int index;
        bool driven;
        // -1 means that there is no factor. A driven row can have none too: the top row has no
        // parent to follow, so it falls back to its default of 100.
        double factor;
        double updated;
    } cases[] = {
        {"automatic orientation follows damping",
         {{kDamping, 0, 40}, {kOrientation, 1, 0}},
         kOrientation,
         true,
         0.4,
         0.1},
        {"inverted: ankle time runs against stabilization",
         {{kStabilization, 0, 30}, {kAnkleStabilizationTime, 0, 0}},
         kAnkleStabilizationTime,
         true,
         0.7,
         0.7},
        {"memory follows displacement in the user state",
         {{kDisplacement, 2, 50}, {kDisplacementMemory, 0, 0}},
         kDisplacementMemory,
         true,
         0.5,
         0.125},
        {"memory follows damping through automatic displacement",
         {{kDamping, 0, 20}, {kDisplacement, 1, 90}, {kDisplacementMemory, 0, 0}},
         kDisplacementMemory,
         true,
         0.2,
         0.05},
        {"a user value is not driven and, not a percentage, has no factor",
         {{kOrientation, 2, 0.2}},
         kOrientation,
         false,
         -1.0,
         0.2},
        {"a driven top row has no factor and takes its default",
         {{kScaleCompensation, 1, 5}},
         kScaleCompensation,
         true,
         -1.0,
         100.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        YCharacterParameters parameters;
        for (const Setting& s : c.settings) {
            parameters.SetParameterMode(s.index, s.mode);
            parameters.SetParameterValue(s.index, s.value);
        }
        YCharacterParameterValues& values = parameters.GetValues();
        EXPECT_EQ(values.IsDriven(c.index), c.driven);
        // Asked before the update, while automatic displacement still holds its stored 90. The
        // expected 0.2 can then only come from damping. The comparison allows for rounding in the
        // division and subtraction.
        EXPECT_DOUBLE_EQ(values.GetDrivenFactor(c.index), c.factor);
        values.UpdateDrivenValues();
        EXPECT_DOUBLE_EQ(values.GetValue(c.index), c.updated);
    }
}

// Whether a row is active depends on its kind of mode: a row without one is active even under a
// switch that is off, a switch or three-state row follows its own mode, and a two-state row
// follows its parent.
TEST(YCharacterParameters, ActiveSettings)
{
    const struct {
        const char* what;
        // The two-state cases set only the parent. The row's own mode stays at its default 0 in
        // both, so the parent alone makes the difference.
        std::vector<Setting> settings; // mode values only
        int index;
        bool active;
    } cases[] = {
        {"the parent of a top row", {}, -1, true},
        {"a value row whatever its switch", {{kFloorContact, 0, 0}}, kFootBottomToAnkle, true},
        {"a switch that is off", {{kFloorContact, 0, 0}}, kFloorContact, false},
        {"a switch that is on", {{kFloorContact, 1, 0}}, kFloorContact, true},
        {"three states, off", {{kOrientation, 0, 0}}, kOrientation, false},
        {"three states, automatic", {{kOrientation, 1, 0}}, kOrientation, true},
        {"two states under a parent that is off", {{kDisplacement, 0, 0}}, kHipsDisplacementDamping, false},
        {"two states under a parent that is on", {{kDisplacement, 2, 0}}, kHipsDisplacementDamping, true},
    };
    for (const auto& c : cases) {
        YCharacterParameters parameters;
        for (const Setting& s : c.settings)
            parameters.SetParameterMode(s.index, s.mode);
        EXPECT_EQ(parameters.GetValues().IsActive(c.index), c.active) << c.what;
    }
}

// Writes with a bad index must leave all valid cells at their defaults, and reads must give
// neutral answers.
TEST(YCharacterParameters, IndicesOutsideTheTableChangeNothing)
{
    for (int index : {-1, 177, 178, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(index);
        YCharacterParameters parameters;
        parameters.SetParameterMode(index, 1);
        parameters.SetParameterValue(index, 5.0);
        ExpectDefaults(parameters);
        EXPECT_EQ(parameters.GetParameterMode(index), 0);
        EXPECT_EQ(parameters.GetParameterValue(index), 0.0);
        const YCharacterParameterValues& values = parameters.GetValues();
        EXPECT_FALSE(values.IsDriven(index));
        EXPECT_EQ(values.GetDrivenFactor(index), -1.0);
        // Treating -1 as active lets a check of a parent's state end at a top row without a
        // special case.
        EXPECT_EQ(values.IsActive(index), index == -1); // -1 stands for "no parent"
    }
}

} // namespace
