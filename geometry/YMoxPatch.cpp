/*
 * Stores the grid sizes, basis types, closed and cap flags and display settings of a patch,
 * leaving the points themselves to the geometry base. InitControlPoints has the base build the
 * points first and takes over counts and types only once that succeeds, so a failed call leaves
 * the old grid description in place. Copy replays another patch through Reset and the setters,
 * then lets CopyGeometry bring the rest.
 */
#include "geometry/YMoxPatch.h"

#include <iterator>

namespace {

// Basis texts as the native file writes them, by type.
constexpr const char* kBasisTexts[] = {"Bezier", "BezierQuadric", "Cardinal", "BSpline", "Linear"};

bool IsBasis(int type) { return type >= 0 && type < static_cast<int>(std::size(kBasisTexts)); }

} // namespace

YMoxPatch::YMoxPatch(YMoxObjectManager* manager) : YMoxGeometry(manager) { Reset(); }

YMoxPatch::~YMoxPatch() = default;

YString YMoxPatch::GetTypeName() const { return YString("Patch"); }

// The range test keeps a stored type from indexing past the table: 4 gives "Linear", 5 gives null.
const char* YMoxPatch::GetBasisText(int type) { return IsBasis(type) ? kBasisTexts[type] : nullptr; }

void YMoxPatch::Reset()
{
    mUType = mVType = eLinear;
    mUCount = mVCount = 0;
    mUStep = mVStep = 0;
    mUClosed = mVClosed = false;
    mUCapped[0] = mUCapped[1] = false;
    mVCapped[0] = mVCapped[1] = false;
    mSurfaceDisplay = 4;
}

bool YMoxPatch::InitControlPoints(int uCount, int uType, int vCount, int vType)
{
    // Widened before multiplying, since 65536 x 65536 would overflow an int; the signs are tested
    // separately because -2 x -3 gives a plausible 6.
    const long long points = static_cast<long long>(uCount) * vCount;
    if (uCount < 0 || vCount < 0) {
        GetError().SetLastErrorID(eParameterOutOfRange);
        return false;
    }
    // Records its own failure.
    if (!CheckCount(points, "Control point count") || !YMoxGeometryBase::InitControlPoints(static_cast<int>(points)))
        return false;
    mUCount = uCount;
    mVCount = vCount;
    mUType = uType;
    mVType = vType;
    return true;
}

void YMoxPatch::SetStep(int uStep, int vStep)
{
    mUStep = uStep;
    mVStep = vStep;
}

void YMoxPatch::SetClosed(bool uClosed, bool vClosed)
{
    mUClosed = uClosed;
    mVClosed = vClosed;
}

void YMoxPatch::SetUCapped(bool first, bool second)
{
    mUCapped[0] = first;
    mUCapped[1] = second;
}

void YMoxPatch::SetVCapped(bool first, bool second)
{
    mVCapped[0] = first;
    mVCapped[1] = second;
}

YMoxPatch& YMoxPatch::Copy(const YMoxPatch& other)
{
    if (&other == this)
        return *this;
    Reset();
    mSurfaceDisplay = other.mSurfaceDisplay;
    SetStep(other.mUStep, other.mVStep);
    SetClosed(other.mUClosed, other.mVClosed);
    SetUCapped(other.mUCapped[0], other.mUCapped[1]);
    SetVCapped(other.mVCapped[0], other.mVCapped[1]);
    // The other's values passed these checks once: this cannot fail.
    (void)InitControlPoints(other.mUCount, other.mUType, other.mVCount, other.mVType);
    CopyGeometry(other);
    return *this;
}
