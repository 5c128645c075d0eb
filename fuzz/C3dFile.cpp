// Fuzz target: C3D files read whole through the C3D marker file (header,
// names, time codes, every frame). The read must neither crash nor hang;
// every frame holds the header's point count, and every point read is a
// finite number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YC3dFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = moxfuzz::WriteScratchFile("capture.c3d", data, size);
    if (path.empty())
        return 0;
    YC3dFile file;
    if (file.Open(path.c_str(), "rb") != 0)
        return 0;
    int markers = 0;
    int frames = 0;
    YTime start;
    double rate = 0.0;
    double scale = 0.0;
    if (!file.ReadHeader(markers, start, frames, rate, scale))
        return 0;
    // The point count was checked against the data section.
    if (frames > 0 && int64_t(markers) * 8 > int64_t(size))
        moxfuzz::Fail("more points than the file holds");
    std::unique_ptr<YStreamOptionsMotion> options = YStreamOptionsMotion::Create();
    file.ReadTimeCodes(*options);
    std::vector<YString> names(static_cast<size_t>(markers));
    // Both prefix options, chosen by the input's length.
    if (!file.ReadMarkerNames(names, size % 2 == 0))
        return 0;
    YTime time;
    int number = 0;
    YMarkerFrame frame;
    for (int f = 0; f < frames; ++f) {
        frame.clear();
        if (!file.ReadFrame(frame, markers, time, number, YTime(1), false))
            break;
        if (frame.size() != size_t(markers))
            moxfuzz::Fail("a frame holds another point count than the header");
        for (const YVector4& p : frame)
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                moxfuzz::Fail("a point read is not a finite number");
    }
    static_cast<void>(file.ReadEnd());
    file.Close();
    return 0;
}
