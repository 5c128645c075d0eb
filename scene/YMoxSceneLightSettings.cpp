/*
 * Fills, copies and clamps the lighting values. The constructor goes through ResetToDefaults, so a
 * new object and a reset one hold the same values, and both resetting and copying leave the
 * recorded error alone. The two fog range setters each read the other's stored value, so the start
 * stays between 0 and the end after every call.
 */
#include "scene/YMoxSceneLightSettings.h"

namespace {

const char* const kLightSettingsErrors[] = {"Index out of range."};

constexpr double kMaxShadowIntensity = 300.0;

} // namespace

YMoxSceneLightSettings::YMoxSceneLightSettings() : mError(kLightSettingsErrors, 1) { ResetToDefaults(); }

void YMoxSceneLightSettings::ResetToDefaults()
{
    mAmbientColor = YMoxColor(0.4, 0.4, 0.4, 0.0);
    mFogEnable = false;
    mFogColor = YMoxColor(1.0, 1.0, 1.0, 0.0);
    mFogMode = 0;
    mFogStart = 0.3;
    mFogEnd = 1000.0;
    mFogDensity = 0.002;
    mShadowEnable = false;
    mShadowIntensity = 0.0;
    RemoveAllShadowPlanes();
}

void YMoxSceneLightSettings::Assign(const YMoxSceneLightSettings& other)
{
    mAmbientColor = other.mAmbientColor;
    mFogEnable = other.mFogEnable;
    mFogColor = other.mFogColor;
    mFogMode = other.mFogMode;
    mFogStart = other.mFogStart;
    mFogEnd = other.mFogEnd;
    mFogDensity = other.mFogDensity;
    mShadowEnable = other.mShadowEnable;
    mShadowIntensity = other.mShadowIntensity;
    mShadowPlanes = other.mShadowPlanes;
}

void YMoxSceneLightSettings::SetFogStart(double start)
{
    // With the end at 1000, a start of 1500 becomes 1000 and -2 becomes 0. The end itself is never
    // below 0, because SetFogEnd keeps it at or above the start.
    if (start > mFogEnd)
        mFogStart = mFogEnd;
    else if (!(start >= 0.0)) // below 0 or not a number
        mFogStart = 0.0;
    else
        mFogStart = start;
}

void YMoxSceneLightSettings::SetFogEnd(double end)
{
    mFogEnd = end >= mFogStart ? end : mFogStart; // not a number fails the test too
}

void YMoxSceneLightSettings::SetShadowIntensity(double intensity)
{
    // The negated test also catches a value that is not a number, which would pass both plain
    // comparisons and be stored.
    if (!(intensity >= 0.0))
        mShadowIntensity = 0.0;
    else if (intensity > kMaxShadowIntensity)
        mShadowIntensity = kMaxShadowIntensity;
    else
        mShadowIntensity = intensity;
}

YMoxShadowPlane* YMoxSceneLightSettings::GetShadowPlane(int index)
{
    if (index < 0 || index >= GetShadowPlaneCount()) {
        mError.SetLastErrorID(eIndexOutOfRange);
        return nullptr;
    }
    return &mShadowPlanes[static_cast<size_t>(index)];
}
