// Removes keys that do not change a curve.
//
// A key goes when it and every key within two places of it (inside the
// filter's span) lie within a band of +-threshold around the value of the
// highest key of its run; cubic keys qualify only as plain auto keys. So a
// plateau between two changes keeps two keys at each end, and a curve that
// is flat everywhere loses every key and keeps the value as its no-key
// value (or keeps its first key, with keep one key set).
//
// The curve form reads the value threshold. The channel thresholds
// (translation, rotation, scaling, other) are chosen by the tree form from
// the channel names while the value threshold holds its default.
#pragma once

#include "animation/filters/YFCurveFilter.h"

class YFCurveFilterConstantKeyReducer : public YFCurveFilter {
public:
    // The default of every threshold but scaling's.
    static constexpr double kDefaultThreshold = 0.009;
    static constexpr double kDefaultScalingThreshold = 0.004;

    YFCurveFilterConstantKeyReducer();

    using YFCurveFilter::Apply;
    // Running out of memory: false with code 1 (the table's text), the
    // curve as it was (the only memory is asked for before a key moves).
    bool Apply(YFCurve& curve) override;
    bool Apply(YFCurve** curves, int count) override;
    // Each node of the tree is reduced with the threshold its channel
    // chooses (ChooseThreshold of the node's and its parent's names); the
    // value threshold is back to its own value afterwards.
    bool Apply(YFCurveNode& node, bool recursive) override;
    void Reset() override;

    double GetValueThreshold() const { return mValueThreshold; }
    void SetValueThreshold(double v) { mValueThreshold = v; }
    double GetTranslationThreshold() const { return mTranslationThreshold; }
    void SetTranslationThreshold(double v) { mTranslationThreshold = v; }
    double GetRotationThreshold() const { return mRotationThreshold; }
    void SetRotationThreshold(double v) { mRotationThreshold = v; }
    double GetScalingThreshold() const { return mScalingThreshold; }
    void SetScalingThreshold(double v) { mScalingThreshold = v; }
    double GetOtherThreshold() const { return mOtherThreshold; }
    void SetOtherThreshold(double v) { mOtherThreshold = v; }
    bool GetKeepOneKey() const { return mKeepOneKey; }
    void SetKeepOneKey(bool on) { mKeepOneKey = on; }

    // Whether key `index` may go: a cubic key must be plain auto, and the
    // values of the keys from index - 2 to index + 2 that lie in [first,
    // last] must lie in [low, high].
    static bool KeyIsWithinBand(const YFCurve& curve, int index, int first, int last, float low, float high);

    // The threshold a channel of that name, under a parent of that name,
    // is reduced with (the value threshold unless it holds its default).
    double ChooseThreshold(const char* name, const char* parentName) const;

private:
    bool ReduceCurve(YFCurve& curve);
    bool ReduceNode(YFCurveNode& node, bool recursive);

    double mValueThreshold;
    double mTranslationThreshold;
    double mRotationThreshold;
    double mScalingThreshold;
    double mOtherThreshold;
    bool mKeepOneKey;
};
