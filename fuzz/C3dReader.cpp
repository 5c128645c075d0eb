// Fuzz target: C3D files read by the C3D reader into a fresh scene, with
// the options of the file's header (MarkerReaderFuzz.h says what is
// checked).
#include <cstddef>
#include <cstdint>

#include "formats/motion/YMoxReaderC3d.h"
#include "fuzz/MarkerReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    moxfuzz::FuzzMarkerReader<YMoxReaderC3d>("capture.c3d", data, size);
    return 0;
}
