#include "formats/motion/YMcdFile.h"

YMcdFile::YMcdFile() : YMotionTextFile("AOA", " \t\r\n", "", true, false) {}
YMcdFile::~YMcdFile() = default;

int YMcdFile::Open(const char*, const char*) { return 1; }
int YMcdFile::Close() { return 1; }
void YMcdFile::Abandon() {}
bool YMcdFile::ReadHeader(int&, YTime&, int&, double&, double&) { return false; }
bool YMcdFile::ReadMarkerNames(std::vector<YString>&, bool) { return false; }
bool YMcdFile::ReadFrame(YMarkerFrame&, int, YTime&, int&, YTime, bool) { return false; }
bool YMcdFile::ReadEnd() { return true; }
bool YMcdFile::WriteHeader(int, YTime, int, double, double) { return false; }
bool YMcdFile::WriteMarkerNames(const std::vector<YString>&) { return false; }
bool YMcdFile::WriteFrame(const YVector4*, int, YTime, int) { return false; }
bool YMcdFile::WriteEnd() { return false; }
