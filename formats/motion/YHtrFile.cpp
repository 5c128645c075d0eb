#include "formats/motion/YHtrFile.h"

YHtrFile::YHtrFile(bool report)
    : YMotionTextFile(htrfmt::kFormatName, htrfmt::kSeparators, htrfmt::kComments, true, report)
{
}

YHtrFile::~YHtrFile() = default;

bool YHtrFile::ReadOptions(YStreamOptionsMotion*) { return false; }
bool YHtrFile::Read(YStreamOptions*) { return false; }
YHtrSegment* YHtrFile::ReadFrameSection() { return nullptr; }
bool YHtrFile::ReadFrames(YHtrSegment*, int, YTime) { return false; }
bool YHtrFile::BuildNodes(YMoxObjectManager*, YMoxNode*, const char*, YStreamOptions*) { return false; }
bool YHtrFile::ReadAnimation(YStreamOptionsMotion*, YMoxNode*) { return false; }
bool YHtrFile::BuildRestPose(YMoxObjectManager*, YMoxScene*, const char*) { return false; }
YMoxPose* YHtrFile::FindRestPose(YMoxScene*, const char*) { return nullptr; }
void YHtrFile::WriteHeader(int, int, int) {}
void YHtrFile::WriteHierarchySection() {}
void YHtrFile::WriteHierarchy(const char*, const char*) {}
void YHtrFile::WriteBasePositionSection() {}
void YHtrFile::WriteBasePosition(const char*, const YVector4&, const YVector4&, double) {}
void YHtrFile::WriteFrameSection(const char*) {}
void YHtrFile::WriteFrame(int, const YVector4&, const YVector4&) {}
void YHtrFile::WriteEndOfFile() {}
YHtrSegment* YHtrFile::FindSegment(const char*) { return nullptr; }
YHtrSegment* YHtrFile::FindSegmentByNode(const YMoxNode*) { return nullptr; }

void YHtrSegment::SetNames(const char*, const char*, int) {}
void YHtrSegment::SetBasePosition(const YVector4&, const YMathVector3&, int, double) {}
bool YHtrSegment::ReserveKeys(int) { return false; }
void YHtrSegment::SetKeys(int, YTime, const YVector4&, const YVector4&, const YVector4&) {}
void YHtrSegment::SetKeyCount(int) {}
