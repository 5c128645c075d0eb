// A plug class that adds nothing to YPlug but its own class identity, for
// plugs that carry data between objects.
#pragma once

#include "object/YPlug.h"

class YDataPlug : public YPlug {
    Y_CLASS_DECLARE(YDataPlug)

public:
    YDataPlug() = default;
};
