// The NURBS surface node attribute.
//
// YMoxNurb keeps its control points as a grid of U count x V count points
// in the geometry base, U varying fastest (point (u, v) has index
// v * U count + u), and per direction an order (degree + 1), a form
// (periodic, closed or open), a knot vector and one multiplicity per
// control point. Display steps, the surface display mode and two flags that
// ask the writers to transpose the surface before writing complete it.
// Clusters, shapes and pivot come from YMoxGeometry.
//
// A direction's knot count follows from its order, count and form: count +
// order when open (form 2, or any form other than 0 and 1), count + 2 *
// order - 1 when periodic or closed. The knot vectors always have that
// length once the control points are initialised: changing an order
// resizes them (new knots 0), and the reader fills them through the sized
// setters, which refuse an array of any other length. Counts and orders
// come from files: negative values, a knot count below 0, an order above
// kMaxOrder and a U x V count or knot count above kMaxGeometryItemCount
// (geometry/YGeometryLimits.h) are refused with eParameterOutOfRange,
// nothing changed (also when memory runs out for counts within them, which
// throws std::bad_alloc on, as YMoxGeometryBase says).
//
// The object manager makes and deletes nurbs (YMoxObjectManager::CreateNurb).
// A copy owns its own arrays; copying a nurb onto itself changes nothing.
#pragma once

#include <vector>

#include "geometry/YMoxGeometry.h"

class YMoxNurb : public YMoxGeometry {
public:
    // Forms as the native file names them.
    enum EForm : int { ePeriodic = 0, eClosed = 1, eOpen = 2 };
    // The largest order accepted; no surface of this system comes near it.
    static constexpr int kMaxOrder = 1024;

    explicit YMoxNurb(YMoxObjectManager* manager);
    ~YMoxNurb() override;

    int GetAttributeType() const override { return eMoxAttributeNurb; }
    // "Nurb"; the type flags are the base's empty list.
    YString GetTypeName() const override;

    // "Periodic", "Closed", "Open"; null for any other form.
    static const char* GetFormText(int form);

    // Frees the knot and multiplicity arrays; orders, counts and steps 0,
    // forms open, surface display 4, flip flags off. Control points,
    // layers, clusters and shapes stay.
    void Reset();

    // Stores the orders; once the control points are initialised, the knot
    // vectors are resized to the new knot counts. False (nothing changed)
    // for an order below 0 or above kMaxOrder, or one that would give an
    // initialised direction a knot count below 0.
    [[nodiscard]] bool SetOrder(int uOrder, int vOrder);
    void SetStep(int uStep, int vStep);
    void SetSurfaceMode(int mode) { mSurfaceDisplay = mode; }

    // U count x V count control points (0, 0, 0, 0), the counts and forms
    // stored, knot vectors of the knot counts (0) and multiplicities of the
    // counts (1). False (nothing changed) for a negative count, a U x V
    // count or knot count above kMaxGeometryItemCount, or a knot count
    // below 0.
    [[nodiscard]] bool InitControlPoints(int uCount, int uForm, int vCount, int vForm);

    // The knot count rule from the current order, count and form.
    int GetUKnotCount() const { return KnotCount(mUCount, mUOrder, mUForm); }
    int GetVKnotCount() const { return KnotCount(mVCount, mVOrder, mVForm); }
    // The arrays, for reads and writes within their knot count, respectively
    // count; null while empty (before InitControlPoints).
    double* GetUKnotVector() { return DataOf(mUKnots); }
    double* GetVKnotVector() { return DataOf(mVKnots); }
    const double* GetUKnotVector() const { return DataOf(mUKnots); }
    const double* GetVKnotVector() const { return DataOf(mVKnots); }
    int* GetUMultiplicityVector() { return DataOf(mUMultiplicities); }
    int* GetVMultiplicityVector() { return DataOf(mVMultiplicities); }
    const int* GetUMultiplicityVector() const { return DataOf(mUMultiplicities); }
    const int* GetVMultiplicityVector() const { return DataOf(mVMultiplicities); }
    // The reader's setters: the array becomes the count values. False
    // (nothing changed) with eParameterOutOfRange when count is not the
    // knot count (knots) or the control-point count (multiplicities) of
    // the direction, or the control points are not initialised; with
    // eParameterNull for a null array and a positive count.
    [[nodiscard]] bool SetUKnotVector(const double* knots, int count);
    [[nodiscard]] bool SetVKnotVector(const double* knots, int count);
    [[nodiscard]] bool SetUMultiplicityVector(const int* multiplicities, int count);
    [[nodiscard]] bool SetVMultiplicityVector(const int* multiplicities, int count);

    void SetApplyFlipUV(bool flag) { mApplyFlipUV = flag; }
    bool GetApplyFlipUV() const { return mApplyFlipUV; }
    void SetApplyFlipLinks(bool flag) { mApplyFlipLinks = flag; }
    bool GetApplyFlipLinks() const { return mApplyFlipLinks; }

    int GetUOrder() const { return mUOrder; }
    int GetVOrder() const { return mVOrder; }
    int GetUCount() const { return mUCount; }
    int GetVCount() const { return mVCount; }
    int GetUStep() const { return mUStep; }
    int GetVStep() const { return mVStep; }
    int GetUForm() const { return mUForm; }
    int GetVForm() const { return mVForm; }
    int GetSurfaceMode() const { return mSurfaceDisplay; }

    // Reset, then the other's flags, display mode, orders, steps, counts,
    // forms, knots and multiplicities (in arrays of this nurb's own), then
    // YMoxGeometry::CopyGeometry.
    YMoxNurb& Copy(const YMoxNurb& other);

private:
    // count + order (open) or count + 2 * order - 1 (periodic, closed),
    // computed wide so that no input overflows; the caller bounds it.
    static long long WideKnotCount(int count, int order, int form);
    static int KnotCount(int count, int order, int form) { return static_cast<int>(WideKnotCount(count, order, form)); }
    template <class T>
    static T* DataOf(std::vector<T>& v) { return v.empty() ? nullptr : v.data(); }
    template <class T>
    static const T* DataOf(const std::vector<T>& v) { return v.empty() ? nullptr : v.data(); }
    // The size-checked copy shared by the four setters.
    template <class T>
    bool SetArray(std::vector<T>& array, const T* values, int count, int expected);
    bool Refuse(EError code);

    int mUOrder = 0;
    int mVOrder = 0;
    int mUCount = 0;
    int mVCount = 0;
    int mUStep = 0;
    int mVStep = 0;
    int mUForm = eOpen;
    int mVForm = eOpen;
    bool mInitialised = false; // the arrays exist (InitControlPoints ran since Reset)
    std::vector<double> mUKnots;
    std::vector<double> mVKnots;
    std::vector<int> mUMultiplicities;
    std::vector<int> mVMultiplicities;
    int mSurfaceDisplay = 4;
    bool mApplyFlipUV = false;
    bool mApplyFlipLinks = false;
};
