/*
 * Moves single 3D points between the stream and centimetre coordinates, with the sign of scale
 * choosing the file layout in both directions. Read multiplies by the unit factor, and by the
 * scale for integers, where Write divides, so both need the same scale and factor for a point to
 * come back. Coordinates that cannot be used are replaced rather than refused: Read then marks the
 * point invalid, and Write counts the changes.
 */
#include "formats/motion/YC3dPoint.h"

#include <cmath>

#include "formats/motion/YC3dFormat.h"
#include "formats/motion/YC3dStream.h"

using namespace c3d;

namespace {

// Float coordinates are kept within what the DEC format holds.
constexpr double kLargestFloatCoordinate = 1.7e38;

// A float residual marks its point invalid when its 16-bit word is
// negative; a value no 32-bit integer holds is invalid too.
bool IsValidResidual(float value)
{
    // The negated form also catches NaN, and it keeps the cast below within the range where it is
    // defined.
    if (!(value >= -2147483648.0f && value < 2147483648.0f))
        return false;
    // Only the low 16 bits decide: -1 and 32768 are invalid, while 65536 leaves 0 and is valid.
    const auto word = static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(value) & 0xFFFF));
    return word >= 0;
}

} // namespace

bool YC3dPoint::Read(YC3dStream& stream, float scale, int skip, double unitFactor)
{
    mResidual = 0.0;
    mCameras = 0;
    if (scale >= 0.0f) {
        int16_t v[3];
        unsigned char residual = 0, cameras = 0;
        if (!stream.ReadShort(v[0]) || !stream.ReadShort(v[1]) || !stream.ReadShort(v[2]) ||
            !stream.ReadByte(residual) || !stream.ReadByte(cameras))
            return false;
        const double factor = double(scale) * unitFactor;
        x = v[0] * factor;
        y = v[1] * factor;
        z = v[2] * factor;
        mResidual = residual * unitFactor;
        mCameras = cameras & kCameraMask;
        mValid = (cameras & kInvalidBit) == 0;
    } else {
        float v[4];
        for (float& f : v)
            if (!stream.ReadFloat(f))
                return false;
        x = v[0] * unitFactor;
        y = v[1] * unitFactor;
        z = v[2] * unitFactor;
        mValid = IsValidResidual(v[3]);
    }
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
        x = y = z = 0.0;
        mValid = false;
    }
    // The point is already filled in here, yet the result is false if the file ends within the
    // skipped bytes.
    return stream.Skip(skip) == skip;
}

int YC3dPoint::Write(YC3dStream& stream, float scale, const double point[3], bool valid, double unitFactor)
{
    int changed = 0;
    if (scale >= 0.0f) {
        const double c = double(scale) * unitFactor;
        for (int k = 0; k < 3; ++k) {
            // With a scale of 0.5 and a factor of 1, 20000 becomes 40000 and is clamped to 32767,
            // while 5.4 becomes 10.8 and is stored as 10, since the cast drops the fraction.
            double v = point[k] / c;
            if (std::isnan(v)) {
                v = 0.0;
                ++changed;
            } else if (v > kMaxIntegerCoordinate || v < -kMaxIntegerCoordinate) {
                v = v > 0 ? kMaxIntegerCoordinate : -kMaxIntegerCoordinate;
                ++changed;
            }
            stream.WriteShort(static_cast<int>(v));
        }
        stream.WriteByte(0);
        stream.WriteByte(valid ? 0 : kInvalidBit);
        return changed;
    }
    for (int k = 0; k < 3; ++k) {
        double v = point[k] / unitFactor;
        if (std::isnan(v)) {
            v = 0.0;
            ++changed;
        } else if (std::fabs(v) > kLargestFloatCoordinate) {
            v = std::copysign(kLargestFloatCoordinate, v);
            ++changed;
        }
        stream.WriteFloat(static_cast<float>(v));
    }
    // The fourth float carries the validity, which Read recovers through IsValidResidual.
    stream.WriteFloat(valid ? kValidResidual : kInvalidResidual);
    return changed;
}
