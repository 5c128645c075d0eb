// The native reader: "Connections", time warps, imported channels, the password
// check and the generic persistence block.
#include "fileio/native/YMoxReaderMox.h"

// Not read yet: each step below answers as if the file held nothing of it.

bool YMoxReaderMox::ReadConnections(YMoxScene& scene)
{
    (void)scene;
    return true;
}

void YMoxReaderMox::ReadTimeWarps(YMoxFieldFile& source, YPairSet& warps)
{
    (void)source;
    (void)warps;
}

bool YMoxReaderMox::ProcessImportedChannels(YFCurveNode& node, YFCurveNode* inheritedWarp)
{
    (void)node;
    (void)inheritedWarp;
    return true;
}

bool YMoxReaderMox::CheckPassword(const char* password)
{
    (void)password;
    return true;
}

void YMoxReaderMox::ReadGenericPersistence(YMoxScene& scene)
{
    (void)scene;
}

YString YMoxReaderMox::GetProducerCameraName(const char* modelName)
{
    return YString(modelName ? modelName : "");
}
