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

bool YFCurveFilterGimbleKiller::ApplyRotation(YFCurve* const curves[3], int orderCode)
{
    if (curves[0]->KeyGetCount() == 0) {
        GetError().SetLastErrorID(0);
        return false;
    }
    // The walk reads the three curves key index by key index. With
    // synchronize keys set it walks copies that share their key times over
    // all time, so that an index names one time on all three even where the
    // curves' keys differ outside the span; only the span's keys go back.
    YFCurve* walk[3] = {curves[0], curves[1], curves[2]};
    std::unique_ptr<YFCurve> copies[3];
    YFCurveFilterKeySync sync;
    if (mSynchronizeKeys && sync.NeedApply(walk, 3)) {
        for (int c = 0; c < 3; ++c) {
            copies[c].reset(curves[c]->Clone(MinusInfinity(), PlusInfinity()));
            walk[c] = copies[c].get();
        }
        if (!sync.Apply(walk, 3)) {
            GetError().SetLastErrorID(1);
            return false;
        }
    }
    YFCurve& x = *walk[0];
    const int count = x.KeyGetCount();
    const int first = GetStartKey(x);
    // Curves left as they are must have the x curve's key times from the
    // first key walked on.
    for (int c = 1; c < 3; ++c) {
        bool matched = walk[c]->KeyGetCount() >= count;
        for (int k = first; matched && k < count; ++k)
            matched = walk[c]->KeyGetTime(k) == x.KeyGetTime(k);
        if (!matched) {
            GetError().SetLastErrorID(1);
            return false;
        }
    }
    const Order order{orderCode};
    auto triple = [&](int k) {
        return YMathVector3(walk[0]->KeyGetValue(k), walk[1]->KeyGetValue(k), walk[2]->KeyGetValue(k));
    };

    // The new keys start with key `first`, copied whole; the keys before it
    // stay as they are.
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
            if (Distance2(next, previous) < kLargeJump || v - u < kMinimumGap)
                break;
            // The rotation from the previous orientation to the next, taken
            // in part: the fraction halves until the step is small enough.
            YMathMatrix b, d, g, c;
            order.ToMatrix(b, previous);
            MatrixMultiply33(d, b, a);
            YMathQuaternion q;
            QuaternionFromMatrix(q, d);
            double f = 0.5, t;
            YMathVector3 e;
            for (;;) {
                t = (1.0 - f) * u + f * v;
                const YMathQuaternion part(f * q.x, f * q.y, f * q.z, 1.0 - f + f * q.w);
                QuaternionToMatrix(g, part);
                MatrixMult33(c, b, g); // the part of the rotation, then the previous orientation
                e = order.Unroll(order.ToEuler(c), previous);
                if (!(Distance2(e, previous) >= kLargeJump && t - u >= kMinimumGap))
                    break;
                f *= 0.5;
            }
            out.Add(t, e);
            previous = e;
            u = t;
        }
        out.Add(x.KeyGetTime(k), next);
        previous = next;
        u = v;
    }

    std::unique_ptr<YFCurve> made[3];
    YFCurve* result[3];
    for (int c = 0; c < 3; ++c) {
        made[c].reset(YFCurve::Create());
        made[c]->CopyFrom(*curves[c], false);
        const int n = static_cast<int>(out.keys[c].size());
        made[c]->ReserveKeys(n);
        if (made[c]->GetCapacity() < n) {
            made[c]->KeySetCount(0);
            GetError().SetLastErrorID(1);
            return false;
        }
        for (int i = 0; i < n; ++i)
            made[c]->GetKey(i) = out.keys[c][static_cast<size_t>(i)];
        made[c]->KeySetCount(n);
        result[c] = made[c].get();
    }
    ReplaceRotationKeys(curves, result, GetStartTime(), GetStopTime(), orderCode, false, true);
    return true;
}
