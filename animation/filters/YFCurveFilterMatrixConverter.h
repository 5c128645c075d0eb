// Re-expresses the animation of a transform channel tree ("T", "R" and "S"
// children, each with "X", "Y" and "Z" curves) from one transform setup to
// another.
//
// A setup is a chain of 13 component matrices placed around the
// translation, rotation and scaling (pivots, offsets and the like). The
// converter samples the channels every period, composes each sample's full
// transform with the source components, decomposes it with the destination
// components and writes the results as new keys. Afterwards it can unroll
// and resample the rotation curves and remove constant keys.
//
// Products follow kernel/YMatrix.h; "M <- A" below means M = A*M (A applied
// first, then M), MatrixMultAffine(M, M, A).
#pragma once

#include "animation/filters/YFCurveFilter.h"
#include "kernel/YMatrix.h"
#include "kernel/YRotation.h"

// The 13 components of a transform setup, with a flag per component telling
// whether it is the identity (then it takes no part).
struct YTransformSetup {
    static constexpr int kComponents = 13;

    YMathMatrix mComponents[kComponents];
    bool mIdentity[kComponents];
    bool mAllIdentity = true;

    YTransformSetup();
    // Copies the matrix in; false (nothing changed) for an index outside 0..12.
    bool Set(int index, const YMathMatrix& matrix);
    // Every flag back to the identity (the matrices keep their values).
    void ResetFlags();
    // All 13 components equal within 1e-6 over their affine entries.
    bool SameComponents(const YTransformSetup& other) const;
};

class YFCurveFilterMatrixConverter : public YFCurveFilter {
public:
    YFCurveFilterMatrixConverter();

    using YFCurveFilter::Apply;
    // Only the tree form converts: false, code 2.
    bool Apply(YFCurve& curve) override;
    bool Apply(YFCurve** curves, int count) override;
    // Converts the node's nine channel curves (code 1 and false when the two
    // setups are equal, code 3 when a curve is missing, code 1 for a period
    // of 0 or less while there are keys to sample; the curves are unchanged
    // then), then runs the rotation and constant-key post-steps that are
    // switched on. The recursive flag is not read.
    //
    // Running out of memory: false with code 1 and the "no key were
    // changed" text, the converter's settings as they were. The conversion
    // makes new curves and installs them only once they are whole, so a
    // conversion that ran out leaves the node as it was; a post-step that
    // ran out stops there, leaving the conversion and the steps before it
    // done and each curve of its own step filtered or as it was.
    bool Apply(YFCurveNode& node, bool recursive) override;
    // Flags back to their defaults and both setups to the identity flags;
    // the period, the rotation orders and the component values stay.
    void Reset() override;

    void SetSourceMatrix(int index, const YMathMatrix& matrix) { mSource.Set(index, matrix); }
    void SetDestinationMatrix(int index, const YMathMatrix& matrix) { mDestination.Set(index, matrix); }
    // The component (the identity for an index outside 0..12).
    YMathMatrix GetSourceMatrix(int index) const;
    YMathMatrix GetDestinationMatrix(int index) const;

    YTime GetSamplingPeriod() const { return mPeriod; }
    void SetSamplingPeriod(YTime period) { mPeriod = period; }
    bool GetKeysOnFrame() const { return mKeysOnFrame; }
    void SetKeysOnFrame(bool on) { mKeysOnFrame = on; }
    bool GetUnrollRotations() const { return mUnrollRotations; }
    void SetUnrollRotations(bool on) { mUnrollRotations = on; }
    bool GetReduceConstantKeys() const { return mReduceConstantKeys; }
    void SetReduceConstantKeys(bool on) { mReduceConstantKeys = on; }
    bool GetLastKeyAtStopTime() const { return mLastKeyAtStopTime; }
    void SetLastKeyAtStopTime(bool on) { mLastKeyAtStopTime = on; }
    bool GetWriteTranslation() const { return mWriteTranslation; }
    void SetWriteTranslation(bool on) { mWriteTranslation = on; }
    YRotationOrder& SourceRotationOrder() { return mSourceOrder; }
    YRotationOrder& DestinationRotationOrder() { return mDestinationOrder; }

    // One transform: translation, rotation (degrees, source order) and
    // scaling in, the same in the destination setup and order out (values
    // 0..2 translation, 3..5 rotation, 6..8 scaling). The destination
    // components are used as given (Apply passes them inverted).
    void ConvertTransform(const double in[9], double out[9]);

private:
    bool ConvertNode(YFCurveNode& node);
    // The conversion with the destination components inverted; they are
    // back whatever happens.
    bool ConvertInverted(YFCurveNode& node);
    // The post-steps switched on; false when one ran out of memory.
    bool PostSteps(YFCurveNode& node);
    bool Convert(YFCurveNode& node);
    // The full transform of a sample: translation, rotation and scaling
    // composed with the source components.
    YMathMatrix ComposeWithSource(const double in[9]);

    YTransformSetup mSource;
    YTransformSetup mDestination;
    YTime mPeriod{0};
    bool mKeysOnFrame = true;
    bool mUnrollRotations = true;
    bool mReduceConstantKeys = true;
    YRotationOrder mSourceOrder;
    YRotationOrder mDestinationOrder;
    bool mLastKeyAtStopTime = true;
    bool mWriteTranslation = true;
};
