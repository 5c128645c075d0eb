// One 3D point of a C3D frame: its coordinates, residual, cameras and
// validity, read from and written to the stream in the file's integer form
// (scale >= 0: three 16-bit integers times the scale, a residual byte and a
// camera byte) or float form (scale < 0: four floats).
//
// A point is a plain value; the stream is borrowed for each call.
#pragma once

#include <cstdint>

class YC3dStream;

class YC3dPoint {
public:
    double x = 0.0, y = 0.0, z = 0.0; // centimetres after the unit factor
    double mResidual = 0.0;
    uint16_t mCameras = 0;
    bool mValid = false;

    // Reads a point, then skips skip bytes. A coordinate that is not a
    // finite number marks the point invalid and reads as 0, as does a float
    // residual that is NaN or outside the 32-bit range. False when the file
    // ends.
    [[nodiscard]] bool Read(YC3dStream& stream, float scale, int skip, double unitFactor);
    // Writes the point (x, y, z in centimetres) valid or not. Integer
    // coordinates beyond +-32767 units are clamped there, and a coordinate
    // that is not a finite number is written 0: the count of coordinates so
    // changed.
    static int Write(YC3dStream& stream, float scale, const double point[3], bool valid, double unitFactor);
};
