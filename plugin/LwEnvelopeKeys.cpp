// Not built yet.
#include "plugin/LwEnvelopeKeys.h"

LwEnvelopeKey& LwEnvelopeKeys::AddKey()
{
    mKeys.emplace_back();
    return mKeys.back();
}

void LwEnvelopeKeys::Clear() { mKeys.clear(); }

void LwKeysToCurve(const LwEnvelopeKeys&, YFCurve&, double, double) {}
void LwCurveToKeys(LwEnvelopeKeys& keys, const YFCurve*, double, double, double) { keys.Clear(); }
void LwComputeKeyTangents(LwEnvelopeKeys&, bool) {}
