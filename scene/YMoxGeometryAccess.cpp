/*
 * Hands every caller the same record, built on first use with null function pointers.
 */
#include "scene/YMoxGeometryAccess.h"

YMoxGeometryAccess& GetGeometryAccess()
{
    static YMoxGeometryAccess access;
    return access;
}
