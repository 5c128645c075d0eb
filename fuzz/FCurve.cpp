// Fuzz target: an animation curve read from a native field file (binary or
// ASCII, from memory). The curve that reads must hold its keys in time order
// in sound storage; it is evaluated around and between its keys and far out
// in its extrapolations, its keys' tangents and extrema are walked, and it
// is written in both encodings and read back, which must give the same curve;
// written with its auto keys as user keys, the curve read back must be as
// sound and hold the same keys.
// Last, its keys are reduced (at a precision the input picks) and the curve
// left must be as sound.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/filters/YFCurveFilterKeyReducer.h"
#include "fileio/native/YMoxFieldFile.h"
#include "fuzz/CurveChecks.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YFCurve curve;
    {
        YMoxFieldFile file;
        if (!file.OpenMemory(data, static_cast<int64_t>(size)))
            return 0;
        if (curve.RetrieveDefault(file, false, true) != 0)
            return 0;
        static_cast<void>(file.ProjectClose());
    }
    moxfuzz::CheckCurve(curve);
    const std::vector<YTime> times = moxfuzz::CurveTimes(curve);
    moxfuzz::ExerciseCurve(curve, times);

    for (const bool binary : {true, false}) {
        for (const bool autoAsUser : {false, true}) {
            const std::string path = moxfuzz::ScratchFolder() + "/curve.mox";
            {
                YMoxFieldFile out;
                if (!out.ProjectCreate(path.c_str(), binary))
                    moxfuzz::Fail("no scratch file for the curve");
                curve.Store(out, false, true, autoAsUser);
                if (!out.ProjectClose())
                    moxfuzz::Fail("the curve could not be written");
            }
            YMoxFieldFile in;
            YFCurve back;
            if (!in.ProjectOpen(path.c_str()) || back.RetrieveDefault(in, false, true) != 0)
                moxfuzz::Fail("a written curve does not open again");
            if (!autoAsUser) {
                moxfuzz::CheckSameCurve(curve, back, times);
                continue;
            }
            // Auto keys come back as user keys holding their derivatives in
            // single precision: the same keys, and a curve as sound.
            if (back.KeyGetCount() != curve.KeyGetCount())
                moxfuzz::Fail("the key count changed through a file with auto keys as user keys");
            for (int i = 0; i < curve.KeyGetCount(); ++i) {
                if (back.KeyGetTime(i) != curve.KeyGetTime(i))
                    moxfuzz::Fail("a key time changed through a file with auto keys as user keys");
            }
            moxfuzz::CheckCurve(back);
            moxfuzz::ExerciseCurve(back, times);
        }
    }

    const double precisions[] = {0.0, 1e-6, 0.01, 1.0};
    YFCurveFilterKeyReducer reducer;
    reducer.SetPrecision(precisions[size != 0 ? data[size - 1] % 4 : 0]);
    static_cast<void>(reducer.Apply(curve));
    moxfuzz::CheckCurve(curve);
    moxfuzz::ExerciseCurve(curve, moxfuzz::CurveTimes(curve));
    return 0;
}
