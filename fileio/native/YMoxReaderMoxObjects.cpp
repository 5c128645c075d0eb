// The native reader: scene objects: "Definitions", "Objects", version-5 models, the camera
// switcher, pending references and the merging of identical textures and
// materials.
#include "fileio/native/YMoxReaderMox.h"

// Not read yet: each step below answers as if the file held nothing of it.

bool YMoxReaderMox::ReadCameraSwitcher(YMoxCameraSwitcher& switcher)
{
    (void)switcher;
    return true;
}
