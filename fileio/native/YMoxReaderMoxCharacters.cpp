// The native reader: the version-5 "CHARACTER" block and character bodies of
// either layout.
#include "fileio/native/YMoxReaderMox.h"

// Not read yet: each step below answers as if the file held nothing of it.

void YMoxReaderMox::ReadCharacters(YMoxScene& scene)
{
    (void)scene;
}

bool YMoxReaderMox::ReadCharacterBody(YMoxCharacter& character, int& inputIndex)
{
    (void)character;
    inputIndex = -1;
    return true;
}
