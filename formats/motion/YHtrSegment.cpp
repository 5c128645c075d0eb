// YHtrSegment: one segment's names, base position and keys.
#include "formats/motion/YHtrFile.h"

#include "animation/YFCurve.h"
#include "kernel/YRotation.h"

void YHtrSegment::SetNames(const char* name, const char* parentName, int dataType)
{
    mName = name ? name : "";
    mParentName = parentName ? parentName : "";
    mDataType = dataType;
}

void YHtrSegment::SetBasePosition(const YVector4& translation, const YMathVector3& angles, int orderCode,
                                  double length)
{
    // Only x, y and z are taken; w is stored as 1.0 whatever the caller passes.
    mBaseTranslation = YVector4(translation.x, translation.y, translation.z, 1.0);
    MatrixSetIdentity(mBaseRotation);
    // orderCode is the library's code, not an index into kOrderNames: "YXZ" is index 1 but code 8.
    YRotationOrder(orderCode).EulerToMatrix(mBaseRotation, angles);
    mLength = length;
}

bool YHtrSegment::ReserveKeys(int count)
{
    bool made = true;
    for (YFCurve* curve : mCurves) {
        if (!curve)
            continue;
        curve->ReserveKeys(count);
        // Room is read back after the request: one curve short of count makes the result false,
        // yet the rest still reserve.
        made = made && curve->KeyGetRoom() >= count;
    }
    return made;
}

void YHtrSegment::SetKeys(int keyIndex, YTime time, const YVector4& translation, const YVector4& rotation,
                          const YVector4& scaling)
{
    // Array position is the curve's index: 0-2 translation, 3-5 rotation, 6-8 scaling, so
    // rotation.y goes to mCurves[4].
    const double values[kCurveCount] = {translation.x, translation.y, translation.z, rotation.x, rotation.y,
                                        rotation.z,    scaling.x,     scaling.y,     scaling.z};
    for (int i = 0; i < kCurveCount; ++i) {
        if (mCurves[i])
            mCurves[i]->KeySet(keyIndex, time, static_cast<float>(values[i]), YFCurveKey::eInterpolationCubic,
                               YFCurveKey::eTangentAuto, 0.0f, 0.0f);
    }
}

void YHtrSegment::SetKeyCount(int count)
{
    // Null curves are skipped; the others are all given the same count.
    for (YFCurve* curve : mCurves)
        if (curve)
            curve->KeySetCount(count);
}
