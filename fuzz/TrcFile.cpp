// Fuzz target: TRC marker files read through the file class as the marker
// reader reads them (the header twice, the names, every row), and the same
// bytes read as a time-code side file. The read must neither crash nor
// hang; the header may announce no more markers than an eighth of the
// file's bytes, no row holds more points than its line has bytes, every
// point has finite coordinates and an occlusion of 0 or 1, and a parsed
// time code never wraps below zero.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/motion/YTrcFile.h"
#include "formats/motion/YTrcTimeCode.h"
#include "fuzz/FuzzSupport.h"

namespace {

void ReadTimeCode(const std::string& path)
{
    std::FILE* side = std::fopen(path.c_str(), "r");
    if (!side)
        return;
    YTime time(0);
    if (ParseTimeCodeFile(side, time) && time < YTime(0))
        moxfuzz::Fail("a time code wrapped below zero");
    std::fclose(side);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = moxfuzz::WriteScratchFile("capture.trc", data, size);
    if (path.empty())
        return 0;
    ReadTimeCode(path);
    YTrcFile file;
    if (file.Open(path.c_str(), "r") != 0)
        return 0;
    int markers = 0;
    int frames = 0;
    double rate = 0.0;
    double scale = 0.0;
    YTime start;
    if (!file.ReadHeader(markers, start, frames, rate, scale) ||
        !file.ReadHeader(markers, start, frames, rate, scale)) {
        file.Close();
        return 0;
    }
    if (static_cast<uint64_t>(markers) * 8 > size + 1)
        moxfuzz::Fail("the header announces more markers than the file can hold");
    if (!(rate > 0.0) || !std::isfinite(rate) || !(scale > 0.0))
        moxfuzz::Fail("a header rate or scale out of range");
    std::vector<YString> names(static_cast<size_t>(markers));
    if (!file.ReadMarkerNames(names, false)) {
        file.Close();
        return 0;
    }
    // Every row takes a line of its own: the loop ends with the file.
    YTime time = start;
    int number = 0;
    for (int f = 0; f < frames; ++f) {
        YMarkerFrame frame;
        if (!file.ReadFrame(frame, markers, time, number, YTime(1), false))
            break;
        if (frame.size() > size)
            moxfuzz::Fail("a row holds more points than the file has bytes");
        for (const YVector4& p : frame)
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || (p.w != 0.0 && p.w != 1.0))
                moxfuzz::Fail("a point read is no finite point");
    }
    static_cast<void>(file.ReadEnd());
    file.Close();
    return 0;
}
