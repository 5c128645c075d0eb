// The native reader: skins and clusters.
#include "fileio/native/YMoxReaderMox.h"

// Not read yet: each step below answers as if the file held nothing of it.

bool YMoxReaderMox::ReadCluster(YMoxCluster& cluster)
{
    (void)cluster;
    return true;
}

bool YMoxReaderMox::ReadDeformer(YMoxDeformer& deformer)
{
    (void)deformer;
    return true;
}
