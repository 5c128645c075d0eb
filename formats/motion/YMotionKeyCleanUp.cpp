#include "formats/motion/YMotionKeyCleanUp.h"

void FilterImportedRotation(YFCurve*, YFCurve*, YFCurve*)
{
}

void ReduceImportedKeys(YFCurve* const*, int)
{
}
