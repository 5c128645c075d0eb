#include "animation/filters/YFCurveFilterConstantKeyReducer.h"

#include <cstring>

#include "animation/YFCurveNode.h"
#include "animation/filters/YFCurveKeySequence.h"

namespace {

const char* const kMessages[] = {"No key", "Left unchanged"};

bool NameIs(const char* name, const char* a, const char* b)
{
    return name && (std::strcmp(name, a) == 0 || std::strcmp(name, b) == 0);
}

// The band test over any key sequence (the curve itself, or the sequence a
// reduction is working on); plainAuto answers for cubic keys.
template <class Keys, class PlainAuto>
bool WithinBand(const Keys& keys, PlainAuto plainAuto, int a, int first, int last, float low, float high)
{
    if (keys(a).IsCubic() && !plainAuto(a))
        return false;
    for (int k = a + 2; k >= a - 2; --k) {
        if (k < first || k > last)
            continue;
        const float v = keys(k).GetValue();
        if (!(low <= v && v <= high))
            return false;
    }
    return true;
}

} // namespace

YFCurveFilterConstantKeyReducer::YFCurveFilterConstantKeyReducer()
    : YFCurveFilter("Constant Key Reducer", kMessages, 2)
{
    Reset();
}

void YFCurveFilterConstantKeyReducer::Reset()
{
    mValueThreshold = kDefaultThreshold;
    mTranslationThreshold = kDefaultThreshold;
    mRotationThreshold = kDefaultThreshold;
    mScalingThreshold = kDefaultScalingThreshold;
    mOtherThreshold = kDefaultThreshold;
    mKeepOneKey = false;
    YFCurveFilter::Reset();
}

bool YFCurveFilterConstantKeyReducer::KeyIsWithinBand(const YFCurve& curve, int index, int first, int last, float low,
                                                      float high)
{
    return WithinBand([&](int k) -> const YFCurveKey& { return curve.GetKey(k); },
                      [&](int k) { return curve.KeyIsPlainAuto(k); }, index, first, last, low, high);
}

double YFCurveFilterConstantKeyReducer::ChooseThreshold(const char* name, const char* parentName) const
{
    if (mValueThreshold != kDefaultThreshold)
        return mValueThreshold;
    const char* parent = parentName ? parentName : "";
    if (NameIs(name, "R", "Lcl Rotation") || NameIs(parent, "R", "Lcl Rotation"))
        return mRotationThreshold;
    if (NameIs(name, "S", "Lcl Scaling") || NameIs(parent, "S", "Lcl Scaling"))
        return mScalingThreshold;
    if (NameIs(name, "T", "Lcl Translation") || NameIs(parent, "T", "Lcl Translation"))
        return mTranslationThreshold;
    return mOtherThreshold;
}

bool YFCurveFilterConstantKeyReducer::Apply(YFCurve** curves, int count)
{
    return Guarded([&] { return ApplyCurvesDefault(curves, count); });
}

bool YFCurveFilterConstantKeyReducer::Apply(YFCurveNode& node, bool recursive)
{
    return Guarded([&] { return ReduceNode(node, recursive); });
}

bool YFCurveFilterConstantKeyReducer::Apply(YFCurve& curve)
{
    return Guarded([&] { return ReduceCurve(curve); });
}

bool YFCurveFilterConstantKeyReducer::ReduceNode(YFCurveNode& node, bool recursive)
{
    // Every Apply it makes is guarded: nothing throws past the threshold's
    // restoring.
    const double saved = mValueThreshold;
    const YFCurveNode* parent = node.GetParent();
    // Children choose again, from the value their parent chose.
    mValueThreshold = ChooseThreshold(node.GetName(), parent ? parent->GetName() : "");
    const bool result = ApplyNodeDefault(node, recursive);
    mValueThreshold = saved;
    return result;
}

bool YFCurveFilterConstantKeyReducer::ReduceCurve(YFCurve& curve)
{
    if (curve.KeyGetCount() == 0) {
        Fail(0, "ConstantKeyReducer, No key to be filtered.");
        return false;
    }
    const int first = GetStartKey(curve);
    int last = GetStopKey(curve) - 1;
    // Runs go from the top down; the keys still in place below a removed run
    // keep their indices, so the scan reads the sequence as it stands.
    YFCurveKeySequence keys(curve);
    auto key = [&](int k) -> const YFCurveKey& { return keys.Key(k); };
    // The scan index stays below the keys moved aside, so the curve still
    // holds every key the plain-auto test reads.
    auto plainAuto = [&](int k) { return curve.KeyIsPlainAuto(k); };
    int i = last;
    while (i >= first) {
        const double v = keys.Key(i).GetValue();
        const float low = static_cast<float>(v - mValueThreshold);
        const float high = static_cast<float>(v + mValueThreshold);
        int n = 0, d = i;
        while (i >= first) {
            const bool pass = WithinBand(key, plainAuto, i, first, last, low, high);
            if (pass) {
                d = i;
                ++n;
            }
            --i;
            if (!pass)
                break;
        }
        if (n == 0)
            continue;
        if (n != keys.GetCount()) {
            keys.Remove(d, d + n - 1);
        } else if (mKeepOneKey) {
            static_cast<void>(curve.KeyRemove(first + 1, last)); // a valid range of keys: removed
        } else {
            // Every key is removable: the curve keeps their value without keys.
            const float value = curve.KeyGetValue(0);
            curve.KeyClear();
            curve.SetValue(value);
        }
        last -= n;
    }
    keys.Commit();
    return true;
}
