#include "formats/motion/YHtrConversion.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "geometry/YMoxPose.h"
#include "kernel/YRotation.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeLimitsAccessor.h"

// Products below are written "a then b" (a applied first); the library's
// MatrixMultAffine and MatrixMult33 take the operand applied first last.

namespace {

// Values closer to zero than this (millimetres or degrees) are what is left
// of a zero through the sines and cosines of quarter turns: written as 0
// (and never as -0).
constexpr double kRoundingNoise = 1e-9;

double Length3(const YVector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

double Clean(double value) { return std::fabs(value) < kRoundingNoise ? 0.0 : value; }

YVector4 Clean(const YVector4& v) { return YVector4(Clean(v.x), Clean(v.y), Clean(v.z), 0.0); }

YMathMatrix RotationOf(const YVector4& angles)
{
    YMathMatrix m;
    MatrixSetRotation(m, angles.x, angles.y, angles.z);
    return m;
}

// Euler angles of a matrix's rotation, its rows normalised (a left-handed
// matrix made proper).
YVector4 AnglesOf(const YMathMatrix& m)
{
    YVector4 angles(0.0, 0.0, 0.0, 0.0);
    return MatrixGetRotation(angles, m);
}

// The 3x3 part of m with its rows normalised, translation 0.
YMathMatrix NormalizedRotation(const YMathMatrix& m)
{
    YMathMatrix r;
    MatrixNormalizeRows(r, m);
    return r;
}

// The written files declare the bone length axis Y: the bone, which the
// limits' rotation axis turns X onto, must lie along Y instead. This is the
// turn of Y onto X, the transpose of the quarter turn about Z.
const YMathMatrix& BoneAxisTurn()
{
    static const YMathMatrix kTurn = [] {
        YMathMatrix xToY;
        QuaternionToMatrix(xToY, YMathQuaternion(0.0, 0.0, 1.0, 1.0));
        YMathMatrix yToX;
        MatrixTranspose33(yToX, xToY);
        return yToX;
    }();
    return kTurn;
}

} // namespace

YHtrConversion::YHtrConversion(double factor) : mFactor(factor) {}

bool YHtrConversion::IsEndSite(YMoxNode* node)
{
    if (!node || node->GetChildCount() != 0)
        return false;
    YMoxNodeLimitsAccessor limits(&node->GetLimits());
    return !limits.GetAuto(YMoxNodeLimitsAccessor::eRotation) && Length3(limits.ComputeRotationAxis(node)) == 0.0;
}

double YHtrConversion::AxisLength(YMoxNode* node, bool derived, double derivedLength)
{
    // The limits keep no axis length of their own: SetFromNode derives it
    // for automatic rotation limits, and for the others it is the same
    // bone, the node's longest child.
    if (derived)
        return derivedLength;
    YMoxNodeLimitsAccessor limits(&node->GetLimits());
    return Length3(limits.ComputeRotationAxis(node));
}

void YHtrConversion::Build(YMoxNode* root)
{
    mSegments.clear();
    if (!root || IsEndSite(root))
        return;
    // Pre-order with an explicit stack of (node, parent segment); children
    // pushed last first so that they come out in index order.
    std::vector<std::pair<YMoxNode*, int>> pending{{root, -1}};
    while (!pending.empty()) {
        const auto [node, parent] = pending.back();
        pending.pop_back();
        const int index = static_cast<int>(mSegments.size());
        mSegments.push_back(Segment{node, parent, YVector4(), YVector4(), 0.0, YMathMatrix(), YMathMatrix()});
        for (int c = node->GetChildCount() - 1; c >= 0; --c) {
            YMoxNode* child = node->GetChild(c);
            if (child && !IsEndSite(child))
                pending.emplace_back(child, index);
        }
    }
}

YMathMatrix YHtrConversion::Unscaled(YMoxNode* node) const
{
    const YMathMatrix& global = node->GetCachedGlobalMatrix();
    YMathMatrix m = RotationOf(AnglesOf(global));
    MatrixSetTranslation(m, global.m[3][0] * mFactor, global.m[3][1] * mFactor, global.m[3][2] * mFactor);
    return m;
}

YMathMatrix YHtrConversion::MeasuredBasePose(Segment& segment, const YMathMatrix* measure, const YMoxPose* restPose)
{
    YMoxNode* node = segment.node;
    YMoxNodeLimitsAccessor limits(&node->GetLimits());
    const bool derived = limits.GetAuto(YMoxNodeLimitsAccessor::eRotation);
    limits.SetFromNode(node);
    const YVector4 defaultTranslation = limits.GetDefault(YMoxNodeLimitsAccessor::eTranslation);
    const YVector4 axis = limits.GetRotationAxis();
    const double length = AxisLength(node, derived, limits.GetAxisLength());

    node->UpdateCachedGlobalMatrix(1, false);
    YMathVector3 parentScale(1.0, 1.0, 1.0);
    if (YMoxNode* parent = node->GetParent())
        MatrixGetScaling(parentScale, parent->GetCachedGlobalMatrix());
    YMathVector3 scale;
    MatrixGetScaling(scale, node->GetCachedGlobalMatrix());

    const YMathVector3 t(defaultTranslation.x * mFactor * parentScale.x, defaultTranslation.y * mFactor * parentScale.y,
                         defaultTranslation.z * mFactor * parentScale.z);
    const YMathMatrix axisRotation = RotationOf(axis);
    const double reach = mFactor * length;
    const YVector4 bone(axisRotation.m[0][0] * reach * scale.x, axisRotation.m[0][1] * reach * scale.y,
                        axisRotation.m[0][2] * reach * scale.z, 0.0);
    // The bone turned to lie along the segment's Y axis.
    YMathMatrix turned;
    MatrixMult33(turned, axisRotation, BoneAxisTurn());
    YMathMatrix local;
    MatrixSetTR(local, t, AnglesOf(turned));

    YMathMatrix base = local;
    if (measure)
        MatrixInverseMult(base, NormalizedRotation(*measure), local);
    const int entry = restPose ? restPose->Find(node->GetName().Buffer()) : -1;
    if (entry >= 0 && restPose->IsLocalMatrix(entry)) {
        // The pose holds the base in scene units: its translation is
        // written in the file's, as the limits' is.
        base = restPose->GetMatrix(entry);
        MatrixSetTranslation(base, base.m[3][0] * mFactor * parentScale.x, base.m[3][1] * mFactor * parentScale.y,
                             base.m[3][2] * mFactor * parentScale.z);
    }
    YVector4 translation(0.0, 0.0, 0.0, 0.0);
    segment.translation = Clean(MatrixGetTranslation(translation, base));
    segment.rotation = Clean(AnglesOf(base));
    segment.length = Clean(Length3(bone));
    return local;
}

void YHtrConversion::ConvertBasePose(const YMoxPose* restPose, const YMathMatrix* parentMatrix)
{
    // Each segment's pose before its base is measured against its parent's
    // (Mloc): what its children are measured against.
    std::vector<YMathMatrix> locals(mSegments.size());
    for (size_t s = 0; s < mSegments.size(); ++s) {
        Segment& segment = mSegments[s];
        const YMathMatrix* measure = segment.parent >= 0 ? &locals[static_cast<size_t>(segment.parent)] : parentMatrix;
        locals[s] = MeasuredBasePose(segment, measure, restPose);
    }
    // The rotation each segment's frames are measured in: its base, then
    // what it is measured against (the parent's, or parentMatrix).
    for (Segment& segment : mSegments) {
        segment.base = RotationOf(segment.rotation);
        MatrixSetTranslation(segment.base, segment.translation);
        const YMathMatrix* measure =
            segment.parent >= 0 ? &mSegments[static_cast<size_t>(segment.parent)].frame : parentMatrix;
        if (measure)
            MatrixMultAffine(segment.frame, NormalizedRotation(*measure), segment.base);
        else
            segment.frame = segment.base;
    }
}

bool YHtrConversion::Reserve(int frameCount)
{
    mFrameCount = frameCount < 0 ? 0 : frameCount;
    mKeys.reset();
    // 64-bit sizes; a count past memory throws, and the writer's guard
    // turns that into its error. Not filled: ConvertFrame writes every
    // value of every frame it is given, and the writer gives it each.
    const uint64_t values =
        static_cast<uint64_t>(mSegments.size()) * static_cast<uint64_t>(mFrameCount) * kValuesPerFrame;
    if (values > PTRDIFF_MAX / sizeof(float))
        return false;
    mKeys.reset(new float[static_cast<size_t>(values)]);
    return true;
}

void YHtrConversion::ConvertFrame(int index, const YMathMatrix* parentMatrix)
{
    if (index < 0 || index >= mFrameCount)
        return;
    // Each segment's unscaled global, for its children (parents come first).
    mUnscaled.resize(mSegments.size());
    for (size_t s = 0; s < mSegments.size(); ++s) {
        const Segment& segment = mSegments[s];
        YMoxNode* node = segment.node;
        const YMathMatrix* measure =
            segment.parent >= 0 ? &mSegments[static_cast<size_t>(segment.parent)].frame : parentMatrix;
        const YMathMatrix& base = segment.base;
        mUnscaled[s] = Unscaled(node);
        YMathMatrix global = mUnscaled[s];
        YMathMatrix relative;
        if (!measure) {
            // Base then global, rotations only; the global translation stays.
            relative = global;
            MatrixMult33(relative, global, base);
        } else {
            YMathMatrix parentGlobal;
            if (segment.parent >= 0)
                parentGlobal = mUnscaled[static_cast<size_t>(segment.parent)];
            else if (YMoxNode* parent = node->GetParent())
                parentGlobal = Unscaled(parent);
            MatrixMult33(parentGlobal, parentGlobal, *measure);
            MatrixMult33(global, global, segment.frame);
            MatrixInverseMult(relative, parentGlobal, global);
        }
        YMathMatrix turn;
        MatrixMultiply33(turn, base, relative);
        YVector4 angles(0.0, 0.0, 0.0, 0.0);
        MatrixToEulerXYZ(angles, turn);

        float* out = &mKeys[(s * static_cast<size_t>(mFrameCount) + static_cast<size_t>(index)) * kValuesPerFrame];
        const double values[kValuesPerFrame] = {relative.m[3][0] - base.m[3][0], relative.m[3][1] - base.m[3][1],
                                                 relative.m[3][2] - base.m[3][2], angles.x, angles.y, angles.z};
        for (int v = 0; v < kValuesPerFrame; ++v)
            out[v] = static_cast<float>(Clean(values[v]));
    }
}
