// Fuzz target: MCD and AOA files (one format) read by the MCD reader into
// a fresh scene, with the options of the file's header (MarkerReaderFuzz.h
// says what is checked).
#include <cstddef>
#include <cstdint>

#include "formats/motion/YMoxReaderMcd.h"
#include "fuzz/MarkerReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    moxfuzz::FuzzMarkerReader<YMoxReaderMcd>("capture.mcd", data, size, 1);
    return 0;
}
