// The native reader: models, node attributes and generic nodes.
#include "fileio/native/YMoxReaderMox.h"

// Not read yet: each step below answers as if the file held nothing of it.

bool YMoxReaderMox::ReadModel(YMoxNode& node)
{
    (void)node;
    return true;
}

bool YMoxReaderMox::ReadGenericNode(YMoxGenericNode& node)
{
    (void)node;
    return true;
}

void YMoxReaderMox::ReadTakeChannels(YFCurveNode& root)
{
    (void)root;
}

bool YMoxReaderMox::ReadCameraBody(YMoxCamera& camera)
{
    (void)camera;
    return true;
}

void YMoxReaderMox::RegisterDynamicUserProperties(YMoxObject& object)
{
    (void)object;
}
