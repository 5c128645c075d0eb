// The one place the curve nodes ask a property for its name. Properties live
// in the object layer, built beside this code; until they give their name a
// node answers the name of its own record.
#include "animation/YFCurveNode.h"

const char* GetCurveNodePropertyName(const YProperty* /*property*/)
{
    return nullptr;
}
