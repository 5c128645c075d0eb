// The native reader: poses, character poses and media.
#include "fileio/native/YMoxReaderMox.h"

// Not read yet: each step below answers as if the file held nothing of it.

bool YMoxReaderMox::ReadPoses(YMoxScene& scene)
{
    (void)scene;
    return false;
}

void YMoxReaderMox::ReadBindAndRestPoses(YMoxScene& scene)
{
    (void)scene;
}

bool YMoxReaderMox::ReadPoseNodes(YMoxPose* pose, bool bindPose)
{
    (void)pose;
    (void)bindPose;
    return true;
}

bool YMoxReaderMox::ReadCharacterPose(YMoxCharacterPose& pose)
{
    (void)pose;
    return false;
}

void YMoxReaderMox::ReadMedia(YMoxScene& scene)
{
    (void)scene;
}
