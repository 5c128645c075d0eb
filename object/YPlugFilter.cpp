/*
 * Decides plug matches through IsA, and filter equality by type, then id.
 */
#include "object/YPlugFilter.h"

Y_CLASS_IMPLEMENT(YPlugFilter, YPlug)
Y_CLASS_IMPLEMENT(YClassIdFilter, YPlugFilter)

bool YPlugFilter::IsValid(YPlug*) const { return false; }

bool YPlugFilter::IsEqual(const YPlugFilter*) const { return false; }

bool YClassIdFilter::IsValid(YPlug* plug) const
{
    // Without the wildcard, a null plug fails before IsA is reached.
    return mClassId == kNoClassId || (plug && plug->IsA(mClassId));
}

bool YClassIdFilter::IsEqual(const YPlugFilter* other) const
{
    // IsA must pass first; the downcast is undefined for other filter types.
    return other && other->IsA(YClassIdFilter::StaticClassId()) &&
           static_cast<const YClassIdFilter*>(other)->mClassId == mClassId;
}
