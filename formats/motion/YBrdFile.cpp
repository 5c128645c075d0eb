#include "formats/motion/YBrdFile.h"

#include <cfloat>
#include <cmath>

#include "formats/motion/YBrdFormat.h"

namespace {

// Whether a curve's float holds the value (no number does not).
bool IsFloat(double value)
{
    return std::fabs(value) <= FLT_MAX;
}

} // namespace

YBrdFile::YBrdFile() : YMotionTextFile(brd::kFormatName, brd::kSeparators, brd::kComments, true, false) {}

bool YBrdFile::ReadFrame(YBrdRow& row, bool rewind)
{
    // Lines count from the file's first again, so that messages name them.
    if (rewind)
        mLineNumber = 0;
    if (!(rewind ? Rewind() : NextLine()))
        return false;
    return ParseRow(row);
}

bool YBrdFile::ParseRow(YBrdRow& row)
{
    int frame = 0;
    int id = 0;
    char letter = '\0';
    double position[3];
    double quaternion[4];
    double seconds = 0.0;
    double microseconds = 0.0;
    if (!ReadInt(&frame) || !ReadInt(&id))
        return false;
    // The letter is taken where the sensor's separators ended.
    if (!GetChar(&letter) || letter != brd::kPositionLetter || !ReadVector(position, 1.0))
        return false;
    if (!GetChar(&letter) || letter != brd::kQuaternionLetter)
        return false;
    SetPosition(SkipSeparators(GetPosition()));
    for (double& value : quaternion)
        if (!ReadDouble(&value, 1.0))
            return false;
    if (!ReadDouble(&seconds, 1.0) || !ReadDouble(&microseconds, 1.0))
        return false;
    for (const double value : position)
        if (!IsFloat(value))
            return false;
    for (const double value : quaternion)
        if (!std::isfinite(value))
            return false;
    // The clock may be a wall clock (seconds since some epoch): only the
    // time between rows matters, so any finite reading is taken.
    const double time = seconds + microseconds / brd::kMicrosecondsPerSecond;
    if (!std::isfinite(time))
        return false;
    row.frame = frame;
    row.id = id;
    row.position.Set(position[0], position[1], position[2], 0.0);
    row.quaternion.Set(quaternion[0], quaternion[1], quaternion[2], quaternion[3]);
    row.seconds = time;
    row.time = YTime();
    if (std::fabs(time) <= brd::kMaxSeconds)
        row.time.SetSecondDouble(time);
    return true;
}

void YBrdFile::WriteFrame(const YBrdRow& row)
{
    const int64_t seconds = row.time.GetSecond(true);
    const int64_t rest = (row.time - YTime(seconds * YTime::kTicksPerSecond)).Get();
    const double microseconds =
        static_cast<double>(rest) * brd::kMicrosecondsPerSecond / static_cast<double>(YTime::kTicksPerSecond);
    static_cast<void>(Print(0, brd::kRowFormat, row.frame, row.id, row.position.x, row.position.y, row.position.z,
                            row.quaternion.x, row.quaternion.y, row.quaternion.z, row.quaternion.w,
                            static_cast<double>(seconds), microseconds));
}
