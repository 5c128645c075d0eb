/*
 * Converts one joint's channel values of a row into a translation and XYZ Euler angles, and keys
 * them on the joint's curves. BeginKeys comes first, then SetFromChannels and SetKeys for each row
 * in rising order, and EndKeys last with the number of whole rows. mTranslation and mRotation
 * carry a row from one call to the next, and mPreviousRotation links each row to the one before.
 */
#include "formats/motion/YBvhJoint.h"

#include "animation/YFCurve.h"
#include "animation/YFCurveKey.h"
#include "animation/YFCurveNode.h"
#include "formats/motion/YMotionKeyCleanUp.h"
#include "kernel/YMatrix.h"
#include "kernel/YVector.h"

namespace {

// Sets the rows of the rotation of degrees about one axis (0 X, 1 Y, 2 Z)
// into an identity, as MatrixSetRotation makes it with the other two
// angles 0, with one sine and cosine instead of three: every row of a file
// turns every joint.
void SetTurn(YMathMatrix& m, int axis, double degrees)
{
    // The matrix acts on row vectors: for axis 2, i is 0 and j is 1, so 90 degrees makes the X row
    // (0, 1, 0).
    double c;
    const double s = SinCosDegrees(degrees, c);
    const int i = (axis + 1) % 3;
    const int j = (axis + 2) % 3;
    m[i][i] = c;
    m[i][j] = s;
    m[j][i] = -s;
    m[j][j] = c;
}

} // namespace

YBvhJoint::YBvhJoint(YBvhJoint* parent, bool isEndSite)
    : mParent(parent)
    , mDepth(parent ? parent->mDepth + 1 : 0)
    , mIsEndSite(isEndSite)
{
    if (isEndSite)
        mName = bvh::kEndSiteRecordName;
}

void YBvhJoint::SetFromChannels(const double* values)
{
    // Axes without a position channel keep the offset, and a listed position replaces it instead
    // of adding to it: offset (0, 10, 0) with Xposition 3 gives (3, 10, 0).
    for (int i = 0; i < 4; ++i)
        mTranslation[i] = mOffset[i];
    YMathMatrix rotation;
    bool turned = false;
    for (int i = 0; i < mChannelCount; ++i) {
        const int channel = mChannels[i];
        // Relies on the position types coming before the rotation types in EChannel; the
        // subtractions then give axis 0 to 2.
        if (channel < bvh::eXrotation) {
            mTranslation[channel - bvh::eXposition] = values[i];
            continue;
        }
        // The first turn is the product so far (no product with the
        // identity).
        if (!turned) {
            SetTurn(rotation, channel - bvh::eXrotation, values[i]);
            turned = true;
            continue;
        }
        YMathMatrix turn;
        SetTurn(turn, channel - bvh::eXrotation, values[i]);
        // The channel listed later turns the vector first.
        MatrixMult33(rotation, rotation, turn);
    }
    // Whatever order the file lists its rotations in, the curves get XYZ angles. Without a
    // rotation channel the matrix is still the identity.
    YMathVector3 euler;
    MatrixToEulerXYZ(euler, rotation);
    mRotation[0] = euler.x;
    mRotation[1] = euler.y;
    mRotation[2] = euler.z;
}

bool YBvhJoint::SetKey(YFCurve* curve, int index, YTime time, double value)
{
    if (!curve)
        return true;
    // Row index 5 needs room for 6 keys. The room is asked for again after growing, because that
    // is how a lack of memory shows.
    if (curve->KeyGetRoom() <= index) {
        curve->KeyGrow(index + 1);
        if (curve->KeyGetRoom() <= index)
            return false;
    }
    curve->KeySet(index, time, static_cast<float>(value), YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentAuto,
                  0.0f, 0.0f);
    return true;
}

bool YBvhJoint::SetKeys(int index, YTime time)
{
    if (HasTranslationKeys()) {
        for (int axis = 0; axis < 3; ++axis) {
            if (!SetKey(mTranslationCurves[axis], index, time, mTranslation[axis]))
                return false;
        }
    }
    // The first row has nothing to follow. Later rows are unrolled against the previous angles,
    // which were themselves stored after unrolling, so rows must be keyed in order.
    if (index > 0) {
        static constexpr int kAxesXYZ[3] = {0, 1, 2};
        double unrolled[3];
        static_cast<void>(UnrollEulerKey(unrolled, mRotation, mPreviousRotation, kAxesXYZ));
        for (int axis = 0; axis < 3; ++axis)
            mRotation[axis] = unrolled[axis];
    }
    for (int axis = 0; axis < 3; ++axis) {
        mPreviousRotation[axis] = mRotation[axis];
        if (!SetKey(mRotationCurves[axis], index, time, mRotation[axis]))
            return false;
    }
    return true;
}

void YBvhJoint::BeginKeys()
{
    for (YFCurve* curve : mRotationCurves) {
        if (curve)
            curve->BeginKeyChanges();
    }
    if (!HasTranslationKeys())
        return;
    for (YFCurve* curve : mTranslationCurves) {
        if (curve)
            curve->BeginKeyChanges();
    }
}

// Cutting to count comes first, so the clean-up does not see keys of an unfinished row. The
// rotation filter takes the three curves together and runs before their reduction, while they
// still hold one key per row.
void YBvhJoint::EndKeys(int count)
{
    if (HasTranslationKeys()) {
        for (YFCurve* curve : mTranslationCurves) {
            if (curve)
                curve->KeySetCount(count);
        }
        ReduceImportedKeys(mTranslationCurves, 3);
    }
    for (YFCurve* curve : mRotationCurves) {
        if (curve)
            curve->KeySetCount(count);
    }
    FilterImportedRotation(mRotationCurves[0], mRotationCurves[1], mRotationCurves[2]);
    ReduceImportedKeys(mRotationCurves, 3);
}
