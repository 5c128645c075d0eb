#include "formats/motion/YTrcFile.h"

YTrcFile::YTrcFile() : YMotionTextFile("TRC", "\t\r\n", "", true, false) {}
YTrcFile::~YTrcFile() = default;

int YTrcFile::Open(const char*, const char*) { return 1; }
int YTrcFile::Close() { return 1; }
void YTrcFile::Abandon() {}
bool YTrcFile::ReadHeader(int&, YTime&, int&, double&, double&) { return false; }
bool YTrcFile::ReadMarkerNames(std::vector<YString>&, bool) { return false; }
bool YTrcFile::ReadFrame(YMarkerFrame&, int, YTime&, int&, YTime, bool) { return false; }
bool YTrcFile::ReadEnd() { return true; }
bool YTrcFile::WriteHeader(int, YTime, int, double, double) { return false; }
bool YTrcFile::WriteMarkerNames(const std::vector<YString>&) { return false; }
bool YTrcFile::WriteFrame(const YVector4*, int, YTime, int) { return false; }
bool YTrcFile::WriteEnd() { return false; }
bool ParseTimeCodeFile(std::FILE*, YTime&) { return false; }
