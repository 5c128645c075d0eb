/*
 * Keeps an order, point count, form, knots and multiplicities for each of two directions, U and V,
 * beside the control points of the base class. The order should be set before InitControlPoints,
 * which sizes the knot arrays from it and marks the object initialised. Until then the knot and
 * multiplicity setters refuse, and afterwards they take only arrays of exactly the expected
 * length. A later SetOrder resizes the knots to match.
 */
#include "geometry/YMoxNurb.h"

#include <algorithm>
#include <climits>
#include <iterator>

namespace {

// Form texts as the native file writes them, by form.
constexpr const char* kFormTexts[] = {"Periodic", "Closed", "Open"};

} // namespace

YMoxNurb::YMoxNurb(YMoxObjectManager* manager) : YMoxGeometry(manager) { Reset(); }

YMoxNurb::~YMoxNurb() = default;

YString YMoxNurb::GetTypeName() const { return YString("Nurb"); }

const char* YMoxNurb::GetFormText(int form)
{
    // Forms outside the table give null, so callers must test the result before using it as text.
    return form >= 0 && form < static_cast<int>(std::size(kFormTexts)) ? kFormTexts[form] : nullptr;
}

// Clears only the members of this class; the control points held by the base are not touched.
void YMoxNurb::Reset()
{
    mUOrder = mVOrder = 0;
    mUCount = mVCount = 0;
    mUStep = mVStep = 0;
    mUForm = mVForm = eOpen;
    mInitialised = false;
    mUKnots = {};
    mVKnots = {};
    mUMultiplicities = {};
    mVMultiplicities = {};
    mSurfaceDisplay = 4;
    mApplyFlipUV = false;
    mApplyFlipLinks = false;
}

// Four points of order 4 need 8 knots when open, but 4 + 2 * 4 - 1 = 11 when periodic or closed.
// The sum is made in long long so that callers can test it before narrowing to int.
long long YMoxNurb::WideKnotCount(int count, int order, int form)
{
    const bool wraps = form == ePeriodic || form == eClosed;
    return wraps ? static_cast<long long>(count) + 2LL * order - 1 : static_cast<long long>(count) + order;
}

bool YMoxNurb::Refuse(EError code)
{
    GetError().SetLastErrorID(code);
    return false;
}

namespace {

bool IsKnotCount(long long count) { return count >= 0 && count <= INT_MAX; }

} // namespace

bool YMoxNurb::SetOrder(int uOrder, int vOrder)
{
    if (uOrder < 0 || vOrder < 0 || uOrder > kMaxOrder || vOrder > kMaxOrder)
        return Refuse(eParameterOutOfRange);
    const long long uKnots = WideKnotCount(mUCount, uOrder, mUForm);
    const long long vKnots = WideKnotCount(mVCount, vOrder, mVForm);
    // Both directions are tested before either order is stored, so a refusal changes nothing.
    // Before initialisation there are no knot arrays to fit, and InitControlPoints makes this test
    // itself.
    if (mInitialised && !(IsKnotCount(uKnots) && IsKnotCount(vKnots)))
        return Refuse(eParameterOutOfRange);
    mUOrder = uOrder;
    mVOrder = vOrder;
    // The writers and Copy read knot-count entries: keep the arrays that long.
    if (mInitialised) {
        // Leading knots keep their values and added ones are 0; nothing is recomputed for the new
        // order.
        mUKnots.resize(static_cast<size_t>(uKnots));
        mVKnots.resize(static_cast<size_t>(vKnots));
    }
    return true;
}

void YMoxNurb::SetStep(int uStep, int vStep)
{
    mUStep = uStep;
    mVStep = vStep;
}

bool YMoxNurb::InitControlPoints(int uCount, int uForm, int vCount, int vForm)
{
    const long long points = static_cast<long long>(uCount) * vCount;
    const long long uKnots = WideKnotCount(uCount, mUOrder, uForm);
    const long long vKnots = WideKnotCount(vCount, mVOrder, vForm);
    // The counts are tested one by one because two negative ones have a positive product. A
    // periodic direction with count 0 and order 0 is refused too, as its knot count is -1.
    if (uCount < 0 || vCount < 0 || !IsKnotCount(uKnots) || !IsKnotCount(vKnots))
        return Refuse(eParameterOutOfRange);
    if (!CheckCount(points, "Control point count") || !CheckCount(uKnots, "U knot count") ||
        !CheckCount(vKnots, "V knot count"))
        return false;
    // The arrays are made whole before any is replaced, so that running out
    // of memory part way changes nothing.
    std::vector<double> newUKnots(static_cast<size_t>(uKnots), 0.0);
    std::vector<double> newVKnots(static_cast<size_t>(vKnots), 0.0);
    // Multiplicities go one per control point, not per knot, and start at 1.
    std::vector<int> newUMultiplicities(static_cast<size_t>(uCount), 1);
    std::vector<int> newVMultiplicities(static_cast<size_t>(vCount), 1);
    (void)YMoxGeometryBase::InitControlPoints(static_cast<int>(points)); // checked above
    mUCount = uCount;
    mVCount = vCount;
    mUForm = uForm;
    mVForm = vForm;
    mUKnots.swap(newUKnots);
    mVKnots.swap(newVKnots);
    mUMultiplicities.swap(newUMultiplicities);
    mVMultiplicities.swap(newVMultiplicities);
    mInitialised = true;
    return true;
}

template <class T>
bool YMoxNurb::SetArray(std::vector<T>& array, const T* values, int count, int expected)
{
    // The length must match exactly, since readers take the knot and point counts as the array
    // lengths. A null pointer passes only with a count of 0.
    if (!mInitialised || count != expected)
        return Refuse(eParameterOutOfRange);
    if (count > 0 && !values)
        return Refuse(eParameterNull);
    array.assign(values, values + count);
    return true;
}

bool YMoxNurb::SetUKnotVector(const double* knots, int count) { return SetArray(mUKnots, knots, count, GetUKnotCount()); }
bool YMoxNurb::SetVKnotVector(const double* knots, int count) { return SetArray(mVKnots, knots, count, GetVKnotCount()); }

bool YMoxNurb::SetUMultiplicityVector(const int* multiplicities, int count)
{
    return SetArray(mUMultiplicities, multiplicities, count, mUCount);
}

bool YMoxNurb::SetVMultiplicityVector(const int* multiplicities, int count)
{
    return SetArray(mVMultiplicities, multiplicities, count, mVCount);
}

YMoxNurb& YMoxNurb::Copy(const YMoxNurb& other)
{
    // Without this test, Reset would wipe the source before it is read.
    if (&other == this)
        return *this;
    Reset();
    mApplyFlipUV = other.mApplyFlipUV;
    mApplyFlipLinks = other.mApplyFlipLinks;
    mSurfaceDisplay = other.mSurfaceDisplay;
    mUOrder = other.mUOrder;
    mVOrder = other.mVOrder;
    mUStep = other.mUStep;
    mVStep = other.mVStep;
    // The other's values passed these checks once: this cannot fail.
    (void)InitControlPoints(other.mUCount, other.mUForm, other.mVCount, other.mVForm);
    // InitControlPoints has set the flag to true, so a source that was never initialised must put
    // it back to false. Such a source with order 4 also gets 4 knots made here, which its own
    // empty array then replaces.
    mInitialised = other.mInitialised;
    mUKnots = other.mUKnots;
    mVKnots = other.mVKnots;
    mUMultiplicities = other.mUMultiplicities;
    mVMultiplicities = other.mVMultiplicities;
    CopyGeometry(other);
    return *this;
}
