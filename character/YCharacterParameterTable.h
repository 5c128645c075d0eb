// The character solver's parameter table and the texts of its choice values.
//
// Every character carries the settings of a character solver as 177
// numbered parameters (reach, pull, resist, stiffness, damping, floor
// contact, foot and hand dimensions, roll extraction, contact behaviour).
// This table describes each of them once for the whole library: name, parent
// parameter, what the cell's mode value means, value kind, range and the
// defaults a new character starts from. It is constant data, shared by every
// character; the per-character values live in YCharacterParameters.h.
//
// Other code addresses a parameter by its index (0 to 176) or by its exact,
// case-sensitive name. Every accessor checks its index: an index outside the
// table answers the neutral value stated beside it and never reads past the
// rows, so indices taken from files need no check of their own.
#pragma once

#include <cstdint>

// What a cell's mode value means.
enum ECharacterParameterMode : int32_t {
    eParameterModeNone = 0,       // no mode value: the parameter is a value only
    eParameterModeSwitch = 1,     // on/off: 0 off, 1 on
    eParameterModeThreeState = 2, // 0 off, 1 automatic, 2 user
    eParameterModeTwoState = 3,   // 0 automatic, 1 user
};

// What a cell's value describes. Only eParameterKindNone and
// eParameterKindPercentage change behaviour (driven values); the others
// describe the value.
enum ECharacterParameterKind : int32_t {
    eParameterKindNone = 0, // no value of its own: the switch is the setting
    eParameterKindPercentage = 1,
    eParameterKindNumber = 2, // times and factors
    eParameterKindDistance = 3,
    eParameterKindAngle = 4,  // degrees
    eParameterKindChoice = 5, // index; the maximum is the number of choices
};

// One row of the table.
struct YCharacterParameterInfo {
    int32_t parent;    // parameter index, -1 for none
    const char* name;  // exact, case-sensitive
    int32_t mode;      // ECharacterParameterMode
    int32_t kind;      // ECharacterParameterKind
    int32_t component; // 0 in every row; 1 would make a copy take components 1 and 2 too
    double minimum;
    double maximum;
    bool invert;         // a driven value runs from the other end of its parent's factor
    bool secondFlag;     // carried with the table; nothing reads it
    int32_t defaultMode; // mode value of a new cell
    double defaultValue; // value of a new cell
};

constexpr int kCharacterParameterCount = 177;

struct YCharacterParameterTable {
    int32_t count;                       // kCharacterParameterCount
    const YCharacterParameterInfo* rows; // count rows, in index order
};

// The table (static data, never changes).
const YCharacterParameterTable& GetCharacterParameterTable();
int GetCharacterParameterCount();
bool IsCharacterParameterIndex(int index);
// The row of an index; null outside the table.
const YCharacterParameterInfo* GetCharacterParameterInfo(int index);

// Row accessors. Outside the table: name "", parent -1, every other integer
// 0, every double 0.0.
const char* GetCharacterParameterName(int index);
int GetCharacterParameterParent(int index);
int GetCharacterParameterMode(int index);
int GetCharacterParameterDefaultMode(int index);
int GetCharacterParameterAux(int index); // the component word
int GetCharacterParameterKind(int index);
double GetCharacterParameterDefaultValue(int index);
double GetCharacterParameterMin(int index);
double GetCharacterParameterMax(int index);

// The index whose name equals the text exactly (case-sensitive); -1 when none
// or for null.
int GetCharacterParameterIndex(const char* name);

// Texts of the solver's choice values; null for any value without one.
const char* GetCharacterPostureName(int value);
const char* GetCharacterThreeStateModeName(int value);
const char* GetCharacterTwoStateModeName(int value);
const char* GetCharacterRollExtractionModeName(int value);
const char* GetCharacterFootFloorPivotName(int value);
const char* GetCharacterHandFloorPivotName(int value);
const char* GetCharacterHandContactTypeName(int value);
const char* GetCharacterFootContactTypeName(int value);
const char* GetCharacterFingerContactModeName(int value);
const char* GetCharacterHipsTranslationModeName(int value);
const char* GetCharacterContactBehaviourName(int value);
