/*
 * Rewrites the nine translation, rotation and scaling curves of a node for another set of
 * transform components and another rotation order. At each sample time all nine curves are
 * evaluated together, composed into one matrix with the source components, and that matrix is
 * split again into the values the destination components ask for. New curves are filled beside the
 * old ones and take their place only once every sample is written. Throughout the conversion the
 * destination setup holds inverted matrices, which are put back afterwards. Unrolling, resampling
 * and constant key reduction then run on the node's curves as they stand.
 */
#include "animation/filters/YFCurveFilterMatrixConverter.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "animation/YFCurveNode.h"
#include "animation/filters/YFCurveFilterConstantKeyReducer.h"
#include "animation/filters/YFCurveFilterResample.h"
#include "animation/filters/YFCurveFilterUnroll.h"
#include "object/YDataType.h"

namespace {

// The codes 1 to 3 given to Fail below match positions in this table, so its order must stay as it
// is.
const char* const kMessages[] = {
    "No key", "Left unchanged",
    "Invalid Apply method.  Use YFCurveFilterMatrixConverter::Apply(YFCurveNode&, bool)",
    "Missing at least a transform YFCurve.  pCurveNode must possess T(x, y, z), R(x, y, z), S(x, y, z) YFCurves"};

// An absolute bound on each matrix entry, translations included: a component that only moves by
// 0.0000005 counts as the identity and is left out of the composition.
constexpr double kTolerance = 1e-6;
constexpr float kOneThird = 1.0f / 3.0f;

bool IsIdentity(const YMathMatrix& m)
{
    // The fourth column is not looked at, as the matrices are multiplied as affine ones, with the
    // translation in row 3.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (std::fabs(m[r][c] - (r == c ? 1.0 : 0.0)) > kTolerance)
                return false;
    return true;
}

// M <- A: A applied first, then M.
void Then(YMathMatrix& m, const YMathMatrix& a) { MatrixMultAffine(m, m, a); }

YMathMatrix Inverse(const YMathMatrix& m)
{
    YMathMatrix out;
    MatrixInverseOrthogonal(out, m);
    return out;
}

YMathMatrix Diagonal(double x, double y, double z)
{
    YMathMatrix m;
    return MatrixScaleRows33(m, YMathMatrix(), YMathVector3(x, y, z));
}

YMathVector3 Scaling(const YMathMatrix& m)
{
    YMathVector3 s;
    MatrixGetScaling(s, m);
    return s;
}

// The pure rotation of a matrix's rotation part.
YMathMatrix RotationOf(const YMathMatrix& m)
{
    YMathVector3 r;
    MatrixGetRotation(r, m);
    YMathMatrix out;
    MatrixSetRotation(out, r);
    return out;
}

// A scaling of zero has no reciprocal. Giving 0 keeps infinities out of the matrices: the axis
// stays collapsed and the other two are still divided properly.
double Ratio(double a, double b) { return b != 0.0 ? a / b : 0.0; }

const char* const kChannels[3] = {"T", "R", "S"};
const char* const kChannelTypes[3] = {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"};
const char* const kAxes[3] = {"X", "Y", "Z"};

// The nodes of the nine channel curves (found as YFCurveNode::GetTRSCurves
// finds them); false when one is missing.
bool ChannelNodes(YFCurveNode& node, YFCurveNode* out[9])
{
    // The order of the result is T, R, S with X, Y, Z inside each, so rotation Y is at 3 * 1 + 1 =
    // 4. ConvertTransform reads and writes its arrays in this order, and Convert skips the first
    // three to leave the translation alone. The data type is tried only when no child has the
    // short name.
    for (int p = 0; p < 3; ++p) {
        YFCurveNode* channel = node.Find(kChannels[p]);
        if (!channel)
            channel = node.FindByDataType(YDataType::Find(kChannelTypes[p]));
        if (!channel)
            return false;
        for (int i = 0; i < 3; ++i) {
            out[3 * p + i] = channel->Find(kAxes[i]);
            if (!out[3 * p + i] || !out[3 * p + i]->GetFCurve())
                return false;
        }
    }
    return true;
}

// The key type a sample takes from the old curve's key at or before it.
void SampleType(YFCurve& old, YTime t, uint32_t& interpolation, uint32_t& mode)
{
    interpolation = YFCurveKey::eInterpolationCubic;
    mode = YFCurveKey::eTangentAuto;
    if (old.KeyGetCount() == 0)
        return;
    // KeyFind gives a position between keys, and the cast drops its fraction: 2.4 takes the type
    // of key 2. The clamp keeps a time outside the keys on the first or last one.
    const int k = std::max(0, std::min(static_cast<int>(old.KeyFind(t)), old.KeyGetCount() - 1));
    const YFCurveKey& key = old.GetKey(k);
    interpolation = key.GetInterpolation();
    mode = key.GetTangentMode();
    // Only cubic keys read these bits as a tangent mode (for a constant key
    // 0x100 means "hold the next value").
    if (interpolation == YFCurveKey::eInterpolationCubic) {
        switch (mode) {
        case YFCurveKey::eTangentAuto:
        case YFCurveKey::eTangentTCB:
        case YFCurveKey::eTangentUser:
        case YFCurveKey::eTangentAutoBreak:
        case YFCurveKey::eTangentBreak:
            break;
        default:
            mode = YFCurveKey::eTangentAuto;
        }
    }
}

void WriteSample(YFCurve& to, int i, YTime t, float value, uint32_t interpolation, uint32_t mode)
{
    // Key i may lie past the curve's key count: Convert has reserved the room before, and sets the
    // count once all samples are in.
    YFCurveKey key;
    if (interpolation == YFCurveKey::eInterpolationCubic && mode == YFCurveKey::eTangentTCB)
        key.SetTCB(t, value, 0.0f, 0.0f, 0.0f); // the TCB floats overlay the weights
    else
        key.Set(t, value, interpolation, mode, 0.0f, 0.0f, YFCurveKey::eWeightedNone, kOneThird, kOneThird, 0.0f,
                0.0f);
    to.GetKey(i) = key;
}


// --- one transform, step by step ------------------------------------------------

// Component i of a setup, or the identity when it takes no part.
YMathMatrix Component(const YTransformSetup& setup, int i)
{
    return setup.mIdentity[i] ? YMathMatrix() : setup.mComponents[i];
}

// The translation a source pivot (component 8) moves the transform by: the
// rotation taken about the pivot, between the rotation offsets (3 or 9
// before, 4 or 10 after).
YMathMatrix PivotMove(const YTransformSetup& source, const YMathMatrix& rotation)
{
    const YMathMatrix* C = source.mComponents;
    const bool* idC = source.mIdentity;
    // Offset 3 wins over 9, and 4 over 10, when both are set.
    YMathMatrix q = !idC[3] ? C[3] : Component(source, 9);
    Then(q, rotation);
    if (!idC[4])
        Then(q, C[4]);
    else if (!idC[10])
        Then(q, C[10]);
    Then(q, C[8]);
    // Only the translation of q is kept, because the caller applies the rotation itself and it
    // would otherwise count twice. With no offsets, a pivot at (1, 0, 0) and a rotation of 90
    // degrees about Z, the origin goes to (1, 0, 0) and then to (0, 1, 0), which is the move
    // returned.
    YMathMatrix moved;
    MatrixSetTranslation(moved, q[3][0], q[3][1], q[3][2]);
    return moved;
}

// Without destination components: the scaling, then the rotation and
// translation of what the scaling leaves.
void DecomposePlain(const YMathMatrix& m, YMathVector3& t, YMathVector3& r, YMathVector3& s)
{
    s = Scaling(m);
    YMathMatrix n;
    // The reciprocal scaling is applied before m, on the side where m applies its own scaling, so
    // the two cancel and the translation is untouched.
    MatrixMultAffine(n, m, Diagonal(Ratio(1.0, s.x), Ratio(1.0, s.y), Ratio(1.0, s.z)));
    MatrixGetRotation(r, n);
    MatrixGetTranslation(t, n);
}

// The composition applies 7 and 6 first and 1 and 0 last, so their inverses
// go in front of and after M in the opposite order: 6, 7, M, then 0 before 1.
YMathMatrix WithoutOuterComponents(const YTransformSetup& d, const YMathMatrix& m)
{
    // The components in d are already inverted here (see ConvertInverted). In MatrixMultAffine the
    // last argument is applied first, so each line puts its factor after what c holds so far. What
    // remains is the translation, 2, 3, the rotation, 4, 5 and the scaling, named from last
    // applied to first.
    YMathMatrix c = Component(d, 6);
    if (!d.mIdentity[7])
        MatrixMultAffine(c, d.mComponents[7], c);
    MatrixMultAffine(c, m, c);
    if (!d.mIdentity[0])
        MatrixMultAffine(c, d.mComponents[0], c);
    if (!d.mIdentity[1])
        MatrixMultAffine(c, d.mComponents[1], c);
    return c;
}

// The wanted scaling as a diagonal matrix. c's scaling is the wanted one
// times the scalings of 2 to 5; the inverted components carry the
// reciprocals, so their product takes them out.
YMathMatrix WantedScaling(const YTransformSetup& d, const YMathMatrix& c)
{
    YMathVector3 k(1.0, 1.0, 1.0);
    for (int i : {5, 4, 3, 2}) {
        if (d.mIdentity[i])
            continue;
        const YMathVector3 ks = Scaling(d.mComponents[i]);
        k = YMathVector3(k.x * ks.x, k.y * ks.y, k.z * ks.z);
    }
    const YMathVector3 cs = Scaling(c);
    // For example, c scaled by 6 in x and an inverted component 4 scaled by 0.5 give a wanted
    // scaling of 3 in x.
    return Diagonal(cs.x * k.x, cs.y * k.y, cs.z * k.z);
}

// c with the wanted scaling and the components 4 and 5 taken off.
void TakeOffScaling(const YTransformSetup& d, YMathMatrix& c, const YMathMatrix& scaling)
{
    // The product e applies the inverted 4, then the inverted 5, then the reciprocal scaling.
    // Applied before c, it cancels them from the inside out and leaves translation, 2, 3 and
    // rotation, the form that WantedRotation and WantedTranslation expect.
    YMathMatrix e = Component(d, 4);
    if (!d.mIdentity[5])
        MatrixMultAffine(e, d.mComponents[5], e);
    MatrixMultAffine(e, Diagonal(Ratio(1.0, scaling[0][0]), Ratio(1.0, scaling[1][1]), Ratio(1.0, scaling[2][2])),
                     e);
    MatrixMultAffine(c, c, e);
}

// c now turns by the wanted rotation, then by 3 and 2: the inverted 2 and
// then 3 after it leave the wanted rotation.
YMathMatrix WantedRotation(const YTransformSetup& d, const YMathMatrix& c)
{
    YMathMatrix g = RotationOf(c);
    if (!d.mIdentity[2])
        MatrixMult33(g, RotationOf(d.mComponents[2]), g);
    if (!d.mIdentity[3])
        MatrixMult33(g, RotationOf(d.mComponents[3]), g);
    return g;
}

// The translation left once the rotation and the components 2 and 3 are
// taken off c.
YMathVector3 WantedTranslation(const YTransformSetup& d, YMathMatrix c, const YMathMatrix& rotation)
{
    // The product e undoes 2, then 3, then the rotation. These are the first things c applies, in
    // the opposite order, so c times e is the bare translation. c is taken by value, so the
    // caller's matrix keeps its rotation.
    YMathMatrix e = Component(d, 2);
    if (!d.mIdentity[3])
        MatrixMultAffine(e, d.mComponents[3], e);
    MatrixMultAffine(e, Inverse(rotation), e);
    MatrixMultAffine(c, c, e);
    YMathVector3 t;
    MatrixGetTranslation(t, c);
    return t;
}

// With destination components: each part of the transform with the
// components around it taken off.
void DecomposeWithComponents(const YTransformSetup& d, const YMathMatrix& m, YMathVector3& t, YMathVector3& r,
                             YMathVector3& s)
{
    // The order is fixed: the scaling must be known before it can be taken off, the rotation is
    // read from a matrix without scaling, and the translation needs that rotation to undo it.
    YMathMatrix c = WithoutOuterComponents(d, m);
    const YMathMatrix scaling = WantedScaling(d, c);
    s = Scaling(scaling);
    TakeOffScaling(d, c, scaling);
    const YMathMatrix rotation = WantedRotation(d, c);
    MatrixToEulerXYZ(r, rotation);
    t = WantedTranslation(d, c, rotation);
}

} // namespace

// --- setups ------------------------------------------------------------------------------------

YTransformSetup::YTransformSetup() { ResetFlags(); }

bool YTransformSetup::Set(int index, const YMathMatrix& matrix)
{
    if (index < 0 || index >= kComponents)
        return false;
    mComponents[index] = matrix;
    mIdentity[index] = IsIdentity(matrix);
    // Once a matrix other than the identity is set this stays false until ResetFlags, even if the
    // same component is set back to the identity. ConvertTransform then takes the longer
    // decomposition, which skips the identities one by one.
    mAllIdentity = mAllIdentity && mIdentity[index];
    return true;
}

void YTransformSetup::ResetFlags()
{
    std::fill(mIdentity, mIdentity + kComponents, true);
    mAllIdentity = true;
}

bool YTransformSetup::SameComponents(const YTransformSetup& other) const
{
    for (int i = 0; i < kComponents; ++i)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                if (std::fabs(mComponents[i][r][c] - other.mComponents[i][r][c]) > kTolerance)
                    return false;
    return true;
}

// --- the filter ------------------------------------------------------------------------------------

YFCurveFilterMatrixConverter::YFCurveFilterMatrixConverter()
    : YFCurveFilter("FCurve Matrix Converter", kMessages, 4)
{
    SetOutOfMemoryFailure(1, "MatrixConverter, No key were changed by filter.");
    Reset();
}

void YFCurveFilterMatrixConverter::Reset()
{
    mKeysOnFrame = mUnrollRotations = mReduceConstantKeys = mLastKeyAtStopTime = mWriteTranslation = true;
    mSource.ResetFlags();
    mDestination.ResetFlags();
    YFCurveFilter::Reset();
}

YMathMatrix YFCurveFilterMatrixConverter::GetSourceMatrix(int index) const
{
    return index >= 0 && index < YTransformSetup::kComponents ? mSource.mComponents[index] : YMathMatrix();
}

YMathMatrix YFCurveFilterMatrixConverter::GetDestinationMatrix(int index) const
{
    return index >= 0 && index < YTransformSetup::kComponents ? mDestination.mComponents[index] : YMathMatrix();
}

bool YFCurveFilterMatrixConverter::Apply(YFCurve&)
{
    // A transform needs all nine curves at once, so the forms taking loose curves are refused and
    // the curves are not touched.
    Fail(2, "MatrixConverter, invalid apply method.");
    return false;
}

bool YFCurveFilterMatrixConverter::Apply(YFCurve**, int)
{
    Fail(2, "MatrixConverter, invalid apply method.");
    return false;
}

bool YFCurveFilterMatrixConverter::Apply(YFCurveNode& node, bool)
{
    return Guarded([&] { return ConvertNode(node); });
}

bool YFCurveFilterMatrixConverter::ConvertNode(YFCurveNode& node)
{
    bool result = false;
    if (mSource.SameComponents(mDestination))
        Fail(1, "MatrixConverter, No key were changed by filter.");
    else
        result = ConvertInverted(node);
    // The later steps run even when the conversion was refused or failed, so curves can change
    // although the result is false. An allocation failure inside the conversion is the exception:
    // it leaves through Guarded before this point.
    if (!PostSteps(node)) {
        FailOutOfMemory();
        return false;
    }
    return result;
}

bool YFCurveFilterMatrixConverter::ConvertInverted(YFCurveNode& node)
{
    // The decomposition undoes the destination components: it works with
    // their inverses, and the setup gets its own matrices back, also when
    // memory runs out.
    const YTransformSetup kept = mDestination;
    // Only the matrices are inverted. The identity flags keep their values, and the decomposition
    // relies on them to know which matrices to use.
    if (!mDestination.mAllIdentity)
        for (int i = 0; i < YTransformSetup::kComponents; ++i)
            if (!mDestination.mIdentity[i])
                mDestination.mComponents[i] = Inverse(kept.mComponents[i]);
    const auto restore = [&] {
        for (int i = 0; i < YTransformSetup::kComponents; ++i)
            mDestination.mComponents[i] = kept.mComponents[i];
    };
    bool result;
    // Without the catch an exception would leave the inverses in the setup, and the next Apply
    // would invert them back and undo the wrong transform.
    try {
        result = Convert(node);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return result;
}

bool YFCurveFilterMatrixConverter::PostSteps(YFCurveNode& node)
{
    // Unrolling comes before the resampling, so that the samples are taken from angles without
    // jumps of a whole turn. These filters report an allocation failure through RanOutOfMemory,
    // and that is the only result looked at: a refusal for another reason does not fail the
    // conversion.
    if (mUnrollRotations) {
        if (YFCurveNode* rotation = node.Find("R")) {
            YFCurveFilterUnroll unroll;
            unroll.Apply(*rotation, true);
            if (unroll.RanOutOfMemory())
                return false;
            YFCurveFilterResample resample;
            resample.SetKeepSlopes(true);
            resample.SetPeriod(mPeriod);
            resample.SetKeysOnFrame(mKeysOnFrame);
            resample.Apply(*rotation, true);
            if (resample.RanOutOfMemory())
                return false;
        }
    }
    // This comes last, since a resampling after it would fill in keys it had dropped.
    if (mReduceConstantKeys) {
        YFCurveFilterConstantKeyReducer reducer;
        reducer.Apply(node, true);
        if (reducer.RanOutOfMemory())
            return false;
    }
    return true;
}

bool YFCurveFilterMatrixConverter::Convert(YFCurveNode& node)
{
    YFCurveNode* channels[9];
    if (!ChannelNodes(node, channels)) {
        Fail(3, "MatrixConverter, Missing curve.");
        return false;
    }
    YFCurve* old[9];
    // The old curves must stay whole while they are sampled, so the results go into curves owned
    // here. Each return before the final loop frees them and leaves the node with its old curves.
    std::unique_ptr<YFCurve> made[9];
    for (int c = 0; c < 9; ++c) {
        old[c] = channels[c]->GetFCurve();
        made[c].reset(YFCurve::Create());
        made[c]->CopyFrom(*old[c], false);
    }
    // The values the curves hold apart from their keys are converted too, so a node without a
    // single key still gets its transform converted.
    double in[9], out[9];
    for (int c = 0; c < 9; ++c)
        in[c] = old[c]->GetValue();
    ConvertTransform(in, out);
    for (int c = 0; c < 9; ++c)
        made[c]->SetValue(static_cast<float>(out[c]));

    // With no keys on any of the nine curves first stays above last, and the sampling is skipped.
    YTime first = PlusInfinity(), last = MinusInfinity();
    for (YFCurve* c : old) {
        if (c->KeyGetCount() == 0)
            continue;
        first = std::min(first, c->KeyGetTime(0));
        last = std::max(last, c->KeyGetTime(c->KeyGetCount() - 1));
    }
    if (first <= last) {
        // The period is a divisor and the step of the loop below, so it must be positive.
        if (mPeriod <= YTime(0)) {
            Fail(1, "MatrixConverter, Invalid sampling period. No key were changed by filter.");
            return false;
        }
        const YTime stop = std::min(GetStopTime(), last);
        YTime start = std::max(GetStartTime(), first);
        // The start moves to a multiple of the period, towards zero: with a period of 10, a start
        // of 37 becomes 30. A positive start can thus fall before the first key.
        if (mKeysOnFrame)
            start = YTime((start.Get() / mPeriod.Get()) * mPeriod.Get());
        // A regular sample less than a fortieth of a period before the stop is not made on its
        // own; the closing sample stands in for it, which avoids two keys almost on top of each
        // other.
        YTime tolerance;
        tolerance.SetSecondDouble(0.025 * mPeriod.GetSecondDouble());
        const uint64_t whole = stop > start ? ytick::SpanCount(start.Get(), stop.Get(), mPeriod.Get()) : 0;
        // Checked in 64 bits before the cast, so that room is at most kMaxSamples.
        if (whole > static_cast<uint64_t>(YFCurveFilterResample::kMaxSamples) - 2) {
            Fail(1, "MatrixConverter, Invalid sampling period. No key were changed by filter.");
            return false;
        }
        const int room = static_cast<int>(whole) + 2;
        for (auto& c : made) {
            c->ReserveKeys(static_cast<int>(room));
            if (c->KeyGetRoom() < room) {
                Fail(1, "MatrixConverter, Invalid sampling period. No key were changed by filter.");
                return false;
            }
        }
        // One hint per curve, as the curves may have keys at different times. The sample times
        // increase, so each search can go on from the previous place.
        int hints[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
        // Each result depends on all nine inputs, so every curve gets a key at each sample time,
        // even one that had no keys.
        auto sample = [&](int i, YTime t) {
            for (int c = 0; c < 9; ++c)
                in[c] = old[c]->Evaluate(t, &hints[c]);
            ConvertTransform(in, out);
            for (int c = 0; c < 9; ++c) {
                uint32_t interpolation, mode;
                SampleType(*old[c], t, interpolation, mode);
                WriteSample(*made[c], i, t, static_cast<float>(out[c]), interpolation, mode);
            }
        };
        int i = 0;
        YTime t = start;
        const YTime end = stop - tolerance;
        // The bound on i keeps one place free for the closing sample. When the start is not before
        // the stop the loop does nothing, and the curves get that one key.
        for (; t < end && i + 1 < static_cast<int>(room); ++i, t += mPeriod)
            sample(i, t);
        // With a period of 10, a start of 0 and a stop of 25, the loop samples 0, 10 and 20. The
        // closing key is at 25 with this flag and at 30 without it.
        if (mLastKeyAtStopTime)
            t = stop;
        sample(i, t);
        for (auto& c : made)
            c->KeySetCount(i + 1);
    }
    // The flag is read only now because ComposeWithSource may have turned it on while sampling.
    // Translation curves that are not wanted stay in the array and are freed with it.
    for (int c = mWriteTranslation ? 0 : 3; c < 9; ++c)
        channels[c]->ReplaceFCurve(made[c].release());
    return true;
}

void YFCurveFilterMatrixConverter::ConvertTransform(const double in[9], double out[9])
{
    const YMathMatrix m = ComposeWithSource(in);
    YMathVector3 t, r, s;
    if (mDestination.mAllIdentity)
        DecomposePlain(m, t, r, s);
    else
        DecomposeWithComponents(mDestination, m, t, r, s);
    // Both decompositions give angles in XYZ order. For another order the rotation is rebuilt as a
    // matrix and read again.
    if (mDestinationOrder.GetOrder() != kYRotationOrderXYZ) {
        YMathMatrix rotation;
        MatrixSetRotation(rotation, r);
        mDestinationOrder.MatrixToEuler(r, rotation);
    }
    const double result[9] = {t.x, t.y, t.z, r.x, r.y, r.z, s.x, s.y, s.z};
    std::copy(result, result + 9, out);
}

YMathMatrix YFCurveFilterMatrixConverter::ComposeWithSource(const double in[9])
{
    const YMathMatrix* C = mSource.mComponents;
    const bool* idC = mSource.mIdentity;
    YMathMatrix tm, rm, sm = Diagonal(in[6], in[7], in[8]);
    MatrixSetTranslation(tm, in[0], in[1], in[2]);
    mSourceOrder.EulerToMatrix(rm, YMathVector3(in[3], in[4], in[5]));

    // Identities are skipped.
    auto then = [&](YMathMatrix& m, int i) {
        if (!idC[i])
            Then(m, C[i]);
    };
    // Each factor joins on the side applied first, so the steps below read from the last applied
    // to the first: component 7 acts on a point first, component 0 last.
    YMathMatrix m = Component(mSource, 0);
    then(m, 1);
    Then(m, tm);
    then(m, 2);
    // The pivot adds a translation that can only be stored in the translation curves, so they must
    // be written even if the caller had turned that off. The same holds for components 11 and 12
    // below.
    if (!idC[8]) {
        Then(m, PivotMove(mSource, rm));
        mWriteTranslation = true;
    }
    then(m, 11);
    then(m, 3);
    Then(m, rm);
    then(m, 4);
    // Component 11 and its inverse enclose the rotation, which so turns about that point. With 11
    // moving by (1, 0, 0) and a half turn about Z, the origin goes to (-1, 0, 0), (1, 0, 0) and
    // then (2, 0, 0), while (1, 0, 0) stays in place.
    if (!idC[11]) {
        Then(m, Inverse(C[11]));
        mWriteTranslation = true;
    }
    then(m, 12);
    then(m, 5);
    Then(m, sm);
    then(m, 6);
    // Component 12 does the same for the scaling: with 12 moving by 1 in x and a scaling of 2, x =
    // 0 goes to -1, -2 and then -1.
    if (!idC[12]) {
        Then(m, Inverse(C[12]));
        mWriteTranslation = true;
    }
    then(m, 7);
    return m;
}
