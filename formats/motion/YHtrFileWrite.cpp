// YHtrFile: the line writers, called by the HTR writer in file order.
#include "formats/motion/YHtrFile.h"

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
    Print(0, "%s\t%g\t%g\t%g\t%g\t%g\t%g\t%g\n", name ? name : "", translation.x, translation.y, translation.z,
          rotation.x, rotation.y, rotation.z, length);
}

void YHtrFile::WriteFrameSection(const char* name)
{
    Print(0, htrfmt::kFrameSectionLine, name ? name : "");
}

void YHtrFile::WriteFrame(int frameNumber, const YVector4& translation, const YVector4& rotation)
{
    Print(0, "%d\t%g\t%g\t%g\t%g\t%g\t%g\t%s\n", frameNumber, translation.x, translation.y, translation.z,
          rotation.x, rotation.y, rotation.z, htrfmt::kWrittenFrameScale);
}

void YHtrFile::WriteEndOfFile()
{
    Print(0, "%s\n", htrfmt::kSectionEndOfFile);
}
