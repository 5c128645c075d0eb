// YMoxNodeProperties: the copies between the pivot and limit properties,
// pivot set 0 and the node's limits.
#include <cmath>

#include "scene/node/YMoxNodeLimits.h"
#include "scene/node/YMoxNodeProperties.h"

namespace {

constexpr double kPivotTolerance = 1e-6;

bool SameXYZ(const YVector4& a, const YVector4& b)
{
    return std::fabs(a.x - b.x) <= kPivotTolerance && std::fabs(a.y - b.y) <= kPivotTolerance &&
           std::fabs(a.z - b.z) <= kPivotTolerance;
}

// Whether x, y or z lies farther than the tolerance from the neutral value.
bool AwayFrom(const YVector4& v, double neutral)
{
    return std::fabs(v.x - neutral) > kPivotTolerance || std::fabs(v.y - neutral) > kPivotTolerance ||
           std::fabs(v.z - neutral) > kPivotTolerance;
}

} // namespace

// The eleven vector properties that mirror fields of pivot set 0, with the
// value each has when it holds nothing.
struct YMoxNodeProperties::PivotVectorRow {
    YPropertyVector3D YMoxNodeProperties::*property;
    YVector4 YMoxPivotSet::*field;
    double neutral;
};

const YMoxNodeProperties::PivotVectorRow* YMoxNodeProperties::PivotVectorRows(int& count)
{
    static const PivotVectorRow kRows[] = {
        {&YMoxNodeProperties::mRotationOffset, &YMoxPivotSet::rotationOffset, 0.0},
        {&YMoxNodeProperties::mRotationPivot, &YMoxPivotSet::rotationPivot, 0.0},
        {&YMoxNodeProperties::mRotationPivotUpdateOffset, &YMoxPivotSet::rotationPivotUpdateOffset, 0.0},
        {&YMoxNodeProperties::mPreRotation, &YMoxPivotSet::preRotation, 0.0},
        {&YMoxNodeProperties::mPostRotation, &YMoxPivotSet::postRotation, 0.0},
        {&YMoxNodeProperties::mScalingOffset, &YMoxPivotSet::scalingOffset, 0.0},
        {&YMoxNodeProperties::mScalingPivot, &YMoxPivotSet::scalingPivot, 0.0},
        {&YMoxNodeProperties::mScalingPivotUpdateOffset, &YMoxPivotSet::scalingPivotUpdateOffset, 0.0},
        {&YMoxNodeProperties::mGeometricTranslation, &YMoxPivotSet::geometricTranslation, 0.0},
        {&YMoxNodeProperties::mGeometricRotation, &YMoxPivotSet::geometricRotation, 0.0},
        {&YMoxNodeProperties::mGeometricScaling, &YMoxPivotSet::geometricScaling, 1.0},
    };
    count = static_cast<int>(sizeof(kRows) / sizeof(kRows[0]));
    return kRows;
}

// The limit properties of one kind beside that kind's limits.
struct YMoxNodeProperties::LimitRow {
    YPropertyBool YMoxNodeProperties::*active;
    YPropertyBool YMoxNodeProperties::*minEnable[3];
    YPropertyBool YMoxNodeProperties::*maxEnable[3];
    YPropertyVector3D YMoxNodeProperties::*minimum;
    YPropertyVector3D YMoxNodeProperties::*maximum;
    YMoxLimits YMoxNodeLimits::*limits;
    bool (YMoxNodeLimits::*getActive)() const;
    void (YMoxNodeLimits::*setActive)(bool);
};

const YMoxNodeProperties::LimitRow* YMoxNodeProperties::LimitRows(int& count)
{
    using P = YMoxNodeProperties;
    static const LimitRow kRows[] = {
        {&P::mTranslationActive,
         {&P::mTranslationMinX, &P::mTranslationMinY, &P::mTranslationMinZ},
         {&P::mTranslationMaxX, &P::mTranslationMaxY, &P::mTranslationMaxZ},
         &P::mTranslationMin, &P::mTranslationMax, &YMoxNodeLimits::translation,
         &YMoxNodeLimits::GetTranslationActive, &YMoxNodeLimits::SetTranslationActive},
        {&P::mRotationActive,
         {&P::mRotationMinX, &P::mRotationMinY, &P::mRotationMinZ},
         {&P::mRotationMaxX, &P::mRotationMaxY, &P::mRotationMaxZ},
         &P::mRotationMin, &P::mRotationMax, &YMoxNodeLimits::rotation,
         &YMoxNodeLimits::GetRotationActive, &YMoxNodeLimits::SetRotationActive},
        {&P::mScalingActive,
         {&P::mScalingMinX, &P::mScalingMinY, &P::mScalingMinZ},
         {&P::mScalingMaxX, &P::mScalingMaxY, &P::mScalingMaxZ},
         &P::mScalingMin, &P::mScalingMax, &YMoxNodeLimits::scaling,
         &YMoxNodeLimits::GetScalingActive, &YMoxNodeLimits::SetScalingActive},
    };
    count = static_cast<int>(sizeof(kRows) / sizeof(kRows[0]));
    return kRows;
}

// --- Properties into pivot set 0 and the limits ---------------------------------

bool YMoxNodeProperties::PivotPropertiesAwayFromDefaults() const
{
    int count = 0;
    const PivotVectorRow* rows = PivotVectorRows(count);
    for (int i = 0; i < count; ++i) {
        if (AwayFrom((this->*rows[i].property).GetStored(), rows[i].neutral))
            return true;
    }
    // "RotationSpaceForLimitOnly" alone does not count.
    return GetRotationOrder() != eEulerXYZ;
}

void YMoxNodeProperties::CopyPropertiesIntoPivotSet0()
{
    YMoxPivotSet& set = *GetPivotSet(ePivotSetPackage);
    int count = 0;
    const PivotVectorRow* rows = PivotVectorRows(count);
    for (int i = 0; i < count; ++i)
        set.*rows[i].field = (this->*rows[i].property).GetStored();
    // A file may hold any number as the order; the set takes only one of
    // the seven orders, and Euler XYZ for anything else, so that every
    // reader of the set may look the order up in a table.
    const int order = GetRotationOrder();
    set.rotationOrder = IsRotationOrder(order) ? order : eEulerXYZ;
    set.rotationSpaceForLimitOnly = GetRotationSpaceForLimitOnly();
    set.state = ePivotActive;
    set.globalMatrixValid = false;
    if (mPivotSets[ePivotSetFile])
        mPivotSets[ePivotSetFile]->Reset();
}

bool YMoxNodeProperties::LimitsMatchProperties(const YMoxNodeLimits& limits) const
{
    int count = 0;
    const LimitRow* rows = LimitRows(count);
    for (int k = 0; k < count; ++k) {
        const LimitRow& row = rows[k];
        const YMoxLimits& kind = limits.*row.limits;
        bool minEnable[3], maxEnable[3];
        kind.GetMinEnable(minEnable[0], minEnable[1], minEnable[2]);
        kind.GetMaxEnable(maxEnable[0], maxEnable[1], maxEnable[2]);
        if ((limits.*row.getActive)() != (this->*row.active).GetStored())
            return false;
        for (int axis = 0; axis < 3; ++axis) {
            if (minEnable[axis] != (this->*row.minEnable[axis]).GetStored() ||
                maxEnable[axis] != (this->*row.maxEnable[axis]).GetStored())
                return false;
        }
        if (!SameXYZ(kind.GetMin(), (this->*row.minimum).GetStored()) ||
            !SameXYZ(kind.GetMax(), (this->*row.maximum).GetStored()))
            return false;
    }
    return true;
}

void YMoxNodeProperties::CopyPropertiesIntoLimits(YMoxNodeLimits& limits) const
{
    int count = 0;
    const LimitRow* rows = LimitRows(count);
    for (int k = 0; k < count; ++k) {
        const LimitRow& row = rows[k];
        YMoxLimits& kind = limits.*row.limits;
        // The rotation flag is written back into "RotationActive" unchanged.
        (limits.*row.setActive)((this->*row.active).GetStored());
        kind.SetMinEnable((this->*row.minEnable[0]).GetStored(), (this->*row.minEnable[1]).GetStored(),
                          (this->*row.minEnable[2]).GetStored());
        kind.SetMaxEnable((this->*row.maxEnable[0]).GetStored(), (this->*row.maxEnable[1]).GetStored(),
                          (this->*row.maxEnable[2]).GetStored());
        kind.SetMin((this->*row.minimum).GetStored());
        kind.SetMax((this->*row.maximum).GetStored());
    }
}

void YMoxNodeProperties::CopyPivotPropertiesToPivotSet(YMoxNodeLimits& limits)
{
    if (PivotPropertiesAwayFromDefaults())
        CopyPropertiesIntoPivotSet0();
    if (!LimitsMatchProperties(limits))
        CopyPropertiesIntoLimits(limits);
}

// --- Pivot set 0 and the limits into the properties ---------------------------------

void YMoxNodeProperties::CopyPivotSetToProperties(const YMoxNodeLimits& limits)
{
    const YMoxPivotSet& set = *static_cast<const YMoxNodeProperties*>(this)->GetPivotSet(ePivotSetPackage);
    int count = 0;
    const PivotVectorRow* rows = PivotVectorRows(count);
    for (int i = 0; i < count; ++i) {
        YPropertyVector3D& property = this->*rows[i].property;
        const YVector4& v = set.*rows[i].field;
        StoreWithoutEvents(property, YVector4(v.x, v.y, v.z, property.GetStored().w));
    }
    SetRotationOrder(static_cast<EMoxRotationOrder>(set.rotationOrder));
    SetRotationSpaceForLimitOnly(set.rotationSpaceForLimitOnly);

    const LimitRow* limitRows = LimitRows(count);
    for (int k = 0; k < count; ++k) {
        const LimitRow& row = limitRows[k];
        const YMoxLimits& kind = limits.*row.limits;
        bool minEnable[3], maxEnable[3];
        kind.GetMinEnable(minEnable[0], minEnable[1], minEnable[2]);
        kind.GetMaxEnable(maxEnable[0], maxEnable[1], maxEnable[2]);
        StoreWithoutEvents(this->*row.active, (limits.*row.getActive)());
        for (int axis = 0; axis < 3; ++axis) {
            StoreWithoutEvents(this->*row.minEnable[axis], minEnable[axis]);
            StoreWithoutEvents(this->*row.maxEnable[axis], maxEnable[axis]);
        }
        StoreWithoutEvents(this->*row.minimum, kind.GetMin());
        StoreWithoutEvents(this->*row.maximum, kind.GetMax());
    }
}
