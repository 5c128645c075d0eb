// The scene-wide lighting values that belong to no node.
//
// YMoxSceneLightSettings holds the ambient colour, the fog options, the
// shadow switch and intensity, and a list of shadow planes. Each scene makes
// one, resets it when it is cleared and destroys it with itself; the native
// reader resets it and fills it, the writers read it back.
//
// Values are clamped instead of refused: colours component by component to
// 0..1 (YMoxColor), the fog start to 0 .. fog end, the fog end to at least
// the fog start, the shadow intensity to 0..300 (a value that is not a
// number takes the lower bound). Each fog setter compares with the value
// stored at that moment, so a caller raising both sets the end first.
//
// Failures: GetShadowPlane outside the list records code 0,
// "Index out of range.", and answers null. Nothing else fails.
#pragma once

#include <vector>

#include "kernel/YError.h"
#include "kernel/YVector.h"

// One shadow plane, a value copied into and out of the list.
struct YMoxShadowPlane {
    bool enabled = true;
    YVector4 origin{0.0, 0.0, 0.0, 0.0};
    YVector4 normal{0.0, 1.0, 0.0, 0.0};
};

class YMoxSceneLightSettings {
public:
    enum EError : int { eIndexOutOfRange = 0 };

    // The defaults of ResetToDefaults.
    YMoxSceneLightSettings();

    // Ambient (0.4, 0.4, 0.4, 0), fog off, white (alpha 0), mode 0, start
    // 0.3, end 1000, density 0.002, shadows off, intensity 0, no plane.
    void ResetToDefaults();
    // Every value of the other, planes copied in order.
    void Assign(const YMoxSceneLightSettings& other);

    void SetAmbientColor(const YMoxColor& color) { mAmbientColor = color; }
    YMoxColor GetAmbientColor() const { return mAmbientColor; }

    void SetFogEnable(bool enable) { mFogEnable = enable; }
    bool GetFogEnable() const { return mFogEnable; }
    void SetFogColor(const YMoxColor& color) { mFogColor = color; }
    YMoxColor GetFogColor() const { return mFogColor; }
    // Any value is taken.
    void SetFogMode(int mode) { mFogMode = mode; }
    int GetFogMode() const { return mFogMode; }
    // Above the fog end: the end; below 0 or not a number: 0.
    void SetFogStart(double start);
    double GetFogStart() const { return mFogStart; }
    // Below the fog start or not a number: the start.
    void SetFogEnd(double end);
    double GetFogEnd() const { return mFogEnd; }
    // Any value is taken.
    void SetFogDensity(double density) { mFogDensity = density; }
    double GetFogDensity() const { return mFogDensity; }

    void SetShadowEnable(bool enable) { mShadowEnable = enable; }
    bool GetShadowEnable() const { return mShadowEnable; }
    // Clamped to 0..300; not a number gives 0.
    void SetShadowIntensity(double intensity);
    double GetShadowIntensity() const { return mShadowIntensity; }

    int GetShadowPlaneCount() const { return static_cast<int>(mShadowPlanes.size()); }
    // The stored plane (valid until the list changes), or null with code 0.
    YMoxShadowPlane* GetShadowPlane(int index);
    // Appends a copy.
    void AddShadowPlane(const YMoxShadowPlane& plane) { mShadowPlanes.push_back(plane); }
    void RemoveAllShadowPlanes() { mShadowPlanes.clear(); }

    YError& GetError() { return mError; }
    int GetLastErrorID() const { return mError.GetLastErrorID(); }
    const char* GetLastErrorString() const { return mError.GetLastErrorString(); }

private:
    YMoxColor mAmbientColor;
    bool mFogEnable = false;
    YMoxColor mFogColor;
    int mFogMode = 0;
    double mFogStart = 0.0;
    double mFogEnd = 0.0;
    double mFogDensity = 0.0;
    bool mShadowEnable = false;
    double mShadowIntensity = 0.0;
    std::vector<YMoxShadowPlane> mShadowPlanes;
    YError mError;
};
