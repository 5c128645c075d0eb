// The native reader: meshes, layer elements, nurbs, patches and shapes.
#include "fileio/native/YMoxReaderMox.h"

// Not read yet: each step below answers as if the file held nothing of it.

bool YMoxReaderMox::ReadMesh(YMoxMesh& mesh)
{
    (void)mesh;
    return true;
}

bool YMoxReaderMox::ReadNurb(YMoxNurb& nurb)
{
    (void)nurb;
    return true;
}

bool YMoxReaderMox::ReadPatch(YMoxPatch& patch)
{
    (void)patch;
    return true;
}
