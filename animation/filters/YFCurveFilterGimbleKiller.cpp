#include "animation/filters/YFCurveFilterGimbleKiller.h"

#include <memory>
#include <vector>

#include "animation/YFCurveNode.h"
#include "animation/filters/YFCurveFilterKeySync.h"
#include "animation/filters/YFCurveFilterRotation.h"
#include "kernel/YMatrix.h"
#include "kernel/YRotation.h"

namespace {

const char* const kMessages[] = {"No key", "Left unchanged", "Not 3 curve", "Not rotation node"};

constexpr float kOneThird = 1.0f / 3.0f;

double Distance2(const YMathVector3& a, const YMathVector3& b)
{
    const double x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// Conversions in the channel's rotation order.
struct Order {
    int code;
    void ToMatrix(YMathMatrix& m, const YMathVector3& e) const
    {
        if (code == kYRotationOrderXYZ)
            MatrixSetRotation(m, e);
        else
            YRotationOrder(code).EulerToMatrix(m, e);
    }
    YMathVector3 ToEuler(const YMathMatrix& m) const
    {
        YMathVector3 e;
        if (code == kYRotationOrderXYZ)
            MatrixToEulerXYZ(e, m);
        else
            YRotationOrder(code).MatrixToEuler(e, m);
        return e;
    }
    YMathVector3 Unroll(const YMathVector3& v, const YMathVector3& previous) const
    {
        return UnrollTriple(v, previous, code);
    }
};

// The keys written, per channel, in time order.
struct Channels {
    std::vector<YFCurveKey> keys[3];
    void Add(double seconds, const YMathVector3& v)
    {
        YTime t;
        t.SetSecondDouble(seconds);
        Add(t, v);
    }
    void Add(YTime t, const YMathVector3& v)
    {
        const double value[3] = {v.x, v.y, v.z};
        for (int c = 0; c < 3; ++c) {
            YFCurveKey k;
            k.Set(t, static_cast<float>(value[c]), YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentAuto, 0.0f,
                  0.0f, YFCurveKey::eWeightedNone, kOneThird, kOneThird, 0.0f, 0.0f);
            keys[c].push_back(k);
        }
    }
};

using Killer = YFCurveFilterGimbleKiller;

// True when curves 1 and 2 have the x curve's key times from key first on.
bool SameKeyTimes(YFCurve* const walk[3], int first, int count)
{
    const YFCurve& x = *walk[0];
    for (int c = 1; c < 3; ++c) {
        bool matched = walk[c]->KeyGetCount() >= count;
        for (int k = first; matched && k < count; ++k)
            matched = walk[c]->KeyGetTime(k) == x.KeyGetTime(k);
        if (!matched)
            return false;
    }
    return true;
}

// One key between previous (at u seconds) and the orientation a (at v): a
// part of the rotation from the one to the other, the fraction halving from
// one half until the step is small enough or the time too close to u. Its
// angles, and its time into t.
YMathVector3 PartTurn(const Order& order, const YMathVector3& previous, const YMathMatrix& a, double u, double v,
                      double& t)
{
    YMathMatrix b, d, g, c;
    order.ToMatrix(b, previous);
    MatrixMultiply33(d, b, a);
    YMathQuaternion q;
    QuaternionFromMatrix(q, d);
    double f = 0.5;
    YMathVector3 e;
    for (;;) {
        t = (1.0 - f) * u + f * v;
        const YMathQuaternion part(f * q.x, f * q.y, f * q.z, 1.0 - f + f * q.w);
        QuaternionToMatrix(g, part);
        MatrixMult33(c, b, g); // the part of the rotation, then the previous orientation
        e = order.Unroll(order.ToEuler(c), previous);
        if (!(Distance2(e, previous) >= Killer::kLargeJump && t - u >= Killer::kMinimumGap))
            return e;
        f *= 0.5;
    }
}

// The keys from key first on, each brought next to the one before it, with
// keys put in between where the angles still jump. Key first is copied
// whole.
Channels KeysWithoutJumps(YFCurve* const walk[3], int first, int count, const Order& order)
{
    const YFCurve& x = *walk[0];
    auto triple = [&](int k) {
        return YMathVector3(walk[0]->KeyGetValue(k), walk[1]->KeyGetValue(k), walk[2]->KeyGetValue(k));
    };
    Channels out;
    for (int c = 0; c < 3; ++c) {
        out.keys[c].reserve(static_cast<size_t>(count - first));
        out.keys[c].push_back(walk[c]->GetKey(first));
    }
    YMathVector3 previous = triple(first);
    double u = x.KeyGetTime(first).GetSecondDouble();
    for (int k = first + 1; k < count; ++k) {
        YMathVector3 next = triple(k);
        const double v = x.KeyGetTime(k).GetSecondDouble();
        YMathMatrix a;
        order.ToMatrix(a, next);
        for (;;) {
            next = order.Unroll(next, previous);
            if (Distance2(next, previous) < Killer::kLargeJump || v - u < Killer::kMinimumGap)
                break;
            double t;
            const YMathVector3 e = PartTurn(order, previous, a, u, v, t);
            out.Add(t, e);
            previous = e;
            u = t;
        }
        out.Add(x.KeyGetTime(k), next);
        previous = next;
        u = v;
    }
    return out;
}

// The curves the walk reads (walk: the curves themselves until then). The
// walk reads the three curves key index by key index. With synchronize set
// it walks copies that share their key times over all time, so that an
// index names one time on all three even where the curves' keys differ
// outside the span; only the span's keys go back. False when the copies
// cannot be synchronized; std::bad_alloc when memory ran out for it.
bool SynchronizeWalk(bool synchronize, YFCurve* const curves[3], YFCurve* walk[3], std::unique_ptr<YFCurve> copies[3])
{
    YFCurveFilterKeySync sync;
    if (!synchronize || !sync.NeedApply(walk, 3))
        return true;
    for (int c = 0; c < 3; ++c) {
        copies[c].reset(curves[c]->Clone(YFCurveFilter::MinusInfinity(), YFCurveFilter::PlusInfinity()));
        walk[c] = copies[c].get();
    }
    const bool synchronized = sync.Apply(walk, 3);
    if (sync.RanOutOfMemory())
        throw std::bad_alloc();
    return synchronized;
}

// A new curve with the settings of curve and the keys; null when the
// memory for them cannot be had.
std::unique_ptr<YFCurve> CurveOfKeys(const YFCurve& curve, const std::vector<YFCurveKey>& keys)
{
    std::unique_ptr<YFCurve> made(YFCurve::Create());
    made->CopyFrom(curve, false);
    const int n = static_cast<int>(keys.size());
    made->ReserveKeys(n);
    if (made->KeyGetRoom() < n) {
        made->KeySetCount(0);
        return nullptr;
    }
    for (int i = 0; i < n; ++i)
        made->GetKey(i) = keys[static_cast<size_t>(i)];
    made->KeySetCount(n);
    return made;
}

} // namespace

YFCurveFilterGimbleKiller::YFCurveFilterGimbleKiller()
    : YFCurveFilter("Gimble Killer", kMessages, 4)
{
    Reset();
}

void YFCurveFilterGimbleKiller::Reset()
{
    mSynchronizeKeys = true;
    YFCurveFilter::Reset();
}

bool YFCurveFilterGimbleKiller::Apply(YFCurve&)
{
    GetError().SetLastErrorID(2);
    return false;
}

bool YFCurveFilterGimbleKiller::Apply(YFCurve** curves, int count)
{
    if (count != 3) {
        Fail(2, "Need 3 YFCurve to apply a gimble killer filter.");
        return false;
    }
    return ApplyRotation(curves, kYRotationOrderXYZ);
}

bool YFCurveFilterGimbleKiller::Apply(YFCurveNode& node, bool)
{
    if (node.GetChildCount() != 3) {
        Fail(2, "Gimble Killer. ioCurveNode does not have 3 childs.");
        return false;
    }
    if (node.GetLayerType() != YFCurveNode::eLayerRotation) {
        Fail(3, "Gimble Killer. Not a Rotation node!");
        return false;
    }
    YFCurve* curves[3];
    const char* const names[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        YFCurveNode* channel = node.Find(names[i]);
        curves[i] = channel ? channel->GetFCurve() : nullptr;
        if (!curves[i]) {
            Fail(3, "Gimble Killer. Not a Rotation node!");
            return false;
        }
    }
    return ApplyRotation(curves, node.GetRotationOrder());
}

bool YFCurveFilterGimbleKiller::ApplyRotation(YFCurve* const curves[3], int order)
{
    return Guarded([&] { return KillJumps(curves, order); });
}

bool YFCurveFilterGimbleKiller::KillJumps(YFCurve* const curves[3], int orderCode)
{
    if (curves[0]->KeyGetCount() == 0) {
        GetError().SetLastErrorID(0);
        return false;
    }
    YFCurve* walk[3] = {curves[0], curves[1], curves[2]};
    std::unique_ptr<YFCurve> copies[3];
    if (!SynchronizeWalk(mSynchronizeKeys, curves, walk, copies)) {
        GetError().SetLastErrorID(1);
        return false;
    }
    const int count = walk[0]->KeyGetCount();
    const int first = GetStartKey(*walk[0]);
    // Curves left as they are must have the x curve's key times from the
    // first key walked on.
    if (!SameKeyTimes(walk, first, count)) {
        GetError().SetLastErrorID(1);
        return false;
    }
    // The new keys start with key `first`; the keys before it stay as they
    // are.
    const Channels out = KeysWithoutJumps(walk, first, count, Order{orderCode});
    std::unique_ptr<YFCurve> made[3];
    YFCurve* result[3];
    for (int c = 0; c < 3; ++c) {
        made[c] = CurveOfKeys(*curves[c], out.keys[c]);
        if (!made[c]) {
            GetError().SetLastErrorID(1);
            return false;
        }
        result[c] = made[c].get();
    }
    ReplaceRotationKeys(curves, result, GetStartTime(), GetStopTime(), orderCode, false, true);
    return true;
}
