/*
 * Holds the single record of passes, made empty on first use.
 */
#include "scene/YMoxSceneConnections.h"

YMoxSceneConnectionPasses& GetSceneConnectionPasses()
{
    static YMoxSceneConnectionPasses passes;
    return passes;
}
