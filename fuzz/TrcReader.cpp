// Fuzz target: TRC files read by the TRC reader into a fresh scene, with
// the options of the file's header (MarkerReaderFuzz.h says what is
// checked).
#include <cstddef>
#include <cstdint>

#include "formats/motion/YMoxReaderTrc.h"
#include "fuzz/MarkerReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    moxfuzz::FuzzMarkerReader<YMoxReaderTrc>("capture.trc", data, size);
    return 0;
}
