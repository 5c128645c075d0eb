/*
 * Keeps a mode value and a value for each row of the parameter table and works out from them what
 * a parent setting does to its children. The row says how to read a cell's mode value, so the
 * queries look at both. Writes through the owner touch a single cell; values that follow a parent
 * change only when UpdateDrivenValues runs.
 */
#include "character/YCharacterParameters.h"

YCharacterParameterValues::YCharacterParameterValues()
{
    const YCharacterParameterInfo* rows = GetCharacterParameterTable().rows;
    for (int i = 0; i < kCharacterParameterCount; ++i)
        mCells[i] = {rows[i].defaultMode, rows[i].defaultValue};
}

int YCharacterParameterValues::GetModeValue(int index) const
{
    return IsCharacterParameterIndex(index) ? mCells[index].mode : 0;
}

double YCharacterParameterValues::GetValue(int index) const
{
    return IsCharacterParameterIndex(index) ? mCells[index].value : 0.0;
}

bool YCharacterParameterValues::IsDriven(int index) const
{
    if (!IsCharacterParameterIndex(index))
        return false;
    switch (GetCharacterParameterTable().rows[index].mode) {
    case eParameterModeThreeState:
        return mCells[index].mode == 1;
    case eParameterModeTwoState:
        return mCells[index].mode == 0;
    default:
        return false;
    }
}

// Climbs through driven rows to the first one that isn't driven and reads its percentage. A parent
// at 25 gives 0.25; a driven child with invert set gets 0.75.
double YCharacterParameterValues::GetDrivenFactor(int index) const
{
    if (!IsCharacterParameterIndex(index))
        return -1.0;
    const YCharacterParameterInfo& row = GetCharacterParameterTable().rows[index];
    if (IsDriven(index)) {
        // Parents always have lower indices, so the walk ends.
        if (row.parent < 0)
            return -1.0;
        double factor = GetDrivenFactor(row.parent);
        return row.invert ? 1.0 - factor : factor;
    }
    if (row.kind != eParameterKindPercentage)
        return -1.0;
    return mCells[index].value * 0.01;
}

// The order of rewriting doesn't matter, because factors come from undriven ancestors, which this
// loop leaves alone. With factor 0.75, a row ranging from 0 to 200 gets 150.
void YCharacterParameterValues::UpdateDrivenValues()
{
    const YCharacterParameterInfo* rows = GetCharacterParameterTable().rows;
    for (int i = 0; i < kCharacterParameterCount; ++i) {
        if (rows[i].kind == eParameterKindNone || !IsDriven(i))
            continue;
        double factor = GetDrivenFactor(i);
        mCells[i].value =
            factor >= 0.0 ? rows[i].minimum + factor * (rows[i].maximum - rows[i].minimum) : rows[i].defaultValue;
    }
}

bool YCharacterParameterValues::IsActive(int index) const
{
    // Must come before the range check, which would answer false for -1 and make every switch
    // under a top row inactive.
    if (index == -1)
        return true;
    if (!IsCharacterParameterIndex(index))
        return false;
    const YCharacterParameterInfo& row = GetCharacterParameterTable().rows[index];
    switch (row.mode) {
    case eParameterModeSwitch:
    case eParameterModeThreeState:
        return mCells[index].mode != 0 && IsActive(row.parent);
    // Neither state means off, so only the parent decides.
    case eParameterModeTwoState:
        return IsActive(row.parent);
    default:
        return true;
    }
}

bool CharacterParameterModeAccepts(int rowMode, int modeValue)
{
    switch (rowMode) {
    case eParameterModeSwitch:
    case eParameterModeTwoState:
        return modeValue == 0 || modeValue == 1;
    case eParameterModeThreeState:
        return modeValue >= 0 && modeValue <= 2;
    default:
        return false;
    }
}

YCharacterParameters::YCharacterParameters() : mValues(std::make_unique<YCharacterParameterValues>()) {}

YCharacterParameters::~YCharacterParameters() = default;

// Assigns into the existing block, so references from GetValues stay valid.
void YCharacterParameters::Reset() { *mValues = YCharacterParameterValues(); }

void YCharacterParameters::SetParameterMode(int index, int mode)
{
    if (!IsCharacterParameterIndex(index))
        return;
    if (CharacterParameterModeAccepts(GetCharacterParameterTable().rows[index].mode, mode))
        mValues->mCells[index].mode = mode;
}

int YCharacterParameters::GetParameterMode(int index) const { return mValues->GetModeValue(index); }

// A value written to a driven row lasts only until the next UpdateDrivenValues, unless the row's
// kind is eParameterKindNone.
void YCharacterParameters::SetParameterValue(int index, double value, int /*component*/)
{
    if (IsCharacterParameterIndex(index))
        mValues->mCells[index].value = value;
}

double YCharacterParameters::GetParameterValue(int index, int /*component*/) const { return mValues->GetValue(index); }
