#include "formats/motion/YC3dFile.h"

YC3dFile::YC3dFile() {}
YC3dFile::~YC3dFile() = default;

int YC3dFile::Open(const char*, const char*) { return 1; }
int YC3dFile::Close() { return 1; }
void YC3dFile::Abandon() {}
bool YC3dFile::ReadHeader(int&, YTime&, int&, double&, double&) { return false; }
bool YC3dFile::ReadMarkerNames(std::vector<YString>&, bool) { return false; }
bool YC3dFile::ReadFrame(YMarkerFrame&, int, YTime&, int&, YTime, bool) { return false; }
bool YC3dFile::ReadEnd() { return true; }
bool YC3dFile::WriteHeader(int, YTime, int, double, double) { return false; }
bool YC3dFile::WriteMarkerNames(const std::vector<YString>&) { return false; }
bool YC3dFile::WriteFrame(const YVector4*, int, YTime, int) { return false; }
bool YC3dFile::WriteEnd() { return false; }
void YC3dFile::ReadTimeCodes(YStreamOptionsMotion&) {}
