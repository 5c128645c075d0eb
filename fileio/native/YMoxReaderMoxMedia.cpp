// The native reader: textures, materials and videos.
#include "fileio/native/YMoxReaderMox.h"

// Not read yet: each step below answers as if the file held nothing of it.

bool YMoxReaderMox::ReadTexture(YMoxTexture& texture)
{
    (void)texture;
    return true;
}

bool YMoxReaderMox::ReadMaterial(YMoxMaterial& material)
{
    (void)material;
    return true;
}

bool YMoxReaderMox::ReadVideo(YMoxVideo& video)
{
    (void)video;
    return false;
}

YString YMoxReaderMox::ChooseMediaFileName(const char* fileName, const char* relativeFileName)
{
    (void)relativeFileName;
    return YString(fileName ? fileName : "");
}
