// The solver parameter values of one character.
//
// YCharacterParameterValues is a block of one cell per row of the parameter
// table (YCharacterParameterTable.h), each a mode value and a value, made
// from the table's defaults. Besides the cells it answers how the solver
// settings relate: whether a parameter is driven by its parent in the
// automatic state, the factor it takes from it, and whether a setting takes
// effect given its switches and parents. Blocks copy by value.
//
// YCharacterParameters is what a character owns (one each): its value block
// and the rules for writing it. A mode value is stored only when the row's
// mode accepts it; a value is stored unclamped, whatever the table's range.
// The component argument of the value accessors addresses the one value of a
// cell: every component reads and writes the same double.
//
// Failures: an index outside 0 to 176 answers the neutral value (mode value
// 0, value 0.0, not driven, no factor, not active) and changes nothing; a
// refused mode value is ignored. Neither is reported: callers reading files
// skip records they cannot place, as they skip unknown names.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "character/YCharacterParameterTable.h"

struct YCharacterParameterCell {
    int32_t mode;
    double value;
};

class YCharacterParameterValues {
public:
    // Every cell at its row's default mode value and default value.
    YCharacterParameterValues();

    int GetModeValue(int index) const;
    double GetValue(int index) const;

    // True when the row follows its parent: a three-state row in the
    // automatic state (mode value 1) or a two-state row in the automatic
    // state (mode value 0).
    bool IsDriven(int index) const;
    // The factor (0 to 1 for values within range) a child takes from this
    // parameter; negative when there is none.
    double GetDrivenFactor(int index) const;
    // Rewrites the value of every driven row from its factor: minimum +
    // factor x (maximum - minimum), or the default value without a factor.
    void UpdateDrivenValues();
    // Whether a setting takes effect given its switches and parents; index
    // -1 (the parent of a top row) is active.
    bool IsActive(int index) const;

private:
    friend class YCharacterParameters;

    std::array<YCharacterParameterCell, kCharacterParameterCount> mCells;
};

class YCharacterParameters {
public:
    YCharacterParameters();
    ~YCharacterParameters();
    YCharacterParameters(const YCharacterParameters&) = delete;
    YCharacterParameters& operator=(const YCharacterParameters&) = delete;

    // Every cell back to the table's defaults.
    void Reset();

    // Stored only when the row's mode accepts it: switch and two-state rows
    // 0 and 1, three-state rows 0, 1 and 2, rows without a mode nothing.
    void SetParameterMode(int index, int mode);
    int GetParameterMode(int index) const;
    // Stored unclamped; the component is ignored.
    void SetParameterValue(int index, double value, int component = 0);
    double GetParameterValue(int index, int component = 0) const;

    YCharacterParameterValues& GetValues() { return *mValues; }
    const YCharacterParameterValues& GetValues() const { return *mValues; }

private:
    // Held apart from the character: a block of exactly one cell per row.
    std::unique_ptr<YCharacterParameterValues> mValues;
};

// Whether a row of the given ECharacterParameterMode accepts the mode value.
bool CharacterParameterModeAccepts(int rowMode, int modeValue);
