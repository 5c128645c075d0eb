// Curve-node evaluation: time warp, held totals, curves, children, the
// quaternion evaluator of rotation nodes and the combination with the layers
// below by layer type.
#include <algorithm>
#include <cmath>
#include <vector>

#include "animation/YFCurveNode.h"
#include "animation/YFCurveNodeValues.h"
#include "kernel/YCompiler.h"
#include "kernel/YMatrix.h"
#include "kernel/YRotation.h"

namespace {

using Quat = YMathQuaternion;

double Dot(const Quat& a, const Quat& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

Quat Negated(const Quat& q)
{
    return Quat(-q.x, -q.y, -q.z, -q.w);
}

Quat Combine(const Quat& a, double s, const Quat& b)
{
    Quat r;
    r.x = a.x + s * b.x;
    r.y = a.y + s * b.y;
    r.z = a.z + s * b.z;
    r.w = a.w + s * b.w;
    return r;
}

Quat Scaled(double s, const Quat& q)
{
    return Quat(s * q.x, s * q.y, s * q.z, s * q.w);
}

Quat Lerp(const Quat& a, const Quat& b, double u)
{
    Quat r;
    r.x = (1 - u) * a.x + u * b.x;
    r.y = (1 - u) * a.y + u * b.y;
    r.z = (1 - u) * a.z + u * b.z;
    r.w = (1 - u) * a.w + u * b.w;
    return r;
}

// (b - a) per second of the span; left undivided when the span is not
// positive.
Quat Slope(const Quat& a, const Quat& b, YTime from, YTime to)
{
    const Quat d = Combine(b, -1.0, a);
    const double seconds = YTime(to.Get() - from.Get()).GetSecondDouble();
    if (to.Get() - from.Get() <= 0)
        return d;
    Quat r;
    r.x = d.x / seconds;
    r.y = d.y / seconds;
    r.z = d.z / seconds;
    r.w = d.w / seconds;
    return r;
}

Quat RelativeQuaternion(const YMathMatrix& r, const YMathMatrix& r1)
{
    YMathMatrix relative;
    MatrixMultiply33(relative, r1, r); // r then the inverse of r1
    Quat q;
    QuaternionFromMatrix(q, relative);
    return q;
}

YMathMatrix OrderMatrix(const YRotationOrder& order, const double angles[3])
{
    YMathMatrix m;
    order.EulerToMatrix(m, YMathVector3(angles[0], angles[1], angles[2]));
    return m;
}

float CurveValue(YFCurve* curve, YTime time, int start)
{
    int hint = std::max(start, 0);
    return curve->Evaluate(time, &hint);
}

struct Tcb {
    double tension, continuity, bias;
};

Tcb KeyTcb(const YFCurve& curve, int key)
{
    return {curve.KeyGetDataDirect(key, 0), curve.KeyGetDataDirect(key, 1), curve.KeyGetDataDirect(key, 2)};
}

// Auto tangent of a quaternion at a key from the slopes on its left and
// right: x, y and z with the auto parameters of the three channels, w with
// their average.
Quat AutoTangent(bool right, const double p[3], const Quat& left, const Quat& rightSlope)
{
    double (*blend)(double, double, double) = right ? BlendRightSlope : BlendLeftSlope;
    return Quat(blend(p[0], left.x, rightSlope.x), blend(p[1], left.y, rightSlope.y),
                blend(p[2], left.z, rightSlope.z), blend((p[0] + p[1] + p[2]) / 3, left.w, rightSlope.w));
}

YTime AddSeconds(YTime time, double seconds)
{
    YTime delta;
    delta.SetSecondDouble(seconds);
    return YTime(time.Get() + delta.Get());
}

// --- the quaternion evaluator of rotation nodes, step by step ----------------------

// Where a time falls among the keys of a rotation node's three Euler
// curves: the floor and ceiling key of each curve (index 0 is X, whose keys
// lead), and the X key times before, at the floor, at the ceiling and after
// (made up one span away where there is no such key).
struct RotationSpan {
    YFCurve* curve[3];
    double k[3]; // the time as a fractional key index of each curve
    int f[3];
    int c[3];
    bool hasBefore;
    bool hasAfter;
    YTime t[4];
    int64_t span; // ticks from the floor to the ceiling key
};

// Fills the span; false when the time does not lie strictly between two of
// the first usableKeys keys of X.
bool LocateRotationSpan(RotationSpan& s, YTime time, int* hint, int usableKeys)
{
    YFCurve& cx = *s.curve[0];
    int localHints[2] = {0, 0};
    s.k[0] = cx.KeyFindExtrapolated(time, hint);
    s.k[1] = s.curve[1]->KeyFindExtrapolated(time, &localHints[0]);
    s.k[2] = s.curve[2]->KeyFindExtrapolated(time, &localHints[1]);
    const double fxd = std::floor(s.k[0]);
    const double cxd = std::ceil(s.k[0]);
    const int n = usableKeys;
    if (fxd == cxd || fxd < 0 || cxd < 0 || fxd >= n || cxd >= n)
        return false;
    s.f[0] = static_cast<int>(fxd);
    s.c[0] = static_cast<int>(cxd);
    for (int i = 1; i < 3; ++i) {
        s.f[i] = static_cast<int>(std::floor(s.k[i]));
        s.c[i] = static_cast<int>(std::ceil(s.k[i]));
    }
    const int fX = s.f[0];
    const int cX = s.c[0];
    s.hasBefore = fX - 1 >= 0;
    s.hasAfter = cX + 1 < n;
    s.t[1] = cx.KeyGetTime(fX);
    s.t[2] = cx.KeyGetTime(cX);
    s.span = s.t[2].Get() - s.t[1].Get();
    s.t[0] = s.hasBefore ? cx.KeyGetTime(fX - 1) : YTime(s.t[1].Get() - s.span);
    s.t[3] = s.hasAfter ? cx.KeyGetTime(cX + 1) : YTime(s.t[2].Get() + s.span);
    return true;
}

// The rotations at the four key times as quaternions relative to the one at
// the floor key (r1, handed back), each on the side of the one before. A
// missing key before or after mirrors the turn of the span.
void RelativeQuaternions(const RotationSpan& s, const YRotationOrder& order, YMathMatrix& r1, Quat q[4])
{
    const int starts[4] = {s.f[0] - 1, s.f[0], s.c[0], s.c[0] + 1};
    YMathMatrix r[4];
    for (int j = 0; j < 4; ++j) {
        double v[3];
        for (int i = 0; i < 3; ++i)
            v[i] = CurveValue(s.curve[i], s.t[j], starts[j]);
        r[j] = OrderMatrix(order, v);
    }
    r1 = r[1];
    YMathMatrix relative[4];
    for (int j = 0; j < 4; ++j)
        MatrixMultiply33(relative[j], r1, r[j]);
    if (!s.hasBefore)
        MatrixTranspose33(relative[0], relative[2]);
    if (!s.hasAfter)
        MatrixMult33(relative[3], relative[2], relative[2]);
    for (int j = 0; j < 4; ++j)
        QuaternionFromMatrix(q[j], relative[j]);
    for (int j = 1; j < 4; ++j)
        if (Dot(q[j], q[j - 1]) < 0)
            q[j] = Negated(q[j]);
}

// A control point from the channels' own tangents: each channel's Bezier
// tangent of its key at keyTime (X always has one), or its value at `at`
// when it has no key there, as a quaternion relative to r1.
Quat TangentControl(const RotationSpan& s, const YMathMatrix& r1, bool right, const int key[3], YTime keyTime,
                    YTime at)
{
    double v[3];
    for (int i = 0; i < 3; ++i) {
        YFCurve& cv = *s.curve[i];
        const bool onKey =
            i == 0 || (key[i] >= 0 && key[i] < cv.KeyGetCount() && cv.KeyGetTime(key[i]) == keyTime);
        if (onKey)
            v[i] = right ? cv.KeyGetRightBezierTangent(key[i]) : cv.KeyGetLeftBezierTangent(key[i]);
        else
            v[i] = CurveValue(&cv, at, 0);
    }
    YMathMatrix m;
    MatrixSetRotation(m, v[0], v[1], v[2]);
    return RelativeQuaternion(m, r1);
}

// The control point after the floor key, by its tangent mode; slope holds
// the slopes of the three spans around the bracket, d a third of the span
// in seconds.
Quat OutControl(const RotationSpan& s, const Quat q[4], const Quat slope[3], double d, const YMathMatrix& r1)
{
    const YFCurve& cx = *s.curve[0];
    const int fX = s.f[0];
    const uint32_t outMode = cx.KeyGetTangentMode(fX);
    if (outMode == YFCurveKey::eTangentTCB) {
        const Tcb k = KeyTcb(cx, fX);
        const Quat second = Scaled((1 - k.bias) * (1 - k.continuity), slope[1]);
        const Quat first =
            s.t[1].Get() - s.t[0].Get() > 0 ? Scaled((1 + k.bias) * (1 + k.continuity), slope[0]) : second;
        return Combine(q[1], d * (1 - k.tension) / 2, Combine(first, 1.0, second));
    }
    if (outMode & YFCurveKey::eTangentAuto) {
        double pc[3] = {cx.KeyGetRightAuto(fX), 0.0, 0.0};
        for (int i = 1; i < 3; ++i)
            if (s.f[i] > 0 && s.f[i] < s.curve[i]->KeyGetCount() && s.curve[i]->KeyGetTime(s.f[i]) == s.t[1])
                pc[i] = s.curve[i]->KeyGetRightAuto(s.f[i]);
        return Combine(q[1], d, AutoTangent(true, pc, slope[0], slope[1]));
    }
    return TangentControl(s, r1, true, s.f, s.t[1], AddSeconds(s.t[1], d));
}

// The control point before the ceiling key, as OutControl.
Quat InControl(const RotationSpan& s, const Quat q[4], const Quat slope[3], double d, const YMathMatrix& r1)
{
    const YFCurve& cx = *s.curve[0];
    const int cX = s.c[0];
    const uint32_t inMode = cx.KeyGetTangentMode(cX);
    if (inMode == YFCurveKey::eTangentTCB) {
        const Tcb k = KeyTcb(cx, cX);
        const Quat first = Scaled((1 - k.continuity) * (1 + k.bias), slope[1]);
        const Quat second =
            s.t[3].Get() - s.t[2].Get() > 0 ? Scaled((1 + k.continuity) * (1 - k.bias), slope[2]) : first;
        return Combine(q[2], -d * (1 - k.tension) / 2, Combine(first, 1.0, second));
    }
    if (inMode & YFCurveKey::eTangentAuto) {
        double pc[3] = {cx.KeyGetLeftAuto(cX), 0.0, 0.0};
        for (int i = 1; i < 3; ++i) {
            const int last = s.curve[i]->KeyGetCount() - 1;
            if (s.c[i] >= 0 && s.c[i] < last && s.curve[i]->KeyGetTime(s.c[i]) == s.t[2])
                pc[i] = s.curve[i]->KeyGetLeftAuto(s.c[i]);
        }
        return Combine(q[2], -d, AutoTangent(false, pc, slope[1], slope[2]));
    }
    return TangentControl(s, r1, false, s.c, s.t[2], AddSeconds(s.t[2], -d));
}

// The cubic quaternion curve of the bracket at fraction u: its control
// points from the tangents, each on the side of its neighbour, then de
// Casteljau in four dimensions.
Quat CubicQuaternion(const RotationSpan& s, const Quat q[4], const YMathMatrix& r1, double u)
{
    const Quat slope[3] = {Slope(q[0], q[1], s.t[0], s.t[1]), Slope(q[1], q[2], s.t[1], s.t[2]),
                           Slope(q[2], q[3], s.t[2], s.t[3])};
    const double d = YTime(s.span).GetSecondDouble() / 3.0;
    Quat c1 = OutControl(s, q, slope, d, r1);
    Quat c2 = InControl(s, q, slope, d, r1);
    if (Dot(q[1], c1) < 0)
        c1 = Negated(c1);
    if (Dot(c2, c1) < 0)
        c2 = Negated(c2);
    Quat q2 = q[2];
    if (Dot(q2, c2) < 0)
        q2 = Negated(q2);
    const Quat a1 = Lerp(q[1], c1, u);
    const Quat a2 = Lerp(c1, c2, u);
    const Quat a3 = Lerp(c2, q2, u);
    const Quat b1 = Lerp(a1, a2, u);
    const Quat b2 = Lerp(a2, a3, u);
    return Lerp(b1, b2, u);
}

// The Euler angles of the relative turn p applied before r1.
void WriteEulerAngles(double out[3], const YRotationOrder& order, const YMathMatrix& r1, const Quat& p)
{
    YMathMatrix turned;
    QuaternionToMatrix(turned, p);
    YMathMatrix absolute;
    MatrixMult33(absolute, r1, turned); // the relative turn, then r1
    YMathVector3 angles;
    order.MatrixToEuler(angles, absolute);
    out[0] = angles.x;
    out[1] = angles.y;
    out[2] = angles.z;
}

// --- combination with the layer below, by layer type --------------------------------

// A curve's own value with the first value below: added or multiplied.
inline void CombineFirstValue(int layerType, double* value, double below)
{
    if (layerType == YFCurveNode::eLayerAdditive0 || layerType == YFCurveNode::eLayerAdditive)
        *value += below;
    else if (layerType == YFCurveNode::eLayerScaling)
        *value *= below;
}

// The first count channel values with the values below: added, or
// multiplied for a scaling layer.
inline void CombineChannelValues(int layerType, double* values, const double* below, int count)
{
    if (layerType == YFCurveNode::eLayerScaling) {
        for (int j = count - 1; j >= 0; --j)
            values[j] *= below[j];
    } else {
        for (int j = count - 1; j >= 0; --j)
            values[j] += below[j];
    }
}

// Three Euler angles turned after the angles below, in one rotation order.
void CombineRotations(const YRotationOrder& order, double values[3], const double below[3])
{
    const YMathMatrix own = OrderMatrix(order, values);
    const YMathMatrix lower = OrderMatrix(order, below);
    YMathMatrix combined;
    MatrixMult33(combined, own, lower); // the layer below first, then this node
    YMathVector3 angles;
    order.MatrixToEuler(angles, combined);
    values[0] = angles.x;
    values[1] = angles.y;
    values[2] = angles.z;
}

// A quaternion (x, y, z, w) times the one below.
void TurnQuaternion(double q[4], const double below[4])
{
    Quat turned(q[0], q[1], q[2], q[3]);
    QuaternionMultiply(turned, turned, Quat(below[0], below[1], below[2], below[3]));
    q[0] = turned.x;
    q[1] = turned.y;
    q[2] = turned.z;
    q[3] = turned.w;
}

// The XYZ Euler angles of a quaternion (x, y, z, w); the end of the three.
double* WriteQuaternionAngles(double* out, const double q[4])
{
    YMathMatrix m;
    QuaternionToMatrix(m, Quat(q[0], q[1], q[2], q[3]));
    YMathVector3 angles;
    MatrixToEulerXYZ(angles, m);
    out[0] = angles.x;
    out[1] = angles.y;
    out[2] = angles.z;
    return out + 3;
}

} // namespace

// ---------------------------------------------------------------------------
// Value counts

int YFCurveNode::HeldValueCount() const
{
    return mLayerType == eLayerQuaternion ? 3 : GetChildCount();
}

int YFCurveNode::HeldTotalSize() const
{
    const int size = (mFCurve ? 1 : 0) + HeldValueCount();
    return size <= kHeldTotalValues ? size : -1;
}

int YFCurveNode::GetValueCount() const
{
    // Every curve of the sub-tree (curves only, channels beyond a
    // rotation's three), one value a channel (a held total), three angles (a
    // rotation or quaternion node). One layer evaluated alone is cut to this
    // count (EvaluateLayer).
    int children = 0;
    for (const YFCurveNode* child : mChildren)
        if (child)
            children += child->GetValueCount();
    const int channels = mLayerType == eLayerQuaternion ? 3 : GetChildCount();
    const int angles = mLayerType == eLayerRotation && GetChildCount() >= 3 ? 3 : 0;
    return (mFCurve ? 1 : 0) + std::max({children, channels, angles});
}

// ---------------------------------------------------------------------------
// Evaluation

YTime YFCurveNode::WarpTime(YTime time, bool useCandidates)
{
    YFCurveNode* warp = GetTimeWarp();
    if (!warp)
        return time;
    yfcurvenode::ValueBuffer warped(warp->GetValueCount());
    int hint = 0;
    double* end = warp->EvaluateEx(warped.Data(), time, &hint, useCandidates);
    if (end == warped.Data())
        return time;
    YTime result;
    result.SetSecondDouble(warped.Data()[0]);
    return result;
}

double* YFCurveNode::WriteHeldTotal(double* values) const
{
    const int size = std::max(HeldTotalSize(), 0);
    return std::copy(HeldValues(), HeldValues() + size, values);
}

bool YFCurveNode::WritesOneValue() const
{
    // A curve without channels; a quaternion node answers three angles.
    return mFCurve && GetChildCount() == 0 && mLayerType != eLayerQuaternion;
}

bool YFCurveNode::CanHoldTotal() const
{
    // The held values are few: its curve's value first, then one a channel
    // (three angles for a quaternion node), each channel writing one. A node
    // with more, or whose channels write several values each (a transform),
    // holds nothing and leaves the totals to its channels, which hold their
    // own.
    if (HeldTotalSize() < 0)
        return false;
    if (mLayerType == eLayerQuaternion)
        return true;
    for (const YFCurveNode* child : mChildren)
        if (!child || !child->WritesOneValue())
            return false;
    return true;
}

void YFCurveNode::HoldTotal(const double* values, int written, YTime time)
{
    // Only what the held total answers again, value for value.
    if (written != HeldTotalSize() || !CanHoldTotal())
        return;
    mTotalCandidateMethod = eCandidateHeld;
    StoreHeld(values, written, time);
}

bool YFCurveNode::AnswersHeldTotal(YTime time) const
{
    if (mTotalCandidateMethod == eCandidateHeld && HeldTime() == time)
        return true;
    // The flag answers at any time, in the shape an evaluation writes.
    return GetFlag(eFlagHeldTotalAlways) && CanHoldTotal();
}

// Its steps are inlined into it (Y_ALWAYS_INLINE below): every node of a tree
// runs it at every evaluated time.
double* YFCurveNode::EvaluateEx(double* values, YTime time, int* hint, bool useCandidates)
{
    int localHint = 0;
    if (!hint)
        hint = &localHint;
    time = WarpTime(time, useCandidates);
    if (useCandidates && mLayerId == 0 && AnswersHeldTotal(time))
        return WriteHeldTotal(values);

    double* start = values;
    double* out = values;
    if (mFCurve)
        *out++ = useCandidates ? mFCurve->EvaluateCached(time, hint) : mFCurve->Evaluate(time, hint);
    double* channels = out;

    // The top of a quaternion chain gathers its channels' quaternion, turns
    // it by the layers below and writes it as three angles.
    const bool quaternionTop = mLayerType == eLayerQuaternion && mLayerId == 0;
    double quaternion[4] = {0.0, 0.0, 0.0, 1.0}; // x, y, z, w
    if (quaternionTop)
        EvaluateQuaternion(quaternion, time, hint, useCandidates);
    else
        out = EvaluateChannels(out, time, hint, useCandidates);
    if (Layer())
        CombineWithLayerBelow(start, static_cast<int>(out - start), time, useCandidates,
                              quaternionTop ? quaternion : nullptr);
    if (quaternionTop)
        out = WriteQuaternionAngles(channels, quaternion);

    if (useCandidates && mLayerId == 0)
        HoldTotal(start, static_cast<int>(out - start), time);
    return out;
}

int YFCurveNode::GetPlainCurves(YFCurve** curves, int room) const
{
    // What EvaluateEx does besides reading curves: warping the time,
    // combining layers, gathering a quaternion.
    const auto plain = [](const YFCurveNode& node) {
        return !node.GetTimeWarp() && !node.Layer() && node.GetLayerType() != eLayerQuaternion;
    };
    if (!plain(*this) || (GetLayerType() == eLayerRotation && GetQuaternionInterpolation()))
        return -1;
    int count = 0;
    const auto read = [&](YFCurve* curve) {
        if (!curve)
            return true;
        if (count == room)
            return false;
        curves[count++] = curve;
        return true;
    };
    if (!read(mFCurve.get()))
        return -1;
    // A rotation reads its first three channels only.
    const size_t channels = GetLayerType() == eLayerRotation ? std::min<size_t>(mChildren.size(), 3) : mChildren.size();
    for (size_t i = 0; i < channels; ++i) {
        const YFCurveNode* child = mChildren[i];
        if (!child)
            continue;
        if (!plain(*child) || !child->mChildren.empty() || !read(child->mFCurve.get()))
            return -1;
    }
    return count;
}

Y_ALWAYS_INLINE void YFCurveNode::EvaluateQuaternion(double quaternion[4], YTime time, int* hint, bool useCandidates)
{
    // The channels write over the identity, with room for all they write.
    int room = 4;
    for (const YFCurveNode* child : mChildren)
        if (child)
            room += child->GetValueCount();
    yfcurvenode::ValueBuffer buffer(room);
    double* q = buffer.Data();
    std::copy(quaternion, quaternion + 4, q);
    double* end = q;
    for (YFCurveNode* child : mChildren)
        if (child)
            end = child->EvaluateEx(end, time, hint, useCandidates);
    std::copy(q, q + 4, quaternion);
}

Y_ALWAYS_INLINE double* YFCurveNode::EvaluateChannels(double* out, YTime time, int* hint, bool useCandidates)
{
    if (mLayerType == eLayerRotation)
        return EvaluateRotation(out, time, hint, useCandidates);
    for (YFCurveNode* child : mChildren)
        if (child)
            out = child->EvaluateEx(out, time, hint, useCandidates);
    return out;
}

Y_ALWAYS_INLINE void YFCurveNode::CombineWithLayerBelow(double* values, int written, YTime time, bool useCandidates,
                                        double* quaternion)
{
    yfcurvenode::ValueBuffer below(Layer()->GetValueCount());
    double* layer = below.Data();
    int layerHint = 0;
    const int layerCount = static_cast<int>(Layer()->EvaluateEx(layer, time, &layerHint, useCandidates) - layer);
    if (mFCurve) {
        // A curve combines its own value with the first value below.
        if (layerCount > 0)
            CombineFirstValue(mLayerType, values, layer[0]);
        return;
    }
    switch (mLayerType) {
    case eLayerAdditive0:
    case eLayerAdditive:
    case eLayerScaling:
        CombineChannelValues(mLayerType, values, layer, std::min({Layer()->GetChildCount(), written, layerCount}));
        break;
    case eLayerRotation:
        if (written >= 3 && layerCount >= 3)
            CombineRotations(YRotationOrder(GetRotationOrder()), values, layer);
        break;
    case eLayerQuaternion:
        if (layerCount >= 4) {
            if (quaternion)
                TurnQuaternion(quaternion, layer);
            else if (written >= 4)
                TurnQuaternion(values, layer);
        }
        break;
    default:
        break;
    }
}

double* YFCurveNode::EvaluateRotation(double* values, YTime time, int* hint, bool useCandidates)
{
    int localHint = 0;
    if (!hint)
        hint = &localHint;
    double angles[3];
    if (GetQuaternionInterpolation() && RotationByQuaternions(angles, time, hint, useCandidates)) {
        values[0] = angles[0];
        values[1] = angles[1];
        values[2] = angles[2];
        if (useCandidates) {
            for (int i = 0; i < 3; ++i) {
                YFCurveNode* channel = mChildren[i];
                channel->mFCurve->ClearCache();
                if (mLayerId == 0)
                    channel->HoldTotal(&angles[i], 1, time);
            }
        }
        return values + 3;
    }
    const int count = std::min(GetChildCount(), 3);
    for (int i = 0; i < count; ++i)
        if (mChildren[i])
            values = mChildren[i]->EvaluateEx(values, time, hint, useCandidates);
    return values;
}

bool YFCurveNode::RotationByQuaternions(double out[3], YTime time, int* hint, bool /*useCandidates*/)
{
    if (GetChildCount() < 3)
        return false;
    RotationSpan s;
    for (int i = 0; i < 3; ++i) {
        s.curve[i] = mChildren[i] ? mChildren[i]->mFCurve.get() : nullptr;
        if (!s.curve[i])
            return false;
    }
    const YFCurve& cx = *s.curve[0];
    if (cx.KeyGetCount() <= 1)
        return false;
    const int usableKeys = std::min(mChildren[0]->KeyGetCount(false), cx.KeyGetCount());
    if (!LocateRotationSpan(s, time, hint, usableKeys))
        return false;
    const YRotationOrder order(GetRotationOrder());
    YMathMatrix r1;
    Quat q[4];
    RelativeQuaternions(s, order, r1, q);
    const double u = s.k[0] - s.f[0];
    const Quat p = cx.KeyGetInterpolation(s.f[0]) != YFCurveKey::eInterpolationCubic ? Lerp(q[1], q[2], u)
                                                                                    : CubicQuaternion(s, q, r1, u);
    WriteEulerAngles(out, order, r1, p);
    return true;
}

double* YFCurveNode::EvaluateFCurves(double* values, YTime time, int* hint)
{
    int localHint = 0;
    if (!hint)
        hint = &localHint;
    if (mFCurve)
        *values++ = mFCurve->Evaluate(time, hint);
    for (YFCurveNode* child : mChildren)
        if (child)
            values = child->EvaluateFCurves(values, time, hint);
    return values;
}

double* YFCurveNode::EvaluateLayerImpl(double* values, YTime time, int layerId, int* hint, bool cached)
{
    int localHint = 0;
    if (!hint)
        hint = &localHint;
    YFCurveNode* node = FindLayer(GetEffectiveLayerId(layerId));
    if (!node)
        return values;
    if (node != this) {
        // A layer need not have its base's shape (a file can make it wider):
        // it answers no more values than the base writes.
        const int room = GetValueCount();
        const int wanted = node->GetValueCount();
        if (wanted > room) {
            yfcurvenode::ValueBuffer wide(wanted);
            const double* end = node->EvaluateLayerValues(wide.Data(), time, layerId, hint, cached);
            const int written = std::min(static_cast<int>(end - wide.Data()), room);
            return std::copy(wide.Data(), wide.Data() + written, values);
        }
    }
    return node->EvaluateLayerValues(values, time, layerId, hint, cached);
}

double* YFCurveNode::EvaluateLayerValues(double* values, YTime time, int layerId, int* hint, bool cached)
{
    if (mFCurve)
        *values++ = cached ? mFCurve->EvaluateCached(time, hint) : mFCurve->Evaluate(time, hint);
    if (mLayerType == eLayerRotation)
        return EvaluateRotation(values, time, hint, cached);
    for (YFCurveNode* child : mChildren)
        if (child)
            values = child->EvaluateLayerImpl(values, time, layerId, hint, cached);
    return values;
}

double* YFCurveNode::EvaluateLayer(double* values, YTime time, int layerId, int* hint)
{
    return EvaluateLayerImpl(values, time, layerId, hint, false);
}

double* YFCurveNode::EvaluateLayerCached(double* values, YTime time, int layerId, int* hint)
{
    return EvaluateLayerImpl(values, time, layerId, hint, true);
}
