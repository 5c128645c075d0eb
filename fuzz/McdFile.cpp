// Fuzz target: MCD/AOA marker files read through the file class as the
// marker reader reads them (the header twice, the names, every frame). The
// read must neither crash nor hang; the header may announce no more markers
// than the file has bytes, every frame holds exactly the announced points,
// each of finite coordinates and an occlusion of 0 or 1.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/motion/YMcdFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = moxfuzz::WriteScratchFile("capture.mcd", data, size);
    if (path.empty())
        return 0;
    YMcdFile file;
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
    if (static_cast<size_t>(markers) > size)
        moxfuzz::Fail("the header announces more markers than the file has bytes");
    if (!(rate > 0.0) || !std::isfinite(rate) || scale != 1.0)
        moxfuzz::Fail("a header rate or scale out of range");
    std::vector<YString> names(static_cast<size_t>(markers));
    if (!file.ReadMarkerNames(names, false))
        moxfuzz::Fail("the names of an accepted header failed");
    // With no markers a frame reads no line: the reader stops there.
    YTime time = start;
    int number = 0;
    for (int f = 0; markers > 0 && f < frames; ++f) {
        YMarkerFrame frame;
        const bool read = file.ReadFrame(frame, markers, time, number, YTime(1), (size & 1) != 0);
        if (read && frame.size() != static_cast<size_t>(markers))
            moxfuzz::Fail("a frame read holds another count than the header's");
        for (const YVector4& p : frame)
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || (p.w != 0.0 && p.w != 1.0))
                moxfuzz::Fail("a point read is no finite point");
        if (!read)
            break;
    }
    static_cast<void>(file.ReadEnd());
    file.Close();
    return 0;
}
