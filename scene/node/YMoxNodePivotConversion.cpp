// YMoxNode: converting a node tree's motion from one pivot set to the other.
//
// Matrices follow kernel/YMatrix.h (row vectors; MatrixMultAffine(out, A, B)
// applies B first). The converter's source components are numbered as in
// YFCurveFilterMatrixConverter: 3 and 9 around the rotation on its near
// side, 4 and 10 on its far side, 8 the scaling offset, 11 the rotation
// pivot and 12 the scaling pivot.
#include <cmath>
#include <optional>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/filters/YFCurveFilterMatrixConverter.h"
#include "kernel/YMatrix.h"
#include "kernel/YRotation.h"
#include "scene/YMoxGeometryAccess.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"
#include "scene/node/YMoxPivotSet.h"

namespace {

enum EConverterComponent : int {
    eNearRotation = 3,
    eFarRotation = 4,
    eScalingOffset = 8,
    eNearRotationFrame = 9,
    eFarRotationFrame = 10,
    eRotationPivot = 11,
    eScalingPivot = 12,
};

// Differences of pivots and offsets below this are not converted; so are
// rotations this close to none.
constexpr double kPivotTolerance = 1e-6;
// The rate of BakePivotsIntoAnimation.
constexpr double kBakeFramesPerSecond = 30.0;

// Ticks between samples; 0 for a rate that gives no sampling at all.
YTime SamplingPeriod(double framesPerSecond)
{
    YTime period(0);
    if (framesPerSecond > 0.0)
        period.SetSecondDouble(1.0 / framesPerSecond);
    return period;
}

// The source and destination sets of a conversion.
struct SetPair {
    const YMoxPivotSet& source;
    const YMoxPivotSet& destination;
};

// What a conversion towards a destination works between: the set it
// writes (the package set for that index, the file set for any other
// value) and the two sets, the other one being the source.
struct Conversion {
    int to;
    SetPair sets;
};

// The conversion's sets as pivotSet(index) gives them; none when the node
// lacks either.
template <class PivotSetOf>
std::optional<Conversion> ConversionTowards(int destination, PivotSetOf pivotSet)
{
    const int to = destination == ePivotSetPackage ? ePivotSetPackage : ePivotSetFile;
    const YMoxPivotSet* source = pivotSet(1 - to);
    const YMoxPivotSet* target = pivotSet(to);
    if (!source || !target)
        return std::nullopt;
    return Conversion{to, SetPair{*source, *target}};
}

YVector4 IfOn(const YMoxPivotSet& set, YVector4 YMoxPivotSet::*field)
{
    return set.IsActive() ? set.*field : YVector4(0.0, 0.0, 0.0, 0.0);
}

// The field of the source set, less that of the destination set; a set
// that is off counts as 0.
YVector4 Difference(const SetPair& sets, YVector4 YMoxPivotSet::*field)
{
    YVector4 d = IfOn(sets.source, field) - IfOn(sets.destination, field);
    d.w = 0.0;
    return d;
}

bool AnyNonZero(const YVector4& v) { return v.x != 0.0 || v.y != 0.0 || v.z != 0.0; }

bool AnyAbove(const YVector4& v, double tolerance)
{
    return std::fabs(v.x) > tolerance || std::fabs(v.y) > tolerance || std::fabs(v.z) > tolerance;
}

YMathMatrix Translation(const YVector4& v)
{
    YMathMatrix m;
    return MatrixSetTranslation(m, YMathVector3(v));
}

YMathMatrix Rotation(const YVector4& euler) { return YMathMatrix(YMathVector3(euler)); }

// The rotation rebuilt from its Euler angles (rows normalised, a reflection
// taken out), as the converter reads rotations back.
YMathMatrix Reduced(const YMathMatrix& m)
{
    YMathVector3 angles;
    return YMathMatrix(MatrixGetRotation(angles, m));
}

// a first, then the inverse of the rotation b.
YMathMatrix RelativeRotation(const YMathMatrix& a, const YMathMatrix& b)
{
    YMathMatrix out;
    return MatrixInverseMult(out, b, a);
}

bool IsIdentity(const YMathMatrix& m) { return MatrixCompare(m, YMathMatrix(), kPivotTolerance) == 0; }

// Whether a set's rotations take part: on, and not kept for limits only.
bool TakesPart(const YMoxPivotSet& set) { return set.IsActive() && !set.rotationSpaceForLimitOnly; }

// The rotation order code of a set, Euler XYZ when it is kept for limits.
YRotationOrder OrderOf(const YMoxPivotSet& set)
{
    return YRotationOrder::FromEnumValue(set.rotationSpaceForLimitOnly ? eEulerXYZ : set.rotationOrder);
}

// The set's geometric scaling, rotation and translation (the identity for a
// set that is off); false when a scaling component is 0 or not finite.
bool GeometricTransform(const YMoxPivotSet& set, YMoxXMatrix& out)
{
    out.SetIdentity();
    if (!set.IsActive())
        return true;
    const YVector4& s = set.geometricScaling;
    for (double component : {s.x, s.y, s.z})
        if (!std::isfinite(component) || component == 0.0)
            return false;
    out.SetTRS(set.geometricTranslation, set.geometricRotation, s);
    return true;
}

// The geometry's pivot becomes Gd^-1 then Gs then the pivot, and the
// geometry is moved by it. A zero geometric scaling, which has no inverse
// and would flatten the geometry, leaves both as they are.
void ConvertGeometry(YMoxNodeAttribute* geometry, const SetPair& sets)
{
    const YMoxGeometryAccess& access = GetGeometryAccess();
    if (!geometry || !access.getPivot || !access.setPivot || !access.applyPivot)
        return;
    YMoxXMatrix source, destination, pivot;
    if (!GeometricTransform(sets.source, source) || !GeometricTransform(sets.destination, destination) ||
        !access.getPivot(geometry, &pivot))
        return;
    YMoxXMatrix change;
    MatrixInverseOrthogonal(change, destination);
    MatrixMultAffine(change, source, change);
    MatrixMultAffine(pivot, pivot, change);
    access.setPivot(geometry, pivot);
    access.applyPivot(geometry);
}

// Every take's translation curves, keys and values without keys, moved by
// the shift.
void ShiftTranslations(YMoxNode& node, const YVector4& shift)
{
    if (!AnyNonZero(shift))
        return;
    for (int i = 0; i < node.GetTakeNodeCount(); ++i) {
        YMoxTakeNode* take = node.GetTakeNode(i);
        YFCurve* curves[3] = {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ()};
        for (int axis = 0; axis < 3; ++axis) {
            if (!curves[axis] || shift[axis] == 0.0)
                continue;
            YFCurve& curve = *curves[axis];
            curve.SetValue(static_cast<float>(static_cast<double>(curve.GetValue()) + shift[axis]));
            const float delta = static_cast<float>(shift[axis]);
            for (int k = 0; k < curve.KeyGetCount(); ++k)
                curve.KeyIncValue(k, delta);
        }
    }
}

// Re-keys the transform channels of every take with the converter. The
// converter's own failures (no key changed, a missing channel) leave the
// take as it was.
void RekeyTakes(YMoxNode& node, YFCurveFilterMatrixConverter& converter, YTime period, bool reduceConstantKeys)
{
    converter.SetSamplingPeriod(period);
    converter.SetLastKeyAtStopTime(true);
    converter.SetUnrollRotations(true);
    converter.SetReduceConstantKeys(reduceConstantKeys);
    for (int i = 0; i < node.GetTakeNodeCount(); ++i)
        if (YFCurveNode* channels = node.GetTakeNode(i)->GetCurveNode())
            (void)converter.Apply(*channels, false);
}

// The pre- and post-rotations of the sets that take part, given to the
// converter (as a turn, or as a frame when they cancel out); true when a
// component that re-keys was set.
bool ConvertRotations(const SetPair& sets, YFCurveFilterMatrixConverter& converter)
{
    const bool sourcePart = TakesPart(sets.source);
    const bool destinationPart = TakesPart(sets.destination);
    const YMathMatrix identity;
    bool changed = false;
    if ((sourcePart && AnyNonZero(sets.source.preRotation)) ||
        (destinationPart && AnyNonZero(sets.destination.preRotation))) {
        const YMathMatrix near = sourcePart ? Rotation(sets.source.preRotation) : identity;
        const YMathMatrix undone = destinationPart ? Rotation(sets.destination.preRotation) : identity;
        const YMathMatrix net = Reduced(RelativeRotation(near, undone));
        if (!IsIdentity(net)) {
            converter.SetSourceMatrix(eNearRotation, net);
            changed = true;
        } else {
            converter.SetSourceMatrix(eNearRotationFrame, near);
        }
    }
    if ((sourcePart && AnyNonZero(sets.source.postRotation)) ||
        (destinationPart && AnyNonZero(sets.destination.postRotation))) {
        const YMathMatrix far = destinationPart ? Rotation(sets.destination.postRotation) : identity;
        const YMathMatrix undone = sourcePart ? Rotation(sets.source.postRotation) : identity;
        const YMathMatrix net = Reduced(RelativeRotation(far, undone));
        if (!IsIdentity(net)) {
            converter.SetSourceMatrix(eFarRotation, net);
            changed = true;
        } else {
            converter.SetSourceMatrix(eFarRotationFrame, RelativeRotation(identity, far));
        }
    }
    return changed;
}

// The set's rotation pivot taken back through its post-rotation; 0 for a
// set that is off.
YVector4 PivotUnderPostRotation(const YMoxPivotSet& set)
{
    if (!set.IsActive())
        return YVector4(0.0, 0.0, 0.0, 0.0);
    YMathMatrix undo = Rotation(set.postRotation);
    MatrixTranspose33(undo, undo);
    YMathVector3 turned;
    return YVector4(MatrixRotateVector(turned, undo, YMathVector3(set.rotationPivot)));
}

// Runs convert(node) on the root and every descendant, children in order
// (pre-order); an explicit stack keeps any depth safe.
template <class Convert>
void ConvertSubTree(YMoxNode& root, Convert convert)
{
    std::vector<YMoxNode*> stack{&root};
    while (!stack.empty()) {
        YMoxNode* node = stack.back();
        stack.pop_back();
        convert(*node);
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (YMoxNode* child = node->GetChild(i))
                stack.push_back(child);
    }
}

} // namespace

void YMoxNode::RebakeAnimationForPivotSet(int destination, double framesPerSecond, bool reduceConstantKeys)
{
    const YTime period = SamplingPeriod(framesPerSecond);
    if (period.Get() <= 0)
        return;
    ConvertSubTree(*this, [&](YMoxNode& node) { node.ConvertPivotSets(destination, period, reduceConstantKeys); });
}

void YMoxNode::BakePivotsIntoAnimation()
{
    ClearPivotSet(ePivotSetFile);
    RebakeAnimationForPivotSet(ePivotSetFile, kBakeFramesPerSecond, false);
    ClearPivotSet(ePivotSetPackage);
}

void YMoxNode::RebakeAnimationMovingGeometryPivot(int destination, double framesPerSecond, bool reduceConstantKeys)
{
    const YTime period = SamplingPeriod(framesPerSecond);
    if (period.Get() <= 0)
        return;
    ConvertSubTree(*this, [&](YMoxNode& node) {
        node.ConvertMovingGeometryPivot(destination, period, reduceConstantKeys);
    });
}

void YMoxNode::ConvertPivotSets(int destination, YTime period, bool reduceConstantKeys)
{
    const YMoxNode& self = *this;
    const std::optional<Conversion> conversion =
        ConversionTowards(destination, [&self](int set) { return self.PivotSet(set); });
    if (!conversion)
        return;
    const SetPair& sets = conversion->sets;
    YFCurveFilterMatrixConverter converter;
    bool changed = false;

    const YVector4 rotationPivot = Difference(sets, &YMoxPivotSet::rotationPivot);
    if (AnyNonZero(rotationPivot)) {
        converter.SetSourceMatrix(eRotationPivot, Translation(rotationPivot));
        changed = true;
    }
    ConvertGeometry(GetGeometry(), sets);
    const YVector4 scalingPivot = Difference(sets, &YMoxPivotSet::scalingPivot);
    if (AnyAbove(scalingPivot, kPivotTolerance)) {
        converter.SetSourceMatrix(eScalingPivot, Translation(scalingPivot));
        changed = true;
    }
    const YVector4 scalingOffset = Difference(sets, &YMoxPivotSet::scalingOffset);
    if (AnyAbove(scalingOffset, kPivotTolerance)) {
        converter.SetSourceMatrix(eScalingOffset, Translation(scalingOffset));
        changed = true;
    }
    if (GetRotationActive())
        changed = ConvertRotations(sets, converter) || changed;

    converter.SourceRotationOrder() = OrderOf(sets.source);
    converter.DestinationRotationOrder() = OrderOf(sets.destination);
    changed = changed || OrderOf(sets.source) != OrderOf(sets.destination);

    ShiftTranslations(*this, Difference(sets, &YMoxPivotSet::rotationOffset));
    if (changed)
        RekeyTakes(*this, converter, period, reduceConstantKeys);
}

void YMoxNode::ConvertMovingGeometryPivot(int destination, YTime period, bool reduceConstantKeys)
{
    const YMoxNode& self = *this;
    const std::optional<Conversion> conversion =
        ConversionTowards(destination, [&self](int set) { return self.PivotSet(set); });
    if (!conversion)
        return;
    const SetPair& sets = conversion->sets;
    const int to = conversion->to;
    YFCurveFilterMatrixConverter converter;
    bool changed = false;

    const YVector4 rotationPivot = Difference(sets, &YMoxPivotSet::rotationPivot);
    YMoxNodeAttribute* geometry = GetGeometry();
    const YMoxGeometryAccess& access = GetGeometryAccess();
    YMoxXMatrix pivot;
    if (geometry && access.getPivot && access.setPivot && access.getPivot(geometry, &pivot)) {
        // The pivot difference in the geometry's space: undone by the
        // node's scaling (a zero component counts as 1) and turned back
        // through the source set's post-rotation.
        YVector4 scaling(1.0, 1.0, 1.0, 0.0);
        GetLclScaling(scaling);
        YMathVector3 move(-rotationPivot.x, -rotationPivot.y, -rotationPivot.z);
        for (int i = 0; i < 3; ++i)
            move[i] /= scaling[i] == 0.0 ? 1.0 : scaling[i];
        if (sets.source.IsActive()) {
            YMathMatrix undo = Rotation(sets.source.postRotation);
            MatrixTranspose33(undo, undo);
            MatrixRotateVector(move, undo, move);
        }
        YMathVector3 at;
        MatrixGetTranslation(at, pivot);
        MatrixSetTranslation(pivot, at.x + move.x, at.y + move.y, at.z + move.z);
        access.setPivot(geometry, pivot);
    } else if (AnyNonZero(rotationPivot)) {
        converter.SetSourceMatrix(eRotationPivot, Translation(rotationPivot));
        changed = true;
    }

    YVector4 shift = rotationPivot + Difference(sets, &YMoxPivotSet::rotationOffset);
    if (const YMoxNode* parent = GetParent()) {
        for (const int set : {1 - to, to}) {
            const YMoxPivotSet* above = parent->PivotSet(set);
            const YVector4 pivot = above ? PivotUnderPostRotation(*above) : YVector4(0.0, 0.0, 0.0, 0.0);
            shift += set == to ? pivot : -pivot;
        }
    }

    const auto rotationOrZero = [](const YMoxPivotSet& set, YVector4 YMoxPivotSet::*field) {
        return Rotation(IfOn(set, field));
    };
    if ((sets.source.IsActive() && AnyNonZero(sets.source.preRotation)) ||
        (sets.destination.IsActive() && AnyNonZero(sets.destination.preRotation))) {
        converter.SetSourceMatrix(eNearRotation,
                                  RelativeRotation(rotationOrZero(sets.source, &YMoxPivotSet::preRotation),
                                                   rotationOrZero(sets.destination, &YMoxPivotSet::preRotation)));
        changed = true;
    }
    if ((sets.source.IsActive() && AnyNonZero(sets.source.postRotation)) ||
        (sets.destination.IsActive() && AnyNonZero(sets.destination.postRotation))) {
        // The destination's post-rotation undone, then the source's.
        YMathMatrix far;
        MatrixInverseMult(far, rotationOrZero(sets.destination, &YMoxPivotSet::postRotation), YMathMatrix());
        MatrixMultAffine(far, rotationOrZero(sets.source, &YMoxPivotSet::postRotation), far);
        converter.SetSourceMatrix(eFarRotation, far);
        changed = true;
    }

    ShiftTranslations(*this, shift);
    if (changed)
        RekeyTakes(*this, converter, period, reduceConstantKeys);
}
