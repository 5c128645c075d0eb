/*
 * Implements the class identity of YDataPlug, naming YPlug as its parent.
 */
#include "object/YDataPlug.h"

Y_CLASS_IMPLEMENT(YDataPlug, YPlug)
