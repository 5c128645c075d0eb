/*
 * Implements what Y_CLASS_DECLARE declares in YPlugList, naming YPlug as its base.
 */
#include "object/YPlugList.h"

Y_CLASS_IMPLEMENT(YPlugList, YPlug)
