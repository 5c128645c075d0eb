// Replaces the keys of a curve inside the span by as few cubic keys as keep
// it within a precision of every value the curve had at its keys.
//
// The fit starts from the span's two end keys and inserts, segment by
// segment, the source key the fit misses most (with that key's slopes:
// a user key, or a break key where its two sides differ) until no key in the
// segment is missed by more than the precision. Each segment of the fit
// depends only on its two end keys, so segments are refined one at a time
// from a work list, never by recursion as deep as the curve is long.
//
// A fit that spans every key of the curve is written over the curve's own
// keys as it is made (a kept key never lands past its source key, nor on a
// key still to be read). The progress hook (YFCurveFilter::Progress) gets
// the source indices of finished segments; while it runs, the curve's first
// keys may already be the fit's, so a hook that reads the curve reads those.
// A hook that edits the curve (its selection too) ends the fit: Apply is
// false and the curve is as the hook left it, the fit's keys written so far
// included.
//
// Running out of memory leaves the curve as it was: everything the fit
// needs is taken before its first key is written over.
#pragma once

#include "animation/filters/YFCurveFilter.h"

class YFCurveFilterKeyReducer : public YFCurveFilter {
public:
    YFCurveFilterKeyReducer();

    using YFCurveFilter::Apply;
    // False with code 1 (the curve unchanged) for fewer than two keys, keys
    // out of time order (equal neighbouring times are in order) or an empty
    // span.
    bool Apply(YFCurve& curve) override;
    // Each curve alone; then, with synchronize keys set and two curves or
    // more, the curves get common key times. Running out of memory: false
    // with code 1; the curves before the one that ran out are reduced, it
    // and the ones after it are as they were, and nothing is synchronised.
    // Running out while synchronising leaves every curve reduced, the ones
    // before the one being synchronised with the common key times.
    bool Apply(YFCurve** curves, int count) override;
    // The tree form; then, with synchronize keys set and more than one
    // child, the children's curves get common key times. Running out of
    // memory as in the array form (the curves in the tree form's order).
    bool Apply(YFCurveNode& node, bool recursive) override;
    void Reset() override;

    double GetPrecision() const { return mPrecision; }
    void SetPrecision(double precision) { mPrecision = precision; }
    bool GetSynchronizeKeys() const { return mSynchronizeKeys; }
    void SetSynchronizeKeys(bool on) { mSynchronizeKeys = on; }

private:
    // Apply without the catch of an allocation failure.
    bool ReduceCurve(YFCurve& curve);
    template <class Reduce, class Synchronize>
    bool ReduceThenSynchronize(bool several, Reduce reduce, Synchronize synchronize);
    // Fits source keys a to b into `fit`, which may be the source itself
    // (the fit then takes the place of all its keys). False when the fit's
    // keys find no room (the curve stays as it is), and when the progress
    // hook edits the source (the fit stops there, reading and writing no
    // further). Memory is asked for only before the first key is written:
    // std::bad_alloc then leaves the curve as it was.
    [[nodiscard]] bool Fit(YFCurve& source, YFCurve& fit, int a, int b);

    double mPrecision = 1.0;
    int mDepth = 0; // segments being refined inside each other
    bool mSynchronizeKeys = false;
};
