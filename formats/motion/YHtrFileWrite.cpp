// YHtrFile: the line writers, called by the HTR writer in file order.
#include "formats/motion/YHtrFile.h"

#include <charconv>
#include <cstring>
#include <iterator>

namespace {

// Room for one value and its tab ("-1.23457e+308\t" and more), and the
// digits of "%g".
constexpr int kValueRoom = 32;
constexpr int kValueDigits = 6;

// The value as "%g" writes it in the "C" locale (to_chars in the general
// form, six digits, gives the same text), then a tab; past them.
char* PutValue(char* p, double value)
{
    p = std::to_chars(p, p + kValueRoom - 1, value, std::chars_format::general, kValueDigits).ptr;
    *p++ = '\t';
    return p;
}

} // namespace

void YHtrFile::WriteHeader(int segmentCount, int frameCount, int frameRate)
{
    Print(0, "%s\n", htrfmt::kSectionHeader);
    Print(0, "%s %s\n", htrfmt::kKeyFileType, htrfmt::kWrittenFileType);
    Print(0, "%s %s\n", htrfmt::kKeyDataType, htrfmt::kWrittenDataType);
    Print(0, "%s %d\n", htrfmt::kKeyFileVersion, htrfmt::kWrittenFileVersion);
    Print(0, "%s %d\n", htrfmt::kKeyNumSegments, segmentCount);
    Print(0, "%s %d\n", htrfmt::kKeyNumFrames, frameCount);
    Print(0, "%s %d\n", htrfmt::kKeyDataFrameRate, frameRate);
    Print(0, "%s %s\n", htrfmt::kKeyEulerRotationOrder, htrfmt::kWrittenOrder);
    Print(0, "%s %s\n", htrfmt::kKeyCalibrationUnits, htrfmt::kWrittenUnits);
    Print(0, "%s %s\n", htrfmt::kKeyRotationUnits, htrfmt::kWrittenRotationUnits);
    Print(0, "%s %s\n", htrfmt::kKeyGlobalAxisofGravity, htrfmt::kWrittenGravityAxis);
    Print(0, "%s %s\n", htrfmt::kKeyBoneLengthAxis, htrfmt::kWrittenBoneLengthAxis);
    Print(0, "%s %s\n", htrfmt::kKeyScaleFactor, htrfmt::kWrittenScaleFactor);
}

void YHtrFile::WriteHierarchySection()
{
    Print(0, "%s\n", htrfmt::kSectionHierarchy);
}

void YHtrFile::WriteHierarchy(const char* name, const char* parentName)
{
    Print(0, "%s\t%s\n", name ? name : "", parentName ? parentName : htrfmt::kGlobalParent);
}

void YHtrFile::WriteBasePositionSection()
{
    Print(0, "%s\n", htrfmt::kSectionBasePosition);
}

void YHtrFile::WriteBasePosition(const char* name, const YVector4& translation, const YVector4& rotation,
                                 double length)
{
    Print(0, "%s\t", name ? name : "");
    const double values[] = {translation.x, translation.y, translation.z, rotation.x, rotation.y, rotation.z, length};
    char text[std::size(values) * kValueRoom];
    char* p = text;
    for (double value : values)
        p = PutValue(p, value);
    p[-1] = '\n';
    PrintText(text, static_cast<size_t>(p - text));
}

void YHtrFile::WriteFrameSection(const char* name)
{
    Print(0, htrfmt::kFrameSectionLine, name ? name : "");
}

void YHtrFile::WriteFrame(int frameNumber, const YVector4& translation, const YVector4& rotation)
{
    // Frame lines are most of a file: written without the formatter, as
    // "%d\t%g\t%g\t%g\t%g\t%g\t%g\t1.0\n" would write them.
    const double values[] = {translation.x, translation.y, translation.z, rotation.x, rotation.y, rotation.z};
    constexpr size_t kScaleLength = sizeof(htrfmt::kWrittenFrameScale) - 1;
    char text[(std::size(values) + 1) * kValueRoom + kScaleLength + 1];
    char* p = std::to_chars(text, text + kValueRoom - 1, frameNumber).ptr;
    *p++ = '\t';
    for (double value : values)
        p = PutValue(p, value);
    std::memcpy(p, htrfmt::kWrittenFrameScale, kScaleLength);
    p += kScaleLength;
    *p++ = '\n';
    PrintText(text, static_cast<size_t>(p - text));
}

void YHtrFile::WriteEndOfFile()
{
    Print(0, "%s\n", htrfmt::kSectionEndOfFile);
}
