// The native reader: global light, gobos, time and renderer settings.
#include "fileio/native/YMoxReaderMox.h"

// Not read yet: each step below answers as if the file held nothing of it.

void YMoxReaderMox::ReadGlobalLightSettings(YMoxScene& scene)
{
    (void)scene;
}

void YMoxReaderMox::ReadGoboManager(YMoxScene& scene)
{
    (void)scene;
}

void YMoxReaderMox::ReadTimeSettings(YMoxScene& scene)
{
    (void)scene;
}

void YMoxReaderMox::ReadRendererSetting(YMoxScene& scene)
{
    (void)scene;
}

void YMoxReaderMox::ReadVersion5RendererAndSettings(YMoxScene& scene)
{
    (void)scene;
}
