/*
 * Supplies the values a pivot set starts with and is cleared to, and a range-checked lookup of
 * rotation order texts. Construction runs through Reset, which also turns the set off, whereas
 * Clear wipes the values but leaves the state alone, so a set that is on stays on.
 */
#include "scene/node/YMoxPivotSet.h"

#include <initializer_list>

namespace {

// Texts of EMoxRotationOrder, by value (fixed texts of the native file).
constexpr const char* kRotationOrderNames[kMoxRotationOrderCount] = {
    "Euler XYZ", "Euler XZY", "Euler YZX", "Euler YXZ", "Euler ZXY", "Euler ZYX", "Spheric XYZ",
};

// Reset leaves w at 1 while Clear writes w 0, so a comparison of all four components tells the two
// results apart.
const YVector4 kZeroPoint(0.0, 0.0, 0.0, 1.0);
const YVector4 kUnitScaling(1.0, 1.0, 1.0, 1.0);

} // namespace

const char* GetRotationOrderName(int value)
{
    // The range is tested before the value indexes the table: 6 gives "Spheric XYZ", while -1 and
    // 7 give null.
    return value >= 0 && value < kMoxRotationOrderCount ? kRotationOrderNames[value] : nullptr;
}

YMoxPivotSet::YMoxPivotSet() { Reset(); }

void YMoxPivotSet::Reset()
{
    for (YVector4* v : {&rotationOffset, &rotationPivot, &rotationPivotUpdateOffset, &preRotation, &postRotation,
                        &scalingOffset, &scalingPivot, &scalingPivotUpdateOffset, &geometricTranslation,
                        &geometricRotation})
        *v = kZeroPoint;
    geometricScaling = kUnitScaling;
    rotationOrder = eEulerXYZ;
    rotationSpaceForLimitOnly = false;
    globalMatrixValid = false;
    state = ePivotReference;
}

void YMoxPivotSet::Clear()
{
    rotationOrder = eEulerXYZ;
    for (YVector4* v : {&preRotation, &postRotation, &rotationPivot, &scalingPivot, &rotationOffset, &scalingOffset,
                        &geometricTranslation, &geometricRotation})
        *v = YVector4(0.0, 0.0, 0.0, 0.0);
    geometricScaling = kUnitScaling;
    rotationSpaceForLimitOnly = false;
}
