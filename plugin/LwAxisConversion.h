// The one place where host values turn into the library's and back.
//
// The host measures in metres and turns items by heading, pitch and bank
// in radians about its own axes; the library measures in centimetres and
// degrees, Euler angles applied X, then Y, then Z. The export's root node
// "Mox_Root" turns the host's axes into the library's; these rules give a
// node its values under that root. The import road applies the inverses.
#pragma once

#include <cmath>

#include "kernel/YVector.h"

constexpr double kLwDegreesPerRadian = 57.29577951308232;
// 2 atan(1 / zoom) in degrees is atan(1 / zoom) times this.
constexpr double kLwTwiceDegreesPerRadian = 114.59155902616465;
constexpr double kLwCentimetresPerMetre = 100.0;
// The root node's "Lcl Rotation".
constexpr double kLwRootRotation[3] = {-90.0, 90.0, 0.0};

// Position, pivot position, point, morph offset, rest position:
// (x, y, z) -> (100z, -100x, 100y), w 1.
inline YVector4 LwPositionToLibrary(double x, double y, double z)
{
    return YVector4(100.0 * z, -100.0 * x, 100.0 * y, 1.0);
}
inline void LwPositionToHost(const YVector4& v, double out[3])
{
    out[0] = -v.y / 100.0;
    out[1] = v.z / 100.0;
    out[2] = v.x / 100.0;
}

// Scale: (sx, sy, sz) -> (sz, sx, sy).
inline YVector4 LwScaleToLibrary(double sx, double sy, double sz) { return YVector4(sz, sx, sy, 1.0); }
inline void LwScaleToHost(const YVector4& v, double out[3])
{
    out[0] = v.y;
    out[1] = v.z;
    out[2] = v.x;
}

// Host rotations are heading, pitch, bank in radians.
// Objects, bones, pivot rotations: (-B, P, -H) in degrees.
inline YVector4 LwObjectRotationToLibrary(double h, double p, double b)
{
    return YVector4(-b * kLwDegreesPerRadian, p * kLwDegreesPerRadian, -h * kLwDegreesPerRadian, 1.0);
}
inline void LwObjectRotationToHost(const YVector4& v, double out[3])
{
    out[0] = -v.z / kLwDegreesPerRadian;
    out[1] = v.y / kLwDegreesPerRadian;
    out[2] = -v.x / kLwDegreesPerRadian;
}
// Lights: (P, B, 90 - H) in degrees.
inline YVector4 LwLightRotationToLibrary(double h, double p, double b)
{
    return YVector4(p * kLwDegreesPerRadian, b * kLwDegreesPerRadian, 90.0 - h * kLwDegreesPerRadian, 1.0);
}
inline void LwLightRotationToHost(const YVector4& v, double out[3])
{
    out[0] = (90.0 - v.z) / kLwDegreesPerRadian;
    out[1] = v.x / kLwDegreesPerRadian;
    out[2] = v.y / kLwDegreesPerRadian;
}
// Cameras: (90 - B, P, -H) in degrees.
inline YVector4 LwCameraRotationToLibrary(double h, double p, double b)
{
    return YVector4(90.0 - b * kLwDegreesPerRadian, p * kLwDegreesPerRadian, -h * kLwDegreesPerRadian, 1.0);
}
inline void LwCameraRotationToHost(const YVector4& v, double out[3])
{
    out[0] = -v.z / kLwDegreesPerRadian;
    out[1] = v.y / kLwDegreesPerRadian;
    out[2] = (90.0 - v.x) / kLwDegreesPerRadian;
}
// Rotation limits (heading, pitch, bank minimum and maximum in radians):
// minimum (-Bmax, Pmin, -Hmax), maximum (-Bmin, Pmax, -Hmin) in degrees.
inline void LwRotationLimitsToLibrary(const double minimum[3], const double maximum[3], YVector4& outMinimum,
                                      YVector4& outMaximum)
{
    outMinimum = YVector4(-maximum[2] * kLwDegreesPerRadian, minimum[1] * kLwDegreesPerRadian,
                          -maximum[0] * kLwDegreesPerRadian, 1.0);
    outMaximum = YVector4(-minimum[2] * kLwDegreesPerRadian, maximum[1] * kLwDegreesPerRadian,
                          -minimum[0] * kLwDegreesPerRadian, 1.0);
}
// Light intensity times 100; a spot's cone angle is twice the radius.
inline double LwIntensityToLibrary(double intensity) { return intensity * 100.0; }
inline double LwConeAngleToLibrary(double radius) { return 2.0 * radius * kLwDegreesPerRadian; }

// Channel offsets: a light's heading and a camera's bank carry a quarter
// turn (the 90 of their rotation rules).
constexpr double kLwLightHeadingOffset = 90.0;
constexpr double kLwCameraBankOffset = 90.0;
// Host morph weights 0..1 are shape percentages 0..100.
constexpr double kLwMorphPercent = 100.0;

// A camera's zoom factor as its field of view in degrees, 2 atan(1 / zoom),
// and the slope of that field of view per unit of zoom.
inline double LwZoomToFieldOfView(double zoom) { return std::atan(1.0 / zoom) * kLwTwiceDegreesPerRadian; }
inline double LwFieldOfViewPerZoom(double zoom) { return -kLwTwiceDegreesPerRadian / (1.0 + zoom * zoom); }
