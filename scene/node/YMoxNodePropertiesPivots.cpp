// YMoxNodeProperties: the copies between the pivot and limit properties,
// pivot set 0 and the node's limits, and the value events of the "Lcl"
// properties that the pivot-aware matrices are made from.
#include <cmath>
#include <cstring>

#include "kernel/YEditEpoch.h"
#include "object/YProperty.h"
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

// The getter and setter of a plain row.
#define Y_MOX_NODE_ACCESS(Member) {&P::Get##Member, &P::Set##Member}

// The eleven vector properties that mirror fields of pivot set 0, with the
// value each has when it holds nothing.
struct YMoxNodeProperties::PivotVectorRow {
    VectorAccess value;
    YVector4 YMoxPivotSet::*field;
    double neutral;
};

const YMoxNodeProperties::PivotVectorRow* YMoxNodeProperties::PivotVectorRows(int& count)
{
    using P = YMoxNodeProperties;
    static const PivotVectorRow kRows[] = {
        {Y_MOX_NODE_ACCESS(RotationOffset), &YMoxPivotSet::rotationOffset, 0.0},
        {Y_MOX_NODE_ACCESS(RotationPivot), &YMoxPivotSet::rotationPivot, 0.0},
        {Y_MOX_NODE_ACCESS(RotationPivotUpdateOffset), &YMoxPivotSet::rotationPivotUpdateOffset, 0.0},
        {Y_MOX_NODE_ACCESS(PreRotation), &YMoxPivotSet::preRotation, 0.0},
        {Y_MOX_NODE_ACCESS(PostRotation), &YMoxPivotSet::postRotation, 0.0},
        {Y_MOX_NODE_ACCESS(ScalingOffset), &YMoxPivotSet::scalingOffset, 0.0},
        {Y_MOX_NODE_ACCESS(ScalingPivot), &YMoxPivotSet::scalingPivot, 0.0},
        {Y_MOX_NODE_ACCESS(ScalingPivotUpdateOffset), &YMoxPivotSet::scalingPivotUpdateOffset, 0.0},
        {Y_MOX_NODE_ACCESS(GeometricTranslation), &YMoxPivotSet::geometricTranslation, 0.0},
        {Y_MOX_NODE_ACCESS(GeometricRotation), &YMoxPivotSet::geometricRotation, 0.0},
        {Y_MOX_NODE_ACCESS(GeometricScaling), &YMoxPivotSet::geometricScaling, 1.0},
    };
    count = static_cast<int>(sizeof(kRows) / sizeof(kRows[0]));
    return kRows;
}

// The limit properties of one kind beside that kind's limits.
struct YMoxNodeProperties::LimitRow {
    FlagAccess active;
    FlagAccess minEnable[3];
    FlagAccess maxEnable[3];
    VectorAccess minimum;
    VectorAccess maximum;
    YMoxLimits YMoxNodeLimits::*limits;
    bool (YMoxNodeLimits::*getActive)() const;
    void (YMoxNodeLimits::*setActive)(bool);
};

const YMoxNodeProperties::LimitRow* YMoxNodeProperties::LimitRows(int& count)
{
    using P = YMoxNodeProperties;
    static const LimitRow kRows[] = {
        {Y_MOX_NODE_ACCESS(TranslationActive),
         {Y_MOX_NODE_ACCESS(TranslationMinX), Y_MOX_NODE_ACCESS(TranslationMinY), Y_MOX_NODE_ACCESS(TranslationMinZ)},
         {Y_MOX_NODE_ACCESS(TranslationMaxX), Y_MOX_NODE_ACCESS(TranslationMaxY), Y_MOX_NODE_ACCESS(TranslationMaxZ)},
         Y_MOX_NODE_ACCESS(TranslationMin), Y_MOX_NODE_ACCESS(TranslationMax), &YMoxNodeLimits::translation,
         &YMoxNodeLimits::GetTranslationActive, &YMoxNodeLimits::SetTranslationActive},
        {Y_MOX_NODE_ACCESS(RotationActive),
         {Y_MOX_NODE_ACCESS(RotationMinX), Y_MOX_NODE_ACCESS(RotationMinY), Y_MOX_NODE_ACCESS(RotationMinZ)},
         {Y_MOX_NODE_ACCESS(RotationMaxX), Y_MOX_NODE_ACCESS(RotationMaxY), Y_MOX_NODE_ACCESS(RotationMaxZ)},
         Y_MOX_NODE_ACCESS(RotationMin), Y_MOX_NODE_ACCESS(RotationMax), &YMoxNodeLimits::rotation,
         &YMoxNodeLimits::GetRotationActive, &YMoxNodeLimits::SetRotationActive},
        {Y_MOX_NODE_ACCESS(ScalingActive),
         {Y_MOX_NODE_ACCESS(ScalingMinX), Y_MOX_NODE_ACCESS(ScalingMinY), Y_MOX_NODE_ACCESS(ScalingMinZ)},
         {Y_MOX_NODE_ACCESS(ScalingMaxX), Y_MOX_NODE_ACCESS(ScalingMaxY), Y_MOX_NODE_ACCESS(ScalingMaxZ)},
         Y_MOX_NODE_ACCESS(ScalingMin), Y_MOX_NODE_ACCESS(ScalingMax), &YMoxNodeLimits::scaling,
         &YMoxNodeLimits::GetScalingActive, &YMoxNodeLimits::SetScalingActive},
    };
    count = static_cast<int>(sizeof(kRows) / sizeof(kRows[0]));
    return kRows;
}

#undef Y_MOX_NODE_ACCESS

// --- Properties into pivot set 0 and the limits ---------------------------------

bool YMoxNodeProperties::PivotPropertiesAwayFromDefaults() const
{
    int count = 0;
    const PivotVectorRow* rows = PivotVectorRows(count);
    for (int i = 0; i < count; ++i) {
        if (AwayFrom((this->*rows[i].value.get)(), rows[i].neutral))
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
        set.*rows[i].field = (this->*rows[i].value.get)();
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
        if ((limits.*row.getActive)() != (this->*row.active.get)())
            return false;
        for (int axis = 0; axis < 3; ++axis) {
            const FlagAccess& minimum = row.minEnable[axis];
            const FlagAccess& maximum = row.maxEnable[axis];
            if (minEnable[axis] != (this->*minimum.get)() || maxEnable[axis] != (this->*maximum.get)())
                return false;
        }
        if (!SameXYZ(kind.GetMin(), (this->*row.minimum.get)()) ||
            !SameXYZ(kind.GetMax(), (this->*row.maximum.get)()))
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
        (limits.*row.setActive)((this->*row.active.get)());
        kind.SetMinEnable((this->*row.minEnable[0].get)(), (this->*row.minEnable[1].get)(),
                          (this->*row.minEnable[2].get)());
        kind.SetMaxEnable((this->*row.maxEnable[0].get)(), (this->*row.maxEnable[1].get)(),
                          (this->*row.maxEnable[2].get)());
        kind.SetMin((this->*row.minimum.get)());
        kind.SetMax((this->*row.maximum.get)());
    }
}

void YMoxNodeProperties::CopyPivotPropertiesToPivotSet(YMoxNodeLimits& limits)
{
    CopyPivotPropertiesOnly();
    if (!LimitsMatchProperties(limits))
        CopyPropertiesIntoLimits(limits);
}

void YMoxNodeProperties::CopyPivotPropertiesOnly()
{
    if (PivotPropertiesAwayFromDefaults())
        CopyPropertiesIntoPivotSet0();
}

// --- Pivot set 0 and the limits into the properties ---------------------------------

void YMoxNodeProperties::CopyPivotSetToProperties(const YMoxNodeLimits& limits)
{
    const YMoxPivotSet& set = *static_cast<const YMoxNodeProperties*>(this)->GetPivotSet(ePivotSetPackage);
    int count = 0;
    const PivotVectorRow* rows = PivotVectorRows(count);
    for (int i = 0; i < count; ++i) {
        const YVector4& v = set.*rows[i].field;
        (this->*rows[i].value.set)(YVector4(v.x, v.y, v.z, (this->*rows[i].value.get)().w));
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
        (this->*row.active.set)((limits.*row.getActive)());
        for (int axis = 0; axis < 3; ++axis) {
            const FlagAccess& minimum = row.minEnable[axis];
            const FlagAccess& maximum = row.maxEnable[axis];
            (this->*minimum.set)(minEnable[axis]);
            (this->*maximum.set)(maxEnable[axis]);
        }
        (this->*row.minimum.set)(kind.GetMin());
        (this->*row.maximum.set)(kind.GetMax());
    }
}

// --- Transform values read by the pivot-aware matrices -----------------------------

bool YMoxNodeProperties::ForwardValueEvent(const YPlugChain* chain, int event, YPlug* plug, const void* value1,
                                           const void* value2, intptr_t value3)
{
    // The user property path moves the epoch too; a write straight into the
    // property (a reader, a copy) is seen only here. Any "Lcl " name counts:
    // a needless move costs a recomputation, a missed one a stale matrix.
    if (event == kEventAfterValueSet && plug && plug->IsA(YProperty::StaticClassId())) {
        // A property's name is never null (the empty text at least).
        if (std::strncmp(static_cast<const YProperty*>(plug)->GetName(), "Lcl ", 4) == 0)
            yedit::Advance();
    }
    return YMoxPropertyHandler::ForwardValueEvent(chain, event, plug, value1, value2, value3);
}
