// The native reader: takes.
#include "fileio/native/YMoxReaderMox.h"

// Not read yet: each step below answers as if the file held nothing of it.

bool YMoxReaderMox::ReadTakes(YMoxScene& scene)
{
    (void)scene;
    return true;
}
